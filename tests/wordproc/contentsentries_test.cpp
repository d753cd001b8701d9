// Contents lines as the office shows them matched with the engine's headings: the numbers of
// the office's own update, and the edits that put numbers in. No office is needed.

#include "wordproc/layout/ContentsEntries.h"

#include <gtest/gtest.h>

using namespace praxel::wordproc::layout;

namespace {

using Lines = std::vector<QString>;

QString operator""_q(const char* text, size_t size)
{
    return QString::fromUtf8(text, static_cast<qsizetype>(size));
}

TEST(ContentsEntriesTest, EntryPageNumbersWhenTheEntriesAreTheHeadings)
{
    struct Case {
        const char* what;
        Lines lines;
        Lines headings;
        std::optional<Lines> numbers;
    };
    const Lines headings{"概述"_q, "1.1 范围"_q};
    const std::vector<Case> cases{
        {"list numbers, spacing and a title line", {"目  录"_q, "第一章 概述\t1"_q, "1.1  范围\t3 "_q}, headings, Lines{"1"_q, "3"_q}},
        {"a page break's mark in the entry", {"第一章\f概\u200b述\t1"_q, "1.1 范围\t3"_q}, headings, Lines{"1"_q, "3"_q}},
        {"an entry that does not end with its heading", {"概述补充\t1"_q, "1.1 范围\t3"_q}, headings, std::nullopt},
        {"an entry more", {"概述\t1"_q, "1.1 范围\t3"_q, "附录\t9"_q}, headings, std::nullopt},
        {"an entry fewer", {"概述\t1"_q}, headings, std::nullopt},
        {"an empty heading matches nothing", {"概述\t1"_q, "范围\t3"_q}, {"概述"_q, ""_q}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryPageNumbers(c.lines, c.headings), c.numbers) << c.what;
}

TEST(ContentsEntriesTest, OnlyPageNumbersChangedAllowsNumbersAndSpacing)
{
    const Lines before{"目录"_q, "第一章\t概述\t1"_q, "1.1 范围\t3"_q};
    EXPECT_TRUE(OnlyPageNumbersChanged(before, {"目录"_q, "第一章 概述\t2"_q, "1.1 范围\t4"_q}));
    EXPECT_FALSE(OnlyPageNumbersChanged(before, {"目录"_q, "第一章 概况\t2"_q, "1.1 范围\t4"_q}));
    EXPECT_FALSE(OnlyPageNumbersChanged(before, {"目录"_q, "第一章 概述\t2"_q}));
}

TEST(ContentsEntriesTest, NumberEditsReplaceOnlyNumbersThatChange)
{
    // The bid's contents, then a document's own; the engine's heading text may miss what a
    // field in the heading shows, and a heading whose bookmark is lost is taken by its place.
    const std::vector<QStringList> contents{
        {"目录"_q, "第一章 概述\t12"_q, "第二章 设计\t5"_q},
        {"1.1 范围（见附件）\t"_q, "1.2 术语\t7"_q},
    };
    const Lines headings{"概述"_q, "设计"_q, "1.1 范围"_q, ""_q};
    const std::optional<std::vector<ContentsEdits>> edits = NumberEdits(contents, headings, {"3"_q, "5"_q, "10"_q, ""_q});
    ASSERT_TRUE(edits.has_value());
    ASSERT_EQ(edits->size(), 2u);
    // The number an entry shows already and an empty number leave their entries alone.
    ASSERT_EQ((*edits)[0].edits.size(), 1u);
    EXPECT_EQ((*edits)[0].edits[0].line, 1);
    EXPECT_EQ((*edits)[0].edits[0].cut, 2);
    EXPECT_EQ((*edits)[0].edits[0].number, "3"_q);
    EXPECT_EQ((*edits)[0].after, (QStringList{"目录"_q, "第一章 概述\t3"_q, "第二章 设计\t5"_q}));
    ASSERT_EQ((*edits)[1].edits.size(), 1u);
    EXPECT_EQ((*edits)[1].edits[0].line, 0);
    EXPECT_EQ((*edits)[1].edits[0].cut, 0);
    EXPECT_EQ((*edits)[1].after, (QStringList{"1.1 范围（见附件）\t10"_q, "1.2 术语\t7"_q}));
}

TEST(ContentsEntriesTest, NumberEditsRefuseEntriesThatAreNotTheHeadings)
{
    const std::vector<QStringList> contents{{"第一章 概述\t1"_q, "第二章 设计\t5"_q}};
    const struct {
        const char* what;
        Lines headings;
        Lines numbers;
    } cases[]{
        {"another heading", {"概述"_q, "实现"_q}, {"1"_q, "2"_q}},
        {"a heading more", {"概述"_q, "设计"_q, "实现"_q}, {"1"_q, "2"_q, "3"_q}},
        {"a heading fewer", {"概述"_q}, {"1"_q}},
        {"a number short", {"概述"_q, "设计"_q}, {"1"_q}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(NumberEdits(contents, c.headings, c.numbers).has_value()) << c.what;
}

}  // namespace
