/*
 * Keeps plain pointers to the listeners and relays each step of a round to them through one
 * helper, contar. AlCapturar registers when built and leaves when destroyed, so the Eventos it was
 * given must outlive it.
 */
#include "core/eventos.h"

#include <algorithm>

namespace core {

void Eventos::escuchar(OyenteRonda& oyente)
{
    // Registering twice changes nothing, so a listener hears each step once and one removal is
    // enough.
    if (std::find(oyentes_.begin(), oyentes_.end(), &oyente) == oyentes_.end())
        oyentes_.push_back(&oyente);
}

void Eventos::dejardeescuchar(OyenteRonda& oyente)
{
    oyentes_.erase(std::remove(oyentes_.begin(), oyentes_.end(), &oyente), oyentes_.end());
}

// Each step walks a copy of the listeners and tells only those still listening: one may leave, or go,
// while another is told.
template <typename Paso>
void Eventos::contar(Paso paso)
{
    for (OyenteRonda* o : std::vector(oyentes_))
        if (std::find(oyentes_.begin(), oyentes_.end(), o) != oyentes_.end())
            paso(*o);
}

void Eventos::rondaempezada(double ahora)
{
    contar([&](OyenteRonda& o) { o.rondaempezada(ahora); });
}

bool Eventos::rondaterminada(long long puntos)
{
    bool apartar = false;
    // The call stands before the || on purpose: the other way round, one true answer would keep
    // the later listeners from being told.
    contar([&](OyenteRonda& o) { apartar = o.rondaterminada(puntos) || apartar; });
    return apartar;
}

void Eventos::rondaabandonada()
{
    contar([](OyenteRonda& o) { o.rondaabandonada(); });
}

void Eventos::puntossumados(double puntos)
{
    contar([&](OyenteRonda& o) { o.puntossumados(puntos); });
}

void Eventos::resultadocapturado(long long puntos)
{
    contar([&](OyenteRonda& o) { o.resultadocapturado(puntos); });
}

AlCapturar::AlCapturar(Eventos& eventos, std::function<void(long long)> hecho)
    : eventos_(eventos), hecho_(std::move(hecho))
{
    eventos_.escuchar(*this);
}

AlCapturar::~AlCapturar()
{
    eventos_.dejardeescuchar(*this);
}

} // namespace core
