/*
 * Replaces automatic list labels with typed text where a legal level shows the number of a level
 * that is not decimal. One function scans the list definitions for such a level; the other walks
 * the body of a copy, writes each affected label into its paragraph and then blanks the label in
 * the level's definition. Both rest on LosesLabel, so they agree on which levels count. The second
 * changes the package it is given, and its order matters: labels are computed while the
 * definitions are still whole.
 */
#include "wordproc/layout/LegalLabels.h"

#include "wordproc/model/EffectiveFormat.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/Story.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Schemas.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace praxel::wordproc::layout {

namespace {

// Whether the level is legal and its text shows a level whose own format is not decimal.
bool LosesLabel(const model::ListNumbering& numbering, int numId, int level)
{
    const model::ListLevel* own = numbering.Level(numId, level);
    if (!own || !own->legal)
        return false;
    // Levels count from 0 but placeholders from 1: for level 1 with the text "%1.%2" over a level
    // 0 that is not decimal, shown 0 looks for "%1" and finds it. The level's own format is tested
    // as well.
    for (int shown = 0; shown <= level; ++shown) {
        const model::ListLevel* of = numbering.Level(numId, shown);
        if (of && of->format != "decimal" && own->text.contains(QStringLiteral("%") + QString::number(shown + 1)))
            return true;
    }
    return false;
}

std::optional<std::string> NumberingPart(Package& package, const std::string& mainPart)
{
    // A relationship can name a part the package does not hold; that counts as having no
    // numbering.
    const std::optional<std::string> part = Relationships(package, mainPart).TargetPartOfType(reltype::kNumbering);
    return part && package.Has(*part) ? part : std::nullopt;
}

// The w:lvl elements of the legal levels that lose their labels, by list and level.
class LegalLevels {
public:
    LegalLevels(Package& package, const std::string& mainPart)
    {
        // Without the part both maps stay empty, and Level then returns null for every list.
        const std::optional<std::string> part = NumberingPart(package, mainPart);
        if (!part)
            return;
        pugi::xml_node root = package.Xml(*part).document_element();
        names_ = xml::WordXml(root);
        for (pugi::xml_node num : root.children()) {
            if (names_.Is(num, "num"))
                abstractOf_[names_.Value(num, "numId").value_or("")] = names_.ChildVal(num, "abstractNumId").value_or("");
        }
        for (pugi::xml_node abstract : root.children()) {
            if (names_.Is(abstract, "abstractNum"))
                abstracts_[names_.Value(abstract, "abstractNumId").value_or("")] = abstract;
        }
    }

    // The level's w:lvl in its abstract list; null when the list or level is not defined.
    pugi::xml_node Level(int numId, int level) const
    {
        const auto abstractId = abstractOf_.find(std::to_string(numId));
        if (abstractId == abstractOf_.end())
            return {};
        const auto abstract = abstracts_.find(abstractId->second);
        if (abstract == abstracts_.end())
            return {};
        for (pugi::xml_node lvl : abstract->second.children()) {
            // A w:lvl that gives no ilvl is taken for level 0.
            if (names_.Is(lvl, "lvl") && names_.Value(lvl, "ilvl").value_or("0") == std::to_string(level))
                return lvl;
        }
        return {};
    }

    // The level shows no label and nothing after it.
    void Silence(pugi::xml_node lvl) const
    {
        // An empty text alone would leave the tab that follows a label by default.
        names_.SetChildVal(lvl, "suff", "nothing");
        names_.SetChildVal(lvl, "lvlText", "");
    }

private:
    xml::WordXml names_;
    std::map<std::string, std::string> abstractOf_;        // numId -> abstractNumId
    std::map<std::string, pugi::xml_node> abstracts_;      // abstractNumId -> w:abstractNum
};

// The label as text at the paragraph's start, in the look of its paragraph mark, followed
// by what the level puts after it.
void WriteLabel(const xml::WordXml& names, pugi::xml_node paragraph, const QString& label, const std::string& suffix)
{
    const pugi::xml_node properties = names.Child(paragraph, "pPr");
    // Paragraph properties must stay first in a paragraph, so the run goes after them, or to the
    // front when there are none.
    pugi::xml_node run = names.InsertAfter(paragraph, properties, "r");
    if (pugi::xml_node mark = names.Child(properties, "rPr")) {
        pugi::xml_node look = run.append_copy(mark);
        // These record tracked changes to the paragraph mark; copied along, they would make the
        // label look inserted, deleted or moved.
        for (const char* change : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
            look.remove_child(names.Name(change).c_str());
    }
    pugi::xml_node text = names.Append(run, "t");
    // Keeps the space that can end the text: the label 1.1 with the suffix "space" is written as
    // "1.1 ". A suffix other than space or tab adds nothing.
    text.append_attribute("xml:space").set_value("preserve");
    text.text().set(xml::ToUtf8(suffix == "space" ? label + QLatin1Char(' ') : label).c_str());
    if (suffix == "tab")
        names.Append(run, "tab");
}

}  // namespace

bool HasLegalLabelsTheOfficeLoses(Package& package, const std::string& mainPart)
{
    const std::optional<std::string> part = NumberingPart(package, mainPart);
    if (!part)
        return false;
    const model::ListNumbering numbering(package, mainPart);
    pugi::xml_node root = package.Xml(*part).document_element();
    const xml::WordXml names(root);
    for (pugi::xml_node num : root.children()) {
        if (!names.Is(num, "num"))
            continue;
        const int numId = std::atoi(names.Value(num, "numId").value_or("0").c_str());
        // A list has at most nine levels, 0 to 8.
        for (int level = 0; level < 9; ++level) {
            if (LosesLabel(numbering, numId, level))
                return true;
        }
    }
    return false;
}

void WriteLegalLabelsAsText(Package& copy, const std::string& mainPart)
{
    pugi::xml_node root = copy.Xml(mainPart).document_element();
    const xml::WordXml names(root);
    model::Story story(names.Child(root, "body"));
    model::FormatResolver formats(copy, mainPart);
    model::ListNumbering numbering(copy, mainPart);
    // One label per unit, found by the unit's index, and computed before the loop adds text or
    // alters a level.
    const std::vector<QString> labels = model::StoryListLabels(story, formats, numbering);
    const LegalLevels levels(copy, mainPart);
    // Paragraphs can share a level; the set holds its w:lvl once.
    std::set<pugi::xml_node> silenced;
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        const model::StoryUnit& unit = story.Unit(i);
        if (unit.kind != model::StoryUnit::Kind::Paragraph || labels[i].isEmpty())
            continue;
        const model::ParagraphLook look = formats.Paragraph(names, unit.node);
        if (!LosesLabel(numbering, look.numId, look.level))
            continue;
        const pugi::xml_node lvl = levels.Level(look.numId, look.level);
        // With no w:lvl to silence, the paragraph is left as it is: typed text beside a label
        // still shown would give the number twice.
        if (!lvl)
            continue;
        // LosesLabel has just returned true, so this Level call does not give null.
        WriteLabel(names, unit.node, labels[i], numbering.Level(look.numId, look.level)->suffix);
        silenced.insert(lvl);
    }
    // Only after the last paragraph, so that none is handled with a level whose text and suffix
    // are already blanked.
    for (pugi::xml_node lvl : silenced)
        levels.Silence(lvl);
}

}  // namespace praxel::wordproc::layout
