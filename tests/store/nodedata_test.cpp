// Node kinds, rights and the node data records in every layout.

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "support/Bytes.h"

#include "foundation/Kxrecord.h"

#include <gtest/gtest.h>

namespace praxel {
namespace {

using test::Bytes;
using test::Raw;
using test::Units;
using test::ZeroUnit;

TEST(NodeKind, FollowsTheImageAlone)
{
    const struct {
        int image;
        int kind;
    } cases[] = {{8, 0},  {13, 1}, {21, 1},  {12, -1}, {22, -1}, {4, 2}, {10, 3},
                 {37, 4}, {0, 5},  {1, 6},   {9, -1},  {5, -1},  {11, -1}, {-1, -1}};
    TTreeNodes tree;
    TTreeNode* node = tree.Add("n");
    for (const auto& c : cases) {
        node->SetImages(c.image, 5);
        EXPECT_EQ(GetNodeKind(node), c.kind) << "image " << c.image;
    }
    node->SetImages(8, 5);
    EXPECT_TRUE(IsDocNode(node));
    node->SetImages(4, 5);
    EXPECT_TRUE(IsBiaoshuNode(node));
    for (int image : {10, 13, 21, 22, 37, 0, 4}) {
        node->SetImageIndex(image);
        EXPECT_EQ(IsMuluNode(node), image == 10 || image == 13 || image == 21) << image;
    }
}

TEST(NodeKind, DataFollowsTheKindWhenTheImageChanges)
{
    TTreeNodes tree;
    TTreeNode* node = tree.Add("title");
    node->SetImages(13, 13);
    node->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{5, 1}}));

    node->SetImages(4, 5);  // renumbered into a bid file
    auto* bid = node->DataAs<TIdBiaoshu>();
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->MarcoNo, -1);
    EXPECT_EQ(bid->PopeDomList, (std::vector<TPopeDom>{{5, 1}}));

    bid->MarcoNo = 3;
    node->SetImages(14, 14);  // and back into a title
    ASSERT_NE(node->DataAs<TIdMulu>(), nullptr);
    EXPECT_EQ(node->DataAs<TIdBiaoshu>(), nullptr);
    EXPECT_EQ(node->DataAs<TIdMulu>()->PopeDomList, (std::vector<TPopeDom>{{5, 1}}));

    node->SetImages(8, 9);  // rights data never stays on a document
    EXPECT_EQ(node->Data(), nullptr);
    node->SetData(std::make_shared<Tiddoc>(nullptr, 4));
    node->SetImages(10, 11);  // nor document data on a folder
    EXPECT_EQ(node->Data(), nullptr);
}

TEST(NodeKind, FreeNodeDataOnlyForTheKindsThatCarryData)
{
    TTreeNodes tree;
    TTreeNode* node = tree.Add("n");
    for (int image : {8, 13, 4, 10, 37, 0, 1, 22}) {
        node->SetImages(image, image);
        node->SetData(image == 8 ? std::shared_ptr<TTreeNodeData>(std::make_shared<Tiddoc>())
                                 : std::make_shared<TIdMulu>());
        if (image == 4)
            node->SetData(std::make_shared<TIdBiaoshu>());
        FreeNodeData(node);
        const bool freed = image == 8 || image == 13 || image == 4 || image == 10;
        EXPECT_EQ(node->Data() == nullptr, freed) << "image " << image;
    }
}

TEST(Rights, FirstEntryForTheOperatorDecides)
{
    const TIdMulu open;
    EXPECT_EQ(open.GetRight(7), 1);
    EXPECT_EQ(open.GetRight(-12345), 1);
    const TIdMulu rights({{7, 0}, {7, 1}});
    EXPECT_EQ(rights.GetRight(7), 0);
    EXPECT_EQ(rights.GetRight(8), -1);
}

TEST(Rights, TextsCompareExactly)
{
    EXPECT_EQ(TPopeDom::RightFromText("只读取"), 0);
    EXPECT_EQ(TPopeDom::RightFromText("可编辑"), 1);
    EXPECT_EQ(TPopeDom::RightFromText("只读"), -1);
    EXPECT_EQ(TPopeDom::RightFromText(""), -1);
    EXPECT_EQ(TPopeDom::RightToText(0), "只读取");
    EXPECT_EQ(TPopeDom::RightToText(1), "可编辑");
    EXPECT_EQ(TPopeDom::RightToText(2), "");
}

TEST(Records, CurrentLayoutsAreWrittenByteForByte)
{
    TRecordWriter right;
    TPopeDom{5, 1}.Save(right);
    EXPECT_EQ(right.Bytes(), Bytes({0, 5, 1}));

    TRecordWriter list;
    TNodeData({{5, 1}, {6, 0}}).SaveToStream(list);
    EXPECT_EQ(list.Bytes(), Bytes({0, 2, 0, 5, 1, 0, 6, 0}));

    TRecordWriter mulu;
    TIdMulu({{5, 1}}).SaveToStream(mulu);
    EXPECT_EQ(mulu.Bytes(), Bytes({0, 0, 1, 0, 5, 1}));

    TRecordWriter bid;
    TIdBiaoshu bidData;
    bidData.MarcoNo = 2;
    bidData.SaveToStream(bid);
    EXPECT_EQ(bid.Bytes(), Bytes({-1, 0, 0, 0, 2}));

    TRecordWriter doc;
    Tiddoc docData(nullptr, 12);
    docData.SetProtection(3, "pw");
    docData.SaveToStream(doc);
    EXPECT_EQ(doc.Bytes(), Bytes({-3, 12, 3, 2, Units{u"pw"}, ZeroUnit}));

    TRecordWriter plainDoc;
    Tiddoc(nullptr, 7).SaveToStream(plainDoc);
    EXPECT_EQ(plainDoc.Bytes(), Bytes({-3, 7, -1, 0}));
}

// Every stored layout of the bid-file record: what it reads and how many
// bytes it consumes (a trailing 99 stands for the next field of the file).
TEST(Records, BidFileRecordInEveryLayout)
{
    const struct {
        const char* name;
        std::string bytes;
        int32_t marco;
        std::vector<TPopeDom> rights;
        int64_t consumed;
    } cases[] = {
        {"current", Bytes({-1, 0, 0, 1, 0, 9, 1, 4, 99}), 4, {{9, 1}}, 32},
        {"version 0: number only", Bytes({0, 6, 99}), 6, {}, 8},
        {"no record: steps back", Bytes({3, 99}), -1, {}, 0},
        {"unknown older version", Bytes({-2, 99}), -1, {}, 4},
        {"rights of unknown version", Bytes({-1, 1, 5, 99}), 5, {}, 12},
    };
    for (const auto& c : cases) {
        TRecordReader in(c.bytes);
        TIdBiaoshu bid;
        bid.LoadFromStream(in);
        EXPECT_EQ(bid.MarcoNo, c.marco) << c.name;
        EXPECT_EQ(bid.PopeDomList, c.rights) << c.name;
        EXPECT_EQ(in.Position(), c.consumed) << c.name;
        EXPECT_FALSE(in.Damaged()) << c.name;
    }
}

TEST(Records, DocumentRecordInEveryLayout)
{
    const struct {
        const char* name;
        std::string bytes;
        int32_t docId;
        int32_t protectType;
        QString password;
        int64_t consumed;
    } cases[] = {
        {"current", Bytes({-3, 12, 2, 2, Units{u"密码"}, ZeroUnit, 99}), 12, 2, "密码", 22},
        {"newer versions read as current", Bytes({-7, 12, 2, 0, 99}), 12, 2, "", 16},
        {"version -2 with narrow text", Bytes({-2, 77, 13, Raw{"\x01"}, 1, 3, Raw{"abc"}, 99}), 13, 1,
         "abc", 4 + 4 + 4 + 1 + 4 + 4 + 3},
        {"version -2, text in the legacy code page", Bytes({-2, 0, 5, Raw{"\x01"}, 0, 4, Raw{"\xC3\xDC\xC2\xEB"}, 99}),
         5, 0, "密码", 25},
        {"content id alone", Bytes({17, 99}), 17, -1, "", 4},
        {"id -1 alone", Bytes({-1, 99}), -1, -1, "", 4},
    };
    for (const auto& c : cases) {
        TRecordReader in(c.bytes);
        Tiddoc doc;
        doc.LoadFromStream(in);
        EXPECT_EQ(doc.DocId, c.docId) << c.name;
        EXPECT_EQ(doc.ProtectType, c.protectType) << c.name;
        EXPECT_EQ(doc.ProtectPassword, c.password) << c.name;
        EXPECT_EQ(in.Position(), c.consumed) << c.name;
    }
}

TEST(Records, RightsListInEveryLayout)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<TPopeDom> rights;
        int64_t consumed;
    } cases[] = {
        {"current", Bytes({0, 0, 2, 0, 5, 1, 0, 6, 0, 99}), {{5, 1}, {6, 0}}, 36},
        {"TIdMulu of unknown version", Bytes({1, 99}), {{1, 1}}, 4},
        {"list of unknown version", Bytes({0, 2, 99}), {{1, 1}}, 8},
        // An entry of unknown version is kept with right 0 for no operator.
        {"entry of unknown version", Bytes({0, 0, 2, 0, 5, 1, 4, 99}), {{5, 1}, {-1, 0}}, 28},
    };
    for (const auto& c : cases) {
        TRecordReader in(c.bytes);
        TIdMulu mulu({{1, 1}});
        mulu.LoadFromStream(in);
        EXPECT_EQ(mulu.PopeDomList, c.rights) << c.name;
        EXPECT_EQ(in.Position(), c.consumed) << c.name;
    }
}

TEST(Records, LegacyRightRecordIsSkippedWhole)
{
    const std::string bytes = Bytes({2, 2, Raw{"ab"}, 0, 3, 1, 2, 3, 99});
    TRecordReader in(bytes);
    TPopeDom::LoadLegacy(in);
    EXPECT_EQ(in.Position(), int64_t(bytes.size()) - 4);
    EXPECT_FALSE(in.Damaged());
}

// Damaged records never read past the end and never loop on huge counts.
TEST(Records, CutOrImpossibleRecordsStopAtTheEnd)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text cut off", Bytes({-3, 1, 2, 50, Units{u"ab"}})},
        {"negative text length", Bytes({-3, 1, 2, -5})},
        {"count larger than the file", Bytes({0, 0, 0x7fffffff, 0, 1})},
        {"negative count", Bytes({0, 0, -3})},
        {"legacy names beyond the file", Bytes({0x7ffffff0})},
        {"narrow text beyond the file", Bytes({-2, 0, 1, Raw{"\x01"}, 1, 1000})},
        {"half an int32", Raw{"\x01\x02"}.bytes},
    };
    for (const auto& c : cases) {
        TRecordReader docIn(c.bytes);
        Tiddoc doc;
        doc.LoadFromStream(docIn);
        TRecordReader muluIn(c.bytes);
        TIdMulu mulu;
        mulu.LoadFromStream(muluIn);
        TRecordReader legacyIn(c.bytes);
        TPopeDom::LoadLegacy(legacyIn);
        EXPECT_TRUE(docIn.Damaged() || muluIn.Damaged() || legacyIn.Damaged()) << c.name;
        EXPECT_LE(docIn.Position(), int64_t(c.bytes.size())) << c.name;
    }
    TRecordReader empty(std::string_view{});
    Tiddoc doc(nullptr, 4);
    doc.LoadFromStream(empty);
    EXPECT_EQ(doc.DocId, 4);  // nothing read, nothing changed
}

}  // namespace
}  // namespace praxel
