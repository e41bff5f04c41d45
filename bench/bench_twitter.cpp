// The Twitter client's work on the game thread: signing a status update, and building the multipart body
// of a tweet with the result picture (its Base64 lines), for pictures of the sizes a capture gives. Both
// run inside one frame, so they must stay well under its 16.7 ms.
#include "platform/network/crypto.h"
#include "platform/network/http.h"
#include "social/twitterfacade.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_SignStatus(benchmark::State& state)
{
    const social::ParametrosOAuth parameters = {
        {"oauth_consumer_key", "xvz1evFS4wEEPTGEFPHBog0"},
        {"oauth_nonce", "YTA1ZTEyYzYyYmMwZDUzNjE1NDI5MDkzYTg1ZDVhYzcxMDM4ZTBjNw=="},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "1700000001"},
        {"oauth_token", "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb"},
        {"oauth_version", "1.0"},
        {"status", "I scored 10.500 on Classic Ducks in Tarvexa! Can you beat it? https://tarvexa.example/fans"},
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(social::oAuthSign("kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
                                                   "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE", "POST",
                                                   "https://api.twitter.com/1.1/statuses/update.json", parameters,
                                                   false));
}
BENCHMARK(BM_SignStatus)->Unit(benchmark::kMicrosecond);

void BM_MultipartWithPicture(benchmark::State& state)
{
    std::string picture(static_cast<std::size_t>(state.range(0)) * 1024, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (auto _ : state) {
        platform::MultipartForm form("MPFD-" + platform::to_hex(platform::sha1("MultipartFormData1700000000")));
        form.add_file("media[]", "./pantallapuntos.jpg", "application/octet-stream", picture);
        form.add_field("status", "I scored 10.500 on Classic Ducks!");
        benchmark::DoNotOptimize(form.body());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * 1024);
}
// KiB: a half-size capture is about 100 KiB; 1 MiB bounds a full-size one.
BENCHMARK(BM_MultipartWithPicture)->Arg(100)->Arg(300)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
