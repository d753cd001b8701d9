#pragma once

// The tree of a library held in memory: nodes with a text, an image and a
// selected image, a data object, an expanded flag and a cut mark, in ordered
// children. It has no widgets; a view shows it through the observer interface.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace praxel {

// Base of every object hung on a node. Data is shared between a library's
// node and the working copies made of it, so it is held by shared_ptr.
class TTreeNodeData {
public:
    virtual ~TTreeNodeData() = default;
};

class TTreeNodes;
class TTreeNode;

// A node kept across commands (the copy buffer, the open bid file): it
// empties itself when its node goes, with its subtree or its whole tree, so
// that nothing can reach a node that no longer exists.
class TTreeNodeRef {
public:
    TTreeNodeRef() = default;
    TTreeNodeRef(TTreeNode* node) { Set(node); }  // NOLINT: stands in for a plain pointer
    TTreeNodeRef(const TTreeNodeRef& other) { Set(other.node_); }
    TTreeNodeRef& operator=(const TTreeNodeRef& other)
    {
        Set(other.node_);
        return *this;
    }
    TTreeNodeRef& operator=(TTreeNode* node)
    {
        Set(node);
        return *this;
    }
    ~TTreeNodeRef() { Set(nullptr); }

    operator TTreeNode*() const { return node_; }  // NOLINT
    TTreeNode* operator->() const { return node_; }
    TTreeNode* Get() const { return node_; }

private:
    friend class TTreeNodes;
    void Set(TTreeNode* node);

    TTreeNode* node_ = nullptr;
};

class TTreeNode {
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const QString& Text() const { return text_; }
    void SetText(const QString& text);

    int ImageIndex() const { return imageIndex_; }
    // A change of kind refits the node's data to the new kind.
    void SetImageIndex(int image);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int image);
    void SetImages(int image, int selected);

    const std::shared_ptr<TTreeNodeData>& Data() const { return data_; }
    void SetData(std::shared_ptr<TTreeNodeData> data);
    template <class T> T* DataAs() const { return dynamic_cast<T*>(data_.get()); }

    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    bool Cut() const { return cut_; }
    void SetCut(bool cut);

    // Null for a top-level node.
    TTreeNode* Parent() const;
    TTreeNodes* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const { return children_[static_cast<size_t>(index)].get(); }
    TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    int Index() const;
    TTreeNode* GetPrevSibling() const;
    TTreeNode* GetNextSibling() const;
    // 0 for a top-level node.
    int Level() const;
    bool HasAsParent(const TTreeNode* ancestor) const;

private:
    friend class TTreeNodes;
    TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}
    void Changed();

    TTreeNodes* owner_;
    TTreeNode* parent_;
    QString text_;
    int imageIndex_ = 0;
    int selectedIndex_ = 0;
    std::shared_ptr<TTreeNodeData> data_;
    bool expanded_ = false;
    bool cut_ = false;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

// What a view needs to follow the tree. Inside an update bracket no single
// change is reported; the outermost bracket is reported as a reset instead.
class TTreeObserver {
public:
    virtual ~TTreeObserver() = default;
    virtual void NodeAboutToBeInserted(TTreeNode* /*parent*/, int /*row*/) {}
    virtual void NodeInserted(TTreeNode* /*node*/) {}
    virtual void NodeAboutToBeRemoved(TTreeNode* /*node*/) {}
    virtual void NodeRemoved(TTreeNode* /*parent*/, int /*row*/) {}
    virtual void NodeAboutToBeMoved(TTreeNode* /*node*/, TTreeNode* /*newParent*/, int /*newRow*/) {}
    virtual void NodeMoved(TTreeNode* /*node*/) {}
    virtual void NodeChanged(TTreeNode* /*node*/) {}
    virtual void TreeAboutToBeReset() {}
    virtual void TreeReset() {}
};

class TTreeNodes {
public:
    TTreeNodes();
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    // Appends a top-level node.
    TTreeNode* Add(const QString& text);
    // Appends a last child; a null parent appends a top-level node.
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    // Inserts a node as the previous sibling of target.
    TTreeNode* Insert(TTreeNode* target, const QString& text);
    void Remove(TTreeNode* node);
    void RemoveChildren(TTreeNode* node);
    void Clear();

    // Moves a node with its subtree, keeping its identity. False, and nothing
    // moves, when the destination lies inside the node's own subtree.
    bool MoveBefore(TTreeNode* node, TTreeNode* target);
    bool MoveAsLastChild(TTreeNode* node, TTreeNode* parent);

    int TopCount() const { return root_->Count(); }
    TTreeNode* TopItem(int index) const { return root_->Item(index); }
    TTreeNode* GetFirstNode() const { return root_->GetFirstChild(); }
    // Number of all nodes.
    int Count() const;
    // Every node in tree order (each node before its children).
    void ForEach(const std::function<void(TTreeNode*)>& visit) const;

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    void AddObserver(TTreeObserver* observer);
    void RemoveObserver(TTreeObserver* observer);

private:
    friend class TTreeNode;
    friend class TTreeNodeRef;
    void NodeGone(TTreeNode* node);
    TTreeNode* InsertAt(TTreeNode* parent, int row, const QString& text);
    bool MoveTo(TTreeNode* node, TTreeNode* parent, int row);
    TTreeNode* Reported(TTreeNode* parent) const { return parent == root_.get() ? nullptr : parent; }
    template <class F> void Notify(F f);

    std::unique_ptr<TTreeNode> root_;
    int updateCount_ = 0;
    std::vector<TTreeObserver*> observers_;
    std::vector<TTreeNodeRef*> refs_;
};

}  // namespace praxel
