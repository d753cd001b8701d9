// Replacement-item files (bsMarco<n>.ini): the input is the file. Each item it names (the
// first few) is bound to a paragraph of a small document by a replacement bookmark, as a
// user binds them; every bookmark name leads back to its item. Filling the bookmarks from
// the file either is refused with an AutomationError or fills them, and the document then
// saves and reads back the same.

#include "foundation/Kxinifile.h"
#include "foundation/Kxvariant.h"
#include "support/DocumentChecks.h"
#include "support/DocxFixture.h"
#include "support/FuzzSupport.h"
#include "word/Macrobookmark.h"
#include "word/Olewordcommand.h"
#include "wordproc/automation/Objects.h"

using namespace praxel;
using wordproc::model::Document;

namespace {

constexpr qsizetype kItems = 8;
// Each paragraph "项目" takes three positions with its mark.
constexpr int kParagraphLength = 3;

std::shared_ptr<Document> Paragraphs(qsizetype count)
{
    std::string body;
    for (qsizetype i = 0; i < count; ++i)
        body += test::Para("项目");
    return Document::FromPackage(wordproc::Package::FromBytes(test::MakeZip(test::DocxEntries(body))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::ScratchPath("bsMarco.ini");
    fuzz::WriteFile(path, fuzz::Input(data, size));
    const QStringList items = TKxIniFile(path).ReadSection(QStringLiteral("bsMarco")).mid(0, kItems);

    const std::shared_ptr<Document> document = Paragraphs(std::max<qsizetype>(items.size(), 1));
    const AutomationValue object = wordproc::automation::DocumentObjectOf(document);
    const AutomationValue bookmarks = object.Get(QStringLiteral("Bookmarks"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int start = static_cast<int>(i) * kParagraphLength;
        const QString name = word::MacroBookmarkName(items[i], start, start + kParagraphLength - 1);
        fuzz::Require(word::MacroItemOfBookmark(name, items) == items[i], "a bookmark name leads back to its item");
        try {
            bookmarks.CallWith(QStringLiteral("Add"), name,
                               object.CallWith(QStringLiteral("Range"), start, start + kParagraphLength - 1));
        } catch (const AutomationError&) {
            fuzz::Require(false, "a replacement bookmark can be made for every item");
        }
    }

    QList<TKxVariant> bound;
    for (int i = 1; i <= bookmarks.Get(QStringLiteral("Count")).ToInt(); ++i)
        bound << TKxVariant(bookmarks.CallWith(QStringLiteral("Item"), i));
    try {
        TOleWordCommand().FillMacroBookmarks(bound, path);
    } catch (const AutomationError&) {
        // A value the document refuses: what was filled before stays, and must save.
    }
    fuzz::CheckSavedReadsBack(*document);
    return 0;
}
