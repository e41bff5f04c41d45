// The gallery: plays the whole game headless in one language at one size and lays every screen out on one
// contact sheet, each tile labelled. Menus, the loading scene, the ten screens mid-play and at their result
// (played by the built-in player; a ball screen cleared early also while its time left turns into points),
// the pause panel, the tour window, and the ducks, the eagles and the clay plates mid-play in the
// high-contrast look.
//
//   tarvexa_gallery --resources DIR --out DIR [--language NAME] [--size WxH] [--seed N] [--only N]
//
// Writes OUT/LANGUAGE-WxH.png (the sheet) and OUT/LANGUAGE-WxH/NN-name.png (each tile at full size).

#include "core/escritorio.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "escenas.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "levels/nivel.h"
#include "platform/app/app.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path resources;
    fs::path out;
    std::string language = "english";
    int width = 960, height = 640;
    std::uint64_t seed = 1;
    int only = 0; // > 0: just the first N screens of the catalogue (a quick look)
};

struct Tile {
    std::string label;
    fs::path file;
};

// One headless game and the tiles taken from it.
class Gallery {
public:
    Gallery(const Options& o, const fs::path& data) : options_(o), tiles_dir_(o.out / name())
    {
        fs::create_directories(tiles_dir_);
        platform::AppOptions a;
        a.headless = true;
        a.width = o.width;
        a.height = o.height;
        a.seed = o.seed;
        a.seed_given = true;
        a.data_dir = data;
        a.resources = o.resources;
        app_ = std::make_unique<platform::App>(a);
    }

    std::string name() const
    {
        return options_.language + "-" + std::to_string(options_.width) + "x" + std::to_string(options_.height);
    }

    bool start()
    {
        if (!app_->init())
            return false;
        escenas_.emplace(*app_, estado_);
        alcapturar_.emplace(estado_.eventos, [this](long long) { resultado_ = true; });
        core::arrancar(*app_, estado_, [] {});
        estado_.actualizar_idioma(options_.language);
        app_->step();
        return true;
    }

    void run_ms(double ms)
    {
        const double end = app_->clock().now_ms() + ms - 1e-6;
        do {
            app_->step();
        } while (app_->clock().now_ms() < end);
    }

    void shot(const std::string& label)
    {
        char n[8];
        std::snprintf(n, sizeof n, "%02zu-", tiles_.size() + 1);
        std::string slug;
        for (char c : label)
            slug += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
        const fs::path file = tiles_dir_ / (n + slug + ".png");
        if (app_->screenshot_png(file))
            tiles_.push_back({label, file});
    }

    void scene(const std::string& scene, const std::string& label, double ms)
    {
        app_->scenes().go_to(scene);
        run_ms(ms);
        shot(label);
    }

    // Plays catalogue screen `i` (from 1) with the built-in player: a tile 12 s in, the pause panel when
    // asked, then the result window once its picture is captured.
    void level(std::size_t i, const std::string& modalidad, bool pause, const std::string& suffix = "",
               bool to_result = true)
    {
        const core::XmlNode* p = estado_.infopantallas.child_at(i);
        if (!p)
            return;
        const std::string title = p->child_at(1)->text();
        levels::jugarpantalla(*app_, estado_, i);
        estado_.actualizar_modalidad(modalidad);
        resultado_ = false;
        auto player = levels::instalarautojugador(*app_, {0.8, options_.seed + i});
        run_ms(1000 + 12000);
        shot(title + suffix + " 12 s");
        if (pause) {
            app_->inject_key(platform::Key::Escape);
            run_ms(400);
            shot(title + " paused");
            app_->inject_key(platform::Key::Escape);
            run_ms(100);
        }
        if (!to_result) {
            player.reset();
            return;
        }
        // Every screen ends within its minute and the wrap-up; a stuck one is cut off after five. A ball screen
        // cleared before its time shows the time left turning into points, a third of a second in.
        int convirtiendo = 0;
        for (int f = 0; f < 5 * 60 * 60 && !resultado_; ++f) {
            app_->step();
            auto* nivel = dynamic_cast<levels::Nivel*>(app_->scenes().current());
            if (nivel && nivel->barratiempo().agotartiempo == 2 && ++convirtiendo == 20)
                shot(title + suffix + " time to points");
        }
        shot(title + suffix + " result");
        player.reset();
    }

    void play_all()
    {
        scene("menu_idioma", "Language", 1500);
        scene("menu", "Main menu", 3500);
        scene("menu_play", "Play menu", 1500);
        scene("menu_play_selectscreen", "Screen selection", 1500);
        scene("menu_settings", "Settings", 1500);
        scene("menu_controles", "Controls", 1500);
        scene("menu_info", "Info", 1500);
        scene("menu_moregames", "More games", 1500);
        scene("scores", "Scores", 1500);
        const std::size_t n = estado_.infopantallas.child.size();
        const std::size_t last = options_.only > 0 ? std::min<std::size_t>(n, options_.only) : n;
        for (std::size_t i = 1; i <= last; ++i) {
            if (i == 2) {
                // The loading banner half-way through its first sweep, on its way into screen 2.
                const core::XmlNode* p = estado_.infopantallas.child_at(i);
                estado_.actualizar_ficheropuntuacion(p->child_at(3)->text(), p->child_at(1)->text(),
                                                     p->child_at(2)->text(), std::string_view(p->child_at(7)->text()));
                scene("pantalla_transicion", "Loading", 300);
            }
            level(i, "Single-Seleccionar", i == 1);
        }
        level(1, "Tour-Nuevo", false, " (tour)");
        // The high-contrast look mid-play: the ducks, and the smallest targets (the eagles and the clay
        // plates), or the last screen of a quick look, outlined, the sight ringed, the time bar marked.
        core::fijarpreferencia(estado_, core::kPrefContraste, "high");
        std::vector<std::size_t> contrasted;
        for (std::size_t i : {std::size_t{4}, n, n - 4})
            if (i >= 1 && i <= last)
                contrasted.push_back(i);
        if (contrasted.empty())
            contrasted.push_back(last);
        for (std::size_t i : contrasted)
            level(i, "Single-Seleccionar", false, " (high contrast)", false);
        core::fijarpreferencia(estado_, core::kPrefContraste, "normal");
    }

    const std::vector<Tile>& tiles() const { return tiles_; }

private:
    Options options_;
    fs::path tiles_dir_;
    std::unique_ptr<platform::App> app_;
    core::GameState estado_;
    std::optional<tarvexa::Escenas> escenas_;
    std::optional<core::AlCapturar> alcapturar_;
    std::vector<Tile> tiles_;
    bool resultado_ = false;
};

TTF_Font* label_font(int size)
{
    for (const char* f : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"})
        if (TTF_Font* font = TTF_OpenFont(f, size))
            return font;
    return nullptr;
}

// Lays the tiles out in rows of `columns`, each scaled to `tile_w` wide with its label under it.
bool write_sheet(const std::vector<Tile>& tiles, const std::string& title, const fs::path& file, int tile_w)
{
    if (tiles.empty())
        return false;
    const int columns = 6, gap = 8, label_h = 26, title_h = 40;
    SDL_Surface* first = IMG_Load(tiles.front().file.c_str());
    if (!first)
        return false;
    const int tile_h = tile_w * first->h / first->w;
    SDL_FreeSurface(first);
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    const int sheet_w = columns * (tile_w + gap) + gap, sheet_h = title_h + rows * (tile_h + label_h + gap) + gap;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheet_w, sheet_h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 0x26, 0x22, 0x20));
    TTF_Init();
    TTF_Font* font = label_font(16);
    TTF_Font* big = label_font(24);
    auto text = [&](TTF_Font* f, const std::string& s, int x, int y) {
        if (!f)
            return;
        if (SDL_Surface* t = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 241, 208, 255})) {
            SDL_Rect at{x, y, t->w, t->h};
            SDL_BlitSurface(t, nullptr, sheet, &at);
            SDL_FreeSurface(t);
        }
    };
    text(big, title, gap, 6);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int x = gap + col * (tile_w + gap), y = title_h + row * (tile_h + label_h + gap);
        SDL_Surface* raw = IMG_Load(tiles[i].file.c_str());
        if (!raw)
            continue;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        SDL_Rect to{x, y, tile_w, tile_h};
        SDL_SoftStretchLinear(s, nullptr, sheet, &to);
        SDL_FreeSurface(s);
        text(font, std::to_string(i + 1) + ". " + tiles[i].label, x + 2, y + tile_h + 3);
    }
    const bool ok = IMG_SavePNG(sheet, file.c_str()) == 0;
    if (font)
        TTF_CloseFont(font);
    if (big)
        TTF_CloseFont(big);
    SDL_FreeSurface(sheet);
    TTF_Quit();
    return ok;
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--resources")
            o.resources = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--language")
            o.language = value();
        else if (a == "--size") {
            if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2)
                return false;
        } else if (a == "--seed")
            o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--only")
            o.only = std::atoi(value().c_str());
        else
            return false;
    }
    return !o.resources.empty() && !o.out.empty() && o.width > 0 && o.height > 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: tarvexa_gallery --resources DIR --out DIR [--language NAME] [--size WxH] [--seed N] [--only N]\n";
        return 2;
    }
    // A scratch documents folder and temporary folder: the player's own files are never touched.
    std::string pattern = (fs::temp_directory_path() / "tarvexa-gallery-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path scratch = pattern;
    setenv("TMPDIR", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    fs::create_directories(scratch / "documents");
    // Installed before: start straight at the main menu's state, with the chosen language.
    fs::copy_file(o.resources / "settings.xml", scratch / "documents" / "settings.xml");
    int code = 0;
    {
        Gallery g(o, scratch / "documents");
        if (!g.start()) {
            std::cerr << "tarvexa_gallery: the platform did not start\n";
            code = 1;
        } else {
            g.play_all();
            const fs::path sheet = o.out / (g.name() + ".png");
            if (!write_sheet(g.tiles(), "Tarvexa: " + g.name() + ", " + std::to_string(g.tiles().size()) + " screens",
                             sheet, 320)) {
                std::cerr << "tarvexa_gallery: could not write " << sheet << '\n';
                code = 1;
            } else {
                std::cout << sheet.string() << '\n';
            }
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return code;
}
