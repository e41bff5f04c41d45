#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Sound recipes: named sections of command lines (sox, lame, abc2midi, fluidsynth), run in a scratch folder.
//
//   [gunshot]
//   abc2midi ASSETS/audio/effects.abc 1 -o shot.mid
//   fluidsynth -ni -q -r 44100 -F shot.wav SOUNDFONT shot.mid
//   sox shot.wav OUT ...
//
// OUT stands for the file being made, ASSETS/... for a source file in the assets folder and SOUNDFONT for
// the General MIDI bank. sox always runs in repeatable mode (-R), so a recipe gives the same bytes on every run.
namespace resgen {

using SoundBook = std::map<std::string, std::string>;  // recipe name -> its command lines

bool load_sound_book(const std::string& path, SoundBook& out, std::string& error);
// The General MIDI bank the recipes render with (Debian's fluid-soundfont-gm).
inline constexpr const char* sound_font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The assets files a recipe reads (its ASSETS/... words), relative to the assets folder, so that a change to
// a tune's source remakes the files rendered from it.
std::vector<std::string> sound_sources(const std::string& recipe_lines);

bool make_sound(const SoundBook& book, const std::string& recipe, const std::filesystem::path& out,
                const std::filesystem::path& assets, const std::filesystem::path& scratch_root, std::string& error);

} // namespace resgen
