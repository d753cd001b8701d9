/*
 * Finds children and attributes by local name, giving a null handle when none matches, and lowers
 * the case of text.
 */
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <cctype>

namespace praxel::wordproc::xml {

pugi::xml_node ChildByLocal(pugi::xml_node parent, std::string_view local)
{
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && LocalName(child) == local)
            return child;
    return {};
}

pugi::xml_attribute AttributeByLocal(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_attribute attribute : node.attributes())
        if (LocalName(attribute) == local)
            return attribute;
    return {};
}

std::string Lower(std::string text)
{
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which bytes above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace praxel::wordproc::xml
