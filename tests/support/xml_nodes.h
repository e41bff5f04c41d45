#pragma once

// Small XML trees built in place, for tests that hand the game a document without writing one.

#include "core/xml.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// An element with only text (or none, for an empty element).
inline core::XmlNode leaf(std::string name, std::optional<std::string> value)
{
    core::XmlNode node;
    node.name = std::move(name);
    node.value = std::move(value);
    return node;
}

// An element with only child elements.
inline core::XmlNode branch(std::string name, std::vector<core::XmlNode> children)
{
    core::XmlNode node;
    node.name = std::move(name);
    node.child = std::move(children);
    return node;
}

} // namespace testing_support
