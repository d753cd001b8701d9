#pragma once
// Text boxes as stories of their own. A text box's paragraphs (w:txbxContent) lie inside a
// drawing in one paragraph of another story, its anchor. A story over them is edited with
// the model's ordinary edits; the edit is recorded as a change of the anchor paragraph, so
// that the owning story's undo list takes it back. A box saved twice, as DrawingML and as
// its VML fallback, gets the same text in both.

#include "wordproc/model/Story.h"

#include <functional>
#include <memory>
#include <optional>

namespace praxel::wordproc::model {

class TextBoxStory {
public:
    // content: a w:txbxContent inside a paragraph of owner.
    TextBoxStory(Story& owner, pugi::xml_node content);

    Story& Text() { return *story_; }
    Story& Owner() { return owner_; }
    pugi::xml_node Content() const { return content_; }

    // Runs edit (an edit of Text()) as one change of the anchor paragraph, then gives the
    // box's other saved form the same paragraphs. An exception from edit leaves the anchor
    // paragraph as it was.
    void Edit(const std::function<void()>& edit);

private:
    Story& owner_;
    pugi::xml_node content_;
    std::unique_ptr<Story> story_;
};

// The paragraph of owner that holds node, as a unit of owner; nullopt when none does.
std::optional<size_t> AnchorUnit(Story& owner, pugi::xml_node node);

// Gives the other branch of the mc:AlternateContent around content (the VML fallback of a
// DrawingML box, or the other way round) copies of content's paragraphs.
void MirrorTextBox(pugi::xml_node content);

}  // namespace praxel::wordproc::model
