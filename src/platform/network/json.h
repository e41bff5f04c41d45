#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A JSON value as read from a web service's answer or a request's body: small, strict, and bounded in
// depth so that a hostile text cannot exhaust the stack.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text; // a string's value, or a number as it was written
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;

    // The field `name` of an object, or null when absent or when this is not an object.
    const JsonValue* field(const std::string& name) const;
    // A field's string (or a number as written), or `fallback`.
    std::string string_field(const std::string& name, const std::string& fallback = {}) const;
    // A field's number (or a string holding a whole number), or nothing.
    std::optional<long long> whole_field(const std::string& name) const;
    // A field that is a string, and nothing else: a strict reader's (a request's body, where a number
    // given for a name is malformed).
    std::optional<std::string> string_of(const std::string& name) const;
    // A field that is a number, and nothing else.
    std::optional<double> number_of(const std::string& name) const;
};

// The document, or nothing when it is not one whole JSON value.
std::optional<JsonValue> parse_json(std::string_view text);

// `text` as a JSON string literal, quotes included (control characters escaped).
std::string json_quote(std::string_view text);

} // namespace platform
