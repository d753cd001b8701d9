#include "wordproc/layout/PageLayout.h"

#include "office/LayoutBridge.h"
#include "wordproc/model/Inline.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Schemas.h"
#include "wordproc/xml/Text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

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

// A copy of the document for the layout, removed with this object.
class LayoutCopy {
public:
    explicit LayoutCopy(model::Document& document)
    {
        if (!folder_.isValid())
            throw model::DocumentError("No temporary folder can be made for the page layout.");
        path_ = folder_.filePath(QStringLiteral("layout.docx"));
        Package& package = document.GetPackage();
        if (!Relationships(package, document.MainPartName()).FindByType(reltype::kComments)) {
            package.Save(path_);
            return;
        }
        Package copy = Package::FromBytes(package.ToBytes());
        LeaveOutComments(copy, document.MainPartName());
        copy.Save(path_);
    }
    const QString& Path() const { return path_; }

private:
    QTemporaryDir folder_;
    QString path_;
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

}  // namespace

void UpdatePageNumbers(model::Document& document, ContentsPageNumbers& entries)
{
    const std::vector<QString> bookmarks = entries.Bookmarks();
    if (bookmarks.empty())
        return;
    const std::vector<QString> headings = HeadingTexts(document, bookmarks);
    const model::UndoGroup step(document.Undo());
    for (int round = 0; round < kMaxLayoutRounds; ++round) {
        const LayoutCopy copy(document);
        const office::HeadingPages pages = office::LayoutBridge::Instance().PageNumbers(copy.Path(), bookmarks, headings);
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
