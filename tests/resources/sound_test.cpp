// The generated sounds as a player hears them, decoded the way the game decodes them (SDL_mixer, which
// drops the MP3 encoder's delay and padding): one-shot effects matched in loudness, unclipped, sounding from
// their first frame and ending without a click; loops that close on themselves; music for every level family.

#include "resource_test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using restest::resource_dir;

constexpr double rate = 44100; // the resource tests' mixer rate

// Samples of a sound, mixed to mono, as -1..1.
struct Decoded {
    std::vector<double> s;
    double ms() const { return 1000.0 * static_cast<double>(s.size()) / rate; }
};

Decoded decode_mp3(const std::string& name)
{
    Decoded d;
    Mix_Chunk* chunk = Mix_LoadWAV((resource_dir() / name).c_str());
    if (!chunk) {
        ADD_FAILURE() << name << ": " << Mix_GetError();
        return d;
    }
    const auto* v = reinterpret_cast<const Sint16*>(chunk->abuf);
    for (Uint32 i = 0; i + 1 < chunk->alen / 2; i += 2) d.s.push_back((v[i] + v[i + 1]) / 65536.0);
    Mix_FreeChunk(chunk);
    return d;
}

std::uint64_t big_endian(const std::string& f, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(f[at + i]);
    return v;
}

// The notification sound: a Core Audio file of 16-bit mono linear PCM (big-endian unless flagged otherwise).
Decoded decode_caf(const std::string& name)
{
    Decoded d;
    const std::string f = restest::read_file(resource_dir() / name);
    bool little = false;
    for (std::size_t at = 8; at + 12 <= f.size();) {
        const std::string type = f.substr(at, 4);
        const std::uint64_t size = big_endian(f, at + 4, 8);
        const std::size_t body = at + 12;
        if (type == "desc") {
            little = (big_endian(f, body + 12, 4) & 2) != 0;
            EXPECT_EQ(big_endian(f, body + 24, 4), 1u) << "mono";
            EXPECT_EQ(big_endian(f, body + 28, 4), 16u) << "16-bit";
        } else if (type == "data") {
            const std::size_t end = size == ~0ull ? f.size() : body + size;
            for (std::size_t i = body + 4; i + 1 < end; i += 2) {
                const auto hi = static_cast<unsigned char>(f[little ? i + 1 : i]);
                const auto lo = static_cast<unsigned char>(f[little ? i : i + 1]);
                d.s.push_back(static_cast<std::int16_t>((hi << 8) | lo) / 32768.0);
            }
            break;
        }
        at = body + size;
    }
    return d;
}

double db(double power) { return 10 * std::log10(std::max(power, 1e-12)); }

double peak_db(const Decoded& d)
{
    double p = 0;
    for (double x : d.s) p = std::max(p, std::abs(x));
    return 20 * std::log10(std::max(p, 1e-9));
}

// Level in dBFS of samples [from, from + n).
double window_db(const std::vector<double>& s, std::size_t from, std::size_t n)
{
    double e = 0;
    for (std::size_t i = from; i < from + n && i < s.size(); ++i) e += s[i] * s[i];
    return db(e / static_cast<double>(std::max<std::size_t>(n, 1)));
}

// The loudest window of `ms` (the whole sound when shorter), in 10 ms steps.
double loudest_db(const Decoded& d, double ms)
{
    const std::size_t n = std::min(d.s.size(), static_cast<std::size_t>(rate * ms / 1000));
    double best = -120;
    for (std::size_t at = 0; at + n <= d.s.size(); at += static_cast<std::size_t>(rate / 100))
        best = std::max(best, window_db(d.s, at, n));
    return best;
}

// Short-term loudness: the loudest 100 ms.
double short_term_db(const Decoded& d) { return loudest_db(d, 100); }

struct OneShot {
    const char* file;
    bool caf = false;
};
const OneShot one_shots[] = {
    {"gunshot.mp3"},  {"disparobola.mp3"},       {"disparochapa.mp3"},   {"sonidogatillo.mp3"},
    {"pato.mp3"},     {"aguila.mp3"},            {"maquinaestereo.mp3"}, {"lanzarlata.mp3"},
    {"cargarifle_avance.mp3"}, {"cargarifle_retroceso.mp3"}, {"alarm.caf", true},
};

TEST(Sounds, OneShotEffectsAreMatchedInLoudnessUnclippedAndSoundFromTheirFirstFrame)
{
    double lowest_peak = 0, highest_peak = -120, quietest = 0, loudest = -120;
    for (const auto& e : one_shots) {
        SCOPED_TRACE(e.file);
        const Decoded d = e.caf ? decode_caf(e.file) : decode_mp3(e.file);
        ASSERT_GT(d.s.size(), rate / 20);
        const double peak = peak_db(d), st = short_term_db(d);
        EXPECT_LT(peak, -0.1) << "clipped";
        lowest_peak = std::min(lowest_peak, peak);
        highest_peak = std::max(highest_peak, peak);
        quietest = std::min(quietest, st);
        loudest = std::max(loudest, st);
        const double top = std::pow(10, peak / 20);
        // Sounding at once: a tenth of the peak within 5 ms (a frame lasts 16.7 ms), from a quiet first sample.
        const auto first = std::find_if(d.s.begin(), d.s.end(), [&](double x) { return std::abs(x) >= 0.1 * top; });
        EXPECT_LE(1000.0 * static_cast<double>(first - d.s.begin()) / rate, 5.0) << "silence before the sound";
        EXPECT_LE(std::abs(d.s.front()), 0.05 * top) << "a click at the start";
        // Ending in silence: the last 5 ms are faded out.
        const std::size_t tail = static_cast<std::size_t>(rate / 200);
        double last = 0;
        for (std::size_t i = d.s.size() - tail; i < d.s.size(); ++i) last = std::max(last, std::abs(d.s[i]));
        EXPECT_LE(last, 0.05 * top) << "a click at the end";
        std::cout << e.file << ": peak " << peak << " dBFS, short-term " << st << " dBFS\n";
    }
    EXPECT_LE(highest_peak - lowest_peak, 3.0) << "peaks from " << lowest_peak << " to " << highest_peak << " dBFS";
    EXPECT_LE(loudest - quietest, 3.0) << "short-term loudness from " << quietest << " to " << loudest << " dBFS";
}

TEST(Sounds, NoEffectIsCutOffBeforeASilenceInsideIt)
{
    // A part that ends inside a sound (the first of the duck's two quacks) dies away before the silence after
    // it: 5 ms before any 5 ms of silence the sound is already below -45 dBFS, not cut off at -30.
    const std::size_t w = static_cast<std::size_t>(rate / 200), step = static_cast<std::size_t>(rate / 1000);
    for (const auto& e : one_shots) {
        SCOPED_TRACE(e.file);
        const Decoded d = e.caf ? decode_caf(e.file) : decode_mp3(e.file);
        for (std::size_t at = 0; at + 2 * w <= d.s.size(); at += step)
            if (window_db(d.s, at + w, w) < -80 && window_db(d.s, at, w) >= -45) {
                ADD_FAILURE() << "cut off at " << 1000.0 * static_cast<double>(at + w) / rate << " ms, from "
                              << window_db(d.s, at, w) << " dBFS";
                break;
            }
    }
}

TEST(Sounds, InEveryLevelFamilyTheShotsAndTheEaglesCryStandAboveTheBackground)
{
    // The balance plan of the recipes' header, at the gains the game plays these at (the forest's loop and the
    // cry's least gain are Pajaros::ganancianaturaleza and Pajaros::gritolejano): 400 ms windows, the loudest
    // of the music and of the loop taken as sounding together, at least 6 dB under a shot.
    struct Family {
        const char* music;
        const char* loop;
        double loop_gain;
    };
    const Family families[] = {{"musica_bolas.mp3", nullptr, 0},
                               {"musica_platos.mp3", nullptr, 0},
                               {"musica_pajaros.mp3", "naturaleza1.mp3", 0.4}, // birds in the sky
                               {"musica_pajaros.mp3", nullptr, 0}};            // eagles in the forest
    const double shot = loudest_db(decode_mp3("gunshot.mp3"), 400);
    auto background = [](const Family& f) {
        double power = std::pow(10, loudest_db(decode_mp3(f.music), 400) / 10);
        if (f.loop)
            power += f.loop_gain * f.loop_gain * std::pow(10, loudest_db(decode_mp3(f.loop), 400) / 10);
        return db(power);
    };
    for (const auto& f : families) {
        SCOPED_TRACE(f.music);
        const double under = background(f);
        EXPECT_GE(shot - under, 6.0) << "shot " << shot << " dBFS over " << under << " dBFS";
        std::cout << f.music << (f.loop ? " and its loop" : "") << ": loudest 400 ms " << under << " dBFS, a shot " << shot << "\n";
    }
    const double cry = loudest_db(decode_mp3("aguila.mp3"), 400) + 20 * std::log10(0.7);
    const double forest = background(families[3]);
    EXPECT_GE(cry - forest, 6.0) << "the cry from afar " << cry << " dBFS over the birds' music " << forest;
}

struct Loop {
    const char* file;
    bool bed; // a bed of sound under a level: no hole anywhere, not only at the seam
};
const Loop loops[] = {
    {"naturaleza1.mp3", true},  {"musica_menus.mp3", false},   {"musica_bolas.mp3", false},
    {"musica_platos.mp3", false}, {"musica_pajaros.mp3", false},
};

TEST(Sounds, LoopsCloseOnThemselvesWithoutAHoleOrAClick)
{
    for (const auto& l : loops) {
        SCOPED_TRACE(l.file);
        const Decoded d = decode_mp3(l.file);
        const std::size_t w = static_cast<std::size_t>(rate / 10), half = static_cast<std::size_t>(rate / 2);
        ASSERT_GT(d.s.size(), 4 * half);
        std::vector<double> windows;
        for (std::size_t at = 0; at + w <= d.s.size(); at += w) windows.push_back(window_db(d.s, at, w));
        std::vector<double> sorted = windows;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        ASSERT_GT(median, -50) << "hardly any sound";
        if (l.bed) {
            EXPECT_GE(sorted.front(), median - 20) << "a hole in the loop (median " << median << " dBFS)";
        }
        // Across the seam as it is heard: the last half second, then the first.
        std::vector<double> seam(d.s.end() - static_cast<std::ptrdiff_t>(half), d.s.end());
        seam.insert(seam.end(), d.s.begin(), d.s.begin() + static_cast<std::ptrdiff_t>(half));
        for (std::size_t at = 0; at + w <= seam.size(); at += w)
            EXPECT_GE(window_db(seam, at, w), median - 6) << "a drop at the seam, window " << at / w;
        // The step from the last sample back to the first against the usual step from one sample to the next.
        double steps = 0;
        for (std::size_t i = 1; i < d.s.size(); ++i) steps += std::abs(d.s[i] - d.s[i - 1]);
        const double usual = steps / static_cast<double>(d.s.size() - 1);
        EXPECT_LE(std::abs(d.s.front() - d.s.back()), 8 * usual + 0.002) << "a click where the loop starts again";
    }
}

TEST(Sounds, EachLevelFamilyAndTheMenusHaveAMusicLoopOfHalfAMinuteToAMinuteAndAHalf)
{
    int pieces = 0;
    for (const auto& out : restest::manifest().outputs()) {
        if (out.path.rfind("musica_", 0) != 0) continue;
        ++pieces;
        SCOPED_TRACE(out.path);
        const Decoded d = decode_mp3(out.path);
        EXPECT_GE(d.ms(), 30000.0);
        EXPECT_LE(d.ms(), 90000.0);
    }
    EXPECT_EQ(pieces, 4) << "the menus' theme and the loops of shelves and ducks, plates and cans, birds and eagles";
}

} // namespace
