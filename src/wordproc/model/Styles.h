#pragma once
// The styles part of a document. Styles are known by their names ("heading 1"), not by
// their ids, which differ between the languages documents are written in. The built-in
// styles the system applies by number are looked up by name and added with their usual
// definition when a document lacks them.

#include "wordproc/model/FormatRules.h"
#include "wordproc/package/Package.h"
#include "wordproc/xml/WordXml.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace praxel::wordproc::model {

// Built-in style numbers as callers pass them.
namespace builtin_style {
inline constexpr int kHeading1 = -2;   // to kHeading1 - 8 for Heading 9
inline constexpr int kToc1 = -20;      // to kToc1 - 8 for TOC 9
inline constexpr int kHeader = -32;
inline constexpr int kFooter = -33;
inline constexpr int kTitle = -63;
inline constexpr int kBodyText = -67;
inline constexpr int kPlainText = -91;
}  // namespace builtin_style

// Read anew on each question, so that it answers for the part as it is now.
class Styles final : public StyleSource {
public:
    // The styles part is the one the main part refers to. Lookups in a document without
    // one find nothing; EnsureBuiltin and EnsurePart create it.
    Styles(Package& package, std::string mainPart);

    // The name of the styles part, created (empty, and related) when the document has none.
    std::string EnsurePart();

    // The style name of a built-in number ("heading 1"); empty for numbers not known.
    static QString BuiltinName(int number);

    // The id of the built-in style, added to the document with its usual definition when
    // the document has no style of that name. Raises std::invalid_argument for an unknown number.
    std::string EnsureBuiltin(int number);

    std::optional<std::string> IdOfName(const QString& name) const;
    bool HasId(const std::string& id);
    std::optional<std::string> DefaultParagraphStyle() const override;
    // The outline level (0 for level 1 ... 8 for level 9) a paragraph style gives, through
    // the styles it is based on; none for body text.
    std::optional<int> OutlineLevel(const std::string& id);
    // The style that follows a paragraph of this style (its w:next), if any.
    std::optional<std::string> NextStyle(const std::string& id);

    pugi::xml_node Style(const std::string& id) const override;
    // The style and the styles it is based on, the style first (a loop in the chain ends it).
    std::vector<pugi::xml_node> BasedOnChain(const std::string& id) const { return StyleChain(*this, id); }
    pugi::xml_node Defaults(std::string_view local) const override;
    // The names of the styles part (its prefix for the wordprocessing namespace).
    const xml::WordXml& Names() const override;

private:
    // The styles part's root; null while the document has none.
    pugi::xml_node Root() const;
    std::string NewId(const std::string& wanted);

    Package& package_;
    std::string mainPart_;
    std::string partName_;
    mutable xml::WordXml names_;  // read with the root, whose prefix it follows
};

}  // namespace praxel::wordproc::model
