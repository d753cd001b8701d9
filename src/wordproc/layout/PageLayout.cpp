#include "wordproc/layout/PageLayout.h"

#include "office/LayoutBridge.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/TableOfContents.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Schemas.h"
#include "wordproc/xml/Text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <set>

namespace praxel::wordproc::layout {

namespace {

constexpr int kMaxLayoutRounds = 3;

bool IsCommentMarker(pugi::xml_node node)
{
    const std::string_view local = xml::LocalName(node);
    return local == "commentRangeStart" || local == "commentRangeEnd" || local == "commentReference";
}

void RemoveCommentMarkers(pugi::xml_node parent)
{
    for (pugi::xml_node child = parent.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (IsCommentMarker(child)) {
            const pugi::xml_node run = child.parent();
            parent.remove_child(child);
            // The run that only carried the reference goes with it.
            if (xml::LocalName(run) == "r" && !run.find_child([](pugi::xml_node n) { return xml::LocalName(n) != "rPr"; }))
                run.parent().remove_child(run);
        } else {
            RemoveCommentMarkers(child);
        }
        child = next;
    }
}

// The office that lays out pages here runs without its desktop parts and ends abruptly on
// a document with comments (it would make the window beside the page that shows them).
// Comments show neither on the pages nor in a PDF: the copy it is given has no anchors
// for them, which leaves every page as it is.
void LeaveOutComments(Package& copy, const std::string& mainPart)
{
    for (const std::string& story : model::StoryParts(copy, mainPart))
        RemoveCommentMarkers(copy.Xml(story));
}

// The paragraph whose start a bookmark outside any paragraph stands before; none when
// something else follows it.
pugi::xml_node ParagraphAfter(const xml::WordXml& names, pugi::xml_node bookmark)
{
    for (pugi::xml_node next = bookmark.next_sibling(); next; next = next.next_sibling()) {
        if (names.Is(next, "p"))
            return next;
        if (xml::IsElement(next) && !names.Is(next, "bookmarkStart") && !names.Is(next, "bookmarkEnd"))
            return {};
    }
    return {};
}

bool InParagraph(const xml::WordXml& names, pugi::xml_node node)
{
    for (pugi::xml_node parent = node.parent(); parent; parent = parent.parent())
        if (names.Is(parent, "p"))
            return true;
    return false;
}

// A tiny page-number field at the start of each bookmark, in a bookmark of its own. Once
// the office has laid out the pages, each shows the page number of its heading's page as
// that page's footer numbers it, and is read at a few calls to the office per heading.
// The marks go again with this object.
class PageMarks {
public:
    PageMarks(pugi::xml_document& part, const std::vector<QString>& bookmarks) : names_(part.document_element())
    {
        std::map<QString, pugi::xml_node> starts;
        std::set<QString> taken;
        long long lastId = 0;
        Collect(part.document_element(), starts, taken, lastId);
        std::map<QString, QString> marked;
        for (const QString& bookmark : bookmarks) {
            auto known = marked.find(bookmark);
            if (known == marked.end()) {
                QString name = QStringLiteral("_PageMark%1").arg(marked.size());
                while (taken.contains(name))
                    name += QLatin1Char('_');
                const auto start = starts.find(bookmark);
                if (start == starts.end() || !Mark(start->second, name, ++lastId))
                    name.clear();
                known = marked.emplace(bookmark, name).first;
            }
            marks_.push_back(known->second);
        }
    }
    PageMarks(const PageMarks&) = delete;
    PageMarks& operator=(const PageMarks&) = delete;
    ~PageMarks()
    {
        for (pugi::xml_node node : added_)
            node.parent().remove_child(node);
    }

    // The mark of each bookmark, in their order; empty for a bookmark the text lacks.
    const std::vector<QString>& Names() const { return marks_; }

private:
    void Collect(pugi::xml_node parent, std::map<QString, pugi::xml_node>& starts, std::set<QString>& taken,
                 long long& lastId) const
    {
        for (pugi::xml_node child : parent.children()) {
            if (!xml::IsElement(child))
                continue;
            if (names_.Is(child, "bookmarkStart")) {
                const QString name = QString::fromStdString(names_.Value(child, "name").value_or(""));
                taken.insert(name);
                starts.emplace(name, child);
                lastId = std::max(lastId, QString::fromStdString(names_.Value(child, "id").value_or("")).toLongLong());
            } else {
                Collect(child, starts, taken, lastId);
            }
        }
    }

    // Puts the mark right after the bookmark's start, or at the start of the paragraph
    // that follows a bookmark standing between paragraphs.
    bool Mark(pugi::xml_node bookmark, const QString& name, long long id)
    {
        pugi::xml_node parent = bookmark.parent();
        pugi::xml_node after = bookmark;
        if (!InParagraph(names_, bookmark)) {
            parent = ParagraphAfter(names_, bookmark);
            if (!parent)
                return false;
            after = names_.Child(parent, "pPr");
        }
        const std::string markId = std::to_string(id);
        pugi::xml_node start = names_.InsertAfter(parent, after, "bookmarkStart");  // first without a pPr
        names_.SetValue(start, "id", markId);
        names_.SetValue(start, "name", xml::ToUtf8(name));
        pugi::xml_node field = names_.InsertAfter(parent, start, "fldSimple");
        names_.SetValue(field, "instr", " PAGE ");
        pugi::xml_node run = names_.Append(field, "r");
        pugi::xml_node properties = names_.Append(run, "rPr");
        // The smallest size there is: the number moves nothing on its page.
        names_.SetChildVal(properties, "sz", "2");
        names_.SetChildVal(properties, "szCs", "2");
        names_.Append(run, "t").text().set("0");
        pugi::xml_node end = names_.InsertAfter(parent, field, "bookmarkEnd");
        names_.SetValue(end, "id", markId);
        added_.insert(added_.end(), {start, field, end});
        return true;
    }

    xml::WordXml names_;
    std::vector<pugi::xml_node> added_;
    std::vector<QString> marks_;
};

// A copy of the document for the layout, removed with this object; with page marks at
// the bookmarks when given.
class LayoutCopy {
public:
    explicit LayoutCopy(model::Document& document, const std::vector<QString>& markedBookmarks = {})
    {
        if (!folder_.isValid())
            throw model::DocumentError("No temporary folder can be made for the page layout.");
        path_ = folder_.filePath(QStringLiteral("layout.docx"));
        Package& package = document.GetPackage();
        if (!Relationships(package, document.MainPartName()).FindByType(reltype::kComments)) {
            Save(package, document.MainPartName(), markedBookmarks);
            return;
        }
        Package copy = Package::FromBytes(package.ToBytes());
        LeaveOutComments(copy, document.MainPartName());
        Save(copy, document.MainPartName(), markedBookmarks);
    }
    const QString& Path() const { return path_; }
    // The page mark of each bookmark given; empty where the text lacks the bookmark.
    const std::vector<QString>& Marks() const { return marks_; }

private:
    void Save(Package& package, const std::string& mainPart, const std::vector<QString>& markedBookmarks)
    {
        if (markedBookmarks.empty()) {
            package.Save(path_);
            return;
        }
        // The marks go into the part for the time it is saved: the document itself is not copied.
        const PageMarks marks(package.Xml(mainPart), markedBookmarks);
        marks_ = marks.Names();
        package.Save(path_);
    }

    QTemporaryDir folder_;
    QString path_;
    std::vector<QString> marks_;
};

// The text of the paragraph each bookmark starts in: what a contents entry for it shows.
std::vector<QString> HeadingTexts(model::Document& document, const std::vector<QString>& bookmarks)
{
    model::Story& story = document.Main();
    std::vector<QString> headings;
    for (const QString& name : bookmarks) {
        const std::optional<model::BookmarkSpan> bookmark = story.FindBookmark(name);
        headings.push_back(bookmark ? model::InlineText(story.Names(), story.Unit(story.LocateParagraph(bookmark->start).unit).node)
                                    : QString());
    }
    return headings;
}

// A key for the document's content as it would be saved now: equal keys, equal documents.
QByteArray ContentKey(model::Document& document)
{
    Package& package = document.GetPackage();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& name : package.Names()) {
        const std::string bytes = package.Bytes(name);
        for (const std::string* field : {&name, &bytes}) {
            const quint64 size = field->size();
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(QByteArrayView(field->data(), static_cast<qsizetype>(field->size())));
        }
    }
    return hash.result();
}

// Whether the document the office laid out for pages shows what the engine's document
// now holds: the document as handed over, whose contents now show the numbers the layout
// found (an entry whose number was not found keeps its text in both).
bool LaidOutShowsDocument(const office::HeadingPages& pages, bool changed)
{
    if (!pages.asHandedOver)
        return false;
    return pages.settled || !changed;
}

// The page numbers of the bookmarks' pages. The office's own update of a document's only
// contents numbers it at a few calls for the whole document, when its entries are the
// document's; otherwise each heading's page is read from a mark put at its bookmark.
office::HeadingPages PagesOf(model::Document& document, const std::vector<QString>& bookmarks,
                             const std::vector<QString>& headings)
{
    office::LayoutBridge& bridge = office::LayoutBridge::Instance();
    if (model::TablesOfContents(document).size() == 1) {
        const LayoutCopy copy(document);
        if (std::optional<office::HeadingPages> pages = bridge.PageNumbersByContents(copy.Path(), headings))
            return std::move(*pages);
    }
    const LayoutCopy copy(document, bookmarks);
    return bridge.PageNumbersAtMarks(copy.Path(), copy.Marks(), headings);
}

}  // namespace

void UpdatePageNumbers(model::Document& document, ContentsPageNumbers& entries)
{
    const std::vector<QString> bookmarks = entries.Bookmarks();
    if (bookmarks.empty())
        return;
    const std::vector<QString> headings = HeadingTexts(document, bookmarks);
    const model::UndoGroup step(document.Undo());
    for (int round = 0; round < kMaxLayoutRounds; ++round) {
        const office::HeadingPages pages = PagesOf(document, bookmarks, headings);
        bool changed = false;
        for (size_t i = 0; i < pages.numbers.size() && i < bookmarks.size(); ++i) {
            // A bookmark the layout did not find keeps what its entry shows.
            if (!pages.numbers[i].isEmpty() && entries.SetPageNumber(i, pages.numbers[i]))
                changed = true;
        }
        if (!changed || pages.settled) {
            // A PDF of this very content that follows needs no second layout.
            if (LaidOutShowsDocument(pages, changed))
                office::LayoutBridge::Instance().KeepLaidOut(ContentKey(document));
            return;
        }
    }
}

void SavePdf(model::Document& document, const QString& path)
{
    office::LayoutBridge& bridge = office::LayoutBridge::Instance();
    if (bridge.SaveLaidOutPdf(ContentKey(document), path))
        return;
    const LayoutCopy copy(document);
    bridge.SavePdf(copy.Path(), path);
}

void SaveWord2003Xml(model::Document& document, const QString& path)
{
    const LayoutCopy copy(document);
    office::LayoutBridge::Instance().SaveWord2003Xml(copy.Path(), path);
}

void PrintOut(model::Document& document)
{
    const LayoutCopy copy(document);
    office::LayoutBridge::Instance().Print(copy.Path());
}

bool IsBinaryWordFile(const QString& path)
{
    static const QByteArray kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kCompoundFileSignature.size()) == kCompoundFileSignature;
}

std::shared_ptr<model::Document> OpenBinaryWordFile(const QString& path)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw model::DocumentError("No temporary folder can be made to read " + path.toStdString() + ".");
    const QString converted = folder.filePath(QStringLiteral("converted.docx"));
    office::LayoutBridge::Instance().ConvertToDocx(path, converted);
    try {
        return model::Document::FromPackage(Package::Load(converted));
    } catch (const PackageError& error) {
        throw PackageError(path.toStdString() + ": " + error.what());  // the file asked for, not the converted copy
    }
}

}  // namespace praxel::wordproc::layout
