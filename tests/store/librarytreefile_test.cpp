// The library tree file in every layout, its NODE reader and writer, and what
// damaged files leave behind.

#include "store/Idbiaoshu.h"
#include "foundation/Services.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Treenodes.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace praxel {
namespace {

using test::Bytes;
using test::Raw;
using test::Units;
using test::ZeroUnit;

// One line per node: indentation by depth, text, images, and the data.
std::string Describe(const TTreeNodes& tree)
{
    std::ostringstream out;
    tree.ForEach([&](TTreeNode* node) {
        out << std::string(static_cast<size_t>(node->Level()) * 2, ' ') << node->Text().toStdString() << " "
            << node->ImageIndex() << "/" << node->SelectedIndex();
        // The password comes after a space even when it is empty, so an unprotected document's
        // line ends in a space: "D 8/9 doc 17 -1 ".
        if (auto* doc = node->DataAs<Tiddoc>())
            out << " doc " << doc->DocId << " " << doc->ProtectType << " " << doc->ProtectPassword.toStdString();
        // The bid test must come before the mulu test: DataAs<TIdMulu> finds bid data too, which
        // is how the rights in "bid 2 (7,1)" get printed below. In the other order a bid would be
        // described as a mulu.
        if (auto* bid = node->DataAs<TIdBiaoshu>())
            out << " bid " << bid->MarcoNo;
        else if (node->DataAs<TIdMulu>())
            out << " mulu";
        if (auto* mulu = node->DataAs<TIdMulu>())
            for (const TPopeDom& right : mulu->PopeDomList)
                out << " (" << right.PeopleId << "," << right.DomType << ")";
        out << "\n";
    });
    return out.str();
}

// The tree is not const because writing can change it: a bid node without data is given some on
// the way out.
std::string Write(TTreeNodes& tree, const TTreeFileContext& context = {})
{
    TRecordWriter out;
    TTreeFileWriter(out, context).WriteTree(tree);
    return out.Bytes();
}

struct ReadResult {
    TTreeFileLayout layout;
    bool damaged;
};

// The tree's former nodes are replaced, so tests may read into one tree repeatedly. Damaged() is
// asked after ReadTree because it tells about the read just made.
ReadResult Read(const std::string& bytes, TTreeNodes& tree, const TTreeFileContext& context = {})
{
    TTreeFileReader reader(bytes, context);
    const TTreeFileLayout layout = reader.ReadTree(tree);
    return {layout, reader.Damaged()};
}

// A fixture that cannot be opened gives an empty string, not an error, so callers must check for
// that. Binary mode keeps line ends and encoded text as they are stored.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(PRAXEL_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A library with every kind of node and data.
void BuildLibrary(TTreeNodes& tree)
{
    TTreeNode* root = tree.Add("个人文件");
    root->SetImages(0, 0);
    root->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{3, 0}, {4, 1}}));
    TTreeNode* folder = tree.AddChild(root, "新文件夹");
    folder->SetImages(10, 11);
    TTreeNode* bid = tree.AddChild(folder, "新项目文件");
    bid->SetImages(4, 5);
    auto bidData = std::make_shared<TIdBiaoshu>(std::vector<TPopeDom>{{7, 1}});
    // Differs from the default of -1, so a number lost on the way would show, and the copying test
    // has a value to follow: 2 becomes 52.
    bidData->MarcoNo = 2;
    bid->SetData(bidData);
    TTreeNode* title = tree.AddChild(bid, "新标题");
    title->SetImages(13, 13);
    title->SetData(std::make_shared<TIdMulu>());
    TTreeNode* doc = tree.AddChild(title, "文档内容");
    doc->SetImages(8, 9);
    auto docData = std::make_shared<Tiddoc>(nullptr, 12);
    docData->SetProtection(3, "口令");
    doc->SetData(docData);
    // Has no data, unlike the title above it: the round trip must bring it back without data, not
    // with an empty mulu.
    tree.AddChild(title, "深标题")->SetImages(22, 22);
    tree.Add("回收站")->SetImages(37, 37);
}

const char* const LibraryDescription =
    "个人文件 0/0 mulu (3,0) (4,1)\n"
    "  新文件夹 10/11\n"
    "    新项目文件 4/5 bid 2 (7,1)\n"
    "      新标题 13/13 mulu\n"
    "        文档内容 8/9 doc 12 3 口令\n"
    "        深标题 22/22\n"
    "回收站 37/37\n";

TEST(TreeFile, EmptyAndSmallestFilesByteForByte)
{
    TTreeNodes tree;
    // An empty tree is the layout marker -3 and a 0 where the next top-level node would be
    // announced.
    EXPECT_EQ(Write(tree), Bytes({-3, 0}));

    // The space and the tab around the name are missing from the expected bytes: the stored text
    // is trimmed.
    TTreeNode* folder = tree.Add(" A\t");
    folder->SetImages(10, 11);
    // After the marker, 1 announces a node; further on come kind 3, text layout 1 and a length of
    // 1, which does not count the closing zero unit. Then the two images, 0 for no data, 0
    // children and 0 for no further top-level node. Eleven numbers of four bytes and two units of
    // two bytes make the 48.
    const std::string expected = Bytes({-3, 1, 0, 3, 1, 1, Units{u"A"}, ZeroUnit, 10, 11, 0, 0, 0});
    EXPECT_EQ(expected.size(), 48u);
    EXPECT_EQ(Write(tree), expected);

    TTreeNodes back;
    const ReadResult read = Read(expected, back);
    EXPECT_EQ(read.layout, TTreeFileLayout::Binary);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(Describe(back), "A 10/11\n");
    Read(Bytes({-3, 0}), back);
    EXPECT_EQ(back.TopCount(), 0);
}

TEST(TreeFile, EveryRecordOfTheCurrentLayout)
{
    TTreeNodes tree;
    TTreeNode* doc = tree.Add("D");
    doc->SetImages(8, 9);
    doc->SetData(std::make_shared<Tiddoc>(nullptr, 5));
    TTreeNode* bid = tree.Add("B");
    bid->SetImages(4, 5);  // no data yet: the writer gives it some
    TTreeNode* title = tree.Add("T");
    title->SetImages(13, 13);
    title->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{5, 1}}));
    // The kinds are 0 for the document, 2 for the bid and 1 for the title. D's data is record
    // layout -3, id 5, protection -1 and an empty password. B's rights list is empty and its last
    // -1 is MarcoNo. T has a 1 for "has data", then one right, whose 5 and 1 are PeopleId and
    // DomType. The 0 closing each line is that node's child count.
    const std::string expected = Bytes({-3,
                                        1, 0, 0, 1, 1, Units{u"D"}, ZeroUnit, 8, 9, -3, 5, -1, 0, 0,
                                        1, 0, 2, 1, 1, Units{u"B"}, ZeroUnit, 4, 5, -1, 0, 0, 0, -1, 0,
                                        1, 0, 1, 1, 1, Units{u"T"}, ZeroUnit, 13, 13, 1, 0, 0, 1, 0, 5, 1, 0,
                                        0});
    EXPECT_EQ(Write(tree), expected);
    // The data was put on the tree's own node, not just into the bytes.
    ASSERT_NE(bid->DataAs<TIdBiaoshu>(), nullptr);
    EXPECT_EQ(bid->DataAs<TIdBiaoshu>()->MarcoNo, -1);
}

TEST(TreeFile, RoundTripKeepsEveryNodeAndItsData)
{
    TTreeNodes tree;
    BuildLibrary(tree);
    const std::string bytes = Write(tree);
    TTreeNodes back;
    EXPECT_FALSE(Read(bytes, back).damaged);
    EXPECT_EQ(Describe(back), LibraryDescription);
    // Comparing bytes also catches a difference that Describe does not print.
    EXPECT_EQ(Write(back), bytes);
}

// Older record layouts inside a NODE, each followed by a child count of 0.
TEST(TreeFile, OlderRecordLayoutsInsideANode)
{
    // A narrow length counts bytes: 2 for the single character of the second case. In the first
    // bid case the 1 after the images is already the child count, so the bid gets default data
    // with MarcoNo -1; in the second, a 0 there opens a record holding MarcoNo 6. With unknown
    // layout 9 the node keeps the text and images it was created with, and its child count is
    // still read.
    const struct {
        const char* name;
        std::string node;
        const char* description;
    } cases[] = {
        {"document, layout 0: narrow text", Bytes({0, 0, 0, 1, Raw{"D"}, 8, 9, 17, 0}), "D 8/9 doc 17 -1 \n"},
        {"document, layout -4: narrow text", Bytes({0, 0, -4, 2, Raw{"\xCE\xC4"}, 8, 9, 4, 0}), "文 8/9 doc 4 -1 \n"},
        {"document, layout 2: wide text", Bytes({0, 0, 2, 1, Units{u"D"}, ZeroUnit, 8, 9, 3, 0}), "D 8/9 doc 3 -1 \n"},
        {"bid file, layout 0, no bid record", Bytes({0, 2, 0, 1, Raw{"B"}, 4, 5, 1, 0, 3, 0, 1, Raw{"F"}, 10, 11, 0}),
         "B 4/5 bid -1\n  F 10/11\n"},
        {"bid file, layout 0, version-0 record", Bytes({0, 2, 0, 1, Raw{"B"}, 4, 5, 0, 6, 0}), "B 4/5 bid 6\n"},
        {"other, layout 0: no has-data field", Bytes({0, 3, 0, 1, Raw{"F"}, 10, 11, 0}), "F 10/11\n"},
        {"other, unknown layout: nothing read", Bytes({0, 3, 9, 0}), "标书 0/0\n"},
    };
    for (const auto& c : cases) {
        TTreeNodes tree;
        // Each record is made a whole file: the current marker, a 1 announcing the node, and a 0
        // ending the top level.
        const ReadResult read = Read(Bytes({-3, 1, Raw{c.node}, 0}), tree);
        EXPECT_FALSE(read.damaged) << c.name;
        EXPECT_EQ(Describe(tree), c.description) << c.name;
    }
}

TEST(TreeFile, OlderFileLayouts)
{
    // Legacy rights header: two records of names and values, all skipped.
    const std::string rightsHeader = Bytes({2, 1, 1, Raw{"x"}, 1, 9, 0, 0});
    // The child D has no announcing 1 of its own: the child count of 1 that ends A's record stands
    // for it. Only top-level nodes are announced one by one.
    const std::string nodes = Bytes({1, 0, 3, 1, 1, Units{u"A"}, ZeroUnit, 10, 11, 0, 1,
                                     0, 0, 1, 1, Units{u"D"}, ZeroUnit, 8, 9, -3, 4, -1, 0, 0, 0});
    TTreeNodes current;
    Read(Bytes({-3, Raw{nodes}}), current);
    TTreeNodes withHeader;
    EXPECT_FALSE(Read(Bytes({-2, Raw{rightsHeader}, Raw{nodes}}), withHeader).damaged);
    // The same node bytes must give the same tree with and without the header; a header skipped by
    // a wrong length would shift every field after it.
    EXPECT_EQ(Describe(withHeader), Describe(current));
    EXPECT_EQ(Describe(withHeader), "A 10/11\n  D 8/9 doc 4 -1 \n");

    // Version -1 (and every other negative marker): narrow texts, document
    // data only on image 8, an empty bid-file record on image 4.
    const std::string v1Nodes = Bytes({1, 1, Raw{"A"}, 10, 11, 2,
                                       1, Raw{"D"}, 8, 9, -2, 0, 6, Raw{"\x01"}, 1, 0, 0,
                                       1, Raw{"B"}, 4, 5, 0,
                                       0});
    // -9 stands for the markers that have no layout of their own and are read like -1.
    for (int32_t marker : {-1, -9}) {
        TTreeNodes v1;
        const ReadResult read = Read(Bytes({marker, Raw{rightsHeader}, Raw{v1Nodes}}), v1);
        EXPECT_EQ(read.layout, TTreeFileLayout::Binary);
        EXPECT_FALSE(read.damaged);
        EXPECT_EQ(Describe(v1), "A 10/11\n  D 8/9 doc 6 1 \n  B 4/5 bid -1\n") << marker;
    }
}

TEST(TreeFile, OldestTextForm)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"legacy code page", ReadFixture("textform-gbk.ls")},
        {"UTF-8 with byte-order mark", ReadFixture("textform-utf8.ls")},
        {"UTF-16 with byte-order mark", ReadFixture("textform-utf16.ls")},
    };
    for (const auto& c : cases) {
        // Reports a missing fixture as such, instead of as a wrong tree.
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        TTreeNodes tree;
        const ReadResult read = Read(c.bytes, tree);
        EXPECT_EQ(read.layout, TTreeFileLayout::TextForm) << c.name;
        EXPECT_FALSE(read.damaged) << c.name;
        // One title has a space inside it although spaces also separate the fields, so a text
        // cannot simply end at the first space. Documents without protection get type -1 and an
        // empty password.
        EXPECT_EQ(Describe(tree),
                  "新项目文件 4/5\n"
                  "  新标题 13/13\n"
                  "    文档内容 8/9 doc 12 -1 \n"
                  "    二级 标题 14/14\n"
                  "  文档内容 8/9 doc 7 -1 \n"
                  "回收站 37/37\n")
            << c.name;
    }
}

// A text holding a zero character would not read back once saved: it ends there.
TEST(TreeFile, TextsEndAtAZeroCharacterInEveryLayout)
{
    // The lengths are passed explicitly because a plain literal would end at its zero character
    // and lose the junk. The stored length of 6 still has to be consumed in full: the images
    // behind the junk read correctly only if the cut is made after reading.
    const struct {
        const char* name;
        std::string bytes;
        const char* read;
    } cases[] = {
        {"text form", std::string("A\0junk 10 11\n", 13), "A 10/11\n"},
        {"narrow text", Bytes({-1, 0, 1, 6, Raw{std::string("A\0junk", 6)}, 10, 11, 0, 0}), "A 10/11\n"},
        {"narrow password", Bytes({-1, 0, 1, 1, Raw{"D"}, 8, 9, -2, 0, 6, Raw{"\x01"}, 1, 6, Raw{std::string("p\0junk", 6)}, 0, 0}),
         "D 8/9 doc 6 1 p\n"},
        {"wide text", Bytes({-3, 1, 0, 3, 1, 6, Units{std::u16string(u"A\0junk", 6)}, ZeroUnit, 10, 11, 0, 0, 0}),
         "A 10/11\n"},
    };
    for (const auto& c : cases) {
        TTreeNodes tree;
        const ReadResult read = Read(c.bytes, tree);
        EXPECT_FALSE(read.damaged) << c.name;
        EXPECT_EQ(Describe(tree), c.read) << c.name;
        TTreeNodes back;
        Read(Write(tree), back);
        EXPECT_EQ(Describe(back), c.read) << c.name;
    }
}

TEST(TreeFile, TextFormErrorsKeepWhatWasRead)
{
    // A faulty line adds no node at all: D is not kept as a document without an id. In the first
    // case B is at level 2 while the last node is at level 0, so it has no parent.
    const struct {
        const char* name;
        std::string text;
        const char* kept;
    } cases[] = {
        {"two levels deeper", "A 10 11\n\t\tB 13 13\n", "A 10/11\n"},
        {"image not a number", "A 10 11\nB x 11\n", "A 10/11\n"},
        {"content id not a number", "A 10 11\n\tD 8 9 zd\n", "A 10/11\n"},
    };
    for (const auto& c : cases) {
        TTreeNodes tree;
        const ReadResult read = Read(c.text, tree);
        EXPECT_EQ(read.layout, TTreeFileLayout::TextForm) << c.name;
        EXPECT_TRUE(read.damaged) << c.name;
        EXPECT_EQ(Describe(tree), c.kept) << c.name;
    }
}

// Every prefix of a whole file: the reader ends, never reads past the end,
// keeps only whole node records and says the file is damaged.
TEST(TreeFile, TruncatedFilesEndAndKeepWholeNodes)
{
    TTreeNodes tree;
    BuildLibrary(tree);
    const std::string bytes = Write(tree);
    // Starts at 4 so that the marker itself is whole. Even the longest prefix is damaged, since it
    // lacks part of the final 0.
    for (size_t length = 4; length < bytes.size(); ++length) {
        TTreeNodes cut;
        const ReadResult read = Read(bytes.substr(0, length), cut);
        EXPECT_TRUE(read.damaged) << length;
        EXPECT_LE(cut.Count(), tree.Count()) << length;
        cut.ForEach([&](TTreeNode* node) {
            // This is the text a node carries before its own is read, as the unknown-layout case
            // shows. Finding it here would mean a half-read node stayed in the tree.
            EXPECT_NE(node->Text(), "标书") << length;
            EXPECT_NE(node->Text(), "s") << length;
        });
    }
    // A presence value with nothing after it, and a count far beyond the file.
    for (const std::string& damaged : {Bytes({-3, 1}), Bytes({-3, 1, 0, 3, 1, 0, 10, 11, 0, 0x7fffffff}),
                                       Bytes({-2, 0x7fffffff}), Bytes({-1, 0, 1, 0x7ffffff0})}) {
        // The huge values are, in turn, a child count, the number of rights-header records and a
        // narrow text's length. A reader that believed them would loop or allocate far beyond
        // these few bytes.
        TTreeNodes cut;
        EXPECT_TRUE(Read(damaged, cut).damaged);
    }
}

TEST(TreeFile, NestingBeyondAnyRealTreeIsDamage)
{
    std::string nested = Bytes({-3, 1});
    // A node with empty text, which has no zero unit either, and a child count of 1, so each copy
    // appended becomes the child of the one before.
    const std::string node = Bytes({0, 3, 1, 0, 10, 11, 0, 1});
    for (int i = 0; i < 5000; ++i)
        nested += node;
    nested += Bytes({0, 3, 1, 0, 10, 11, 0, 0, 0});  // a leaf, then the end: a whole file
    TTreeNodes tree;
    EXPECT_TRUE(Read(nested, tree).damaged);

    // The oldest text form: one line for each level, indented once more.
    for (const int levels : {kMaxTreeLevel + 1, kMaxTreeLevel + 2}) {
        std::string text;
        for (int level = 0; level < levels; ++level)
            text += std::string(level, '\t') + "F 10 11\r\n";
        // The reader is used directly because ReadResult does not carry TooDeep().
        TTreeNodes form;
        TTreeFileReader reader(text, {});
        reader.ReadTree(form);
        // Levels count from 0, so kMaxTreeLevel + 1 lines just reach the deepest level allowed.
        // One more line is refused, and the nodes above it stay, which is why the count is the
        // same in both rounds.
        EXPECT_EQ(reader.Damaged(), levels > kMaxTreeLevel + 1) << levels;
        EXPECT_EQ(reader.TooDeep(), levels > kMaxTreeLevel + 1) << levels;
        EXPECT_EQ(form.Count(), kMaxTreeLevel + 1);
    }
}

// Notes each request in order and answers with a recognisable new id. The two offsets differ, so a
// document's id cannot pass for a macro file's: 12 becomes 112, 2 becomes 52.
struct FakeCopier : TNodeCopier {
    std::vector<std::string> copied;
    int32_t CopyContent(int32_t docId, const QString& name) override
    {
        copied.push_back("doc " + std::to_string(docId) + " " + name.toStdString());
        return docId + 100;
    }
    int32_t CopyMacroFile(int32_t marcoNo) override
    {
        copied.push_back("marco " + std::to_string(marcoNo));
        return marcoNo + 50;
    }
};

// The stored kind chooses the record; the image decides what data stays.
TEST(TreeFile, DataThatDoesNotFitTheImageIsDropped)
{
    // Kind 0 makes the reader take a document record with id 9, but image 4 belongs to a bid, so
    // the node ends up with no data. The record must still be read to its end, or the child count
    // after it would be misread.
    const std::string docRecordOnBidImage = Bytes({-3, 1, 0, 0, 1, 1, Units{u"X"}, ZeroUnit, 4, 5, -3, 9, -1, 0, 0, 0});
    TTreeNodes tree;
    EXPECT_FALSE(Read(docRecordOnBidImage, tree).damaged);
    EXPECT_EQ(Describe(tree), "X 4/5\n");
    const std::string bidRecordOnFolderImage =
        Bytes({-3, 1, 0, 2, 1, 1, Units{u"Y"}, ZeroUnit, 10, 11, -1, 0, 0, 1, 0, 3, 1, 8, 0, 0});
    EXPECT_FALSE(Read(bidRecordOnFolderImage, tree).damaged);
    // A folder can hold rights, so the right (3,1) stays as mulu data while the record's MarcoNo 8
    // is dropped.
    EXPECT_EQ(Describe(tree), "Y 10/11 mulu (3,1)\n");

    // Copied into a library, dropped data copies no document and no
    // replacement-item file there.
    FakeCopier copier;
    Read(docRecordOnBidImage, tree, {nullptr, &copier, nullptr});
    Read(bidRecordOnFolderImage, tree, {nullptr, &copier, nullptr});
    EXPECT_TRUE(copier.copied.empty());
}

TEST(TreeFile, CopyingModeGivesNewIdsAndLeavesTheSourceAlone)
{
    TTreeNodes tree;
    BuildLibrary(tree);
    FakeCopier copier;
    const std::string exported = Write(tree, {nullptr, &copier, nullptr});
    // Requests come in tree order, the bid before the document below it, and a document is passed
    // with its node's text.
    EXPECT_EQ(copier.copied, (std::vector<std::string>{"marco 2", "doc 12 文档内容"}));
    EXPECT_EQ(Describe(tree), LibraryDescription);  // the source keeps its ids

    TTreeNodes imported;
    Read(exported, imported);
    EXPECT_NE(Describe(imported).find("bid 52"), std::string::npos);
    EXPECT_NE(Describe(imported).find("doc 112 3 口令"), std::string::npos);

    // The other direction: the file is written with the old ids and the copier gives new ones
    // while reading.
    FakeCopier importer;
    TTreeNodes again;
    Read(Write(tree), again, {nullptr, &importer, nullptr});
    EXPECT_EQ(importer.copied, (std::vector<std::string>{"marco 2", "doc 12 文档内容"}));
    EXPECT_NE(Describe(again).find("doc 112"), std::string::npos);
}

// Lets the first n polls pass and cancels from the next one on: with 0 the very first poll
// cancels, with 1 the second.
struct CancelAfter : TProgress {
    int polls;
    int steps = 0;
    explicit CancelAfter(int n) : polls(n) {}
    void StepBy(int count) override { steps += count; }
    bool ProcessMessagesAndCancelled() override { return polls-- <= 0; }
};

TEST(TreeFile, CancelStopsTheNodeWriterAndReader)
{
    TTreeNodes tree;
    BuildLibrary(tree);
    CancelAfter atOnce(0);
    TRecordWriter out;
    EXPECT_FALSE(TTreeFileWriter(out, {nullptr, nullptr, &atOnce}).WriteNode(tree.GetFirstNode()));
    // The poll comes before the first byte, so a cancel at once leaves no partial record.
    EXPECT_TRUE(out.Bytes().empty());

    TRecordWriter whole;
    CancelAfter never(1000);
    EXPECT_TRUE(TTreeFileWriter(whole, {nullptr, nullptr, &never}).WriteNode(tree.GetFirstNode()));
    // One step, although six nodes were written: progress is not counted per node.
    EXPECT_EQ(never.steps, 1);

    TTreeNodes target;
    CancelAfter afterOne(1);
    TTreeFileReader reader(whole.Bytes(), {nullptr, nullptr, &afterOne});
    // ReadNode fills a node the caller has already made, here "n".
    EXPECT_FALSE(reader.ReadNode(target.Add("n")));
    EXPECT_TRUE(reader.Cancelled());
    // The bytes are whole, so stopping early must be reported as a cancel and not as damage.
    EXPECT_FALSE(reader.Damaged());
}

}  // namespace
}  // namespace praxel
