/*
 * Holds the recipe registry and resolves the texts a recipe draws. Lookups go through
 * text_language, and a missing language or key throws instead of drawing a blank.
 */
#include "recipes.h"

#include <stdexcept>

namespace resgen {

std::map<std::string, Recipe>& recipes() {
    // Built on first use, so static RegisterRecipe objects in other files can register in whatever
    // order they are initialised.
    static std::map<std::string, Recipe> all;
    return all;
}

std::string Context::text_language() const {
    std::string from = entry.arg("from");
    return from.empty() ? language : from;
}

std::string Context::text_of(const std::string& key) const {
    auto lang = texts.find(text_language());
    if (lang == texts.end()) throw std::runtime_error("no texts for language '" + text_language() + "'");
    auto it = lang->second.find(key);
    if (it == lang->second.end()) throw std::runtime_error("text '" + key + "' missing in " + text_language() + ".txt");
    return it->second;
}

std::string Context::text(const std::string& key) const {
    std::string v = entry.arg(key);
    // Only a leading `@` triggers a lookup; `A_B` becomes `A B`, and an absent argument gives an
    // empty string without an error.
    if (v.empty() || v[0] != '@') {
        for (char& ch : v)
            if (ch == '_') ch = ' ';
        return v;
    }
    auto lang = texts.find(text_language());
    if (lang == texts.end()) throw std::runtime_error("no texts for language '" + text_language() + "'");
    auto it = lang->second.find(v.substr(1));
    if (it == lang->second.end())
        throw std::runtime_error("text '" + v.substr(1) + "' missing in " + text_language() + ".txt");
    return it->second;
}

} // namespace resgen
