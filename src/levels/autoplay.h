#pragma once

#include "platform/app/app.h"
#include "platform/runtime/random.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace levels {

struct Arma;
struct AjustesAutojugador;
class Autojugador;

// Installs the player on the app's frame hook; it plays until the returned object is destroyed.
std::unique_ptr<Autojugador> instalarautojugador(platform::App& app, AjustesAutojugador ajustes);

// How the player holds the game: two fingers, a mouse aiming by the pointer, or a game controller.
enum class Mando { Toque, Raton, Pad };

struct AjustesAutojugador {
    double habilidad = 0.8; // 0..1: how often and how closely it aims true
    std::uint64_t semilla = 1;
    Mando mando = Mando::Toque;
};

// A built-in player for demos, tests and benchmarks. It plays whatever level is on screen only as a
// person would: it looks at the display (the gun, the targets standing in view), and acts through
// injected touches: one finger holds the gun, another taps the screen to fire. With a mouse it moves the
// pointer onto the aim point and clicks; with a controller it steers the sight with the left stick and
// presses A, both through input pushed to SDL as the devices would send it.
class Autojugador {
public:
    Autojugador(platform::App& app, AjustesAutojugador ajustes);
    ~Autojugador();
    Autojugador(const Autojugador&) = delete;
    Autojugador& operator=(const Autojugador&) = delete;

    // Looks and acts once; called every frame once installed.
    void paso();
    int disparos() const { return disparos_; }

private:
    friend std::unique_ptr<Autojugador> instalarautojugador(platform::App& app, AjustesAutojugador ajustes);
    struct Visto {
        platform::Point reposo; // where it stood when first seen, in its layer's coordinates
        platform::Point ultimo;
        platform::Point velocidad; // units per frame on screen
        platform::Point pantalla;
        int quieto = 0; // frames in a row without moving
        double desde = -1; // frame time it was first seen moving
        platform::Point aceleracion; // units per frame per frame
        bool disparado = false; // a flying target already shot at during this flight
        // Birds, watched flight by flight.
        double vuelo = -1;    // frame time the current flight was first seen
        int parado = 0;       // frames in a row it has not moved at all
        int seguidos = 0;     // frames in a row it has been followed in flight
        double mirado = -1;   // frame time it was last seen
        int frena = 0;        // frames in a row its horizontal speed has fallen
        bool caido = false;   // seen hit during this flight: it falls, no more shots at it
        double libre = 0;     // frame time the last shot at it has arrived
    };
    struct Objetivo {
        const platform::DisplayObject* objeto;
        platform::Point centro;
        double radio;
        double fallo = 0;     // how far off a deliberate miss goes; 0: 2.2 radii above it
        double llegada = 0;   // ms the shot takes to reach it
        double error = 0;     // how far the usual aiming error may reach; 0: 0.9 radii
    };

    // A picture of the tree and what the player makes of the file it last showed.
    struct Clase;
    struct Pintura;
    // What a file shows, read once per file name.
    const Clase& clase(const std::string& archivo);

    void soltar();
    // Acts on the aim point with the mouse or the controller; true when it fired.
    bool apuntarconraton(platform::Point apunta, platform::Point mira);
    bool apuntarconpad(platform::Point apunta, platform::Point mira, double ancho);
    void olvidar();
    std::optional<Objetivo> elegir(const std::vector<Objetivo>& candidatos, platform::Point desde);
    void mirarpajaros(const std::vector<const platform::DisplayObject*>& pajaros, bool bosque, double k,
                      double ahora, std::vector<Objetivo>& candidatos);
    platform::Point puntolibre(const platform::Bounds& arma, const platform::Bounds& marcador) const;

    platform::App& app_;
    AjustesAutojugador ajustes_;
    platform::Random azar_;
    platform::TaskHandle tarea_;
    const platform::Scene* escena_ = nullptr;
    std::unordered_map<const platform::DisplayObject*, Visto> vistos_;
    std::vector<Pintura> pinturas_; // every image and sprite under the root, in drawing order
    // What this frame shows (targets, birds) and is worth a shot; kept between frames for their room.
    std::vector<const Pintura*> vistosahora_;
    std::vector<const platform::DisplayObject*> pajarosahora_;
    std::vector<Objetivo> candidatos_;
    std::uint64_t version_ = ~std::uint64_t{0}; // the tree's version pinturas_ was gathered at
    std::uint64_t leidas_ = ~std::uint64_t{0};  // the pictures' version their files were last read at
    std::vector<const Pintura*> contadas_;      // those of pinturas_ that show something looked for
    // What each file name shows, read once: dust and marks come and go by the hundred with the same few files.
    std::unordered_map<std::string, std::unique_ptr<Clase>> clases_;
    // Room for gathering the pictures again, kept between changes of the tree.
    std::vector<const platform::DisplayObject*> lista_;
    std::vector<Pintura> nuevas_;
    bool agarrado_ = false;
    bool dedoarriba_ = false; // the firing finger (mouse button, A) is down and lifts next frame
    platform::Point puntotoque_;
    double agarre_ms_ = 0;
    double siguiente_ms_ = 0;
    const platform::DisplayObject* blanco_ = nullptr;
    platform::Point desvio_; // this shot's aiming error, drawn once per shot
    int disparos_ = 0;
};

} // namespace levels
