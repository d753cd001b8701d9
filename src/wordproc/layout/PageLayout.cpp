#include "wordproc/layout/PageLayout.h"

#include "office/LayoutBridge.h"
#include "wordproc/layout/ContentsEntries.h"
#include "wordproc/layout/LegalLabels.h"
#include "wordproc/model/Bookmarks.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/TableOfContents.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Schemas.h"
#include "wordproc/xml/Text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <optional>

namespace praxel::wordproc::layout {

namespace {

// The answer of an office call, waited for as OfficeCall::Await waits: a window that calls
// the engine keeps painting.
template <class Result>
Result Answer(const office::OfficeResult<Result>& call)
{
    call.Await();
    return call.Get();
}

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

// Where a page mark goes: after `after` among parent's children (first when it is null).
struct MarkPlace {
    pugi::xml_node parent;
    pugi::xml_node after;
};

// The start of the first paragraph that follows a bookmark standing between paragraphs
// (the first cell's, when a table follows).
std::optional<MarkPlace> ParagraphAfter(const xml::WordXml& names, pugi::xml_node bookmark)
{
    for (pugi::xml_node next = bookmark.next_sibling(); next; next = next.next_sibling()) {
        if (!xml::IsElement(next) || names.Is(next, "bookmarkStart") || names.Is(next, "bookmarkEnd"))
            continue;
        pugi::xml_node paragraph =
            names.Is(next, "p") ? next : next.find_node([&names](pugi::xml_node n) { return names.Is(n, "p"); });
        if (!paragraph)
            return std::nullopt;
        return MarkPlace{paragraph, names.Child(paragraph, "pPr")};
    }
    return std::nullopt;
}

// Whether a paragraph's child starts with a page or column break (after nothing shown).
bool StartsWithBreak(const xml::WordXml& names, pugi::xml_node child)
{
    if (!names.Is(child, "r"))
        return false;
    for (pugi::xml_node part : child.children()) {
        if (names.Is(part, "rPr") || names.Is(part, "lastRenderedPageBreak"))
            continue;
        const std::string type = names.Value(part, "type").value_or("");
        return names.Is(part, "br") && (type == "page" || type == "column");
    }
    return false;
}

// Whether a paragraph's child shows nothing on the page.
bool ShowsNothing(const xml::WordXml& names, pugi::xml_node child)
{
    if (!xml::IsElement(child))
        return true;
    for (const char* local : {"pPr", "bookmarkStart", "bookmarkEnd", "proofErr", "permStart", "permEnd"})
        if (names.Is(child, local))
            return true;
    return names.Is(child, "r") && !child.find_child([&names](pugi::xml_node part) {
        return xml::IsElement(part) && !names.Is(part, "rPr") && !names.Is(part, "lastRenderedPageBreak");
    });
}

// Whether a paragraph begins with a page or column break, before anything it shows.
bool BeginsWithBreak(const xml::WordXml& names, pugi::xml_node paragraph)
{
    for (pugi::xml_node child : paragraph.children()) {
        if (StartsWithBreak(names, child))
            return true;
        if (!ShowsNothing(names, child))
            return false;
    }
    return false;
}

// The office takes a break that begins a paragraph for a break before the paragraph; a
// mark anywhere before the paragraph's text (before the break or after it) makes it lay
// the pages out otherwise. In such a heading the mark goes at the paragraph's end, on the
// heading's page all the same.
MarkPlace AwayFromLeadingBreak(const xml::WordXml& names, const MarkPlace& place)
{
    if (!names.Is(place.parent, "p") || !BeginsWithBreak(names, place.parent))
        return place;
    return {place.parent, place.parent.last_child()};
}

// Right after the bookmark's start where a field may stand (in a paragraph or a hyperlink);
// inside anything else a paragraph holds (a tracked change, a field, a content control),
// just before that; at the start of the next paragraph for a bookmark between paragraphs.
std::optional<MarkPlace> PlaceOfMark(const xml::WordXml& names, pugi::xml_node bookmark)
{
    pugi::xml_node child = bookmark;
    for (pugi::xml_node parent = bookmark.parent(); parent; child = parent, parent = parent.parent()) {
        if (names.Is(parent, "p"))
            return names.Is(bookmark.parent(), "p") || names.Is(bookmark.parent(), "hyperlink")
                       ? MarkPlace{bookmark.parent(), bookmark}
                       : MarkPlace{parent, child.previous_sibling()};
        if (names.Is(parent, "body") || names.Is(parent, "tc") || names.Is(parent, "txbxContent"))
            break;
    }
    return ParagraphAfter(names, bookmark);
}

// A tiny page-number field at the start of each bookmark, in a bookmark of its own. Once
// the office has laid out the pages, each shows the page number of its heading's page as
// that page's footer numbers it, and is read at a few calls to the office per heading.
// The marks are put into the document's main text while this lives, and go with it.
class PageMarks {
public:
    PageMarks(model::Document& document, const std::vector<QString>& bookmarks)
    {
        try {
            Put(document, bookmarks);
        } catch (...) {
            Remove();
            throw;
        }
    }
    PageMarks(const PageMarks&) = delete;
    PageMarks& operator=(const PageMarks&) = delete;
    ~PageMarks() { Remove(); }

    // The mark of each bookmark, in their order; empty for a bookmark the text lacks.
    const std::vector<QString>& Names() const { return marks_; }

private:
    void Put(model::Document& document, const std::vector<QString>& bookmarks)
    {
        model::Story& main = document.Main();
        names_ = main.Names();
        const int highestId = static_cast<int>(model::HighestMarkerId(main));
        added_.reserve(3 * bookmarks.size());
        std::map<QString, QString> marked;  // by bookmark, without regard to case
        for (const QString& bookmark : bookmarks) {
            auto known = marked.find(bookmark.toLower());
            if (known == marked.end()) {
                QString name;
                const std::optional<model::BookmarkSpan> span = main.FindBookmark(bookmark);
                if (const std::optional<MarkPlace> place = span ? PlaceOfMark(names_, span->startNode) : std::nullopt) {
                    name = FreeName(document, marked.size());
                    Mark(AwayFromLeadingBreak(names_, *place), name, document.Ids().NewMarkerId(highestId));
                }
                known = marked.emplace(bookmark.toLower(), name).first;
            }
            marks_.push_back(known->second);
        }
    }

    static QString FreeName(model::Document& document, size_t number)
    {
        QString name = QStringLiteral("_PageMark%1").arg(number);
        while (document.Main().FindBookmark(name) || document.Ids().HasOtherStoryBookmark(name))
            name += QLatin1Char('_');
        return name;
    }

    void Mark(const MarkPlace& place, const QString& name, int id)
    {
        const std::string markId = std::to_string(id);
        pugi::xml_node start = Added(names_.InsertAfter(place.parent, place.after, "bookmarkStart"));
        names_.SetValue(start, "id", markId);
        names_.SetValue(start, "name", xml::ToUtf8(name));
        pugi::xml_node field = Added(names_.InsertAfter(place.parent, start, "fldSimple"));
        names_.SetValue(field, "instr", " PAGE ");
        pugi::xml_node run = names_.Append(field, "r");
        pugi::xml_node properties = names_.Append(run, "rPr");
        // The smallest size there is: the number moves nothing on its page.
        names_.SetChildVal(properties, "sz", "2");
        names_.SetChildVal(properties, "szCs", "2");
        names_.Append(run, "t").text().set("0");
        names_.SetValue(Added(names_.InsertAfter(place.parent, field, "bookmarkEnd")), "id", markId);
    }

    pugi::xml_node Added(pugi::xml_node node)
    {
        added_.push_back(node);  // room reserved: nothing put in goes unrecorded
        return node;
    }

    void Remove()
    {
        for (pugi::xml_node node : added_)
            node.parent().remove_child(node);
        added_.clear();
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
            throw model::DocumentError("不能为页面排版建立临时文件夹。");
        path_ = folder_.filePath(QStringLiteral("layout.docx"));
        // The marks stand in the document's own text only while the copy is written: the
        // document itself is not copied for them.
        std::optional<PageMarks> marks;
        if (!markedBookmarks.empty()) {
            marks.emplace(document, markedBookmarks);
            marks_ = marks->Names();
        }
        SaveCopyForLayout(document, path_);
    }
    const QString& Path() const { return path_; }
    // The page mark of each bookmark given; empty where the text lacks the bookmark.
    const std::vector<QString>& Marks() const { return marks_; }

private:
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
// The runs a save joins are joined first, so that saving between the layout and an export
// leaves the key as it was. BLAKE2b: the whole package is hashed twice per PDF, and it
// hashes three times as fast as SHA-256 here.
QByteArray ContentKey(model::Document& document)
{
    document.JoinRunsLeftByEdits();
    Package& package = document.GetPackage();
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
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
// now holds: the document as handed over less its page marks, whose contents now show the
// numbers the layout found (an entry whose number was not found keeps its text in both).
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
        if (std::optional<office::HeadingPages> pages = Answer(bridge.PageNumbersByContents(copy.Path(), HeadingEntries(headings))))
            return std::move(*pages);
    }
    const LayoutCopy copy(document, bookmarks);
    return Answer(bridge.PageNumbersAtMarks(copy.Path(), copy.Marks(), HeadingEntries(headings)));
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

void SaveCopyForLayout(model::Document& document, const QString& path)
{
    // A temporary file read right away on this machine: deflating it would only cost time.
    constexpr Package::Compression kStored = Package::Compression::Store;
    Package& package = document.GetPackage();
    const std::string& mainPart = document.MainPartName();
    const bool comments = Relationships(package, mainPart).FindByType(reltype::kComments).has_value();
    const bool legalLabels = HasLegalLabelsTheOfficeLoses(package, mainPart);
    if (!comments && !legalLabels) {
        package.Save(path, kStored);
        return;
    }
    Package copy = Package::FromBytes(package.ToBytes(kStored));
    if (comments)
        LeaveOutComments(copy, mainPart);
    if (legalLabels)
        WriteLegalLabelsAsText(copy, mainPart);
    copy.Save(path, kStored);
}

void SaveCopyForLayout(model::Document& document, const QString& path, int position, const QString& mark)
{
    model::Story& story = document.Main();
    const xml::WordXml& names = story.Names();
    const pugi::xml_node paragraph =
        story.Unit(story.LocateParagraph(std::clamp(position, 0, story.Length() - 1)).unit).node;
    // The bookmark stands in the document's own text only while the copy is written.
    MarkPlace place = AwayFromLeadingBreak(names, {paragraph, names.Child(paragraph, "pPr")});
    const std::string id = std::to_string(model::HighestMarkerId(story) + 1);
    pugi::xml_node start = names.InsertAfter(place.parent, place.after, "bookmarkStart");
    names.SetValue(start, "id", id);
    names.SetValue(start, "name", xml::ToUtf8(mark));
    pugi::xml_node end = names.InsertAfter(place.parent, start, "bookmarkEnd");
    names.SetValue(end, "id", id);
    const auto removeMark = [&]() {
        place.parent.remove_child(end);
        place.parent.remove_child(start);
    };
    try {
        SaveCopyForLayout(document, path);
    } catch (...) {
        removeMark();
        throw;
    }
    removeMark();
}

void SavePdf(model::Document& document, const QString& path)
{
    office::LayoutBridge& bridge = office::LayoutBridge::Instance();
    if (Answer(bridge.SaveLaidOutPdf(ContentKey(document), path)))
        return;
    const LayoutCopy copy(document);
    bridge.SavePdf(copy.Path(), path).Await();
}

void PrintOut(model::Document& document)
{
    const LayoutCopy copy(document);
    office::LayoutBridge::Instance().Print(copy.Path()).Await();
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
        throw model::DocumentError("不能建立读取 " + path.toStdString() + " 所需的临时文件夹。");
    const QString converted = folder.filePath(QStringLiteral("converted.docx"));
    office::LayoutBridge::Instance().ConvertToDocx(path, converted).Await();
    try {
        return model::Document::FromPackage(Package::Load(converted));
    } catch (const PackageError& error) {
        throw PackageError(path.toStdString() + ": " + error.what());  // the file asked for, not the converted copy
    }
}

namespace {

std::shared_ptr<model::Document> OpenBinaryWordFileForModel(const QString& path)
{
    try {
        return OpenBinaryWordFile(path);
    } catch (const office::OfficeError& error) {
        throw model::DocumentError(error.what());
    }
}

}  // namespace

void AddBinaryWordReader()
{
    static const bool added = (model::Document::AddForeignReader({&IsBinaryWordFile, &OpenBinaryWordFileForModel}), true);
    static_cast<void>(added);
}

}  // namespace praxel::wordproc::layout
