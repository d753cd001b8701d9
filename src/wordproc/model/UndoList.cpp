#include "wordproc/model/UndoList.h"

#include "wordproc/model/Document.h"

#include <exception>

namespace praxel::wordproc::model {

namespace {

// Word processors keep about this many steps; each holds only what it changed.
constexpr size_t kMaxSteps = 100;

class StoryChange : public UndoChange {
public:
    StoryChange(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> blocks)
        : story_(story), region_(region), blocks_(std::move(blocks))
    {
    }

    void Swap(Document&) override
    {
        std::unique_ptr<pugi::xml_document> current = story_.CopyRegion(region_);
        region_ = story_.RestoreRegion(region_, *blocks_);
        blocks_ = std::move(current);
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
    while (node.first_attribute())
        node.remove_attribute(node.first_attribute());
    for (const auto& [name, value] : attributes)
        node.append_attribute(name.c_str()) = value.c_str();
}

class PartsChange : public UndoChange {
public:
    PartsChange(Package::PartStates parts, Attributes rootAttributes)
        : parts_(std::move(parts)), rootAttributes_(std::move(rootAttributes))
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
        pugi::xml_node root = package.Xml(document.MainPartName()).document_element();
        Attributes current = AttributesOf(root);
        SetAttributes(root, rootAttributes_);
        rootAttributes_ = std::move(current);
        document.PartsRestored(names);
    }

private:
    Package::PartStates parts_;
    Attributes rootAttributes_;
};

}  // namespace

void UndoList::Add(std::unique_ptr<UndoChange> change)
{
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

bool UndoList::Undo()
{
    CloseGroup();
    if (undo_.empty())
        return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    for (auto change = step.rbegin(); change != step.rend(); ++change)
        (*change)->Swap(document_);
    redo_.push_back(std::move(step));
    document_.Changed();
    return true;
}

bool UndoList::Redo()
{
    CloseGroup();
    if (redo_.empty())
        return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    for (auto& change : step)
        change->Swap(document_);
    undo_.push_back(std::move(step));
    document_.Changed();
    return true;
}

void UndoList::Clear()
{
    undo_.clear();
    redo_.clear();
    open_.clear();
}

PartsEdit::PartsEdit(Document& document)
    : document_(document), outermost_(!document.GetPackage().Journaling()), exceptions_(std::uncaught_exceptions())
{
    if (!outermost_)
        return;
    Package& package = document.GetPackage();
    rootAttributes_ = AttributesOf(package.Xml(document.MainPartName()).document_element());
    package.BeginJournal({document.MainPartName()});
}

PartsEdit::~PartsEdit()
{
    if (!outermost_)
        return;
    Package& package = document_.GetPackage();
    Package::PartStates changed = package.EndJournal();
    pugi::xml_node root = package.Xml(document_.MainPartName()).document_element();
    if (changed.empty() && AttributesOf(root) == rootAttributes_)
        return;
    auto change = std::make_unique<PartsChange>(std::move(changed), std::move(rootAttributes_));
    if (std::uncaught_exceptions() > exceptions_) {
        change->Swap(document_);  // back to how the parts were
        return;
    }
    document_.Undo().Add(std::move(change));
    document_.Changed();
}

}  // namespace praxel::wordproc::model
