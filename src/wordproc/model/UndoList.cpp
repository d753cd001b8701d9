/*
 * Undo and redo work by exchange: a change holds one state of what it touched, and its Swap puts
 * that state in place and keeps the one it replaced, so the same object serves both directions.
 * Changes gather in open_ until the outermost group ends, then become one step in undo_; Undo and
 * Redo carry steps between the two deques and collect in reach_ what was touched. PartsEdit
 * journals the package while it lives and adds its change from its destructor. A recorded place
 * fits the document as it stood right after its change, so swaps must keep strict order.
 */
#include "wordproc/model/UndoList.h"

#include "wordproc/model/Document.h"

#include <algorithm>
#include <exception>
#include <set>

namespace praxel::wordproc::model {

namespace {

// Word processors keep about this many steps; each holds only what it changed.
constexpr size_t kMaxSteps = 100;

// Keeps a reference, so the story has to outlive the steps that name it.
class StoryChange : public UndoChange {
public:
    StoryChange(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> blocks)
        : story_(story), region_(region), blocks_(std::move(blocks))
    {
    }

    void Swap(Document&) override
    {
        // The copy comes first, while region_ still fits the story. Restoring may leave another
        // number of units, so the region it returns is the one the next Swap needs.
        std::unique_ptr<pugi::xml_document> current = story_.CopyRegion(region_);
        region_ = story_.RestoreRegion(region_, *blocks_);
        blocks_ = std::move(current);
    }

    void AddReach(StepReach& reach) const override
    {
        // Read after Swap, when region_ fits the current units: with 10 units and a region of 2
        // starting at 3, head is 3 and tail is 10 - 3 - 2 = 5.
        const size_t head = region_.first;
        const size_t tail = story_.UnitCount() - region_.first - region_.count;
        for (StepReach::Kept& kept : reach.stories) {
            if (kept.story != &story_)
                continue;
            // Units the earlier changes kept at the ends and this one kept as well.
            kept.head = std::min(kept.head, head);
            kept.tail = std::min(kept.tail, tail);
            return;
        }
        reach.stories.push_back({&story_, head, tail});
    }

private:
    Story& story_;
    StoryRegion region_;
    std::unique_ptr<pugi::xml_document> blocks_;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

Attributes AttributesOf(pugi::xml_node node)
{
    Attributes attributes;
    for (pugi::xml_attribute attribute : node.attributes())
        attributes.emplace_back(attribute.name(), attribute.value());
    return attributes;
}

void SetAttributes(pugi::xml_node node, const Attributes& attributes)
{
    // Appending in recorded order to an emptied node restores the order too, which matters because
    // comparing two Attributes lists is sensitive to it.
    while (node.first_attribute())
        node.remove_attribute(node.first_attribute());
    for (const auto& [name, value] : attributes)
        node.append_attribute(name.c_str()) = value.c_str();
}

// Children a step added at the root of a large part, by their place among the root's
// children, and the root's attributes: present after the step, taken out by its undo.
class TreeChange {
public:
    TreeChange(const std::string& name, pugi::xml_node root, const Package::Journal::Tree& before)
        : name_(name), attributes_(before.attributes)
    {
        // Nodes compare by identity, not content, so a child replaced by an equal one counts as
        // added.
        const std::set<pugi::xml_node> old(before.children.begin(), before.children.end());
        size_t index = 0;
        for (pugi::xml_node child : root.children()) {
            if (!old.contains(child))
                added_.push_back(index);
            ++index;
        }
        // A removed child makes the sum too large: with 3 children before, one removed and one
        // added, index is 3 but 3 + 1 is 4, so the step can't be described by additions.
        complete_ = index == before.children.size() + added_.size();
    }

    // Whether the step did no more than add children and change the root's attributes.
    bool Complete() const { return complete_; }
    bool Empty() const { return added_.empty() && attributes_.empty(); }

    void Swap(Package& package)
    {
        pugi::xml_node root = package.Xml(name_).document_element();
        if (present_) {
            // Taken out from the last place to the first, so the places still to be visited don't
            // shift. Places 2 and 5 leave held_ with the child from 5, then the one from 2.
            for (auto added = added_.rbegin(); added != added_.rend(); ++added) {
                pugi::xml_node child = ChildAt(root, *added);
                held_.append_copy(child);
                root.remove_child(child);
            }
        } else {
            // Walks held_ backwards, so the lowest place is filled first and later places count
            // the children already put back. A place past the end means appending.
            pugi::xml_node copy = held_.last_child();
            for (size_t added : added_) {
                if (pugi::xml_node before = ChildAt(root, added))
                    root.insert_copy_before(copy, before);
                else
                    root.append_copy(copy);
                // Fetched before the removal, which invalidates copy.
                pugi::xml_node next = copy.previous_sibling();
                held_.remove_child(copy);
                copy = next;
            }
        }
        present_ = !present_;
        Attributes current = AttributesOf(root);
        SetAttributes(root, attributes_);
        attributes_ = std::move(current);
    }

private:
    static pugi::xml_node ChildAt(pugi::xml_node root, size_t index)
    {
        pugi::xml_node child = root.first_child();
        for (; child && index > 0; --index)
            child = child.next_sibling();
        return child;
    }

    std::string name_;
    Attributes attributes_;
    std::vector<size_t> added_;  // places among the root's children, in order
    pugi::xml_document held_;  // the added children while they are out, last first
    bool present_ = true;
    bool complete_ = true;
};

class PartsChange : public UndoChange {
public:
    PartsChange(Package::PartStates parts, std::vector<std::unique_ptr<TreeChange>> trees, Attributes rootAttributes)
        : parts_(std::move(parts)), trees_(std::move(trees)), rootAttributes_(std::move(rootAttributes))
    {
    }

    void Swap(Document& document) override
    {
        Package& package = document.GetPackage();
        std::vector<std::string> names;
        for (auto& [name, bytes] : parts_) {
            std::optional<std::string> current = package.State(name);
            package.RestoreState(name, bytes);
            bytes = std::move(current);
            names.push_back(name);
        }
        for (const auto& tree : trees_)
            tree->Swap(package);
        // The main part's root attributes are exchanged separately, since the journal leaves out
        // the stories' parts.
        pugi::xml_node root = package.Xml(document.MainPartName()).document_element();
        Attributes current = AttributesOf(root);
        SetAttributes(root, rootAttributes_);
        rootAttributes_ = std::move(current);
        document.PartsRestored(names);
    }

private:
    Package::PartStates parts_;
    std::vector<std::unique_ptr<TreeChange>> trees_;
    Attributes rootAttributes_;
};

// Changes nothing: it tells the editor where the caret goes once its step is undone or redone.
class CaretMark : public UndoChange {
public:
    CaretMark(int before, int after) : before_(before), after_(after) {}
    void Swap(Document&) override { undone_ = !undone_; }
    void AddReach(StepReach& reach) const override { reach.caret = undone_ ? before_ : after_; }

private:
    int before_;
    int after_;
    bool undone_ = false;
};

}  // namespace

void UndoList::MarkCaret(int before, int after)
{
    // An empty group gets no mark, so it makes no step. The mark therefore has to come after the
    // group's changes and before its end.
    if (groupDepth_ > 0 && !open_.empty())
        open_.push_back(std::make_unique<CaretMark>(before, after));
}

void UndoList::Add(std::unique_ptr<UndoChange> change)
{
    // A new edit makes the undone steps unusable, as their places fit a document that no longer
    // exists.
    redo_.clear();
    open_.push_back(std::move(change));
    if (groupDepth_ == 0)
        CloseGroup();
}

void UndoList::AddStoryChange(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> before)
{
    Add(std::make_unique<StoryChange>(story, region, std::move(before)));
}

void UndoList::BeginGroup()
{
    ++groupDepth_;
}

void UndoList::EndGroup()
{
    // Inner groups merge into the outermost, and an end without a beginning is ignored.
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        CloseGroup();
}

void UndoList::CloseGroup()
{
    if (open_.empty())
        return;
    undo_.push_back(std::move(open_));
    open_.clear();
    if (undo_.size() > kMaxSteps)
        undo_.pop_front();
}

std::optional<StepReach::Kept> StepReach::Of(const Story& story) const
{
    for (const Kept& kept : stories)
        if (kept.story == &story)
            return kept;
    return std::nullopt;
}

bool UndoList::Undo()
{
    // Changes pending in a still open group become a step of their own here, and are the first to
    // be undone.
    CloseGroup();
    if (undo_.empty())
        return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    reach_ = {};
    // Last change first, as a later change's region may count units an earlier one added.
    for (auto change = step.rbegin(); change != step.rend(); ++change) {
        (*change)->Swap(document_);
        (*change)->AddReach(reach_);
    }
    redo_.push_back(std::move(step));
    document_.Changed();
    return true;
}

bool UndoList::Redo()
{
    // If this closes a pending group, redo_ is already empty, because Add cleared it.
    CloseGroup();
    if (redo_.empty())
        return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    reach_ = {};
    for (auto& change : step) {
        change->Swap(document_);
        change->AddReach(reach_);
    }
    undo_.push_back(std::move(step));
    document_.Changed();
    return true;
}

void UndoList::Clear()
{
    // groupDepth_ stays, so groups open now still match their ends.
    undo_.clear();
    redo_.clear();
    open_.clear();
}

// The exception count taken here lets the destructor tell a new exception from one already
// unwinding when this object was made.
PartsEdit::PartsEdit(Document& document)
    : document_(document), outermost_(!document.GetPackage().Journaling()), exceptions_(std::uncaught_exceptions())
{
    if (!outermost_)
        return;
    Package& package = document.GetPackage();
    rootAttributes_ = AttributesOf(package.Xml(document.MainPartName()).document_element());
    // The stories record their own changes.
    package.BeginJournal(document.StoryPartNames());
}

PartsEdit::~PartsEdit()
{
    if (!outermost_)
        return;
    Package& package = document_.GetPackage();
    const std::unique_ptr<Package::Journal> journal = package.EndJournal();
    bool complete = true;
    std::vector<std::unique_ptr<TreeChange>> trees;
    for (const auto& [name, before] : journal->trees) {
        auto tree = std::make_unique<TreeChange>(name, package.Xml(name).document_element(), before);
        complete = complete && tree->Complete();
        if (!tree->Empty())
            trees.push_back(std::move(tree));
    }
    pugi::xml_node root = package.Xml(document_.MainPartName()).document_element();
    // With nothing changed no step is added, so the redo steps survive.
    if (journal->before.empty() && trees.empty() && AttributesOf(root) == rootAttributes_)
        return;
    auto change = std::make_unique<PartsChange>(std::move(journal->before), std::move(trees), std::move(rootAttributes_));
    // One Swap puts the recorded state back, and the change is then dropped without touching the
    // undo list.
    if (std::uncaught_exceptions() > exceptions_ && complete) {
        change->Swap(document_);  // back to how the parts were
        return;
    }
    document_.Changed();
    if (complete)
        document_.Undo().Add(std::move(change));
    else
        document_.Undo().Clear();  // a change this list cannot describe
}

}  // namespace praxel::wordproc::model
