#include "core/xml.h"

#include "platform/log.h"
#include "platform/url.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace core {

namespace {

using platform::Folder;

constexpr std::array<std::string_view, 4> kTemporales = {"tourencursotmp.xml", "puntuaciontourtmp.xml",
                                                         "settingstmp.xml", "ficheropuntuaciontmp.xml"};

bool is_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_name_char(char c)
{
    return is_alnum(c) || c == ':';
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

struct Tag {
    std::size_t begin = 0; // the "<"
    std::size_t end = 0;   // just after the ">"
    bool closing = false;
    bool self_closing = false;
    std::string_view name;
    std::string_view args;
};

// The next "<" [/] name ... ">" at or after `from`. Anything else starting with "<" is character data.
std::optional<Tag> find_tag(std::string_view text, std::size_t from)
{
    for (std::size_t lt = text.find('<', from); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
        std::size_t i = lt + 1;
        const bool closing = i + 1 < text.size() && text[i] == '/' && is_name_char(text[i + 1]);
        if (closing)
            ++i;
        if (i >= text.size() || !is_name_char(text[i]))
            continue;
        std::size_t name_end = i;
        while (name_end < text.size() && is_name_char(text[name_end]))
            ++name_end;
        const std::size_t gt = text.find('>', name_end);
        if (gt == std::string_view::npos)
            return std::nullopt; // no later "<" can find a ">" either
        Tag tag;
        tag.begin = lt;
        tag.end = gt + 1;
        tag.closing = closing;
        tag.self_closing = gt > name_end && text[gt - 1] == '/';
        tag.name = text.substr(i, name_end - i);
        tag.args = text.substr(name_end, gt - name_end - (tag.self_closing ? 1 : 0));
        return tag;
    }
    return std::nullopt;
}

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

std::optional<std::filesystem::path> documents_path(const platform::Folders& folders, std::string_view name)
{
    return folders.resolve(Folder::Documents, name);
}

// The bytes of `name` in `folder`: nothing when the name does not resolve, and nothing after a logged reason
// when the file cannot be read.
std::optional<std::string> read_logged(const platform::Folders& folders, Folder folder, std::string_view name)
{
    const auto path = folders.resolve(folder, name);
    if (!path)
        return std::nullopt;
    std::string error;
    auto bytes = platform::read_file(*path, &error);
    if (!bytes)
        platform::log_line(error);
    return bytes;
}

} // namespace

void apartardanado(const platform::Folders& folders, std::string_view name, std::string_view reason)
{
    if (const auto path = documents_path(folders, name))
        platform::set_aside_damaged(*path, reason, "read as missing");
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
    const auto bytes = read_logged(folders, folder, name);
    if (!bytes)
        return std::nullopt;
    return ParseXmlText(*bytes);
}

std::optional<XmlNode> XmlParser::ParseXmlText(std::string_view text)
{
    // The bottom of the stack is a placeholder: whatever lies outside the root (the declaration) dies with it.
    std::vector<XmlNode> stack(1);
    std::size_t pos = 0;
    while (const auto tag = find_tag(text, pos)) {
        append_text(stack.back(), text.substr(pos, tag->begin - pos));
        if (tag->self_closing) {
            stack.back().child.push_back(make_node(*tag));
        } else if (!tag->closing) {
            // Trees are copied, compared and freed recursively: a deeper one would exhaust the stack.
            if (stack.size() > kMaximaProfundidad)
                throw XmlParseError("XmlParser: nested deeper than " + std::to_string(kMaximaProfundidad) + " at " +
                                    std::string(tag->name));
            stack.push_back(make_node(*tag)); // attached to its parent only when closed
        } else {
            XmlNode closed = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                throw XmlParseError("XmlParser: nothing to close with " + std::string(tag->name));
            if (closed.name != tag->name)
                throw XmlParseError("XmlParser: trying to close " + closed.name + " with " + std::string(tag->name));
            stack.back().child.push_back(std::move(closed));
        }
        pos = tag->end;
    }
    append_text(stack.back(), text.substr(pos));
    if (stack.size() > 1)
        throw XmlParseError("XmlParser: unclosed " + stack.back().name);
    if (stack.front().child.empty())
        return std::nullopt;
    return std::move(stack.front().child.front());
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
    // One byte tells: a large stored file is not read twice just to learn that it is not empty.
    std::FILE* file = std::fopen(path->c_str(), "rb");
    if (file == nullptr)
        return true;
    const bool empty = std::fgetc(file) == EOF;
    std::fclose(file);
    return empty;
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
    bool removed = false;
    for (const std::string_view name : kTemporales) {
        const auto path = documents_path(folders, name);
        std::error_code error;
        if (path && std::filesystem::remove(*path, error)) {
            platform::log_line("Removed " + std::string(name) + ", left by a write that was interrupted");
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

std::optional<XmlNode> cargardocumento(const platform::Folders& folders, std::string_view name)
{
    const auto bytes = read_logged(folders, Folder::Documents, name);
    if (!bytes)
        return std::nullopt;
    try {
        if (auto root = XmlParser::ParseXmlText(*bytes))
            return root;
        // Bytes without any element (zeros left by a power cut, say) are as unusable as bad nesting.
        if (!bytes->empty())
            apartardanado(folders, name, "no element");
    } catch (const XmlParseError& e) {
        apartardanado(folders, name, e.what());
    }
    return std::nullopt;
}

DocumentoSembrado sembrardocumento(const platform::Folders& folders, std::string_view name)
{
    DocumentoSembrado result;
    const auto seed = [&] {
        copiarfichero(folders, name, Folder::Resource, name, Folder::Documents);
        result.seeded = true;
    };
    if (ficherovacio(folders, name, Folder::Documents))
        seed();
    result.root = cargardocumento(folders, name);
    // A damaged copy has just been moved aside: seed again, once.
    if (!result.root && !result.seeded && ficherovacio(folders, name, Folder::Documents)) {
        seed();
        result.root = cargardocumento(folders, name);
    }
    return result;
}

} // namespace core
