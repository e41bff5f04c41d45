/*
 * Turns JSON text into a tree of JsonValue by recursive descent, and quotes strings for the way
 * back. Reader keeps one cursor, `at`, that moves forward through the text; value() looks at the
 * next character to choose a form and calls itself for members and elements. A false from any step
 * ends the whole parse, so no half-built tree gets out of parse_json. The lookups on JsonValue
 * then read fields by kind and answer with a fallback or nothing when the kind does not fit.
 */
#include "platform/network/json.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// The outermost value has depth 0, so 33 nested arrays are accepted and a 34th is refused.
constexpr int kMaxDepth = 32;

struct Reader {
    std::string_view in;
    std::size_t at = 0;

    void space()
    {
        while (at < in.size() && (in[at] == ' ' || in[at] == '\t' || in[at] == '\n' || in[at] == '\r'))
            ++at;
    }
    // Skips white space first, and that stays skipped even when `c` is not there.
    bool take(char c)
    {
        space();
        if (at < in.size() && in[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Matches at the cursor without skipping space, and leaves the cursor alone on a mismatch so
    // the caller can try another word. `at` must not exceed in.size(), or substr throws.
    bool word(std::string_view w)
    {
        if (in.substr(at, w.size()) != w)
            return false;
        at += w.size();
        return true;
    }
    // Writes one code point as one to four bytes: 0xe9 becomes c3 a9. Surrogates must be dealt
    // with by the caller.
    static void utf8(std::string& out, std::uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    bool hex4(std::uint32_t& v)
    {
        if (at + 4 > in.size())
            return false;
        const auto r = std::from_chars(in.data() + at, in.data() + at + 4, v, 16);
        // from_chars stops at the first character that is not a hex digit, so "12G4" is caught by
        // the end pointer and not by the error code.
        if (r.ec != std::errc{} || r.ptr != in.data() + at + 4)
            return false;
        at += 4;
        return true;
    }
    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (at < in.size()) {
            const char c = in[at++];
            if (c == '"')
                return true;
            // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is
            // signed, and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= in.size())
                return false;
            const char e = in[at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xd800 && cp < 0xdc00) {
                    std::uint32_t low = 0;
                    if (!word("\\u") || !hex4(low) || low < 0xdc00 || low >= 0xe000)
                        return false;
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                } else if (cp >= 0xdc00 && cp < 0xe000) {
                    return false;
                }
                utf8(out, cp);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // Expects a freshly made `v`: null sets nothing and relies on the default kind, and containers
    // add to what is there. On false, `v` may be partly filled.
    bool value(JsonValue& v, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        space();
        if (at >= in.size())
            return false;
        const char c = in[at];
        if (c == '{') {
            ++at;
            v.kind = JsonValue::Kind::Object;
            if (take('}'))
                return true;
            // A comma must be followed by another member, so {"a":1,} fails when string() meets
            // the brace.
            do {
                std::string name;
                JsonValue item;
                if (!string(name) || !take(':') || !value(item, depth + 1))
                    return false;
                // When a name is repeated, the last value wins.
                v.fields[name] = std::move(item);
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++at;
            v.kind = JsonValue::Kind::Array;
            if (take(']'))
                return true;
            do {
                JsonValue item;
                if (!value(item, depth + 1))
                    return false;
                v.items.push_back(std::move(item));
            } while (take(','));
            return take(']');
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        }
        if (word("true") || word("false")) {
            v.kind = JsonValue::Kind::Bool;
            // `c` was read before word() moved the cursor, so it still tells which of the two
            // matched.
            v.boolean = c == 't';
            return true;
        }
        if (word("null"))
            return true;
        const std::size_t start = at;
        if (at < in.size() && in[at] == '-')
            ++at;
        // Gathers any run of number characters; strtod below decides whether they form a number.
        // "1-2" is gathered whole, but strtod stops at the minus and the value is refused.
        while (at < in.size() && ((in[at] >= '0' && in[at] <= '9') || in[at] == '.' || in[at] == 'e' ||
                                  in[at] == 'E' || in[at] == '+' || in[at] == '-'))
            ++at;
        if (at == start)
            return false;
        v.kind = JsonValue::Kind::Number;
        // The copy gives strtod its terminating null, and keeps the digits for whole_field(),
        // which a double could round.
        v.text = std::string(in.substr(start, at - start));
        char* end = nullptr;
        v.number = std::strtod(v.text.c_str(), &end);
        return end == v.text.c_str() + v.text.size();
    }
};

} // namespace

// The pointer is into this object's own map, so it lasts only as long as that entry.
const JsonValue* JsonValue::field(const std::string& name) const
{
    if (kind != Kind::Object)
        return nullptr;
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

std::string JsonValue::string_field(const std::string& name, const std::string& fallback) const
{
    const JsonValue* v = field(name);
    if (v == nullptr || (v->kind != Kind::String && v->kind != Kind::Number))
        return fallback;
    return v->text;
}

std::optional<long long> JsonValue::whole_field(const std::string& name) const
{
    const JsonValue* v = field(name);
    if (v == nullptr || (v->kind != Kind::String && v->kind != Kind::Number))
        return std::nullopt;
    long long n = 0;
    // Reads the text, not the double: "12" gives 12, while "12.0", "1e3", an empty string and a
    // value too big for long long give nothing.
    const auto r = std::from_chars(v->text.data(), v->text.data() + v->text.size(), n);
    if (r.ec != std::errc{} || r.ptr != v->text.data() + v->text.size())
        return std::nullopt;
    return n;
}

std::optional<std::string> JsonValue::string_of(const std::string& name) const
{
    const JsonValue* v = field(name);
    if (v == nullptr || v->kind != Kind::String)
        return std::nullopt;
    return v->text;
}

std::optional<double> JsonValue::number_of(const std::string& name) const
{
    const JsonValue* v = field(name);
    if (v == nullptr || v->kind != Kind::Number)
        return std::nullopt;
    return v->number;
}

std::optional<JsonValue> parse_json(std::string_view text)
{
    Reader reader{text};
    JsonValue v;
    if (!reader.value(v, 0))
        return std::nullopt;
    // Only white space may follow the value; "1 2" stops short of the end and is refused.
    reader.space();
    if (reader.at != text.size())
        return std::nullopt;
    return v;
}

std::string json_quote(std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace platform
