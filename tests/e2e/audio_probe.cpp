// Finds a piece of music in what the game sent to SDL's disk audio driver (raw 16-bit stereo at 44.1 kHz),
// for the whole-process music check. Both are read as their left channel; the piece is decoded by SDL_mixer
// as the game decodes it.
//
//   tarvexa_audio_probe lag OUTPUT PIECE T      where, around T s of the output, the piece lines up:
//                                               "LAG CORRELATION" (output sample = piece sample + LAG)
//   tarvexa_audio_probe gain OUTPUT PIECE LAG T the piece's level over 0.19 s from T s under that alignment:
//                                               "GAIN" (1 = as the file holds it)
//   tarvexa_audio_probe follow OUTPUT PIECE LAG FROM   every quarter second from FROM s to the end, how well
//                                               the piece lines up at that lag: "T CORRELATION" lines
//   tarvexa_audio_probe level OUTPUT FROM TO    the output's peak between FROM and TO s: "PEAK" (0..1)

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double rate = 44100;
constexpr std::size_t window = 16384; // 0.37 s

std::vector<float> left_of(const std::vector<char>& bytes)
{
    std::vector<float> s(bytes.size() / 4);
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::int16_t v;
        std::copy_n(bytes.data() + 4 * i, 2, reinterpret_cast<char*>(&v));
        s[i] = v / 32768.0f;
    }
    return s;
}

std::vector<float> read_output(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return left_of(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
}

std::vector<float> decode_piece(const char* path)
{
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) != 0) {
        std::fprintf(stderr, "cannot open the decoder: %s\n", SDL_GetError());
        std::exit(2);
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path);
    if (!chunk) {
        std::fprintf(stderr, "cannot decode %s: %s\n", path, Mix_GetError());
        std::exit(2);
    }
    auto s = left_of(std::vector<char>(chunk->abuf, chunk->abuf + chunk->alen));
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_Quit();
    return s;
}

// Sums of x·y, x·x and y·y over `n` samples of x from `a` and of y from `b` (y read as a loop).
struct Dot {
    double xy = 0, xx = 0, yy = 0;
};
Dot dot(const std::vector<float>& x, std::size_t a, const std::vector<float>& y, std::size_t b, std::size_t n,
        std::size_t step = 1)
{
    Dot d;
    for (std::size_t i = 0; i < n && a + i < x.size(); i += step) {
        const double p = x[a + i], q = y[(b + i) % y.size()];
        d.xy += p * q;
        d.xx += p * p;
        d.yy += q * q;
    }
    return d;
}

double correlation(const Dot& d)
{
    return d.xx > 0 && d.yy > 0 ? d.xy / std::sqrt(d.xx * d.yy) : 0;
}

std::size_t at(const char* seconds) { return static_cast<std::size_t>(std::atof(seconds) * rate); }

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "level" && argc == 5) {
        const auto out = read_output(argv[2]);
        float peak = 0;
        for (std::size_t i = at(argv[3]); i < std::min(out.size(), at(argv[4])); ++i) peak = std::max(peak, std::abs(out[i]));
        std::printf("%.6f\n", peak);
        return 0;
    }
    if (mode == "lag" && argc == 5) {
        const auto out = read_output(argv[2]);
        const auto piece = decode_piece(argv[3]);
        const std::size_t t = at(argv[4]);
        if (t + window > out.size()) return std::fprintf(stderr, "the output is shorter than %s s\n", argv[4]), 1;
        // Every lag from 0 to t, coarsely (every 4th sample of the window, every 8th lag), then refined.
        std::size_t best = 0;
        double best_c = -1;
        for (std::size_t lag = 0; lag <= t; lag += 8) {
            const double c = correlation(dot(out, t, piece, (t - lag) % piece.size(), window, 4));
            if (c > best_c) best_c = c, best = lag;
        }
        const std::size_t from = best >= 8 ? best - 8 : 0;
        for (std::size_t lag = from; lag <= std::min(t, best + 8); ++lag) {
            const double c = correlation(dot(out, t, piece, (t - lag) % piece.size(), window));
            if (lag == from || c > best_c) best_c = c, best = lag;
        }
        std::printf("%zu %.4f\n", best, best_c);
        return 0;
    }
    if (mode == "follow" && argc == 6) {
        const auto out = read_output(argv[2]);
        const auto piece = decode_piece(argv[3]);
        const std::size_t lag = std::strtoul(argv[4], nullptr, 10);
        for (std::size_t t = std::max(lag, at(argv[5])); t + window <= out.size(); t += static_cast<std::size_t>(rate / 4))
            std::printf("%.2f %.4f\n", t / rate, correlation(dot(out, t, piece, (t - lag) % piece.size(), window)));
        return 0;
    }
    if (mode == "gain" && argc == 6) {
        const auto out = read_output(argv[2]);
        const auto piece = decode_piece(argv[3]);
        const std::size_t lag = std::strtoul(argv[4], nullptr, 10), t = at(argv[5]);
        // A shorter window: the level is read in the last moments of a run.
        if (t < lag || t + window / 2 > out.size()) return std::fprintf(stderr, "no output at %s s\n", argv[5]), 1;
        const Dot d = dot(out, t, piece, (t - lag) % piece.size(), window / 2);
        std::printf("%.4f\n", d.yy > 0 ? d.xy / d.yy : 0);
        return 0;
    }
    std::fprintf(stderr, "usage: tarvexa_audio_probe lag OUT PIECE T | follow OUT PIECE LAG FROM | gain OUT PIECE LAG T | level OUT FROM TO\n");
    return 2;
}
