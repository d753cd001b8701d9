// A library document shown in the host: loaded under the right protection,
// saved back, and a failed save that leaves no id behind.

#include "store/Iddoc.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/DocxFixture.h"
#include "support/Application.h"
#include "support/Library.h"
#include "support/Testservices.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "word/Wordconstants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace praxel {
namespace {

using test::TempLibrary;

// The container is a widget: the application exists before any fixture member.
struct WithApplication {
    WithApplication() { test::TestApplication(); }
};

class DocumentShow : public ::testing::Test, private WithApplication {
protected:
    DocumentShow()
    {
        library.Attach(files.source, &tree);
        // Written in the test's own folder: tests of this program run side by side.
        const QString path = test::WriteDocx(files.Path(""), "documentshow.docx",
                                             test::DocxEntries(test::Para("library text")));
        id = files.source.AllocateContentId();
        QDir().mkpath(QFileInfo(files.source.MakeDocumentPath(id, ".docx")).path());
        EXPECT_TRUE(QFile::copy(path, files.source.MakeDocumentPath(id, ".docx")));
        QFile::remove(path);
        document = std::make_unique<Tiddoc>(&library, id);
        blank = test::WriteDocx(files.Path(""), "blank.docx", test::DocxEntries(test::Para("")));
    }

    // Shows the blank document, active in place, as the host does when idle.
    void ShowBlank()
    {
        ASSERT_EQ(command.OpenDocument(blank, container), 0);
        container.DoVerb(word::kPrimaryVerb);
        ASSERT_EQ(container.State(), osUIActive);
    }

    QString ShownText() const
    {
        return container.OleObject().Get("Content").Get("Text").ToText();
    }
    int32_t ShownProtection() const { return container.OleObject().Get("ProtectionType").ToInt(); }

    TempLibrary files;
    TTreeNodes tree;
    TWordDocumentDbc library;
    test::TTestServices& services = test::TestServices();
    TOleContainer container;
    TOleWordCommand command;
    int32_t id = -1;
    std::unique_ptr<Tiddoc> document;
    QString blank;
};

TEST_F(DocumentShow, LoadsOnlyIntoAContainerActiveInPlace)
{
    EXPECT_EQ(library.OpenDocument(container, nullptr, 0), 0);
    EXPECT_EQ(library.OpenDocument(container, document.get(), 0), 0);
    ASSERT_EQ(command.OpenDocument(blank, container), 0);
    EXPECT_EQ(library.OpenDocument(container, document.get(), 0), 0) << "running, not shown";
    EXPECT_FALSE(ShownText().contains("library text"));
}

TEST_F(DocumentShow, ViewingLeavesFormFieldsOpenAndEditingAppliesTheDocumentsProtection)
{
    ShowBlank();
    ASSERT_EQ(library.OpenDocument(container, document.get(), 0), 1);
    EXPECT_TRUE(ShownText().startsWith("library text"));
    EXPECT_EQ(ShownProtection(), 2);

    document->SetProtection(3, QStringLiteral("secret"));
    ASSERT_EQ(library.OpenDocument(container, document.get(), 1), 1);
    EXPECT_EQ(ShownProtection(), 3);
    EXPECT_EQ(container.OleObject().Get("Application").Get("Selection").Get("Start").ToInt(), 0);
}

// The host must not go on showing the document before, to be saved under a
// node whose own file is missing.
TEST_F(DocumentShow, ANodeWhoseFileIsMissingLoadsNothingAndEmptiesTheHost)
{
    ShowBlank();
    const Tiddoc missing(&library, files.source.AllocateContentId());
    for (const int mode : {0, 1}) {
        ASSERT_EQ(library.OpenDocument(container, document.get(), 1), 1);
        ASSERT_TRUE(ShownText().startsWith("library text"));
        EXPECT_EQ(library.OpenDocument(container, &missing, mode), 0);
        EXPECT_FALSE(ShownText().contains("library text")) << "mode " << mode;
    }
}

TEST_F(DocumentShow, SavesTheShownDocumentUnderANewId)
{
    ShowBlank();
    ASSERT_EQ(library.OpenDocument(container, document.get(), 1), 1);
    const int32_t newId = library.SaveNewDocument(container);
    ASSERT_GT(newId, id);
    EXPECT_TRUE(QFile::exists(files.source.GetDocumentPath(newId)));
    EXPECT_TRUE(library.SaveDocument(container, newId));
    EXPECT_TRUE(services.Texts().isEmpty()) << services.Texts().join("|").toStdString();
}

TEST_F(DocumentShow, AFailedSaveIsReportedAndKeepsNoId)
{
    ShowBlank();
    // A folder where the next document file would go makes its save fail.
    const int32_t next = files.source.AllocateContentId();
    files.source.FreeContent(next);
    ASSERT_TRUE(QDir().mkpath(files.source.MakeDocumentPath(next, ".docx")));

    // The command layer tells why the save failed, then the store that it failed.
    EXPECT_EQ(library.SaveNewDocument(container), -1);
    ASSERT_EQ(services.Texts().size(), 2);
    EXPECT_TRUE(services.Texts()[0].contains(files.source.MakeDocumentPath(next, ".docx")));
    EXPECT_EQ(services.Texts()[1], QStringLiteral("文档保存失败！"));
    EXPECT_EQ(files.source.AllocateContentId(), next) << "the failed save's id was given back";

    EXPECT_FALSE(library.SaveDocument(container, next));
    EXPECT_FALSE(container.OleObject().Get("Saved").ToBool()) << "the edits are still only in the host";
}

}  // namespace
}  // namespace praxel
