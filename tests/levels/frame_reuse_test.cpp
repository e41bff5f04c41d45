// The software renderer's kept frame against drawing every frame whole: screens played by the built-in
// player, every frame drawn both ways, must match pixel for pixel, and the kept picture must serve most
// frames (it is not simply bypassed).

#include "core/game_state.h"
#include "core/startup.h"
#include "escenas.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "platform/app/app.h"
#include "platform/runtime/log.h"
#include "platform/drawing/renderer.h"

#include <gtest/gtest.h>

#include "support/temp.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Pixels of `a` and `b` (same size, ARGB8888) that differ.
long long differing(SDL_Surface* a, SDL_Surface* b)
{
    long long n = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        if (std::memcmp(ra, rb, static_cast<std::size_t>(a->w) * 4) == 0)
            continue;
        for (int x = 0; x < a->w; ++x)
            n += ra[x] != rb[x];
    }
    return n;
}

// Pictures of the tree drawn with an outline.
int outlined(const platform::DisplayObject& o)
{
    if (const auto* image = platform::display_cast<platform::Image>(&o))
        return image->outline > 0;
    if (const auto* sprite = platform::display_cast<platform::Sprite>(&o))
        return sprite->outline > 0;
    int n = 0;
    if (const auto* group = platform::display_cast<platform::Group>(&o))
        for (const auto& child : group->children())
            n += outlined(*child);
    return n;
}

TEST(FrameReuse, ScreensInPlayLookAsWhenDrawnWhole)
{
    // Crazy Balls' shelf sways under the balls: most of its frames are drawn whole. The high-contrast look
    // draws each target as three pictures (two outline silhouettes under it), the kept frame as well.
    struct Case {
        std::string pantalla;
        bool mostly_kept;
        bool alto = false;
    };
    for (const Case& c : {Case{"Fixed Balls", true}, Case{"Crazy Balls", false}, Case{"Classic Ducks", true},
                          Case{"Eagles in the Forest", true}, Case{"Classic Ducks", true, true},
                          Case{"Cans and Clay", true, true}}) {
        // Named copies: the browser build's compiler cannot capture structured bindings in a lambda.
        const std::string& pantalla = c.pantalla;
        const bool mostly_kept = c.mostly_kept;
        SCOPED_TRACE(pantalla + (c.alto ? " (high contrast)" : ""));
        platform::LogCapture quiet;
        testing_support::TempFolder folder{"tarvexa-reuse"};
        if (c.alto)
            std::ofstream(folder.path() / "preferencias_escritorio.txt") << "contrast=high\n";
        platform::AppOptions o;
        o.headless = true;
        o.seed = 3;
        o.seed_given = true;
        o.data_dir = folder.path();
        o.resources = TARVEXA_RESOURCE_DIR;
        platform::App app(o);
        ASSERT_TRUE(app.init());
        core::GameState estado;
        tarvexa::Escenas escenas(app, estado);
        auto jugador = levels::instalarautojugador(app, {0.8, 5});
        core::arrancar(app, estado, [&] {
            if (auto i = levels::buscarpantalla(estado, pantalla))
                levels::jugarpantalla(app, estado, *i);
        });
        auto resolve = [&](const std::string& n) { return app.resource_path(n); };
        platform::Renderer kept(nullptr, 960, 640, resolve), whole(nullptr, 960, 640, resolve);
        whole.reuse_frames(false);
        int reused = 0, frames = 0;
        long long worst = 0;
        // The fade into the level, then 10 s of play: targets struck, falling and flying, texts fading.
        for (int i = 0; i < 60 * 11; ++i) {
            app.step();
            kept.render_frame(app.stage().root());
            whole.render_frame(app.stage().root());
            SDL_Surface* a = kept.read_frame();
            SDL_Surface* b = whole.read_frame();
            ASSERT_TRUE(a && b);
            const long long d = differing(a, b);
            if (d > worst)
                worst = d;
            EXPECT_EQ(d, 0) << "frame " << i;
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            ++frames;
            reused += !kept.last_frame().whole;
            if (d > 0)
                break;
        }
        EXPECT_EQ(worst, 0);
        EXPECT_EQ(outlined(app.stage().root()) > 0, c.alto);
        if (mostly_kept) {
            EXPECT_GT(reused, frames / 2);
        }
        jugador.reset();
    }
}

} // namespace
