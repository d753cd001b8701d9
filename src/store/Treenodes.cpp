/*
 * Keeps a tree of nodes under one hidden root and reports its changes to registered observers.
 * Inserting, removing and moving run through TTreeNodes, which sends one notice before touching
 * the child lists and one after; the node setters notify only after a real change. An update
 * bracket silences these single notices and replaces them with one reset pair. Each node is owned
 * by its parent's child list, while TTreeNodeRef objects are listed in the tree so that a dying
 * node can empty those pointing at it.
 */
#include "store/Treenodes.h"

#include "store/Nodekind.h"

#include <algorithm>

namespace praxel {

// ---- TTreeNodeRef ----

void TTreeNodeRef::Set(TTreeNode* node)
{
    if (node_ == node)
        return;
    if (node_) {
        // The tree lists refs by raw address, so a ref must leave the old list before it points
        // elsewhere or dies. The owner is still the tree it registered with, because moves never
        // take a node to another tree.
        auto& refs = node_->Owner()->refs_;
        refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
    }
    node_ = node;
    if (node_)
        node_->Owner()->refs_.push_back(this);
}

// ---- TTreeNode ----

TTreeNode::~TTreeNode()
{
    // Runs before children_ is destroyed, so a node's refs are emptied first and its descendants
    // then do the same for theirs.
    if (owner_)
        owner_->NodeGone(this);
}

void TTreeNode::SetText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    Changed();
}

void TTreeNode::SetImageIndex(int image)
{
    if (imageIndex_ == image)
        return;
    imageIndex_ = image;
    FitNodeDataToKind(this);
    Changed();
}

void TTreeNode::SetSelectedIndex(int image)
{
    if (selectedIndex_ == image)
        return;
    selectedIndex_ = image;
    Changed();
}

void TTreeNode::SetImages(int image, int selected)
{
    if (imageIndex_ == image && selectedIndex_ == selected)
        return;
    // Compared before the image is overwritten: a new selected image alone does not refit the
    // data. Setting both here also sends one NodeChanged where two separate setters could send
    // two.
    const bool kindMayChange = imageIndex_ != image;
    imageIndex_ = image;
    selectedIndex_ = selected;
    if (kindMayChange)
        FitNodeDataToKind(this);
    Changed();
}

// Sends no notice. A caller that also sets images must set the data last, since a change of image
// refits whatever data the node holds at that moment.
void TTreeNode::SetData(std::shared_ptr<TTreeNodeData> data)
{
    data_ = std::move(data);
}

void TTreeNode::SetExpanded(bool expanded)
{
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    Changed();
}

void TTreeNode::SetCut(bool cut)
{
    if (cut_ == cut)
        return;
    cut_ = cut;
    Changed();
}

TTreeNode* TTreeNode::Parent() const
{
    return owner_ ? owner_->Reported(parent_) : parent_;
}

int TTreeNode::Index() const
{
    // Uses parent_ rather than Parent(), so a top-level node gets its row among the hidden root's
    // children; only the root itself has no parent_.
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const int index = Index();
    return parent_ && index > 0 ? parent_->Item(index - 1) : nullptr;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const int index = Index();
    return parent_ && index + 1 < parent_->Count() ? parent_->Item(index + 1) : nullptr;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* up = Parent(); up; up = up->Parent())
        ++level;
    return level;
}

bool TTreeNode::HasAsParent(const TTreeNode* ancestor) const
{
    for (const TTreeNode* up = Parent(); up; up = up->Parent())
        if (up == ancestor)
            return true;
    return false;
}

void TTreeNode::Changed()
{
    if (owner_)
        owner_->Notify([this](TTreeObserver* o) { o->NodeChanged(this); });
}

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes() : root_(new TTreeNode(nullptr, nullptr))
{
    root_->owner_ = this;
}

TTreeNodes::~TTreeNodes()
{
    // Refs may outlive the tree, so they are emptied here. The root is then reset by hand because
    // refs_ is declared after it and would otherwise be destroyed first, while NodeGone still
    // reads it.
    for (TTreeNodeRef* ref : refs_)
        ref->node_ = nullptr;
    refs_.clear();
    root_.reset();
}

void TTreeNodes::NodeGone(TTreeNode* node)
{
    if (refs_.empty())
        return;
    auto gone = [node](TTreeNodeRef* ref) {
        if (ref->node_ != node)
            return false;
        ref->node_ = nullptr;
        return true;
    };
    refs_.erase(std::remove_if(refs_.begin(), refs_.end(), gone), refs_.end());
}

template <class F> void TTreeNodes::Notify(F f)
{
    if (updateCount_ > 0)
        return;
    for (TTreeObserver* observer : observers_)
        f(observer);
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int row, const QString& text)
{
    Notify([&](TTreeObserver* o) { o->NodeAboutToBeInserted(Reported(parent), row); });
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, parent));
    // Set directly, as SetText would report a change of a node the observers have not yet been
    // told of.
    node->text_ = text;
    TTreeNode* added = node.get();
    parent->children_.insert(parent->children_.begin() + row, std::move(node));
    Notify([&](TTreeObserver* o) { o->NodeInserted(added); });
    return added;
}

TTreeNode* TTreeNodes::Add(const QString& text)
{
    return InsertAt(root_.get(), root_->Count(), text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text)
{
    TTreeNode* under = parent ? parent : root_.get();
    return InsertAt(under, under->Count(), text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* target, const QString& text)
{
    if (!target)
        return Add(text);
    return InsertAt(target->parent_, target->Index(), text);
}

void TTreeNodes::Remove(TTreeNode* node)
{
    if (!node || node->owner_ != this || node == root_.get())
        return;
    // Parent and row are read first: the erase destroys the node with its subtree, and NodeRemoved
    // can then name only the place it had.
    TTreeNode* parent = node->parent_;
    const int row = node->Index();
    Notify([&](TTreeObserver* o) { o->NodeAboutToBeRemoved(node); });
    parent->children_.erase(parent->children_.begin() + row);
    Notify([&](TTreeObserver* o) { o->NodeRemoved(Reported(parent), row); });
}

void TTreeNodes::RemoveChildren(TTreeNode* node)
{
    TTreeNode* parent = node ? node : root_.get();
    BeginUpdate();
    parent->children_.clear();
    EndUpdate();
}

void TTreeNodes::Clear()
{
    RemoveChildren(nullptr);
}

bool TTreeNodes::MoveTo(TTreeNode* node, TTreeNode* parent, int row)
{
    // HasAsParent does not count the node itself, hence the separate test. Either case would hang
    // the node below itself, cut off from the root.
    if (!node || node->owner_ != this || parent == node || parent->HasAsParent(node))
        return false;
    Notify([&](TTreeObserver* o) { o->NodeAboutToBeMoved(node, Reported(parent), row); });
    TTreeNode* oldParent = node->parent_;
    const int oldRow = node->Index();
    // Ownership is held here while the node is in no list, so it is not destroyed and refs to it
    // stay valid.
    std::unique_ptr<TTreeNode> held = std::move(oldParent->children_[static_cast<size_t>(oldRow)]);
    oldParent->children_.erase(oldParent->children_.begin() + oldRow);
    // The row counts positions before the node was taken out. Moving A before D in A B C D gives
    // row 3; without A, D stands at 2, so the row becomes 2 and the result is B C A D. Observers
    // were told 3.
    if (oldParent == parent && oldRow < row)
        --row;
    node->parent_ = parent;
    parent->children_.insert(parent->children_.begin() + row, std::move(held));
    Notify([&](TTreeObserver* o) { o->NodeMoved(node); });
    return true;
}

bool TTreeNodes::MoveBefore(TTreeNode* node, TTreeNode* target)
{
    if (!target || target == node || target->owner_ != this)
        return false;
    return MoveTo(node, target->parent_, target->Index());
}

bool TTreeNodes::MoveAsLastChild(TTreeNode* node, TTreeNode* parent)
{
    TTreeNode* under = parent ? parent : root_.get();
    if (under != root_.get() && under->owner_ != this)
        return false;
    return MoveTo(node, under, under->Count());
}

int TTreeNodes::Count() const
{
    int count = 0;
    ForEach([&count](TTreeNode*) { ++count; });
    return count;
}

void TTreeNodes::ForEach(const std::function<void(TTreeNode*)>& visit) const
{
    // Iterative, so that a very deep tree cannot exhaust the stack.
    std::vector<TTreeNode*> pending;
    for (int i = root_->Count() - 1; i >= 0; --i)
        pending.push_back(root_->Item(i));
    while (!pending.empty()) {
        TTreeNode* node = pending.back();
        pending.pop_back();
        visit(node);
        // Pushed last to first so that the first child is popped next. The children are read after
        // the visit, so a visit may change them, but it must not delete the node itself or one
        // still pending.
        for (int i = node->Count() - 1; i >= 0; --i)
            pending.push_back(node->Item(i));
    }
}

void TTreeNodes::BeginUpdate()
{
    // Only the outermost bracket reports. ReplaceNode, for instance, opens one around
    // RemoveChildren, which opens its own: the count goes 1, 2, 1, 0 and observers see a single
    // reset.
    if (updateCount_ == 0)
        for (TTreeObserver* observer : observers_)
            observer->TreeAboutToBeReset();
    ++updateCount_;
}

void TTreeNodes::EndUpdate()
{
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0)
        for (TTreeObserver* observer : observers_)
            observer->TreeReset();
}

void TTreeNodes::AddObserver(TTreeObserver* observer)
{
    // An observer added twice is kept once, so it does not get notices double. The pointer is not
    // owned.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TTreeNodes::RemoveObserver(TTreeObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace praxel
