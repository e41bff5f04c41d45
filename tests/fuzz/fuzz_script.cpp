// The --script parser on any text: it loads or reports one bad line, and never crashes.
#include "platform/app/script.h"
#include "platform/runtime/log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ScriptPlayer player;
    std::string error;
    // A bad line is reported in a bounded excerpt: 200 bytes of it, each at most four once escaped.
    if (!player.load(text, &error) && error.size() > 1000)
        std::abort();
    return 0;
}
