#pragma once

#include "manifest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace restest {

std::filesystem::path resource_dir();
std::filesystem::path assets_dir();
const resgen::Manifest& manifest();   // parsed once; a parse error fails the calling test

std::string read_file(const std::filesystem::path& p);

// A bare element tree, enough to walk the shipped XML files by child position.
struct Node {
    std::string name, value;
    std::vector<Node> children;
    const Node& child(std::size_t position) const;  // counted from 1, like the game does
};
Node parse_xml(const std::string& text);

} // namespace restest
