/*
 * Writes character formatting into the w:rPr of the runs in a span, and alignment into the w:pPr
 * of its paragraphs. The run setters differ in the lambda they hand to ForEachRunProperties, which
 * opens one StoryEdit for the span and applies the lambda to one run after another. Alignment does
 * the same over paragraph units. Elements are asked for with an order list, because the format
 * fixes the order of these children.
 */
#include "wordproc/model/DirectFormatting.h"

#include "wordproc/model/Editing.h"
#include "wordproc/model/Formatting.h"

#include <array>
#include <cmath>

namespace praxel::wordproc::model {

namespace {

constexpr std::array<std::string_view, 40> kRunProperties = {
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow",
    "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern",
    "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs",
    "em", "lang", "eastAsianLayout", "specVanish", "oMath", "rPrChange"};

// Calls set with the names and properties (w:rPr, made when missing) of every run in the span.
template <class Set>
void ForEachRunProperties(Story& story, int start, int end, Set set)
{
    // The edit is opened before the runs are asked for and lives until the loop ends, so one call
    // of a setter is one edit however many runs it changes.
    const xml::WordXml& names = story.Names();
    const StoryEdit edit(story, start, end);
    for (pugi::xml_node run : RunsBetween(story, start, end))
        set(names, names.EnsureChild(run, "rPr", true));
}

}  // namespace

const std::span<const std::string_view> kRunPropertyOrder(kRunProperties);

void SetRunToggle(Story& story, int start, int end, std::string_view local, bool on)
{
    const std::string twin = std::string(local) + "Cs";
    const bool hasTwin = local == "b" || local == "i";
    ForEachRunProperties(story, start, end, [&](const xml::WordXml& names, pugi::xml_node properties) {
        // Off is written as "0" and the element is kept: without it the run would take the value
        // of its style, which may be on.
        names.SetValue(names.EnsureOrderedChild(properties, local, kRunPropertyOrder), "val", on ? "1" : "0");
        if (hasTwin)
            names.SetValue(names.EnsureOrderedChild(properties, twin, kRunPropertyOrder), "val", on ? "1" : "0");
    });
}

void SetRunSize(Story& story, int start, int end, double points)
{
    // w:sz counts half points, so 10.5 points become "21"; a finer size is rounded to the nearest
    // half, 10.3 also giving "21".
    const std::string halfPoints = std::to_string(std::lround(points * 2));
    ForEachRunProperties(story, start, end, [&](const xml::WordXml& names, pugi::xml_node properties) {
        names.SetValue(names.EnsureOrderedChild(properties, "sz", kRunPropertyOrder), "val", halfPoints);
        names.SetValue(names.EnsureOrderedChild(properties, "szCs", kRunPropertyOrder), "val", halfPoints);
    });
}

void SetRunFont(Story& story, int start, int end, const QString& family)
{
    const std::string name = family.toStdString();
    ForEachRunProperties(story, start, end, [&](const xml::WordXml& names, pugi::xml_node properties) {
        pugi::xml_node fonts = names.EnsureOrderedChild(properties, "rFonts", kRunPropertyOrder);
        // A theme attribute takes precedence over the plain font name for its script, so a theme
        // font left here would hide the family set below.
        for (const char* theme : {"asciiTheme", "hAnsiTheme", "eastAsiaTheme"})
            names.RemoveAttr(fonts, theme);
        for (const char* script : {"ascii", "hAnsi", "eastAsia"})
            names.SetValue(fonts, script, name);
    });
}

void SetRunColor(Story& story, int start, int end, const QString& colour)
{
    const std::string value = colour.toUpper().toStdString();
    ForEachRunProperties(story, start, end, [&](const xml::WordXml& names, pugi::xml_node properties) {
        pugi::xml_node element = names.EnsureOrderedChild(properties, "color", kRunPropertyOrder);
        // A theme colour likewise wins over w:val.
        names.RemoveAttr(element, "themeColor");
        names.SetValue(element, "val", value);
    });
}

void SetRunUnderline(Story& story, int start, int end, const std::string& value)
{
    ForEachRunProperties(story, start, end, [&](const xml::WordXml& names, pugi::xml_node properties) {
        names.SetValue(names.EnsureOrderedChild(properties, "u", kRunPropertyOrder), "val", value);
    });
}

void SetParagraphAlignment(Story& story, int start, int end, const std::string& alignment)
{
    const xml::WordXml& names = story.Names();
    // Paragraphs are held as unit indices, and each node is looked up only when its turn comes,
    // inside the edit.
    const std::vector<size_t> units = ParagraphUnits(story, start, end);
    const StoryEdit edit(story, start, end);
    for (size_t unit : units) {
        pugi::xml_node properties = names.EnsureChild(story.Unit(unit).node, "pPr", true);
        names.SetValue(names.EnsureOrderedChild(properties, "jc", xml::kParagraphPropertyOrder), "val", alignment);
    }
}

}  // namespace praxel::wordproc::model
