#pragma once
// The formatting a paragraph and its runs end up with, in the values the view draws with,
// by the rules of FormatRules.h. Styles are read once and the looks they give cached; a
// change to the styles, numbering, theme or settings part needs a new resolver.

#include "wordproc/model/FormatRules.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc::model {

struct RunLook {
    QString asciiFont;     // Latin text
    QString eastAsiaFont;  // Chinese text
    double size = 10.5;    // points
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;     // w:vanish
    QString underline;       // empty for none, else the w:u value ("single", "double" ...)
    QString color;           // "RRGGBB", empty for automatic
    QString highlight;       // highlight colour name ("yellow"), empty for none
    QString shading;         // "RRGGBB" fill, empty for none
    int verticalAlign = 0;   // 0 baseline, 1 superscript, 2 subscript
    int spacing = 0;         // twips added after each character (w:spacing), negative condenses
};

// A tab stop of a paragraph (w:tab), measured from the text's left edge.
struct TabStop {
    int position = 0;                        // twips
    QString alignment = QStringLiteral("left");  // left, center, right, decimal, bar
    QString leader = QStringLiteral("none");     // none, dot, hyphen, underscore, heavy, middleDot
};

struct ParagraphLook {
    std::string styleId;
    QString alignment = QStringLiteral("left");  // left, center, right, both, distribute
    // Indents in twips; the *Chars forms (hundredths of a character) win when present.
    int left = 0;
    int right = 0;
    int firstLine = 0;  // negative for a hanging indent
    std::optional<int> leftChars;
    std::optional<int> rightChars;
    std::optional<int> firstLineChars;  // negative for a hanging indent
    int before = 0;  // twips
    int after = 0;
    std::optional<int> beforeLines;  // hundredths of a line
    std::optional<int> afterLines;
    int line = 240;                     // with lineRule auto: 240ths of a line; else twips
    QString lineRule = QStringLiteral("auto");  // auto, exact, atLeast
    int numId = 0;                      // 0: not in a list
    int level = 0;
    bool pageBreakBefore = false;
    bool snapToGrid = true;  // its lines keep to the section's line grid, where it has one
    std::optional<int> outlineLevel;  // 0 for level 1 ... 8 for level 9; none for body text
    QString shading;  // "RRGGBB" fill
    std::vector<TabStop> tabs;  // by position
    RunLook mark;     // the run look the paragraph's style gives its text
};

class ListNumbering;

class FormatResolver {
public:
    // Reads the styles, numbering, theme and settings parts the main part refers to
    // (missing ones read as empty).
    FormatResolver(Package& package, const std::string& mainPart);
    ~FormatResolver();

    ParagraphLook Paragraph(const xml::WordXml& names, pugi::xml_node paragraph);
    // A run's look within a paragraph of the given look.
    RunLook Run(const xml::WordXml& names, pugi::xml_node run, const ParagraphLook& paragraph);

    // The look of a paragraph style by id (defaults when unknown), with its run look, in a
    // table of tableStyle (none: outside tables).
    const ParagraphLook& StyleLook(const std::string& styleId, const std::string& tableStyle = {});
    std::optional<std::string> DefaultParagraphStyle() const { return styles_.DefaultParagraphStyle(); }
    // The w:style element of an id (null when unknown) and the names of the styles part.
    pugi::xml_node FindStyle(const std::string& id) const { return styles_.Style(id); }
    const xml::WordXml& StyleNames() const { return styles_.Names(); }
    // The style and the styles it is based on, the style first, each once.
    std::vector<pugi::xml_node> Chain(const std::string& id) const { return StyleChain(styles_, id); }

    // Applies a w:rPr or w:pPr element to a look (direct formatting or a style's).
    void ApplyRun(const xml::WordXml& names, pugi::xml_node properties, RunLook& look) const;
    void ApplyParagraph(const xml::WordXml& names, pugi::xml_node properties, ParagraphLook& look) const;
    // Applies a w:tabs element to the stops a style or the defaults gave.
    static void ApplyTabs(const xml::WordXml& names, pugi::xml_node tabs, std::vector<TabStop>& stops);

private:
    QString ThemeFont(const std::string& theme) const;

    StyleIndex styles_;
    std::unique_ptr<ListNumbering> lists_;
    ThemeFonts themeFonts_;
    std::map<std::pair<std::string, std::string>, ParagraphLook> styleLooks_;  // by paragraph and table style
};

// Whether an on/off property element (w:b, w:i ...) switches on: no w:val, or a true one.
bool OnOff(const xml::WordXml& names, pugi::xml_node element);

}  // namespace praxel::wordproc::model
