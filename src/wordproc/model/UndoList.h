#pragma once
// The document's undo list. Every edit of a story reports the blocks it changed (a copy of
// them as they were); changes to other parts (styles, lists, relationships, new pictures
// ...) are recorded by a PartsEdit around them, as the parts' bytes before and after. So a
// step costs what it changed, never a copy of the document. Undoing a step swaps the
// recorded state with the current one, which redo swaps back.
//
// One call of a caller is one step: edits made while an UndoGroup is open form one step.

#include "wordproc/model/Story.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace praxel::wordproc::model {

class Document;

// What the last undo or redo changed, so that a view can show only that again.
struct StepReach {
    // Parts other than the stories' text changed (styles, lists, pictures ...).
    bool parts = false;
    // A story whose units changed between the head units at its start and the tail units
    // at its end, which the step left as they were (in place, counted the same before and
    // after it).
    struct Kept {
        Story* story = nullptr;
        size_t head = 0;
        size_t tail = 0;
    };
    std::vector<Kept> stories;
    // Where the editor's caret goes: where the undone edit began, or after the redone one
    // (unset when the step did not say).
    std::optional<int> caret;

    // The units of story the step kept at its start and end; none when it left the story alone.
    std::optional<Kept> Of(const Story& story) const;
};

// One recorded change: Swap puts the recorded state in place and keeps the current one.
class UndoChange {
public:
    virtual ~UndoChange() = default;
    virtual void Swap(Document& document) = 0;
    // Adds what the last Swap changed.
    virtual void AddReach(StepReach& reach) const { reach.parts = true; }
};

class UndoList {
public:
    explicit UndoList(Document& document) : document_(document) {}

    void Add(std::unique_ptr<UndoChange> change);
    // A story's blocks now at region were before as `before` holds them.
    void AddStoryChange(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> before);

    void BeginGroup();
    void EndGroup();
    // Gives the open group, when it holds changes, the caret before and after them, which
    // its undo and redo report in LastReach.
    void MarkCaret(int before, int after);

    // Undo and redo one step; answer false when there is none.
    bool Undo();
    bool Redo();
    void Clear();
    size_t UndoCount() const { return undo_.size(); }
    // What the last Undo or Redo changed.
    const StepReach& LastReach() const { return reach_; }
    size_t RedoCount() const { return redo_.size(); }

private:
    using Step = std::vector<std::unique_ptr<UndoChange>>;
    void CloseGroup();

    Document& document_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    Step open_;
    StepReach reach_;
    int groupDepth_ = 0;
};

// Edits made while it lives form one undo step.
class UndoGroup {
public:
    explicit UndoGroup(UndoList& list) : list_(list) { list_.BeginGroup(); }
    ~UndoGroup() { list_.EndGroup(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    UndoList& list_;
};

// Records the changes made while it lives to the document's parts other than the main
// text's (whose story records its own), and the main part's namespace declarations, as one
// undo change. Should the changes end by an exception, the parts are put back as they were.
// Nested ones do nothing.
class PartsEdit {
public:
    explicit PartsEdit(Document& document);
    ~PartsEdit();
    PartsEdit(const PartsEdit&) = delete;
    PartsEdit& operator=(const PartsEdit&) = delete;

private:
    Document& document_;
    bool outermost_;
    int exceptions_;
    std::vector<std::pair<std::string, std::string>> rootAttributes_;
};

}  // namespace praxel::wordproc::model
