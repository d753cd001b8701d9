#include "wordproc/model/TextBoxes.h"

#include "wordproc/EngineError.h"
#include "wordproc/xml/Text.h"

#include <optional>
#include <vector>

namespace praxel::wordproc::model {

namespace {

// The text boxes of a branch of an mc:AlternateContent, in reading order (nested ones too).
std::vector<pugi::xml_node> TextBoxesIn(pugi::xml_node branch)
{
    std::vector<pugi::xml_node> boxes;
    for (pugi::xpath_node found : branch.select_nodes(".//*[local-name()='txbxContent']"))
        boxes.push_back(found.node());
    return boxes;
}

// The branch of alternate (mc:Choice or mc:Fallback) that holds node, and the one that
// stands for it in the other form.
std::pair<pugi::xml_node, pugi::xml_node> Branches(pugi::xml_node alternate, pugi::xml_node node)
{
    pugi::xml_node own;
    for (pugi::xml_node up = node; up && up != alternate; up = up.parent())
        own = up;
    const bool inFallback = xml::LocalName(own) == "Fallback";
    pugi::xml_node other;
    for (pugi::xml_node branch : alternate.children()) {
        const std::string_view local = xml::LocalName(branch);
        if (inFallback ? local == "Choice" : local == "Fallback") {
            other = branch;
            break;  // the first choice: the form readers take
        }
    }
    return {own, other};
}

}  // namespace

std::optional<size_t> AnchorUnit(Story& owner, pugi::xml_node node)
{
    pugi::xml_node paragraph;
    for (pugi::xml_node up = node.parent(); up && up != owner.Root(); up = up.parent())
        if (owner.Names().Is(up, "p"))
            paragraph = up;  // the outermost: boxes nest inside boxes' paragraphs
    if (!paragraph)
        return std::nullopt;
    for (size_t unit = 0; unit < owner.UnitCount(); ++unit)
        if (owner.Unit(unit).node == paragraph)
            return unit;
    return std::nullopt;
}

void MirrorTextBox(pugi::xml_node content)
{
    pugi::xml_node alternate;
    for (pugi::xml_node up = content.parent(); up; up = up.parent())
        if (xml::LocalName(up) == "AlternateContent")
            alternate = up;
    if (!alternate)
        return;
    const auto [own, other] = Branches(alternate, content);
    const std::vector<pugi::xml_node> mine = TextBoxesIn(own);
    const std::vector<pugi::xml_node> theirs = TextBoxesIn(other);
    // Both forms hold the same boxes in the same order; when they do not, the other form is
    // left as it is rather than given another box's text.
    if (mine.size() != theirs.size())
        return;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (mine[i] != content)
            continue;
        pugi::xml_node target = theirs[i];
        while (target.first_child())
            target.remove_child(target.first_child());
        for (pugi::xml_node child : content.children())
            target.append_copy(child);
    }
}

TextBoxStory::TextBoxStory(Story& owner, pugi::xml_node content)
    : owner_(owner), content_(content), story_(std::make_unique<Story>(content))
{
}

void TextBoxStory::Edit(const std::function<void()>& edit)
{
    const std::optional<size_t> anchor = AnchorUnit(owner_, content_);
    if (!anchor)
        throw EngineError("这个文本框已经不在文档中。");
    const int start = owner_.UnitStart(*anchor);
    const StoryEdit change(owner_, start, start);
    edit();
    MirrorTextBox(content_);
}

}  // namespace praxel::wordproc::model
