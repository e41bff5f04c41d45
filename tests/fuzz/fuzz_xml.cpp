// The XML parser and its helpers on any bytes: no crash, a parsed tree can always be written, and the text
// fed in pieces (their length taken from the first byte), read whole or bounded, parses as the whole text does.
#include "core/xml.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Resultado {
    std::optional<core::XmlNode> raiz;
    std::string error;
    bool operator==(const Resultado&) const = default;
};

template <class Parse>
Resultado resultado(const Parse& parse)
{
    try {
        return {parse(), ""};
    } catch (const core::XmlParseError& e) {
        return {std::nullopt, e.what()};
    }
}

} // namespace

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

    const std::size_t trozo = size > 0 ? data[0] % 13 + 1 : 1;
    const core::XmlParser::Conservar primero = [](const core::XmlNode& padre, std::size_t profundidad,
                                                   const core::XmlNode&) {
        return profundidad != 1 || padre.child.empty();
    };
    for (const auto& conservar : {core::XmlParser::Conservar(), primero}) {
        const Resultado entero = resultado([&] { return core::XmlParser::ParseXmlText(text, conservar); });
        const Resultado partido = resultado([&] {
            core::AnalizadorXml analizador(conservar);
            for (std::size_t i = 0; i < size; i += trozo)
                analizador.alimentar(text.substr(i, trozo));
            return analizador.terminar();
        });
        if (!(entero == partido))
            std::abort();
    }

    core::XmlParser::ParseArgs(text);
    core::XmlParser::FromXmlString(core::XmlParser::ToXmlString(text));
    return 0;
}
