#include "office/UnoOffice.h"

#include "office/UnoScripts.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <optional>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>

namespace praxel::office::uno {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

OUString ToOUString(const QString& text)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()), text.size());
}

QString ToQString(const OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

template <class Value, class Container>
Sequence<Value> SequenceOf(const Container& values)
{
    Sequence<Value> sequence(static_cast<sal_Int32>(values.size()));
    std::copy(values.begin(), values.end(), sequence.getArray());
    return sequence;
}

// The strings of an array a Basic function answered.
std::vector<QString> StringsOf(const Any& array)
{
    std::vector<QString> strings;
    if (Sequence<OUString> typed; array >>= typed) {
        std::transform(typed.begin(), typed.end(), std::back_inserter(strings), ToQString);
        return strings;
    }
    Sequence<Any> values;
    array >>= values;
    for (const Any& value : values)
        strings.push_back(ToQString(value.get<OUString>()));
    return strings;
}

// The office runs in a folder of its own: a path relative to this program's means nothing
// to it.
OUString FileUrl(const QString& path)
{
    return ToOUString(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

css::beans::PropertyValue Property(const char* name, const Any& value)
{
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

using Properties = Sequence<css::beans::PropertyValue>;

Properties PropertiesOf(std::initializer_list<css::beans::PropertyValue> properties)
{
    return Properties(properties.begin(), static_cast<sal_Int32>(properties.size()));
}

// This program's own UNO runtime, made once; it knows the office's types (offapi.rdb
// beside the base types) so that calls on the office's interfaces can be bridged.
Reference<css::uno::XComponentContext> LocalContext()
{
    static const Reference<css::uno::XComponentContext> context = [] {
        rtl::Bootstrap::set("URE_MORE_TYPES", "file://" LIBREOFFICE_PROGRAM_DIR "/types/offapi.rdb");
        return cppu::defaultBootstrap_InitialComponentContext("file://" LIBREOFFICE_PROGRAM_DIR "/unorc");
    }();
    return context;
}

// What the office reports of its progress, as a share of the range it gives on start.
class StatusIndicator : public cppu::WeakImplHelper1<css::task::XStatusIndicator> {
public:
    explicit StatusIndicator(std::function<void(int)> report) : report_(std::move(report)) {}

    void SAL_CALL start(const OUString&, sal_Int32 range) override { range_ = range > 0 ? range : 100; }
    void SAL_CALL end() override { report_(100); }
    void SAL_CALL setText(const OUString&) override {}
    void SAL_CALL setValue(sal_Int32 value) override
    {
        report_(static_cast<int>(std::clamp<sal_Int64>(sal_Int64(value) * 100 / range_, 0, 100)));
    }
    void SAL_CALL reset() override {}

private:
    std::function<void(int)> report_;
    std::atomic<sal_Int32> range_{100};
};

thread_local std::function<void(int)> progressReport;

// The arguments with the progress report of this thread's job, when it has one.
Properties WithProgress(Properties arguments)
{
    if (!progressReport)
        return arguments;
    const sal_Int32 size = arguments.getLength();
    arguments.realloc(size + 1);
    arguments.getArray()[size] =
        Property("StatusIndicator", Any(Reference<css::task::XStatusIndicator>(new StatusIndicator(progressReport))));
    return arguments;
}

}  // namespace

ProgressReport::ProgressReport(std::function<void(int)> report)
{
    progressReport = std::move(report);
}

ProgressReport::~ProgressReport()
{
    progressReport = nullptr;
}

// A document loaded without a window, closed when this goes. Macros never run and links
// are never refreshed: the files come from anywhere.
class LoadedDocument {
public:
    LoadedDocument(const Desktop& desktop, const QString& path)
    {
        const Properties arguments = PropertiesOf({
            Property("Hidden", Any(true)),
            Property("MacroExecutionMode", Any(sal_Int16(0))),  // NEVER_EXECUTE
            Property("UpdateDocMode", Any(sal_Int16(0))),       // NO_UPDATE
        });
        component_ = desktop->loadComponentFromURL(FileUrl(path), "_blank", 0, WithProgress(arguments));
        if (!component_.is())
            throw css::uno::RuntimeException(ToOUString(QStringLiteral("读不出文件 %1").arg(path)));
    }
    LoadedDocument(const LoadedDocument&) = delete;
    LoadedDocument& operator=(const LoadedDocument&) = delete;
    ~LoadedDocument()
    {
        try {
            Reference<css::util::XCloseable> closeable(component_, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        } catch (const css::uno::Exception&) {
            // An office that died or refused takes the document with it.
        }
    }

    template <class Interface>
    Reference<Interface> As() const
    {
        return Reference<Interface>(component_, UNO_QUERY_THROW);
    }

    void Store(const QString& path, const Properties& arguments) const
    {
        As<css::frame::XStorable>()->storeToURL(FileUrl(path), WithProgress(arguments));
    }

    // Runs one of the program's Basic functions (UnoScripts.h) with the arguments.
    Any Run(const char* function, std::initializer_list<Any> arguments) const
    {
        return RunScript(As<css::script::provider::XScriptProviderSupplier>(), function,
                         Sequence<Any>(arguments.begin(), static_cast<sal_Int32>(arguments.size())));
    }

private:
    Reference<css::lang::XComponent> component_;
};

namespace {

// Heading styles carry their outline level into the layout (the contents, the PDF's
// outline); a document may have lost it on the way, and then headings count as body text.
void SetHeadingOutlineLevels(const LoadedDocument& document)
{
    Reference<css::container::XNameAccess> styles(
        document.As<css::style::XStyleFamiliesSupplier>()->getStyleFamilies()->getByName("ParagraphStyles"),
        UNO_QUERY_THROW);
    for (sal_Int16 level = 1; level <= 9; ++level) {
        const OUString name = "Heading " + OUString::number(level);
        if (!styles->hasByName(name))
            continue;
        Reference<css::beans::XPropertySet> style(styles->getByName(name), UNO_QUERY_THROW);
        if (style->getPropertyValue("OutlineLevel").get<sal_Int16>() != level)
            style->setPropertyValue("OutlineLevel", Any(level));
    }
}

// Changes made while this lives are laid out once, when it goes, instead of after each
// call: thousands of small edits stay cheap.
class ControllersLocked {
public:
    explicit ControllersLocked(const LoadedDocument& document) : model_(document.As<css::frame::XModel>())
    {
        model_->lockControllers();
    }
    ControllersLocked(const ControllersLocked&) = delete;
    ControllersLocked& operator=(const ControllersLocked&) = delete;
    ~ControllersLocked()
    {
        try {
            model_->unlockControllers();
        } catch (const css::uno::Exception&) {
            // The document goes with an office that died.
        }
    }

private:
    Reference<css::frame::XModel> model_;
};

// Lays out every page anew, each paragraph formatted: a field's number is set when its
// paragraph is formatted, and a layout that only reaches the last page may leave changed
// paragraphs for later.
void LayOut(const LoadedDocument& document)
{
    document.As<css::util::XRefreshable>()->refresh();
}

}  // namespace

Desktop Connect(const QString& pipeName)
{
    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(LocalContext());
    Reference<css::uno::XComponentContext> remote(
        resolver->resolve("uno:pipe,name=" + ToOUString(pipeName) + ";urp;StarOffice.ComponentContext"),
        UNO_QUERY_THROW);
    InstallScripts(remote);
    return css::frame::Desktop::create(remote);
}

namespace {

// The marks of a document (bookmarks holding only a page-number field), each showing the
// number of its page once laid out: all of them read, or emptied, in one call to the
// office. Emptied, they leave the document as it would be without them, ready for an
// export.
class MarkedPages {
public:
    MarkedPages(const LoadedDocument& document, const std::vector<QString>& names)
        : document_(document), names_(static_cast<sal_Int32>(names.size()))
    {
        std::transform(names.begin(), names.end(), names_.getArray(), ToOUString);
    }
    MarkedPages(const MarkedPages&) = delete;
    MarkedPages& operator=(const MarkedPages&) = delete;
    ~MarkedPages()
    {
        try {
            Empty();
        } catch (const css::uno::Exception&) {
            // The document goes with an office that died.
        }
    }

    // The numbers as the document is laid out now; empty for a mark the document lacks.
    std::vector<QString> Read()
    {
        LayOut(document_);
        if (!names_.hasElements())
            return {};
        return StringsOf(document_.Run("MarkTexts", {Any(document_.As<css::frame::XModel>()), Any(names_)}));
    }

    // Empties every mark; false when some mark could not be emptied (the document then
    // shows it).
    bool Empty()
    {
        if (!names_.hasElements())
            return true;
        const ControllersLocked locked(document_);
        const Any all = document_.Run("EmptyMarks", {Any(document_.As<css::frame::XModel>()), Any(names_)});
        names_ = {};
        return all.get<bool>();
    }

private:
    const LoadedDocument& document_;
    Sequence<OUString> names_;
};

sal_Int32 ContentsCount(const LoadedDocument& document)
{
    return document.As<css::text::XDocumentIndexesSupplier>()->getDocumentIndexes()->getCount();
}

// The text of a range's paragraphs, one line each.
QStringList ParagraphsOf(const Reference<css::text::XTextRange>& range)
{
    return ToQString(range->getString()).split(QLatin1Char('\n'));
}

// The paragraphs of the document's contents, one line each.
std::vector<QString> ContentsLines(const LoadedDocument& document)
{
    Reference<css::container::XIndexAccess> indexes = document.As<css::text::XDocumentIndexesSupplier>()->getDocumentIndexes();
    std::vector<QString> lines;
    for (sal_Int32 i = 0; i < indexes->getCount(); ++i) {
        const QStringList paragraphs = ParagraphsOf(Reference<css::text::XDocumentIndex>(indexes->getByIndex(i), UNO_QUERY_THROW)->getAnchor());
        lines.insert(lines.end(), paragraphs.begin(), paragraphs.end());
    }
    return lines;
}

// The office's own update of every contents of the document.
void UpdateContents(const LoadedDocument& document)
{
    Reference<css::container::XIndexAccess> indexes = document.As<css::text::XDocumentIndexesSupplier>()->getDocumentIndexes();
    for (sal_Int32 i = 0; i < indexes->getCount(); ++i)
        Reference<css::text::XDocumentIndex>(indexes->getByIndex(i), UNO_QUERY_THROW)->update();
}

// A contents of the document, where it stood when read, and the text of its paragraphs.
struct Contents {
    Reference<css::text::XDocumentIndex> index;
    Reference<css::text::XTextRange> anchor;
    QStringList paragraphs;
};

// Every contents of the document, in the document's order; none when some contents lies
// outside the body.
std::vector<Contents> ContentsInOrder(const LoadedDocument& document)
{
    Reference<css::container::XIndexAccess> indexes = document.As<css::text::XDocumentIndexesSupplier>()->getDocumentIndexes();
    std::vector<Contents> contents;
    for (sal_Int32 i = 0; i < indexes->getCount(); ++i) {
        Reference<css::text::XDocumentIndex> index(indexes->getByIndex(i), UNO_QUERY_THROW);
        const Reference<css::text::XTextRange> anchor = index->getAnchor();
        contents.push_back({index, anchor, ParagraphsOf(anchor)});
    }
    Reference<css::text::XTextRangeCompare> body(document.As<css::text::XTextDocument>()->getText(), UNO_QUERY_THROW);
    try {
        std::sort(contents.begin(), contents.end(),
                  [&body](const Contents& a, const Contents& b) { return body->compareRegionStarts(a.anchor, b.anchor) > 0; });
    } catch (const css::lang::IllegalArgumentException&) {
        return {};
    }
    return contents;
}

// Where each contents ends on the pages (see the script's ContentsEnds); empty when some
// end cannot be reached.
std::vector<QString> ContentsEnds(const LoadedDocument& document)
{
    return StringsOf(document.Run("ContentsEnds", {Any(document.As<css::frame::XModel>())}));
}

// What putting page numbers into the office's contents came to.
struct Shown {
    bool all = false;      // every entry shows its number
    bool changed = false;  // some entry's text changed
};

// Makes the edits in one contents, at one call to the office; false when the text ends
// before a paragraph they reach.
bool SetEntryNumbers(const LoadedDocument& document, const Contents& contents, const std::vector<NumberEdit>& edits)
{
    std::vector<sal_Int32> lines;
    std::vector<sal_Int32> cuts;
    std::vector<OUString> numbers;
    for (const NumberEdit& edit : edits) {
        lines.push_back(edit.line);
        cuts.push_back(edit.cut);
        numbers.push_back(ToOUString(edit.number));
    }
    const Any set = document.Run("SetEntryNumbers", {Any(contents.anchor), Any(SequenceOf<sal_Int32>(lines)),
                                                     Any(SequenceOf<sal_Int32>(cuts)), Any(SequenceOf<OUString>(numbers))});
    return set.get<bool>();
}

// Puts each number after the last tab of its entry: the contents entries of the document,
// in order, taken one for one with the headings. A number left empty leaves its entry as it
// is.
Shown ShowInContents(const LoadedDocument& document, const ContentsMatching& entries, const std::vector<QString>& numbers)
{
    const std::vector<Contents> contents = ContentsInOrder(document);
    std::vector<QStringList> lines;
    for (const Contents& one : contents)
        lines.push_back(one.paragraphs);
    const std::optional<std::vector<ContentsEdits>> edits = entries.NumberEdits(lines, numbers);
    if (!edits)
        return {};

    Shown shown;
    const ControllersLocked locked(document);
    for (size_t i = 0; i < contents.size(); ++i) {
        const ContentsEdits& one = (*edits)[i];
        if (one.edits.empty())
            continue;
        // Open for the numbers to be put in.
        Reference<css::beans::XPropertySet>(contents[i].index, UNO_QUERY_THROW)->setPropertyValue("IsProtected", Any(false));
        shown.changed = true;
        if (!SetEntryNumbers(document, contents[i], one.edits))
            return shown;
        // A number the office holds as something else than its text (or a line break taken
        // for a paragraph's end) leaves the contents other than meant. (The range read
        // before ends before a number put at its very end.)
        if (ParagraphsOf(contents[i].index->getAnchor()) != one.after)
            return shown;
    }
    shown.all = true;
    return shown;
}

}  // namespace

LaidOutDocument LoadForLayout(const Desktop& desktop, const QString& docx)
{
    auto document = std::make_shared<LoadedDocument>(desktop, docx);
    SetHeadingOutlineLevels(*document);
    // What is put in to read the pages (and taken out again) is no change of the
    // document's: with changes recorded, it would stay in as a deletion.
    document->As<css::beans::XPropertySet>()->setPropertyValue("RecordChanges", Any(false));
    return document;
}

std::optional<PageNumbers> PageNumbersByContents(const Desktop& desktop, const QString& docx,
                                                 const ContentsMatching& entries)
{
    LaidOutDocument document = LoadForLayout(desktop, docx);
    // Several contents (a document inserted with contents of its own) never match the
    // office's own update one for one.
    if (ContentsCount(*document) != 1)
        return std::nullopt;
    const std::vector<QString> before = ContentsLines(*document);
    UpdateContents(*document);
    const std::vector<QString> after = ContentsLines(*document);
    // The office's own update rebuilds the contents from the headings it finds, which may
    // list more (or fewer) lines than the document shows.
    std::optional<std::vector<QString>> numbers = entries.EntryPageNumbers(after);
    if (!numbers)
        return std::nullopt;
    return PageNumbers{std::move(*numbers), true, std::move(document), entries.OnlyPageNumbersChanged(before, after)};
}

// The contents are made to show the numbers read in the office's document, and the marks
// read again, until the numbers stop moving: in the usual case the numbers are settled in
// the one document the office laid out, without loading it a second time.
PageNumbers PageNumbersAtMarks(const Desktop& desktop, const QString& docx, const std::vector<QString>& marks,
                               const ContentsMatching& entries)
{
    // Showing the numbers moves a page only near a page's end; it seldom takes more.
    constexpr int kMaxRounds = 3;
    LaidOutDocument document = LoadForLayout(desktop, docx);
    MarkedPages marked(*document, marks);
    std::vector<QString> numbers = marked.Read();
    std::vector<QString> ends = ContentsEnds(*document);
    bool settled = false;
    bool changed = false;
    for (int round = 0; round < kMaxRounds; ++round) {
        const Shown shown = ShowInContents(*document, entries, numbers);
        changed = changed || shown.changed;
        if (!shown.all || !shown.changed) {
            settled = shown.all;
            break;
        }
        // Numbers that moved the end of no contents moved no heading after them: the pages
        // read stand, and the marks need no second reading (the most of a round's time).
        std::vector<QString> endsNow = ContentsEnds(*document);
        if (!ends.empty() && endsNow == ends) {
            settled = true;
            break;
        }
        ends = std::move(endsNow);
        std::vector<QString> again = marked.Read();
        settled = again == numbers;
        numbers = std::move(again);
        if (settled)
            break;
    }
    const bool emptied = marked.Empty();
    // Contents changed but not settled show numbers other than those answered.
    return {std::move(numbers), settled, std::move(document), emptied && (settled || !changed)};
}

void StorePdf(const Desktop& desktop, const QString& docx, const QString& pdf)
{
    StorePdf(*LoadForLayout(desktop, docx), pdf);
}

void StorePdf(const LoadedDocument& document, const QString& pdf, int first, int last)
{
    Properties filterData = PropertiesOf({
        Property("EmbedStandardFonts", Any(true)),
        Property("ExportBookmarks", Any(true)),
        // Pictures go in as the document holds them: resampling them costs most of the
        // export's time and turns lossless screenshots into JPEG.
        Property("ReduceImageResolution", Any(false)),
    });
    if (first > 0 && last >= first) {
        const sal_Int32 size = filterData.getLength();
        filterData.realloc(size + 1);
        filterData.getArray()[size] = Property("PageRange", Any(ToOUString(QStringLiteral("%1-%2").arg(first).arg(last))));
    }
    document.Store(pdf, PropertiesOf({Property("FilterName", Any(OUString("writer_pdf_Export"))),
                                      Property("FilterData", Any(filterData))}));
}

PageCount CountPages(const LoadedDocument& document, const QString& mark)
{
    Reference<css::text::XTextViewCursorSupplier> view(document.As<css::frame::XModel>()->getCurrentController(), UNO_QUERY);
    Reference<css::text::XTextViewCursor> cursor = view.is() ? view->getViewCursor() : nullptr;
    Reference<css::text::XPageCursor> pages{cursor, UNO_QUERY};
    if (!pages.is())
        return {};
    PageCount count;
    if (!mark.isEmpty()) {
        Reference<css::container::XNameAccess> bookmarks = document.As<css::text::XBookmarksSupplier>()->getBookmarks();
        Reference<css::text::XTextContent> bookmark;
        if (bookmarks->hasByName(ToOUString(mark)) && (bookmarks->getByName(ToOUString(mark)) >>= bookmark) && bookmark.is()) {
            cursor->gotoRange(bookmark->getAnchor()->getStart(), false);
            count.markPage = pages->getPage();
        }
    }
    pages->jumpToLastPage();
    count.pages = pages->getPage();
    return count;
}

void StoreDocx(const Desktop& desktop, const QString& source, const QString& docx)
{
    const LoadedDocument document(desktop, source);
    // The office reads what it cannot place as plain text; a damaged document must not
    // come back as a page of its bytes.
    OUString filter;
    for (const css::beans::PropertyValue& argument : document.As<css::frame::XModel>()->getArgs())
        if (argument.Name == "FilterName")
            argument.Value >>= filter;
    if (!filter.startsWith("MS Word") && !filter.startsWith("MS WinWord"))
        throw css::uno::RuntimeException(ToOUString(QStringLiteral("%1 不是 Word 文档").arg(source)));
    document.Store(docx, PropertiesOf({Property("FilterName", Any(OUString("MS Word 2007 XML")))}));
}

bool Print(const Desktop& desktop, const QString& docx)
{
    const LoadedDocument document(desktop, docx);
    Reference<css::view::XPrintable> printable = document.As<css::view::XPrintable>();
    // A document starts on the default printer; without one its name is empty.
    OUString printer;
    for (const css::beans::PropertyValue& property : printable->getPrinter())
        if (property.Name == "Name")
            property.Value >>= printer;
    if (printer.isEmpty())
        return false;
    SetHeadingOutlineLevels(document);
    printable->print(PropertiesOf({Property("Wait", Any(true))}));
    return true;
}

QString MessageOf(const css::uno::Exception& error)
{
    return ToQString(error.Message);
}

}  // namespace praxel::office::uno
