// Shaping a document: table styles, the start, the table of contents, header and footer
// texts, and the replacement bookmarks that bind replacement items to places in it.

#include "foundation/Kxinifile.h"
#include "foundation/Services.h"
#include "word/Macrobookmark.h"
#include "word/Olewordcommand.h"

namespace praxel {

namespace {

using namespace word;

// The item list and the item values are both read under this section name, so it has to match the
// one in the replacement files.
const QString kMacroSection = QStringLiteral("bsMarco");

}  // namespace

void TOleWordCommand::SetAllTablesStyle(TOleContainer& container, int32_t style)
{
    if (style >= 0)
        return;
    container.Run();
    const TKxVariant tables = TKxVariant(container.OleObject()).Get(QStringLiteral("Tables"));
    const int32_t count = tables.Get(QStringLiteral("Count")).ToInt();
    for (int32_t i = 1; i <= count; ++i)
        tables.Exec(QStringLiteral("Item"), i).Get(QStringLiteral("Range")).Set(QStringLiteral("Style"), style);
}

void TOleWordCommand::SetRangeTablesStyle(const TKxVariant& range, int32_t style)
{
    if (style >= 0)
        return;
    const TKxVariant tables = range.Get(QStringLiteral("Tables"));
    const int32_t count = tables.Get(QStringLiteral("Count")).ToInt();
    // Each reset moves the selection, which ends as a caret after the last table: tables at 10 to
    // 40 and 60 to 90 leave it at 90.
    for (int32_t i = 1; i <= count; ++i)
        ResetRangeStyle(tables.Exec(QStringLiteral("Item"), i).Get(QStringLiteral("Range")), style);
}

void TOleWordCommand::GoToDocumentStart(TOleContainer& container)
{
    container.Run();
    const TKxVariant document(container.OleObject());
    // Select must come first: GoTo then turns the selection of the whole document into a place on
    // its first line. Left selected, the text would be replaced by the next typing.
    document.TryExec(QStringLiteral("Select"));
    document.Get(QStringLiteral("Application")).Get(QStringLiteral("Selection")).Exec("GoTo", kGoToLine, kGoToFirst);
}

void TOleWordCommand::InsertTableOfContents(TOleContainer& container, const QString& title)
{
    try {
        container.Run();
        const AutomationValue document = container.OleObject();
        const AutomationValue start = document.Get(QStringLiteral("Content"));
        // Content spans the whole document; shrunk to 0 to 0 it only marks the place. Add would
        // otherwise replace the document's text with the table.
        start.Put(QStringLiteral("Start"), 0);
        start.Put(QStringLiteral("End"), 0);
        const AutomationValue toc = document.Get(QStringLiteral("TablesOfContents")).CallWith(QStringLiteral("Add"), start);
        const AutomationValue range = toc.Get(QStringLiteral("Range"));
        // The indent is cleared while the range still covers the table; after the next two lines
        // it covers nothing.
        range.Get(QStringLiteral("ParagraphFormat")).Put(QStringLiteral("FirstLineIndent"), 0);
        range.Put(QStringLiteral("Start"), 0);
        range.Put(QStringLiteral("End"), 0);
        // The title goes in at position 0, above the table just made. Its own paragraph is closed
        // before the style is put, so that the style falls on the title and not on the first line
        // of the table.
        range.Put(QStringLiteral("Text"), title);
        range.Call(QStringLiteral("InsertParagraphAfter"));
        range.Put(QStringLiteral("Style"),
                  document.Get(QStringLiteral("Styles")).CallWith(QStringLiteral("Item"), style::kTitle));
    } catch (...) {
    }
}

int32_t TOleWordCommand::BreakAfterTableOfContents(TOleContainer& container, int32_t breakType)
{
    container.Run();
    const TKxVariant tocs = TKxVariant(container.OleObject()).Get(QStringLiteral("TablesOfContents"));
    const int32_t count = tocs.Get(QStringLiteral("Count")).ToInt();
    if (count == 0)
        return 0;
    const TKxVariant toc = tocs.Exec(QStringLiteral("Item"), count);
    const TKxVariant range = toc.Get(QStringLiteral("Range"));
    // For a table of contents ending at 120, Start becomes 119 while End still reads 120, then End
    // becomes 119 too: an empty range before the last character, where the break replaces no text.
    range.Set(QStringLiteral("Start"), range.Get(QStringLiteral("End")).ToInt() - 1);
    range.Set(QStringLiteral("End"), range.Get(QStringLiteral("End")).ToInt() - 1);
    range.Exec(QStringLiteral("InsertBreak"), breakType);
    // Refreshed after the break, since the break can move the following text to other pages.
    toc.TryExec(QStringLiteral("UpdatePageNumbers"));
    return 1;
}

void TOleWordCommand::SetHeaderFooterText(const TKxVariant& section, const char* collection, const QString& text,
                                          int32_t style)
{
    // Only the primary header or footer is written; those for first or even pages stay as they
    // are.
    const TKxVariant headerFooter =
        section.Get(QString::fromLatin1(collection)).Exec(QStringLiteral("Item"), kHeaderFooterPrimary);
    headerFooter.Get(QStringLiteral("Range")).Set(QStringLiteral("Text"), text);
    SetRangeStyle(headerFooter.Get(QStringLiteral("Range")), style);
    headerFooter.Set(QStringLiteral("LinkToPrevious"), true);
}

void TOleWordCommand::SetHeaderText(const TKxVariant& section, const QString& text, int32_t style)
{
    SetHeaderFooterText(section, "Headers", text, style);
}

void TOleWordCommand::SetFooterText(const TKxVariant& section, const QString& text, int32_t style)
{
    SetHeaderFooterText(section, "Footers", text, style);
}

bool TOleWordCommand::AddMacroBookmark(TOleContainer& container, int32_t start, int32_t end, const QString& itemName)
{
    if (container.State() != osUIActive)
        return false;
    try {
        const AutomationValue document = container.OleObject();
        // The name is built from the item and the positions; DeleteBookmarkAt knows the binding by
        // that name and FillMacroBookmarks finds the item from it.
        document.Get(QStringLiteral("Bookmarks"))
            .CallWith(QStringLiteral("Add"), MacroBookmarkName(itemName, start, end),
                      document.CallWith(QStringLiteral("Range"), start, end));
        return true;
    } catch (const AutomationError& error) {
        Services().ShowMessage({QStringLiteral("替换项“%1”无法绑定到所选内容：%2").arg(itemName, error.Message()),
                        QStringLiteral("警告")});
    } catch (...) {
        Services().ShowMessage({QStringLiteral("替换项“%1”无法绑定到所选内容。").arg(itemName), QStringLiteral("警告")});
    }
    return false;
}

int32_t TOleWordCommand::DeleteBookmarkAt(TOleContainer& container, int32_t position)
{
    if (container.State() != osUIActive)
        return -2;
    try {
        const AutomationValue bookmarks = container.OleObject().Get(QStringLiteral("Bookmarks"));
        const int32_t count = bookmarks.Get(QStringLiteral("Count")).ToInt();
        for (int32_t i = 1; i <= count; ++i) {
            const AutomationValue bookmark = bookmarks.CallWith(QStringLiteral("Item"), i);
            // A user's own bookmark or a cross-reference target is never unbound.
            if (!IsMacroBookmarkName(bookmark.Get(QStringLiteral("Name")).ToText()))
                continue;
            // With bindings at 10 to 20 and 20 to 30, position 20 lies in both, and the one that
            // comes first in the collection is removed.
            if (bookmark.Get(QStringLiteral("Start")).ToInt() <= position &&
                position <= bookmark.Get(QStringLiteral("End")).ToInt()) {
                bookmark.Call(QStringLiteral("Delete"));
                return 0;
            }
        }
    } catch (...) {
    }
    return -1;
}

void TOleWordCommand::FillMacroBookmarks(const QList<TKxVariant>& bookmarks, const QString& path)
{
    const TKxIniFile replacements(path);
    const QStringList items = replacements.ReadSection(kMacroSection);
    for (const TKxVariant& bookmark : bookmarks) {
        // A name that matches no listed item is passed over, so the list may hold other bookmarks
        // too.
        const std::optional<QString> item = MacroItemOfBookmark(bookmark.Get(QStringLiteral("Name")).ToText(), items);
        if (!item)
            continue;
        const QString value = replacements.ReadString(kMacroSection, *item, QString());
        // If this put raises, bookmarks earlier in the list keep their new text and later ones are
        // not filled.
        if (!value.isEmpty())
            bookmark.Get(QStringLiteral("Range")).Value().Put(QStringLiteral("Text"), value);
    }
}

}  // namespace praxel
