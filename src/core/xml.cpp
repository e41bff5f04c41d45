#include "core/xml.h"

#include "platform/runtime/log.h"
#include "platform/runtime/url.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace core {

namespace {

using platform::Folder;

constexpr std::array<std::string_view, 4> kTemporales = {"tourencursotmp.xml", "puntuaciontourtmp.xml",
                                                         "settingstmp.xml", "ficheropuntuaciontmp.xml"};
// Every other temporary sibling an atomic write in the documents folder can leave: the daily files', the
// desktop preferences', the replays index's; and in "replays/" every replay's own NAME.replay.tmp.
constexpr std::array<std::string_view, 4> kOtrosTemporales = {"retodiariotmp.xml", "retosdiariostmp.xml",
                                                              "preferencias_escritorio.txt.tmp",
                                                              "replays/indicetmp.xml"};
constexpr std::string_view kCarpetaTemporales = "replays";
constexpr std::string_view kSufijoTemporal = ".tmp";

bool is_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr std::array<bool, 256> make_name_chars()
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':';
    return table;
}
constexpr std::array<bool, 256> kNameChars = make_name_chars();

bool is_name_char(char c)
{
    return kNameChars[static_cast<unsigned char>(c)];
}

// text.find(c, from), looking at the next few bytes directly first: in a document the next tag or its end
// is mostly a few bytes away, nearer than a library search pays off.
std::size_t find_near(std::string_view text, char c, std::size_t from)
{
    const std::size_t near = std::min(text.size(), from + 16);
    for (std::size_t i = from; i < near; ++i)
        if (text[i] == c)
            return i;
    return near == text.size() ? std::string_view::npos : text.find(c, near);
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_blank(std::string_view text)
{
    for (char c : text)
        if (!is_space(c))
            return false;
    return true;
}

int dec_digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Replaces every `prefix` + digits + ";" whose value fits a byte with that byte, in one pass.
// References above 255 are not bytes, so their text is kept unchanged.
std::string decode_references(std::string_view text, std::string_view prefix, int base, int (*digit)(char))
{
    if (text.find(prefix) == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find(prefix, pos);
        if (start == std::string_view::npos)
            break;
        out.append(text, pos, start - pos);
        std::size_t end = start + prefix.size();
        int value = 0;
        while (end < text.size() && digit(text[end]) >= 0) {
            value = std::min(value * base + digit(text[end]), 256);
            ++end;
        }
        if (end > start + prefix.size() && end < text.size() && text[end] == ';' && value <= 255) {
            out.push_back(static_cast<char>(value));
            pos = end + 1;
        } else {
            out.append(prefix);
            pos = start + prefix.size();
        }
    }
    out.append(text.substr(pos));
    return out;
}

// ISO 8859-1 accented letters folded to plain ASCII, byte by byte; the ordinal mark becomes a full stop.
constexpr std::array<char, 256> make_folding()
{
    std::array<char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<char>(i);
    const auto set = [&](unsigned char byte, char to) { table[byte] = to; };
    set(0xF1, 'n'), set(0xD1, 'N'), set(0xE7, 'c'), set(0xC7, 'C');
    set(0xE0, 'a'), set(0xE1, 'a'), set(0xC0, 'A'), set(0xC1, 'A');
    set(0xE8, 'e'), set(0xE9, 'e'), set(0xC8, 'E'), set(0xC9, 'E');
    set(0xEC, 'i'), set(0xED, 'i'), set(0xCC, 'I'), set(0xCD, 'I');
    set(0xF2, 'o'), set(0xF3, 'o'), set(0xD2, 'O'), set(0xD3, 'O');
    set(0xF9, 'u'), set(0xFA, 'u'), set(0xD9, 'U'), set(0xDA, 'U');
    set(0xAA, '.');
    return table;
}
constexpr std::array<char, 256> kFolding = make_folding();

struct Entity {
    std::string_view text;
    char becomes;
};
constexpr Entity kEntities[] = {
    {"&quot;", '"'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'},
};

} // namespace

struct AnalizadorXml::Tag {
    std::size_t begin = 0; // the "<"
    std::size_t end = 0;   // just after the ">"
    bool closing = false;
    bool self_closing = false;
    std::string_view name;
    std::string_view args;
};

namespace {

using Tag = AnalizadorXml::Tag;

// Non-blank character data joins the element's value, surrounding white space included.
void append_text(XmlNode& node, std::string_view text)
{
    if (is_blank(text))
        return;
    if (!node.value)
        node.value.emplace();
    node.value->append(XmlParser::FromXmlString(text));
}

XmlNode make_node(const Tag& tag)
{
    XmlNode node;
    node.name = std::string(tag.name);
    node.properties = XmlParser::ParseArgs(tag.args);
    return node;
}

struct Lectura {
    bool legible = false;  // the file could be read to its end
    std::size_t bytes = 0; // how many it held
    std::string error;     // why it could not be read
    std::string rechazo;   // why it is no file the game could have stored (see platform::open_stored_file)
};

// The largest a document of this name can be: the settings are small, the rest bounded alike.
std::uint64_t limitedocumento(std::string_view name)
{
    return name == "settings.xml" ? platform::kMaximoAjustes : platform::kMaximoDocumento;
}

// Parses the file at `path` piece by piece (nothing when it cannot be read or is refused).
std::optional<XmlNode> analizarfichero(const std::filesystem::path& path, const XmlParser::Conservar& conservar,
                                       Lectura& lectura, std::uint64_t limite,
                                       const std::filesystem::path& carpeta = {})
{
    platform::StoredFile abierto = platform::open_stored_file(path, limite, carpeta);
    std::FILE* file = abierto.fd >= 0 ? fdopen(abierto.fd, "rb") : nullptr;
    if (file == nullptr) {
        if (abierto.fd >= 0)
            ::close(abierto.fd);
        lectura.rechazo = abierto.refusal;
        lectura.error = abierto.refusal.empty() ? abierto.error : path.string() + ": " + abierto.refusal;
        return std::nullopt;
    }
    struct Cerrar {
        std::FILE* f;
        ~Cerrar() { std::fclose(f); }
    } cerrar{file};
    AnalizadorXml analizador(conservar);
    std::vector<char> trozo(256 * 1024);
    std::size_t got = 0;
    while ((got = std::fread(trozo.data(), 1, trozo.size(), file)) > 0) {
        lectura.bytes += got;
        analizador.alimentar(std::string_view(trozo.data(), got));
    }
    if (std::ferror(file) != 0) {
        lectura.error = path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    lectura.legible = true;
    return analizador.terminar();
}

std::optional<std::filesystem::path> documents_path(const platform::Folders& folders, std::string_view name)
{
    return folders.resolve(Folder::Documents, name);
}

} // namespace

void apartardanado(const platform::Folders& folders, std::string_view name, std::string_view reason)
{
    if (const auto path = documents_path(folders, name))
        platform::set_aside_damaged(*path, reason, "read as missing");
}

AnalizadorXml::AnalizadorXml(XmlParser::Conservar conservar) : conservar_(std::move(conservar)) {}

void AnalizadorXml::alimentar(std::string_view trozo)
{
    // Consumed bytes are dropped once they fill half the buffer: it holds little more than the run not yet
    // finished and the new piece, however long the file.
    if (pos_ > 0 && pos_ >= texto_.size() / 2) {
        texto_.erase(0, pos_);
        if (lt_ != std::string::npos)
            lt_ -= pos_;
        if (gtdesde_ > 0)
            gtdesde_ -= pos_;
        busqueda_ = busqueda_ > pos_ ? busqueda_ - pos_ : 0;
        pos_ = 0;
    }
    texto_.append(trozo);
    analizar(false);
}

std::optional<XmlNode> AnalizadorXml::terminar()
{
    analizar(true);
    if (saltados_.empty())
        append_text(pila_.back(), std::string_view(texto_).substr(pos_));
    if (!saltados_.empty())
        throw XmlParseError("XmlParser: unclosed " + saltados_.back());
    if (pila_.size() > 1)
        throw XmlParseError("XmlParser: unclosed " + pila_.back().name);
    if (pila_.front().child.empty())
        return std::nullopt;
    return std::move(pila_.front().child.front());
}

void AnalizadorXml::analizar(bool final)
{
    Tag tag;
    for (;;) {
        // A tag left waiting for its ">" is finished by the general scan, which remembers how far it looked.
        if (!saltados_.empty() && lt_ == std::string::npos)
            saltar();
        if (!siguiente(tag, final))
            return;
        procesar(tag);
    }
}

// Inside an element that is not kept only the nesting counts: its tags are matched by name without being
// taken apart, and its text is passed over. Stops when every such element is closed, or where the bytes so
// far end inside what may still be a tag (the general scan takes it from there).
void AnalizadorXml::saltar()
{
    const std::string_view text(texto_);
    std::size_t lt = std::max(pos_, busqueda_);
    while (!saltados_.empty()) {
        lt = find_near(text, '<', lt);
        if (lt == std::string_view::npos) {
            pos_ = busqueda_ = text.size(); // text inside an element left out is never kept
            return;
        }
        if (lt + 2 >= text.size()) {
            pos_ = lt;
            return;
        }
        const bool closing = text[lt + 1] == '/' && is_name_char(text[lt + 2]);
        const std::size_t i = closing ? lt + 2 : lt + 1;
        if (!is_name_char(text[i])) {
            ++lt;
            continue;
        }
        std::size_t name_end = i + 1;
        while (name_end < text.size() && is_name_char(text[name_end]))
            ++name_end;
        const std::size_t gt = name_end < text.size() && text[name_end] == '>' ? name_end : find_near(text, '>', name_end);
        if (gt == std::string_view::npos) {
            pos_ = lt;
            return;
        }
        const std::string_view name = text.substr(i, name_end - i);
        const bool self_closing = gt > name_end && text[gt - 1] == '/';
        if (self_closing) {
            // nothing opens or closes
        } else if (closing) {
            if (saltados_.back() != name)
                throw XmlParseError("XmlParser: trying to close " + saltados_.back() + " with " + std::string(name));
            saltados_.pop_back();
        } else {
            if (pila_.size() + saltados_.size() > kMaximaProfundidad)
                throw XmlParseError("XmlParser: nested deeper than " + std::to_string(kMaximaProfundidad) + " at " +
                                    std::string(name));
            saltados_.emplace_back(name);
        }
        pos_ = lt = gt + 1;
    }
}

// The next "<" [/] name ... ">" at or after the scan position; anything else starting with "<" is character
// data. Before the last piece, false also when the bytes so far end inside what may still become a tag.
bool AnalizadorXml::siguiente(Tag& tag, bool final)
{
    const std::string_view text(texto_);
    std::size_t lt = lt_ != std::string::npos ? lt_ : find_near(text, '<', std::max(pos_, busqueda_));
    for (; lt != std::string_view::npos; lt = find_near(text, '<', lt + 1)) {
        std::size_t i = lt + 1;
        if (!final && (i >= text.size() || (text[i] == '/' && i + 1 >= text.size())))
            return esperar(lt, 0);
        const bool closing = i + 1 < text.size() && text[i] == '/' && is_name_char(text[i + 1]);
        if (closing)
            ++i;
        if (i >= text.size() || !is_name_char(text[i]))
            continue;
        std::size_t name_end = i;
        while (name_end < text.size() && is_name_char(text[name_end]))
            ++name_end;
        const std::size_t desde = lt == lt_ ? std::max(name_end, gtdesde_) : name_end;
        const std::size_t gt = find_near(text, '>', desde);
        if (gt == std::string_view::npos) {
            if (!final)
                return esperar(lt, text.size());
            break; // no later "<" can find a ">" either
        }
        lt_ = std::string::npos;
        gtdesde_ = 0;
        tag.begin = lt;
        tag.end = gt + 1;
        tag.closing = closing;
        tag.self_closing = gt > name_end && text[gt - 1] == '/';
        tag.name = text.substr(i, name_end - i);
        tag.args = text.substr(name_end, gt - name_end - (tag.self_closing ? 1 : 0));
        return true;
    }
    // Nothing before the end can start a tag: the next piece is searched from there on.
    busqueda_ = text.size();
    lt_ = std::string::npos;
    gtdesde_ = 0;
    return false;
}

bool AnalizadorXml::esperar(std::size_t lt, std::size_t gtdesde)
{
    lt_ = lt;
    gtdesde_ = gtdesde;
    return false;
}

void AnalizadorXml::procesar(const Tag& tag)
{
    const bool dentro = saltados_.empty(); // the current element is kept
    if (dentro)
        append_text(pila_.back(), std::string_view(texto_).substr(pos_, tag.begin - pos_));
    if (tag.self_closing) {
        if (dentro) {
            XmlNode node = make_node(tag);
            if (conservado(node))
                pila_.back().child.push_back(std::move(node));
        }
    } else if (!tag.closing) {
        // Trees are copied, compared and freed recursively: a deeper one would exhaust the stack.
        if (pila_.size() + saltados_.size() > kMaximaProfundidad)
            throw XmlParseError("XmlParser: nested deeper than " + std::to_string(kMaximaProfundidad) + " at " +
                                std::string(tag.name));
        XmlNode node;
        if (dentro && conservado(node = make_node(tag)))
            pila_.push_back(std::move(node)); // attached to its parent only when closed
        else
            saltados_.emplace_back(tag.name);
    } else if (!saltados_.empty()) {
        if (saltados_.back() != tag.name)
            throw XmlParseError("XmlParser: trying to close " + saltados_.back() + " with " + std::string(tag.name));
        saltados_.pop_back();
    } else {
        XmlNode closed = std::move(pila_.back());
        pila_.pop_back();
        if (pila_.empty())
            throw XmlParseError("XmlParser: nothing to close with " + std::string(tag.name));
        if (closed.name != tag.name)
            throw XmlParseError("XmlParser: trying to close " + closed.name + " with " + std::string(tag.name));
        pila_.back().child.push_back(std::move(closed));
    }
    pos_ = tag.end;
}

bool AnalizadorXml::conservado(const XmlNode& node) const
{
    // Only the first element outside everything is the root: later ones would die with the placeholder.
    if (pila_.size() == 1)
        return pila_.front().child.empty();
    return !conservar_ || conservar_(pila_.back(), pila_.size() - 1, node);
}

const XmlNode* XmlNode::child_at(std::size_t position) const
{
    return position >= 1 && position <= child.size() ? &child[position - 1] : nullptr;
}

XmlNode* XmlNode::child_at(std::size_t position)
{
    return position >= 1 && position <= child.size() ? &child[position - 1] : nullptr;
}

std::optional<XmlNode> XmlParser::loadFile(std::string_view name, const platform::Folders& folders,
                                           platform::Folder folder) const
{
    const auto path = folders.resolve(folder, name);
    if (!path)
        return std::nullopt;
    Lectura lectura;
    auto root = analizarfichero(*path, nullptr, lectura, platform::kMaximoDocumento);
    if (!lectura.legible)
        platform::log_line(lectura.error);
    return root;
}

std::optional<XmlNode> XmlParser::ParseXmlText(std::string_view text)
{
    return ParseXmlText(text, nullptr);
}

std::optional<XmlNode> XmlParser::ParseXmlText(std::string_view text, const Conservar& conservar)
{
    AnalizadorXml analizador(conservar);
    analizador.alimentar(text);
    return analizador.terminar();
}

std::map<std::string, std::string> XmlParser::ParseArgs(std::string_view text)
{
    std::map<std::string, std::string> args;
    // Once a quote has no closing partner from some point on, it has none from any later point: remembering
    // that keeps a tag full of unclosed quotes linear.
    bool sin_cierre[2] = {false, false};
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_alnum(text[i])) {
            ++i;
            continue;
        }
        std::size_t name_end = i;
        while (name_end < text.size() && is_alnum(text[name_end]))
            ++name_end;
        // name=, a quote, the shortest run up to the same quote; starting later in the same run cannot match.
        if (name_end + 1 < text.size() && text[name_end] == '=' && (text[name_end + 1] == '"' || text[name_end + 1] == '\'')) {
            const char quote = text[name_end + 1];
            bool& unclosed = sin_cierre[quote == '"' ? 0 : 1];
            const std::size_t close = unclosed ? std::string_view::npos : text.find(quote, name_end + 2);
            unclosed = close == std::string_view::npos;
            if (close != std::string_view::npos) {
                args[std::string(text.substr(i, name_end - i))] =
                    FromXmlString(text.substr(name_end + 2, close - name_end - 2));
                i = close + 1;
                continue;
            }
        }
        i = name_end;
    }
    return args;
}

std::string XmlParser::FromXmlString(std::string_view text)
{
    std::string out;
    if (text.find('&') == std::string_view::npos) {
        // Plain ASCII, the game's own files, has nothing to decode or fold.
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return std::string(text);
        out.reserve(text.size());
        for (const char c : text)
            out.push_back(kFolding[static_cast<unsigned char>(c)]);
        return out;
    }
    // Each step is its own pass, so a reference that produces "&" can complete an entity of a later step.
    const std::string hex = decode_references(text, "&#x", 16, platform::hex_value);
    const std::string dec = decode_references(hex, "&#", 10, dec_digit);
    out.reserve(dec.size());
    const std::string_view rest(dec);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '&') {
            bool matched = false;
            for (const auto& entity : kEntities) {
                if (rest.substr(i, entity.text.size()) == entity.text) {
                    out.push_back(entity.becomes);
                    i += entity.text.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out.push_back(kFolding[static_cast<unsigned char>(rest[i])]);
    }
    return out;
}

std::string XmlParser::ToXmlString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        default: break;
        }
        // Letters, digits and ASCII punctuation (33 to 126), tab and space stay; the rest becomes a reference.
        if ((byte >= 0x21 && byte <= 0x7E) || c == '\t' || c == ' ') {
            out.push_back(c);
            continue;
        }
        out += "&#x";
        if (byte >= 0x10)
            out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
        out.push_back(';');
    }
    return out;
}

bool ficherovacio(const platform::Folders& folders, std::string_view name, platform::Folder folder)
{
    const auto path = folders.resolve(folder, name);
    if (!path)
        return true;
    // One byte tells: a large stored file is not read twice just to learn that it is not empty. A stored
    // file that is none the game could have written (a FIFO, a link that loops, one far too large) is
    // kept aside here, logged, and reads as missing.
    const platform::StoredFile file = platform::open_stored_file(
        *path, folder == Folder::Documents ? limitedocumento(name) : platform::kMaximoDocumento,
        folder == Folder::Documents ? folders.root(Folder::Documents) : std::filesystem::path());
    if (!file.refusal.empty() && folder == Folder::Documents)
        apartardanado(folders, name, file.refusal);
    if (file.fd < 0)
        return true;
    char byte = 0;
    ssize_t got = 0;
    while ((got = ::read(file.fd, &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(file.fd);
    return got <= 0;
}

bool copiarfichero(const platform::Folders& folders, std::string_view source, platform::Folder source_folder,
                   std::string_view target, platform::Folder target_folder)
{
    const auto from = folders.resolve(source_folder, source);
    const auto to = folders.resolve(target_folder, target);
    if (!from || !to)
        return false;
    const auto bytes = platform::read_file(*from);
    if (!bytes || bytes->empty())
        return false;
    // Into the documents folder a seed goes like every other write there: whole or not at all.
    if (target_folder == Folder::Documents)
        return reemplazarfichero(folders, target, *bytes);
    std::string error;
    if (!platform::write_file(*to, *bytes, &error)) {
        platform::log_line("Cannot copy " + std::string(source) + ": " + error);
        return false;
    }
    return true;
}

void escribirnodos(const XmlNode& node, std::string& out)
{
    // An explicit stack of (parent, next child) instead of recursion, so that no tree depth can overflow it.
    std::vector<std::pair<const XmlNode*, std::size_t>> pending{{&node, 0}};
    while (!pending.empty()) {
        auto& [parent, next] = pending.back();
        if (next == parent->child.size()) {
            pending.pop_back();
            if (!pending.empty()) {
                const XmlNode& closed = pending.back().first->child[pending.back().second - 1];
                out += "</";
                out += closed.name;
                out += ">\n";
            }
            continue;
        }
        const XmlNode& child = parent->child[next++];
        out += '<';
        out += child.name;
        out += '>';
        if (child.value)
            out += *child.value;
        else
            out += '\n';
        pending.emplace_back(&child, 0);
    }
}

std::string escribirnodos(const XmlNode& node)
{
    std::string out;
    escribirnodos(node, out);
    return out;
}

std::string escribirdocumento(const XmlNode& root)
{
    std::string out = "<?xml version='1.0'?>\n<" + root.name;
    for (const auto& [name, value] : root.properties)
        out += " " + name + "='" + value + "'";
    out += ">\n";
    escribirnodos(root, out);
    out += "</" + root.name + ">\n";
    return out;
}

std::string_view ficherotemporal(std::string_view name)
{
    if (name == "tourencurso.xml")
        return kTemporales[0];
    if (name == "puntuaciontour.xml")
        return kTemporales[1];
    if (name == "settings.xml")
        return kTemporales[2];
    return kTemporales[3];
}

void limpiartemporales(const platform::Folders& folders)
{
    std::vector<std::string> names(kTemporales.begin(), kTemporales.end());
    names.insert(names.end(), kOtrosTemporales.begin(), kOtrosTemporales.end());
    std::error_code error;
    const auto carpeta = documents_path(folders, kCarpetaTemporales);
    if (carpeta && std::filesystem::is_directory(*carpeta, error))
        for (std::filesystem::directory_iterator it(*carpeta, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() > kSufijoTemporal.size() &&
                name.compare(name.size() - kSufijoTemporal.size(), kSufijoTemporal.size(), kSufijoTemporal) == 0)
                names.push_back(std::string(kCarpetaTemporales) + "/" + name);
        }
    bool removed = false;
    for (const std::string& name : names) {
        const auto path = documents_path(folders, name);
        // Only files: a folder or a link of that name is not ours to remove.
        if (!path || !std::filesystem::is_regular_file(std::filesystem::symlink_status(*path, error)))
            continue;
        if (std::filesystem::remove(*path, error)) {
            platform::log_line("Removed " + name + ", left by a write that was interrupted");
            removed = true;
        }
    }
    if (removed)
        platform::flush_stored_files();
}

bool reemplazarfichero(const platform::Folders& folders, std::string_view name, std::string_view temporary,
                       std::string_view document)
{
    const auto target = documents_path(folders, name);
    const auto sibling = documents_path(folders, temporary);
    if (!target || !sibling)
        return false;
    return platform::replace_file_atomically(*target, *sibling, document);
}

bool reemplazarfichero(const platform::Folders& folders, std::string_view name, std::string_view document)
{
    return reemplazarfichero(folders, name, ficherotemporal(name), document);
}

std::optional<XmlNode> cargardocumento(const platform::Folders& folders, std::string_view name,
                                       const XmlParser::Conservar& conservar)
{
    const auto path = documents_path(folders, name);
    if (!path)
        return std::nullopt;
    Lectura lectura;
    try {
        auto root = analizarfichero(*path, conservar, lectura, limitedocumento(name),
                                    folders.root(Folder::Documents));
        if (!lectura.rechazo.empty()) {
            apartardanado(folders, name, lectura.rechazo);
            return std::nullopt;
        }
        if (!lectura.legible) {
            platform::log_line(lectura.error);
            return std::nullopt;
        }
        if (root)
            return root;
        // Bytes without any element (zeros left by a power cut, say) are as unusable as bad nesting.
        if (lectura.bytes > 0)
            apartardanado(folders, name, "no element");
    } catch (const XmlParseError& e) {
        apartardanado(folders, name, e.what());
    }
    return std::nullopt;
}

DocumentoSembrado sembrardocumento(const platform::Folders& folders, std::string_view name,
                                   const XmlParser::Conservar& conservar)
{
    DocumentoSembrado result;
    const auto seed = [&] {
        copiarfichero(folders, name, Folder::Resource, name, Folder::Documents);
        result.seeded = true;
    };
    if (ficherovacio(folders, name, Folder::Documents))
        seed();
    result.root = cargardocumento(folders, name, conservar);
    // A damaged copy has just been moved aside: seed again, once.
    if (!result.root && !result.seeded && ficherovacio(folders, name, Folder::Documents)) {
        seed();
        result.root = cargardocumento(folders, name, conservar);
    }
    return result;
}

std::string campo(const XmlNode& nodo, std::size_t posicion)
{
    const XmlNode* n = nodo.child_at(posicion);
    return n ? n->text() : std::string();
}

XmlNode hoja(std::string nombre, std::string valor)
{
    XmlNode n;
    n.name = std::move(nombre);
    n.value = std::move(valor);
    return n;
}

XmlNode elemento(std::string nombre, std::vector<XmlNode> hijos)
{
    XmlNode n;
    n.name = std::move(nombre);
    n.child = std::move(hijos);
    return n;
}

} // namespace core
