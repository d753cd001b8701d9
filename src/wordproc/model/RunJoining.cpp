/*
 * Walks the tree depth first and merges a text-only run into the run before it when both serialize
 * to the same properties. The earlier run survives and takes the text; the later one leaves their
 * shared parent. Any other element between two runs, such as a bookmark, keeps them apart.
 */
#include "wordproc/model/RunJoining.h"

#include "wordproc/model/Inline.h"

#include <sstream>

namespace praxel::wordproc::model {

namespace {

// Whether run holds nothing but its properties and text elements.
bool HoldsOnlyText(const xml::WordXml& names, pugi::xml_node run)
{
    for (pugi::xml_node child : run.children())
        if (xml::IsElement(child) && !names.Is(child, "rPr") && !names.Is(child, "t"))
            return false;
    return true;
}

std::string PropertiesText(const xml::WordXml& names, pugi::xml_node run)
{
    std::ostringstream out;
    // A run without rPr gives an empty string, so two such runs match; equal properties in a
    // different order do not.
    names.Child(run, "rPr").print(out, "", pugi::format_raw);
    return out.str();
}

pugi::xml_node NextElement(pugi::xml_node node)
{
    pugi::xml_node next = node.next_sibling();
    while (next && !xml::IsElement(next))
        next = next.next_sibling();
    return next;
}

// Moves the text of second onto the end of first's last text element.
void Append(const xml::WordXml& names, pugi::xml_node first, pugi::xml_node second)
{
    pugi::xml_node last = first.last_child();
    while (last && !names.Is(last, "t"))
        last = last.previous_sibling();
    // Each pass takes one text element out of second, which ends the loop.
    for (pugi::xml_node text = names.Child(second, "t"); text; text = names.Child(second, "t")) {
        if (last) {
            const std::string joined = (ItemText(last) + ItemText(text)).toStdString();
            last.text().set(joined.c_str());
            // Without preserve, a reader may drop spaces at the ends of the joined text.
            if (!last.attribute("xml:space"))
                last.append_attribute("xml:space") = "preserve";
            second.remove_child(text);
        } else {
            last = first.append_move(text);
        }
    }
}

}  // namespace

int JoinAlikeRuns(const xml::WordXml& names, pugi::xml_node root)
{
    int joined = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (!xml::IsElement(child))
            continue;
        if (!names.Is(child, "r")) {
            joined += JoinAlikeRuns(names, child);
            continue;
        }
        if (!HoldsOnlyText(names, child))
            continue;
        const std::string properties = PropertiesText(names, child);
        // Looked up afresh from child after each removal, so three alike runs in a row become one
        // and add 2 to the count.
        for (pugi::xml_node next = NextElement(child);
             names.Is(next, "r") && HoldsOnlyText(names, next) && PropertiesText(names, next) == properties;
             next = NextElement(child)) {
            Append(names, child, next);
            root.remove_child(next);
            ++joined;
        }
    }
    return joined;
}

}  // namespace praxel::wordproc::model
