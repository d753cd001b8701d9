#pragma once
// The labels of numbered and bulleted paragraphs as the document numbers them: the
// numbering part's lists, their levels' formats and texts, counted in reading order.

#include "wordproc/model/EffectiveFormat.h"
#include "wordproc/model/Story.h"

#include <array>
#include <map>
#include <set>

namespace praxel::wordproc::model {

struct ListLevel {
    int start = 1;
    std::string format = "decimal";  // w:numFmt
    QString text;                    // w:lvlText, %1 .. %9 standing for the levels' numbers
    std::string suffix = "tab";      // tab, space, nothing
    bool legal = false;              // w:isLgl: every level's number in decimal
    pugi::xml_node paragraphProperties;  // the level's w:pPr (its indents)
};

class ListNumbering {
public:
    ListNumbering(Package& package, const std::string& mainPart);

    // The level of a list, null for lists and levels the document does not define.
    const ListLevel* Level(int numId, int level) const;
    // The names of the numbering part, which the levels' properties lie in.
    const xml::WordXml& Names() const { return names_; }

    // Counts a paragraph of the list at level and answers its label; call for the list
    // paragraphs of a story in reading order, after Restart().
    QString Next(int numId, int level);
    void Restart();

    // A number in one of the w:numFmt formats ("decimal", "chineseCounting" ...).
    static QString FormatNumber(int number, const std::string& format);

private:
    struct List {
        std::string abstractId;
        std::map<int, int> startOverrides;  // level -> start
        std::map<int, ListLevel> levels;    // the abstract levels with the overrides applied
    };
    struct Counters {
        std::array<int, 9> value{};
        std::array<bool, 9> used{};
    };

    xml::WordXml names_;
    std::map<int, List> lists_;
    std::map<std::string, Counters> counters_;  // per abstract list: lists sharing one count on
    std::set<int> listsSeen_;
};

// The label of each unit of a story as the document numbers it, counted from its start
// (empty for rows and for paragraphs outside lists).
std::vector<QString> StoryListLabels(Story& story, FormatResolver& formats, ListNumbering& numbering);

}  // namespace praxel::wordproc::model
