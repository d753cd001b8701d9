// The node tree: order, moves that keep node identity, and what a view is told.

#include "store/Treenodes.h"
#include "support/Shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace praxel {
namespace {

using test::Shape;

// Turns each notification into one line of text, so that a test can compare a whole sequence at
// once. Names are read during the call: a node about to be removed must still be readable then,
// and a change shows the text the node has by that time.
struct Recorder : TTreeObserver {
    std::vector<std::string> events;
    void NodeAboutToBeInserted(TTreeNode* parent, int row) override
    {
        events.push_back("insert " + Name(parent) + " " + std::to_string(row));
    }
    void NodeAboutToBeRemoved(TTreeNode* node) override { events.push_back("remove " + Name(node)); }
    void NodeAboutToBeMoved(TTreeNode* node, TTreeNode* parent, int row) override
    {
        events.push_back("move " + Name(node) + " to " + Name(parent) + " " + std::to_string(row));
    }
    void NodeChanged(TTreeNode* node) override { events.push_back("change " + Name(node)); }
    void TreeAboutToBeReset() override { events.push_back("reset begins"); }
    void TreeReset() override { events.push_back("reset"); }
    // A null parent stands for the top level and is written "-".
    static std::string Name(TTreeNode* node) { return node ? node->Text().toStdString() : "-"; }
};

// Each test starts from A(B,C(D)),E. The raw pointers dangle once their node is removed or the
// tree is cleared.
class TreeNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = tree.Add("A");
        b = tree.AddChild(a, "B");
        c = tree.AddChild(a, "C");
        d = tree.AddChild(c, "D");
        e = tree.Add("E");
    }
    TTreeNodes tree;
    TTreeNode *a, *b, *c, *d, *e;
};

TEST_F(TreeNodes, NavigationAndOrder)
{
    EXPECT_EQ(Shape(tree), "A(B,C(D)),E");
    EXPECT_EQ(tree.Count(), 5);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(d->Parent(), c);
    // Levels count from 0 at the top: A is 0, C is 1, D is 2.
    EXPECT_EQ(d->Level(), 2);
    EXPECT_EQ(c->GetPrevSibling(), b);
    EXPECT_EQ(b->GetNextSibling(), c);
    // The search for a sibling stays under one parent: C is the last child of A, so the result is
    // null and not E.
    EXPECT_EQ(c->GetNextSibling(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), e);
    EXPECT_TRUE(d->HasAsParent(a));
    EXPECT_FALSE(a->HasAsParent(d));
    std::string order;
    tree.ForEach([&](TTreeNode* n) { order += n->Text().toStdString(); });
    // A parent is visited before its children, and a whole subtree before the next sibling.
    EXPECT_EQ(order, "ABCDE");
    tree.Insert(c, "X");
    EXPECT_EQ(Shape(tree), "A(B,X,C(D)),E");
}

TEST_F(TreeNodes, MovesKeepTheNodesAndRefuseTheirOwnSubtree)
{
    // The flag is set on D while C is the node that moves, which shows that descendants travel
    // along with their state.
    d->SetExpanded(true);
    // The moved node takes the parent of its target: A is at the top, so C leaves A and becomes a
    // top node too.
    EXPECT_TRUE(tree.MoveBefore(c, a));
    EXPECT_EQ(Shape(tree), "C(D),A(B),E");
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(c->Item(0), d);
    EXPECT_TRUE(d->Expanded());

    EXPECT_TRUE(tree.MoveAsLastChild(a, e));
    EXPECT_EQ(Shape(tree), "C(D),E(A(B))");
    EXPECT_TRUE(tree.MoveBefore(e, c));
    EXPECT_EQ(Shape(tree), "E(A(B)),C(D)");
    // Moving a node behind its own next sibling.
    EXPECT_TRUE(tree.MoveAsLastChild(e, nullptr));
    EXPECT_EQ(Shape(tree), "C(D),E(A(B))");

    // B lies below E through A, so this move would close a cycle.
    EXPECT_FALSE(tree.MoveAsLastChild(e, b));
    // Going before B means becoming a child of B's parent, which is A itself.
    EXPECT_FALSE(tree.MoveBefore(a, b));
    EXPECT_FALSE(tree.MoveAsLastChild(a, a));
    EXPECT_EQ(Shape(tree), "C(D),E(A(B))");

    TTreeNodes other;
    // A parent from another tree is refused as well.
    EXPECT_FALSE(tree.MoveAsLastChild(d, other.Add("O")));
}

TEST_F(TreeNodes, DataIsSharedNotCopied)
{
    auto data = std::make_shared<TTreeNodeData>();
    b->SetData(data);
    d->SetData(data);
    tree.Remove(c);
    // Three owners existed: the local pointer, B and D. Removing C destroys D with it, which
    // leaves two.
    EXPECT_EQ(data.use_count(), 2);
    EXPECT_EQ(Shape(tree), "A(B),E");
    tree.Clear();
    EXPECT_EQ(data.use_count(), 1);
    EXPECT_EQ(tree.TopCount(), 0);
}

TEST_F(TreeNodes, ObserversHearSingleChangesOrOneResetPerBracket)
{
    Recorder seen;
    tree.AddObserver(&seen);
    tree.AddChild(e, "F");
    b->SetText("B2");
    b->SetText("B2");  // no change, nothing told
    tree.MoveBefore(d, b);
    tree.Remove(d);
    // E had no children, so F goes to row 0; B was first under A, so D takes row 0 there. The
    // second SetText adds no event.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"insert E 0", "change B2", "move D to A 0", "remove D"}));

    seen.events.clear();
    tree.BeginUpdate();
    tree.BeginUpdate();
    tree.Add("G");
    a->SetCut(true);
    // This closes only the inner bracket, so the Clear that follows still belongs to the same
    // reset.
    tree.EndUpdate();
    tree.Clear();
    tree.EndUpdate();
    EXPECT_EQ(seen.events, (std::vector<std::string>{"reset begins", "reset"}));

    tree.RemoveObserver(&seen);
    tree.Add("H");
    // The two events of the bracket are still the only ones: adding H no longer reaches the
    // removed observer.
    EXPECT_EQ(seen.events.size(), 2u);
}

// What the program keeps of a node can never reach it once it is gone,
// however it goes; a move keeps it.
TEST_F(TreeNodes, ReferencesEmptyThemselvesWhenTheirNodeGoes)
{
    TTreeNodeRef toD = d;
    TTreeNodeRef toB = b;
    TTreeNodeRef alsoD = toD;
    tree.MoveAsLastChild(d, e);
    EXPECT_EQ(toD, d);
    // D was moved under E above, so it goes too and both of its references empty. B is still under
    // A and keeps its reference.
    tree.Remove(e);  // with its subtree
    EXPECT_EQ(toD, nullptr);
    EXPECT_EQ(alsoD, nullptr);
    EXPECT_EQ(toB, b);

    // A reference that has emptied can be pointed at another node.
    toD = c;
    tree.BeginUpdate();  // removals inside a bracket are told to nobody else
    tree.Clear();
    tree.EndUpdate();
    EXPECT_EQ(toB, nullptr);
    EXPECT_EQ(toD, nullptr);

    TTreeNodeRef outlived;
    {
        // The tree ends with this scope while the reference lives on, so destroying a tree must
        // empty references just as Remove and Clear do.
        TTreeNodes gone;
        outlived = gone.Add("X");
    }
    EXPECT_EQ(outlived, nullptr);
}

}  // namespace
}  // namespace praxel
