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
//   tarvexa_audio_probe clipped OUTPUT          both channels: the samples at or past 32,700 and the
//                                               highest: "COUNT PEAK" (PEAK in 16-bit units)
//   tarvexa_audio_probe standout OUTPUT N FROM TO   how far the loudest moments stand out: 100 ms windows
//                                               of both channels from FROM to TO s, the median level of
//                                               the N loudest less the median window's: "DB"
//   tarvexa_audio_probe gains OUTPUT PIECE LAG FROM TO   the piece's gain over 0.37 s from every 0.1 s
//                                               from FROM to TO s: "T GAIN" lines

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

std::vector<char> read_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::vector<float> read_output(const char* path)
{
    return left_of(read_bytes(path));
}

// Every sample of both channels, in 16-bit units.
std::vector<std::int16_t> read_samples(const char* path)
{
    const auto bytes = read_bytes(path);
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), 2 * s.size(), reinterpret_cast<char*>(s.data()));
    return s;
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
    if (mode == "clipped" && argc == 3) {
        const auto s = read_samples(argv[2]);
        int peak = 0;
        std::size_t clipped = 0;
        for (const auto v : s) {
            const int a = std::abs(static_cast<int>(v));
            peak = std::max(peak, a);
            clipped += a >= 32700;
        }
        std::printf("%zu %d\n", clipped, peak);
        return 0;
    }
    if (mode == "standout" && argc == 6) {
        const auto s = read_samples(argv[2]);
        const std::size_t n = std::strtoul(argv[3], nullptr, 10), w = 2 * static_cast<std::size_t>(rate / 10);
        std::vector<double> levels;
        for (std::size_t from = 2 * at(argv[4]); from + w <= std::min(s.size(), 2 * at(argv[5])); from += w) {
            double e = 0;
            for (std::size_t i = from; i < from + w; ++i) e += double(s[i]) * s[i];
            levels.push_back(10 * std::log10(std::max(e / w, 1e-3) / (32768.0 * 32768.0)));
        }
        if (levels.empty() || n == 0 || n > levels.size()) return std::fprintf(stderr, "no windows for %zu loudest\n", n), 1;
        std::sort(levels.begin(), levels.end());
        const double median = levels[levels.size() / 2];
        const double loud = levels[levels.size() - 1 - n / 2]; // the median of the n loudest
        std::printf("%.2f\n", loud - median);
        return 0;
    }
    if (mode == "gains" && argc == 7) {
        const auto out = read_output(argv[2]);
        const auto piece = decode_piece(argv[3]);
        const std::size_t lag = std::strtoul(argv[4], nullptr, 10);
        for (std::size_t t = std::max(lag, at(argv[5])); t <= at(argv[6]) && t + window <= out.size();
             t += static_cast<std::size_t>(rate / 10)) {
            const Dot d = dot(out, t, piece, (t - lag) % piece.size(), window);
            std::printf("%.2f %.4f\n", t / rate, d.yy > 0 ? d.xy / d.yy : 0);
        }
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
    std::fprintf(stderr, "usage: tarvexa_audio_probe lag OUT PIECE T | follow OUT PIECE LAG FROM | gain OUT PIECE LAG T | "
                         "gains OUT PIECE LAG FROM TO | level OUT FROM TO | clipped OUT | standout OUT N FROM TO\n");
    return 2;
}
