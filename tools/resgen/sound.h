#pragma once

#include <filesystem>
#include <map>
#include <string>

// Sound recipes: named sections of sox (and lame) command lines, run in a scratch folder.
//
//   [gunshot]
//   sox -n crack.wav synth 0.05 noise ...
//   sox crack.wav OUT ...
//
// OUT stands for the file being made. sox always runs in repeatable mode (-R), so a recipe gives the same
// bytes on every run.
namespace resgen {

using SoundBook = std::map<std::string, std::string>;  // recipe name -> its command lines

bool load_sound_book(const std::string& path, SoundBook& out, std::string& error);
bool make_sound(const SoundBook& book, const std::string& recipe, const std::filesystem::path& out,
                const std::filesystem::path& scratch_root, std::string& error);

} // namespace resgen
