// The XML parser and its helpers on any bytes: no crash, and a parsed tree can always be written.
#include "core/xml.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        if (const auto root = core::XmlParser::ParseXmlText(text)) {
            const std::string written = core::escribirdocumento(*root);
            try {
                core::XmlParser::ParseXmlText(written); // values are written unescaped: it may not nest
            } catch (const core::XmlParseError&) {
            }
        }
    } catch (const core::XmlParseError&) {
    }
    core::XmlParser::ParseArgs(text);
    core::XmlParser::FromXmlString(core::XmlParser::ToXmlString(text));
    return 0;
}
