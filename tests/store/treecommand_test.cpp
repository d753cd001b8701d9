// Moving nodes within a library's tree and the images that follow a move.

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Library.h"
#include "support/Testservices.h"
#include "support/Shape.h"

#include <gtest/gtest.h>

#include <string>

namespace praxel {
namespace {

std::string Shape(const TTreeNodes& tree)
{
    return test::Shape(tree, test::ShapeImages::With);
}

TEST(TreeCommand, ImagesFollowTheParent)
{
    const struct {
        int parent;
        int image, selected;
        int newImage, newSelected;
    } cases[] = {
        {4, 10, 11, 13, 13},   // under a bid file: a level-1 title
        {4, 4, 5, 13, 13},
        {13, 13, 13, 14, 14},  // one level below its title
        {20, 4, 5, 21, 21},
        {21, 21, 21, 22, 22},  // below level nine
        {22, 13, 13, 22, 22},
        {10, 13, 13, 4, 5},    // under a folder: titles and bid files are bid files
        {0, 4, 5, 4, 5},
        {10, 0, 0, 10, 11},    // and roots and folders folders
        {10, 22, 22, 22, 22},
        {37, 13, 13, 13, 13},  // other parents change nothing
        {1, 4, 5, 4, 5},
        {4, 8, 9, 8, 9},       // documents never change
        {4, 37, 37, 37, 37},   // nor does a recycle bin
        {10, 37, 37, 37, 37},
    };
    for (const auto& c : cases) {
        TTreeNodes tree;
        TTreeNode* parent = tree.Add("P");
        parent->SetImages(c.parent, c.parent);
        TTreeNode* node = tree.AddChild(parent, "N");
        node->SetImages(c.image, c.selected);
        TTreeCommand().UpdateSubtreeImages(parent);
        EXPECT_EQ(node->ImageIndex(), c.newImage) << c.parent << " " << c.image;
        EXPECT_EQ(node->SelectedIndex(), c.newSelected) << c.parent << " " << c.image;
    }
    TTreeCommand().UpdateSubtreeImages(nullptr);
}

// A folder F holding bid files B and C; B holds title T over title U.
class Moves : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tree.Add("F");
        folder->SetImages(10, 11);
        bid = tree.AddChild(folder, "B");
        bid->SetImages(4, 5);
        other = tree.AddChild(folder, "C");
        other->SetImages(4, 5);
        title = tree.AddChild(bid, "T");
        title->SetImages(13, 13);
        title->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{5, 1}}));
        tree.AddChild(title, "U")->SetImages(14, 14);
    }
    TTreeNodes tree;
    TWordDocumentDbc library;
    TTreeNode* folder = nullptr;
    TTreeNode* bid = nullptr;
    TTreeNode* other = nullptr;
    TTreeNode* title = nullptr;
};

TEST_F(Moves, UpAndDownAmongSiblings)
{
    bid->SetExpanded(true);
    EXPECT_EQ(library.MoveNodeDown(bid), 1);
    EXPECT_EQ(Shape(tree), "F 10(C 4,B 4(T 13(U 14)))");
    EXPECT_TRUE(bid->Expanded());
    EXPECT_EQ(library.MoveNodeDown(bid), 0);  // already the last
    EXPECT_EQ(library.MoveNodeUp(bid), 1);
    EXPECT_EQ(Shape(tree), "F 10(B 4(T 13(U 14)),C 4)");
    EXPECT_EQ(library.MoveNodeUp(bid), 0);    // already the first
    EXPECT_EQ(library.MoveNodeUp(title), 0);  // an only child
}

TEST_F(Moves, RootsNeverMove)
{
    TTreeNode* root = tree.Add("R");
    root->SetImages(0, 0);
    TTreeNode* outline = tree.Add("编辑");
    outline->SetImages(1, 1);
    tree.Add("回收站")->SetImages(37, 37);
    const std::string before = Shape(tree);
    EXPECT_EQ(library.MoveNodeUp(root), 0);
    EXPECT_EQ(library.MoveNodeDown(outline), 0);
    EXPECT_EQ(library.SwapNodes(folder, root), 0);
    EXPECT_EQ(Shape(tree), before);
}

// A child swapped with its parent leaves the parent and comes before it; the
// images below its new parent are renumbered and its data follows its kind.
TEST_F(Moves, ATitleSwappedOutOfItsBidFileBecomesABidFile)
{
    EXPECT_EQ(library.SwapNodes(bid, title), 1);
    EXPECT_EQ(Shape(tree), "F 10(T 4(U 13),B 4,C 4)");
    EXPECT_EQ(title->SelectedIndex(), 5);
    auto* data = title->DataAs<TIdBiaoshu>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->MarcoNo, -1);
    EXPECT_EQ(data->PopeDomList, (std::vector<TPopeDom>{{5, 1}}));
}

// A level-2 title goes up to level 1, just before its former parent, and its
// children follow; nodes that cannot go up are refused with a warning.
TEST_F(Moves, PromotingATitle)
{
    test::TTestServices& services = test::TestServices();
    TTreeNode* sub = title->Item(0);
    tree.AddChild(sub, "V")->SetImages(15, 15);
    EXPECT_EQ(TTreeCommand().PromoteNode(sub), 1);
    EXPECT_EQ(Shape(tree), "F 10(B 4(U 13(V 14),T 13),C 4)");
    EXPECT_TRUE(services.Texts().isEmpty());

    TTreeNode* root = tree.Add("R");
    root->SetImages(0, 0);
    TTreeNode* underRoot = tree.AddChild(root, "G");
    underRoot->SetImages(10, 11);
    TTreeNode* outline = tree.Add("编辑");
    outline->SetImages(1, 1);
    TTreeNode* underOutline = tree.AddChild(outline, "H");
    underOutline->SetImages(13, 13);
    TTreeNode* doc = tree.AddChild(sub, "D");
    doc->SetImages(8, 9);
    const std::string before = Shape(tree);
    for (TTreeNode* refused : {bid, doc, folder, underRoot, underOutline})
        EXPECT_EQ(TTreeCommand().PromoteNode(refused), 0) << refused->Text().toStdString();
    EXPECT_EQ(Shape(tree), before);
    EXPECT_EQ(services.Texts(), QStringList(5, "该节点不能升级！"));
}

// The outline's working copy: copies in another tree share the data objects.
TEST_F(Moves, CopiesShareTheDataObjects)
{
    TTreeNodes outline;
    TTreeNode* top = outline.Add("编辑");
    top->SetImages(1, 1);
    TTreeNode* copy = TTreeCommand().CopySubtree(top, bid);
    EXPECT_EQ(Shape(outline), "编辑 1(B 4(T 13(U 14)))");
    EXPECT_EQ(copy->SelectedIndex(), 5);
    EXPECT_EQ(copy->Item(0)->Data(), title->Data());
    EXPECT_EQ(TTreeCommand().CopySubtree(nullptr, bid), nullptr);

    // A copy into the source's own subtree copies it as it was.
    TTreeCommand().CopySubtree(title, bid);
    EXPECT_EQ(Shape(tree), "F 10(B 4(T 13(U 14,B 4(T 13(U 14)))),C 4)");
}

TEST_F(Moves, ReplacingANodeBySomeOtherSubtree)
{
    TTreeNodes outline;
    TTreeNode* working = TTreeCommand().CopySubtree(outline.Add("编辑"), bid);
    working->SetText("B2");
    outline.AddChild(working->Item(0), "N")->SetImages(14, 14);
    const auto oldData = title->Data();

    // Back into the file tree: the node keeps its identity, takes the rest.
    TTreeCommand().ReplaceNode(bid, working);
    EXPECT_EQ(Shape(tree), "F 10(B2 4(T 13(U 14,N 14)),C 4)");
    EXPECT_EQ(bid->Item(0)->Data(), oldData);

    // By one of its own descendants.
    TTreeCommand().ReplaceNode(folder, bid->Item(0));
    EXPECT_EQ(Shape(tree), "T 13(U 14,N 14)");
}

TEST_F(Moves, SubtreesAndTheirData)
{
    TTreeCommand command;
    EXPECT_TRUE(command.IsInSubtree(bid, bid));
    EXPECT_TRUE(command.IsInSubtree(folder, title->Item(0)));
    EXPECT_FALSE(command.IsInSubtree(bid, other));
    EXPECT_FALSE(command.IsInSubtree(title, bid));

    bid->SetData(std::make_shared<TIdBiaoshu>());
    title->Item(0)->SetData(std::make_shared<TIdMulu>());
    command.ClearNodeData(tree);
    tree.ForEach([](TTreeNode* node) { EXPECT_EQ(node->Data(), nullptr) << node->Text().toStdString(); });
}

}  // namespace
}  // namespace praxel
