// Replacement bookmarks and table styles through the command layer.

#include "foundation/Kxinifile.h"
#include "support/Wordtest.h"
#include "word/Macrobookmark.h"

using namespace praxel;

namespace {

class OleWordContentsTest : public test::WordTest {
protected:
    QStringList BookmarkNames() const
    {
        QStringList names;
        const AutomationValue bookmarks = Document().Get(QStringLiteral("Bookmarks"));
        const int count = bookmarks.Get(QStringLiteral("Count")).ToInt();
        for (int i = 1; i <= count; ++i)
            names << bookmarks.CallWith(QStringLiteral("Item"), i).Get(QStringLiteral("Name")).ToText();
        return names;
    }
    QList<TKxVariant> Bookmarks() const
    {
        QList<TKxVariant> list;
        const AutomationValue bookmarks = Document().Get(QStringLiteral("Bookmarks"));
        const int count = bookmarks.Get(QStringLiteral("Count")).ToInt();
        for (int i = 1; i <= count; ++i)
            list << TKxVariant(bookmarks.CallWith(QStringLiteral("Item"), i));
        return list;
    }
    QString WriteReplacements(const std::vector<std::pair<QString, QString>>& values)
    {
        const QString path = folder_.filePath(QStringLiteral("bsMarco1.ini"));
        TKxIniFile ini(path);
        for (const auto& [key, value] : values)
            ini.WriteString(QStringLiteral("bsMarco"), key, value);
        EXPECT_TRUE(ini.UpdateFile());
        return path;
    }
};

std::string Bookmarked(const std::string& name, const std::string& text, int id)
{
    const std::string at = std::to_string(id);
    return "<w:p><w:bookmarkStart w:id=\"" + at + "\" w:name=\"" + name + "\"/><w:r><w:t>" + text +
           "</w:t></w:r><w:bookmarkEnd w:id=\"" + at + "\"/></w:p>";
}

TEST(MacroBookmarkName, BindsTheItemAndReadsItBack)
{
    const QString marker = word::kMacroBookmarkMarker;
    EXPECT_EQ(word::MacroBookmarkName(QStringLiteral("项目"), 0, 5), QStringLiteral("项目") + marker + "0_5");
    EXPECT_EQ(word::MacroItemOfBookmark(QStringLiteral("项目") + marker + "0_5", {}), QStringLiteral("项目"));
    // An item name holding the marker is cut at its first occurrence.
    EXPECT_EQ(word::MacroItemOfBookmark(QStringLiteral("甲") + marker + "乙" + marker + "1_2", {}), QStringLiteral("甲"));
    EXPECT_EQ(word::MacroItemOfBookmark(QStringLiteral("mine"), {QStringLiteral("mine")}), std::nullopt);
    EXPECT_FALSE(word::IsMacroBookmarkName(QStringLiteral("_Toc123")));
}

// Names the word processor would refuse (too long, or with characters a bookmark name may
// not hold) are bound in the short form and read back through the replacement file's items.
TEST(MacroBookmarkName, ItemsTheWordProcessorWouldRefuseGetTheShortForm)
{
    const QStringList items = {QStringLiteral("投标人名称"), QStringLiteral("项目名称（一）"),
                               QStringLiteral("招标项目的完整名称及编号")};
    for (const QString& item : items.mid(1)) {
        const QString name = word::MacroBookmarkName(item, 12345, 67890);
        EXPECT_LE(name.size(), 40) << name.toStdString();
        EXPECT_TRUE(word::IsMacroBookmarkName(name));
        EXPECT_EQ(word::MacroItemOfBookmark(name, items), item);
        EXPECT_EQ(word::MacroItemOfBookmark(name, {items[0]}), std::nullopt);
    }
}

TEST_F(OleWordContentsTest, ALongItemNameIsBoundAndFilled)
{
    Show(test::Para("招标项目名称待填") + test::Para("其他"));
    const QString item = QStringLiteral("招标项目的完整名称及编号");
    ASSERT_TRUE(command_.AddMacroBookmark(*container_, 0, 8, item));
    ASSERT_EQ(BookmarkNames().size(), 1);
    EXPECT_TRUE(messages_.empty());

    command_.FillMacroBookmarks(Bookmarks(), WriteReplacements({{item, QStringLiteral("某某工程")}}));
    EXPECT_EQ(Text(), QStringLiteral("某某工程\r其他\r"));
}

TEST_F(OleWordContentsTest, ABookmarkThatCannotBeMadeIsToldNotSwallowed)
{
    Show(test::Para("短"));
    EXPECT_FALSE(command_.AddMacroBookmark(*container_, 0, 500, QStringLiteral("项目")));
    EXPECT_TRUE(BookmarkNames().isEmpty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].text.contains(QStringLiteral("项目")));
}

TEST_F(OleWordContentsTest, DeleteBookmarkAtUnbindsReplacementBookmarksOnly)
{
    const std::string macro = "甲___KxBiaoShu_BookMark____0_2";
    Show(Bookmarked(macro, "甲乙", 1) + Bookmarked("mine", "丙丁", 2) + test::Para("戊"));
    // Positions: 甲乙 0..2, its mark 2; 丙丁 3..5.
    EXPECT_EQ(command_.DeleteBookmarkAt(*container_, 4), -1);  // the user's own bookmark stays
    EXPECT_EQ(command_.DeleteBookmarkAt(*container_, 7), -1);
    EXPECT_EQ(BookmarkNames().size(), 2);
    EXPECT_EQ(command_.DeleteBookmarkAt(*container_, 2), 0);  // at its end
    EXPECT_EQ(BookmarkNames(), QStringList{QStringLiteral("mine")});

    command_.CloseDocument(*container_);
    Show(Bookmarked(macro, "甲乙", 1));
    EXPECT_EQ(command_.DeleteBookmarkAt(*container_, 0), 0);  // at its start
    EXPECT_TRUE(BookmarkNames().isEmpty());
}

TEST_F(OleWordContentsTest, FillMacroBookmarksLeavesItemsWithoutAValue)
{
    Show(Bookmarked("甲___KxBiaoShu_BookMark____0_1", "一", 1) + Bookmarked("乙___KxBiaoShu_BookMark____2_3", "二", 2) +
         Bookmarked("丙___KxBiaoShu_BookMark____4_5", "三", 3) + Bookmarked("mine", "四", 4));
    const QString path = WriteReplacements({{QStringLiteral("甲"), QStringLiteral("壹")},
                                            {QStringLiteral("乙"), QString()},
                                            {QStringLiteral("mine"), QStringLiteral("不填")}});
    command_.FillMacroBookmarks(Bookmarks(), path);
    EXPECT_EQ(Text(), QStringLiteral("壹\r二\r三\r四\r"));
}

TEST_F(OleWordContentsTest, TableStylesWithStyleZeroChangeNothing)
{
    Show(test::Table({{"甲", "乙"}}) + test::Para("后"));
    const TKxVariant content(Document().Get(QStringLiteral("Content")));
    ASSERT_TRUE(command_.SaveDocumentAs(*container_, folder_.filePath(QStringLiteral("saved.docx"))));
    command_.SetAllTablesStyle(*container_, word::style::kKeep);
    command_.SetRangeTablesStyle(content, word::style::kKeep);
    EXPECT_FALSE(command_.IsDocumentModified(*container_));

    command_.SetRangeTablesStyle(content, word::style::kPlainText);
    EXPECT_TRUE(command_.IsDocumentModified(*container_));
}

TEST_F(OleWordContentsTest, GoToDocumentStartLeavesAnInsertionPointAtTheStart)
{
    Show(test::Para("第一行") + test::Para("第二行"));
    const AutomationValue selection = Document().Get(QStringLiteral("Application")).Get(QStringLiteral("Selection"));
    selection.Put(QStringLiteral("Start"), 5);
    selection.Put(QStringLiteral("End"), 6);
    command_.GoToDocumentStart(*container_);
    EXPECT_EQ(selection.Get(QStringLiteral("Start")).ToInt(), 0);
    EXPECT_EQ(selection.Get(QStringLiteral("End")).ToInt(), 0);
}

}  // namespace
