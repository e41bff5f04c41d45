#pragma once

#include "canvas.h"
#include "manifest.h"
#include "text.h"

#include <functional>
#include <map>
#include <string>

namespace resgen {

// What a drawing recipe sees: its manifest entry, the language it draws for (empty for root files) and
// that language's texts.
struct Context {
    const Entry& entry;
    std::string language;
    const std::map<std::string, Texts>& texts;

    int w() const { return entry.width; }
    int h() const { return entry.height; }
    std::string arg(const std::string& key, const std::string& fallback = "") const { return entry.arg(key, fallback); }
    float num(const std::string& key, float fallback) const { return static_cast<float>(entry.number(key, fallback)); }
    // An argument's text: `@key` is looked up in the language file (the `from` argument's language for
    // root files), anything else is taken as written with '_' standing for a space.
    std::string text(const std::string& key) const;
    // A text of the language file by its key.
    std::string text_of(const std::string& key) const;
    // The language whose glyphs the text needs.
    std::string text_language() const;
    FontFace face(FontFace latin = FontFace::SansBold) const { return face_for(text_language(), latin); }
};

using Recipe = std::function<Canvas(const Context&)>;

// Every drawing recipe by name; filled by the recipe files.
std::map<std::string, Recipe>& recipes();

struct RegisterRecipe {
    RegisterRecipe(const char* name, Recipe r) { recipes()[name] = std::move(r); }
};

} // namespace resgen
