/*
 * Gives the resource tests their directories, one shared manifest, whole files as strings and a
 * small XML reader. The manifest is loaded from the assets directory on first use and kept for
 * later callers. parse_xml works on text already in memory and returns a tree by value, which
 * Node::child then walks.
 */
#include "resource_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace restest {

std::filesystem::path resource_dir() { return TARVEXA_RESOURCE_DIR; }
std::filesystem::path assets_dir() { return std::filesystem::path(TARVEXA_SOURCE_DIR) / "assets"; }

const resgen::Manifest& manifest() {
    static resgen::Manifest m;
    static std::string error;
    // Must come after m and error, which its initialiser fills. A failed load is not retried: the
    // check below fails again on each call.
    static bool ok = resgen::load_manifest((assets_dir() / "manifest.txt").string(), m, error);
    EXPECT_TRUE(ok) << error;
    return m;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const Node& Node::child(std::size_t position) const {
    if (position < 1 || position > children.size())
        throw std::out_of_range(name + " has no child " + std::to_string(position));
    return children[position - 1];
}

Node parse_xml(const std::string& text) {
    // stack[0] is a nameless holder and open elements sit above it. For <a><b/></a>, a is pushed,
    // b goes straight into its children, and </a> moves a into the holder.
    std::vector<Node> stack(1);
    // Attributes are matched but dropped. A declaration starting with <? does not match, so it
    // counts as text of the holder.
    std::regex tag(R"(<(/?)([A-Za-z0-9:_]+)[^>]*?(/?)>)");
    auto begin = std::sregex_iterator(text.begin(), text.end(), tag);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        std::string between = text.substr(last, it->position() - last);
        if (between.find_first_not_of(" \t\r\n") != std::string::npos) stack.back().value += between;
        last = it->position() + it->length();
        if ((*it)[1] == "/") {
            if (stack.size() < 2 || stack.back().name != (*it)[2]) throw std::runtime_error("bad nesting at " + (*it)[2].str());
            Node done = std::move(stack.back());
            stack.pop_back();
            stack.back().children.push_back(std::move(done));
        } else if ((*it)[3] == "/") {
            stack.back().children.push_back(Node{(*it)[2], "", {}});
        } else {
            stack.push_back(Node{(*it)[2], "", {}});
        }
    }
    if (stack.size() != 1 || stack[0].children.size() != 1) throw std::runtime_error("not one closed root element");
    return stack[0].children[0];
}

} // namespace restest
