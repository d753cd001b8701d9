// The document in its container through the command layer, on real engine documents.

#include "support/Wordtest.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace praxel;

namespace {

// Runs the command layer against real documents and checks its return codes, the resulting
// container state and the messages given to the user. Messages collect in messages_ for the length
// of a test, so their count shows whether a step spoke up or stayed silent. Opening leaves a
// document running, while showing makes it active in place. Some commands raise on an empty
// container, and others do nothing or give a fixed answer. Results are mostly read back through
// the document's automation object and not through the command that made the change.
class OleWordCommandTest : public test::WordTest {};

// Used below to prove that this text is not what a damaged file produces.
const QString kEngineMissing = QStringLiteral("未安装word软件或word软件有问题!");

TEST_F(OleWordCommandTest, OpenDocumentLoadsAndRunsOrTellsWhyNot)
{
    // A path with no file gives -1 without a message and leaves the container empty, so the return
    // value is the only sign of failure.
    EXPECT_EQ(command_.OpenDocument(folder_.filePath(QStringLiteral("none.docx")), *container_), -1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(container_->State(), osEmpty);

    EXPECT_EQ(command_.OpenDocument(Write(test::Para("正文")), *container_), 0);
    // Success stops at running; the document is not shown until it is activated.
    EXPECT_EQ(container_->State(), osRunning);
    EXPECT_TRUE(messages_.empty());
}

// A damaged file is the file's fault: the user is told which file, not that the word
// processor is missing.
TEST_F(OleWordCommandTest, ADamagedFileIsNotReportedAsAMissingWordProcessor)
{
    const QString damaged = folder_.filePath(QStringLiteral("坏.docx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip at all");
    file.close();

    EXPECT_EQ(command_.OpenDocument(damaged, *container_), -1);
    // An assertion and not an expectation, because the lines below index messages_[0] and would
    // read past the end if no message had arrived.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text, kEngineMissing);
    EXPECT_TRUE(messages_[0].text.contains(damaged));
    EXPECT_EQ(messages_[0].caption, QStringLiteral("警告"));
}

// A picture whose data does not match its checksum: the document loads (shown or inserted)
// and the user hears which part is damaged; saving then works. A save that fails says why.
TEST_F(OleWordCommandTest, DamagedPartsAreToldAndSavesThatFailSayWhy)
{
    test::ZipEntries entries = test::DocxEntries(test::Para("正文"));
    entries.emplace_back("word/media/image1.png", std::string(64, 'p'));
    // The picture is 64 bytes of 'p', packed first and damaged afterwards, so that its stored
    // checksum and its data disagree while the other parts stay readable.
    const std::string zip = test::DamageZipEntry(test::MakeZip(entries, {"word/media/image1.png"}),
                                                 "word/media/image1.png", test::ZipDamage::Checksum);
    const QString damaged = folder_.filePath(QStringLiteral("图.docx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is passed explicitly because ZIP data can hold zero bytes, and writing it as a
    // plain C string would stop at the first one.
    file.write(zip.data(), static_cast<qint64>(zip.size()));
    file.close();

    ASSERT_EQ(command_.OpenDocument(damaged, *container_), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].text.contains(damaged));
    EXPECT_TRUE(messages_[0].text.contains(QStringLiteral("word/media/image1.png")));
    EXPECT_TRUE(command_.SaveDocumentAs(*container_, folder_.filePath(QStringLiteral("saved.docx"))));
    // Still one message: the save succeeded without repeating the warning given on opening.
    EXPECT_EQ(messages_.size(), 1u);

    container_->DoVerb(word::kPrimaryVerb);
    ASSERT_EQ(command_.InsertDocumentFile(*container_, damaged), 1);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_TRUE(messages_[1].text.contains(QStringLiteral("word/media/image1.png")));

    // The folder "missing" is never created, so the path cannot be written. The failure adds a
    // third message, which names the path.
    const QString unwritable = folder_.filePath(QStringLiteral("missing/out.docx"));
    EXPECT_FALSE(command_.SaveDocumentAs(*container_, unwritable));
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_TRUE(messages_[2].text.contains(unwritable));
}

TEST_F(OleWordCommandTest, ShowAndCloseDocument)
{
    ASSERT_EQ(command_.OpenDocument(Write(test::Para("正文")), *container_), 0);
    EXPECT_EQ(command_.GetProtectionType(*container_), word::protection::kNone);  // running, not shown

    command_.ActivateDocument(*container_);
    EXPECT_EQ(container_->State(), osUIActive);
    command_.CloseDocument(*container_);
    // CloseDocument goes all the way to empty, whereas the container's own Close returns to loaded
    // and keeps the object.
    EXPECT_EQ(container_->State(), osEmpty);
    command_.CloseDocument(*container_);  // empty: nothing
    // Activating an empty container through the command layer is ignored, though the container's
    // own verb raises in that state.
    command_.ActivateDocument(*container_);
    EXPECT_EQ(container_->State(), osEmpty);
}

TEST_F(OleWordCommandTest, OperationsThatRunFirstRaiseOnAnEmptyContainer)
{
    TKxVariant paragraphs;
    // Each operation is wrapped in a lambda so that it runs only inside the loop, where the throw
    // is expected; the name identifies the failing case. InsertDocumentFile gets a file that
    // exists, so a missing file cannot be the cause of its exception.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"SetZoom", [&] { command_.SetZoom(*container_, 100); }},
        {"DisableCommandBars", [&] { command_.DisableCommandBars(*container_); }},
        {"InsertDocumentFile", [&] { command_.InsertDocumentFile(*container_, Write(test::Para("x"))); }},
        {"IsDocumentModified", [&] { command_.IsDocumentModified(*container_); }},
        {"GetParagraphCount", [&] { command_.GetParagraphCount(*container_, paragraphs); }},
        {"SaveDocumentAs", [&] { command_.SaveDocumentAs(*container_, folder_.filePath(QStringLiteral("a.docx"))); }},
        {"SetAllTablesStyle", [&] { command_.SetAllTablesStyle(*container_, word::style::kPlainText); }},
        {"GoToDocumentStart", [&] { command_.GoToDocumentStart(*container_); }},
        {"BreakAfterTableOfContents", [&] { command_.BreakAfterTableOfContents(*container_, 2); }},
    };
    for (const auto& [name, operation] : cases)
        EXPECT_THROW(operation(), AutomationError) << name;

    // The others test the state and do nothing, or answer for a document not shown.
    command_.EnableCommandBars(*container_);
    command_.ShowDocumentMap(*container_);
    command_.ClearDocument(*container_);
    command_.AllowEditRange(*container_, 0, 1);
    command_.InsertTableOfContents(*container_, QStringLiteral("目录"));
    EXPECT_EQ(command_.GetProtectionType(*container_), word::protection::kNone);
    // On an empty container these queries return fixed values that callers must tell from real
    // results: this text for the lead, -2 for a bookmark deletion and false for adding one.
    EXPECT_EQ(command_.GetDocumentLead(*container_, 3), QStringLiteral("ole is Empty!"));
    EXPECT_EQ(command_.DeleteBookmarkAt(*container_, 0), -2);
    EXPECT_FALSE(command_.AddMacroBookmark(*container_, 0, 1, QStringLiteral("项目")));
}

TEST_F(OleWordCommandTest, LeadingWordsAreTrimmedAndJoined)
{
    Show(test::Para("Hello world again"));
    const AutomationValue range = Document().Get(QStringLiteral("Content"));
    // The spaces between words are dropped, so 2 words of "Hello world again" give "Helloworld". A
    // count beyond the end takes what is there: 10 gives all three words. Zero gives an empty
    // string.
    const std::vector<std::pair<int, QString>> cases = {
        {2, QStringLiteral("Helloworld")},
        {10, QStringLiteral("Helloworldagain")},
        {0, QString()},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(command_.GetLeadingWords(range, n), expected) << n;
    EXPECT_EQ(command_.GetDocumentLead(*container_, 3), QStringLiteral("Helloworldagain"));
}

// Only .docx and .doc are saved here; another format answers false so that no caller
// takes it for saved.
TEST_F(OleWordCommandTest, SaveDocumentAsSavesWordFilesOnly)
{
    Show(test::Para("正文"));
    // The upper-case extension shows that case is ignored when the format is chosen. For the
    // refused formats the loop also checks that no file was left behind.
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("out.DOCX"), true},
        {QStringLiteral("out.PDF"), false},
        {QStringLiteral("out.txt"), false},
    };
    for (const auto& [name, saved] : cases) {
        const QString path = folder_.filePath(name);
        EXPECT_EQ(command_.SaveDocumentAs(*container_, path), saved) << name.toStdString();
        EXPECT_EQ(QFileInfo::exists(path), saved) << name.toStdString();
    }
    // A Word format is not enough for true: here the extension is accepted but the folder does not
    // exist.
    EXPECT_FALSE(command_.SaveDocumentAs(*container_, folder_.filePath(QStringLiteral("missing/out.docx"))));
}

TEST_F(OleWordCommandTest, ModifiedAfterAChangeNotAfterASave)
{
    Show(test::Para("正文"));
    // Saving first gives a known unmodified state, so the later true can only come from the
    // inserted paragraph.
    ASSERT_TRUE(command_.SaveDocumentAs(*container_, folder_.filePath(QStringLiteral("saved.docx"))));
    EXPECT_FALSE(command_.IsDocumentModified(*container_));
    // The change goes through the automation object and not through a command, so the modified
    // state has to come from the document itself.
    Document().Get(QStringLiteral("Content")).Call(QStringLiteral("InsertParagraphAfter"));
    EXPECT_TRUE(command_.IsDocumentModified(*container_));
}

TEST_F(OleWordCommandTest, InsertDocumentFileReplacesTheWholeContent)
{
    Show(test::Para("旧的一段") + test::Para("旧的二段"));
    // A missing file answers 0 and must leave the present content whole; clearing before checking
    // the file would lose both paragraphs.
    EXPECT_EQ(command_.InsertDocumentFile(*container_, folder_.filePath(QStringLiteral("none.docx"))), 0);
    EXPECT_EQ(Text(), QStringLiteral("旧的一段\r旧的二段\r"));

    EXPECT_EQ(command_.InsertDocumentFile(*container_, Write(test::Para("新的一段"))), 1);
    // One carriage return only: the replacement leaves no empty paragraph behind from the two it
    // removed.
    EXPECT_EQ(Text(), QStringLiteral("新的一段\r"));
}

TEST_F(OleWordCommandTest, RangeStylesAndOutlineLevels)
{
    Show(test::Para("标题") + test::Para("正文") + test::Para("表中"));
    TKxVariant paragraphs;
    // Besides returning the count, this fills paragraphs with the collection that both lambdas
    // below index, so it has to come before them.
    ASSERT_EQ(command_.GetParagraphCount(*container_, paragraphs), 3);
    const auto level = [&](int index) {
        TKxVariant range;
        return command_.GetParagraphOutlineLevel(paragraphs, index, range);
    };
    // Items count from 1, so index 1 is the first paragraph.
    const auto range = [&](int index) { return paragraphs.Exec(QStringLiteral("Item"), index).Get(QStringLiteral("Range")); };

    // kKeep means no style change in either call. Both paragraphs stay at outline level 10, the
    // level of body text.
    command_.SetRangeStyle(range(1), word::style::kKeep);
    command_.ResetRangeStyle(range(2), word::style::kKeep);
    EXPECT_EQ(level(1), 10);
    EXPECT_EQ(level(2), 10);

    // Heading styles carry their own outline level, so Heading(1) gives 1 and Heading(2) gives 2.
    // The third paragraph is untouched and still reads 10.
    command_.SetRangeStyle(range(1), word::style::Heading(1));
    command_.ResetRangeStyle(range(2), word::style::Heading(2));
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(2), 2);
    EXPECT_EQ(level(3), 10);

    // An index past the three paragraphs answers 0 and does not raise; 0 is distinct from the
    // levels 1 to 10.
    EXPECT_EQ(level(9), 0);  // no such paragraph
}

}  // namespace

namespace {

// Reads window settings back through automation, so that the command layer's effects are checked
// against the document's own state.
class OleWordWindowTest : public test::WordTest {
protected:
    AutomationValue Zoom() const
    {
        return Document().Get(QStringLiteral("ActiveWindow")).Get(QStringLiteral("View")).Get(QStringLiteral("Zoom"));
    }
    std::vector<bool> BarsEnabled() const
    {
        std::vector<bool> enabled;
        const AutomationValue bars = Document().Get(QStringLiteral("CommandBars"));
        // Command bars are numbered from 1 and the loop includes Count, so the vector holds one
        // flag for each bar in collection order.
        for (int i = 1; i <= bars.Get(QStringLiteral("Count")).ToInt(); ++i)
            enabled.push_back(bars.Get(QStringLiteral("Item"), {AutomationValue(i)}).Get(QStringLiteral("Enabled")).ToBool());
        return enabled;
    }
    bool MapShown() const
    {
        return Document().Get(QStringLiteral("ActiveWindow")).Get(QStringLiteral("DocumentMap")).ToBool();
    }
};

TEST_F(OleWordWindowTest, ShowDocumentSetsZoomAndCommandBars)
{
    ASSERT_EQ(command_.OpenDocument(Write(test::Para("正文")), *container_), 0);
    // A zoom of 0 selects best fit in place of a percentage, and true disables the command bars.
    command_.ShowDocument(*container_, true, 0);
    EXPECT_EQ(container_->State(), osUIActive);
    EXPECT_EQ(Zoom().Get(QStringLiteral("PageFit")).ToInt(), word::kPageFitBestFit);
    // The expected vector takes its length from the bars themselves, so the check does not depend
    // on how many there are.
    EXPECT_EQ(BarsEnabled(), std::vector<bool>(BarsEnabled().size(), false));

    command_.SetZoom(*container_, 100);
    EXPECT_EQ(Zoom().Get(QStringLiteral("Percentage")).ToInt(), 100);
    // An explicit percentage ends the page fit; otherwise the fit would go on deciding the zoom.
    EXPECT_EQ(Zoom().Get(QStringLiteral("PageFit")).ToInt(), 0);
    command_.EnableCommandBars(*container_);
    EXPECT_EQ(BarsEnabled(), std::vector<bool>(BarsEnabled().size(), true));

    // Shown already: a second show changes nothing.
    command_.ShowDocument(*container_, true, 150);
    // The earlier 100 survives and the 150 passed to the second show is ignored. A new zoom for a
    // shown document has to go through SetZoom.
    EXPECT_EQ(Zoom().Get(QStringLiteral("Percentage")).ToInt(), 100);
}

TEST_F(OleWordWindowTest, DocumentMapShowsAndHides)
{
    Show(test::Para("正文"));
    command_.ShowDocumentMap(*container_);
    EXPECT_TRUE(MapShown());
    // Showing twice keeps the map shown: the command sets the state and does not toggle it.
    command_.ShowDocumentMap(*container_);
    EXPECT_TRUE(MapShown());
    command_.HideDocumentMap(*container_);
    EXPECT_FALSE(MapShown());
}

}  // namespace
