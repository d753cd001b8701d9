#pragma once
// Small readings of the text of names and values that every layer of the engine needs.

#include <pugixml.hpp>

#include <charconv>
#include <string>
#include <string_view>

namespace praxel::wordproc::xml {

// The name without its prefix, whatever the prefix ("w:p" and "p" give "p").
inline std::string_view LocalName(std::string_view qualified)
{
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}
inline std::string_view LocalName(pugi::xml_node node) { return LocalName(std::string_view(node.name())); }
inline std::string_view LocalName(pugi::xml_attribute attribute)
{
    return LocalName(std::string_view(attribute.name()));
}

// The first child element, or the first attribute, with that local name, whatever its prefix.
pugi::xml_node ChildByLocal(pugi::xml_node parent, std::string_view local);
pugi::xml_attribute AttributeByLocal(pugi::xml_node node, std::string_view local);

// ASCII letters in lower case (part names and extensions compare without case).
std::string Lower(std::string text);

// Whether an on/off attribute's value switches on: "1", "true" or "on" (an absent one does not).
inline bool IsOn(std::string_view value)
{
    return value == "1" || value == "true" || value == "on";
}

// The whole number text starts with, after spaces and an optional '+' (as values in parts
// are read); fallback when it starts with none or the number does not fit.
template <typename Integer = int>
Integer Number(std::string_view text, Integer fallback = 0, int base = 10)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return fallback;
    if (text[begin] == '+')
        ++begin;
    Integer value = 0;
    const auto result = std::from_chars(text.data() + begin, text.data() + text.size(), value, base);
    return result.ec == std::errc() ? value : fallback;
}

}  // namespace praxel::wordproc::xml
