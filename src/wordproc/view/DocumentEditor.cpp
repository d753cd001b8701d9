/*
 * The widget shows the engine's document as a Qt text document and sends the user's edits to the
 * engine instead of letting the text control change the text. Input is turned into a range of
 * engine positions through map_, applied to the story inside an undo group, and then shown by
 * Refresh, which refills the touched paragraphs or falls back to Rebuild. A rebuild shows a first
 * piece at once and leaves the rest to a timer, so code that needs a later paragraph calls
 * BuildThrough first. The vectors map_, labels_ and pageBreaks_ are indexed by story unit and must
 * change together. While syncing_ is set, changes of the text document count as the view's own;
 * others are taken for stray edits and rebuilt away.
 */
#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/Drawings.h"
#include "wordproc/view/EmbeddedFonts.h"
#include "wordproc/view/Metafile.h"
#include "wordproc/view/TabLeaders.h"
#include "wordproc/view/TextBoxEditor.h"

#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/FormatTargets.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/RangeCopy.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UndoList.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QToolTip>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QTimer>
#include <QElapsedTimer>

#include <cstring>

namespace praxel::wordproc::view {

namespace {

// The first format carries the engine's fragment, the second the mark of the document it was
// copied from. PasteMimeData uses the fragment only when the mark is that of its own document.
constexpr const char* kRangeMime = "application/x-praxel-range";
constexpr const char* kRangeOwnerMime = "application/x-praxel-range-owner";
constexpr int kLargestPictureSide = 2000;  // pixels decoded at most; larger pictures are read scaled

// Draws page and section breaks as a dashed line across the text with their caption.
class BreakLineObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // The width comes from the break's stored width less 8 pixels, but at least 40: a stored 600
    // gives 592, a stored 30 gives 40. A trailing break answers 0, so drawObject has to find its
    // real extent later.
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QFontMetricsF metrics(format.toCharFormat().font());
        const double width = format.property(kBreakTrailingProperty).toBool()
                                 ? 0
                                 : std::max(40.0, format.property(kBreakWidthProperty).toDouble() - 8);
        return {width, metrics.height() * 1.4};
    }

    void drawObject(QPainter* painter, const QRectF& shown, QTextDocument* document, int position,
                    const QTextFormat& format) override
    {
        // A trailing break is laid out with no width, so its right edge is moved to the end of its
        // line here, at drawing time, when the line is already laid out. Where the text fills the
        // line, less than a pixel is left and nothing is drawn.
        QRectF rect = shown;
        if (format.property(kBreakTrailingProperty).toBool())
            rect.setRight(LineEnd(*document, position));
        if (rect.width() < 1)
            return;
        painter->save();
        painter->setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
        const double middle = rect.center().y();
        painter->drawLine(QPointF(rect.left(), middle), QPointF(rect.right(), middle));
        const QString caption = format.property(kBreakCaptionProperty).toString();
        painter->setFont(format.toCharFormat().font());
        // The caption's box is measured with the font just set and widened by 6 pixels on both
        // sides, which leaves a gap between the words and the dashes.
        const QRectF box = painter->boundingRect(rect, Qt::AlignCenter, caption).adjusted(-6, 0, 6, 0);
        // A break after a long line has only the dashes.
        if (box.width() < rect.width()) {
            // The dashes already run across the whole width, so the white box must be painted
            // before the caption: it cuts the gap in the line that the caption then stands in.
            painter->fillRect(box, Qt::white);
            painter->setPen(QColor(0x70, 0x70, 0x70));
            painter->drawText(rect, Qt::AlignCenter, caption);
        }
        painter->restore();
    }

private:
    // Where the line holding position ends, in the document's coordinates.
    static double LineEnd(QTextDocument& document, int position)
    {
        // A line's x is relative to its block, so the block's left edge in the document is added
        // to it. When the layout has no line for the position, the block's right edge stands in.
        const QTextBlock block = document.findBlock(position);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        return line.isValid() ? box.left() + line.x() + line.width() : box.right();
    }
};

// Walks the whole subtree with a stack of its own rather than by recursion, so deep nesting costs
// no call depth. Nodes come off in no particular document order, which does not matter for a
// count. A counted break is not descended into.
int PageBreaksIn(const xml::WordXml& names, pugi::xml_node paragraph)
{
    int breaks = 0;
    std::vector<pugi::xml_node> pending(1, paragraph);
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (!xml::IsElement(child))
                continue;
            const std::string_view local = names.LocalName(child);
            if (local == "lastRenderedPageBreak" || (local == "br" && names.Value(child, "type").value_or("") == "page"))
                ++breaks;
            else
                pending.push_back(child);
        }
    }
    return breaks;
}

// Marks a fragment as the copy of a span of this very document, whose styles it names.
QByteArray OwnerMark(const model::Document& document)
{
    // The mark is the address of the Document object in decimal digits, so it stays the same for
    // as long as that object lives and differs between two documents open in the process at the
    // same time.
    return QByteArray::number(reinterpret_cast<quintptr>(&document));
}

// A picture part's bytes as an image: a metafile drawn by our own reader, any other
// format read by Qt; a null image when neither can.
QImage ReadPicture(const std::string& stored)
{
    if (IsMetafile(stored))
        return DrawMetafile(stored, kLargestPictureSide);
    QByteArray bytes = QByteArray::fromStdString(stored);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The size is asked for before the pixels are decoded, and the scaled size must be set before
    // read(): a picture of 4000 by 3000 is then decoded straight to 2000 by 1500. Where the format
    // does not tell its size beforehand, the picture is read as it is.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > kLargestPictureSide)
        reader.setScaledSize(size.scaled(kLargestPictureSide, kLargestPictureSide, Qt::KeepAspectRatio));
    return reader.read();
}

// True for a unit that belongs to a table and for one that is not a paragraph at all. Callers use
// it to keep such units out of paragraph joins and out of the refilling of paragraphs in place.
bool IsTableUnit(const model::StoryUnit& unit)
{
    return unit.table || unit.kind != model::StoryUnit::Kind::Paragraph;
}

}  // namespace

// Both formats are set together because a paste needs the pair: a fragment without its owner's
// mark is not taken as the document's own.
void SetEngineFragment(QMimeData& data, const model::Document& document, const std::string& fragment)
{
    data.setData(QLatin1String(kRangeMime), QByteArray::fromStdString(fragment));
    data.setData(QLatin1String(kRangeOwnerMime), OwnerMark(document));
}

// Keeps a reference to the engine document, not a share in it, so the document has to outlive this
// object. DocumentEditor passes the one it holds by shared pointer.
EngineTextDocument::EngineTextDocument(model::Document& document, QObject* parent)
    : QTextDocument(parent), document_(document)
{
}

// What follows the scheme in an image's name is the name of the package part. Names without the
// scheme, and resources other than images, go to Qt's own loading.
QVariant EngineTextDocument::loadResource(int type, const QUrl& name)
{
    const QString text = name.toString();
    if (type != QTextDocument::ImageResource || !text.startsWith(QLatin1String(kImageScheme)))
        return QTextDocument::loadResource(type, name);
    const std::string part = text.mid(static_cast<int>(std::strlen(kImageScheme))).toStdString();
    QImage image;
    if (!part.empty() && document_.GetPackage().Has(part))
        image = ReadPicture(document_.GetPackage().Bytes(part));
    if (image.isNull()) {
        // A picture neither reader can draw (a chart, a damaged file): a grey box keeps its place.
        image = QImage(32, 32, QImage::Format_RGB32);
        image.fill(QColor(0xE4, 0xE4, 0xE4));
        QPainter painter(&image);
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(0, 0, 31, 31);
    }
    // The image is kept with the text document, the grey box included, so a part is read once for
    // this text document and not at every paint. Rebuild makes a new text document, and with it
    // the pictures are read again.
    addResource(type, name, image);
    return image;
}

DocumentEditor::DocumentEditor(std::shared_ptr<model::Document> document, QWidget* parent)
    : QTextEdit(parent), document_(std::move(document))
{
    embeddedFonts_ = std::make_unique<EmbeddedFonts>(document_->GetPackage(), document_->MainPartName());
    // The two object handlers belong to the editor and not to a text document, because Rebuild
    // registers the same ones with the layout of every text document it makes.
    breakLines_ = new BreakLineObject(this);
    drawings_ = new DrawingObject(this);
    setAcceptRichText(true);
    setOverwriteMode(false);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Tells the engine of the selection with every caret move. Rebuild and ShowStep read it back
    // from there, since after a change the view's own cursor and map may no longer fit the story.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this]() {
        const auto [start, end] = Selection();
        document_->SetSelection(start, end);
        emit CaretMoved();
        if (caretAtLineEnd_ >= 0 && textCursor().position() != caretAtLineEnd_) {
            caretAtLineEnd_ = -1;
            setCursorWidth(1);
        }
        // Formatting held for typing goes once the caret leaves its place.
        if (!syncing_ && (start != held_.position || end != held_.position))
            held_ = {};
    });
    scale_ = CurrentScale();
    // The rest of a document is built in short pieces, the window taking events between them.
    buildTimer_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop has nothing else waiting. The clock is asked
    // only where the builder calls more(), so a piece may run somewhat beyond its 30 milliseconds.
    buildTimer_->setInterval(0);
    connect(buildTimer_, &QTimer::timeout, this, [this]() {
        if (!building_)
            return;
        constexpr qint64 kPieceMilliseconds = 30;
        QElapsedTimer clock;
        clock.start();
        BuildPiece([&clock] { return clock.elapsed() < kPieceMilliseconds; });
        if (building_->Done())
            EndBuild();
    });
    // Comes last in the constructor: it uses the scale, the fonts, both object handlers and the
    // timer set up above.
    Rebuild();
}

DocumentEditor::~DocumentEditor() = default;

// Starts from the present scale, so zoom and text width are kept and only the pixels per point
// change. A screen of 96 dots per inch gives 96 / 72, about 1.33; the same is assumed when there
// is no screen.
ViewScale DocumentEditor::CurrentScale() const
{
    ViewScale scale = scale_;
    const QScreen* screen = QGuiApplication::primaryScreen();
    scale.pixelsPerPoint = (screen ? screen->logicalDotsPerInchX() : 96.0) / 72.0;
    return scale;
}

// The builder gets its own copy of the labels but refers to formats_, numbering_ and the fonts'
// families. It must therefore not outlive the FormatResolver and ListNumbering it was made with,
// and after labels_ changes a builder under way needs SetLabels again.
DocumentBuilder DocumentEditor::MakeBuilder()
{
    DocumentBuilder builder(*document_, *formats_, *numbering_, scale_);
    builder.SetLabels(labels_);
    builder.SetEmbeddedFamilies(&embeddedFonts_->Families());
    return builder;
}

// A change outside syncing_ was made by the text control itself and the engine knows nothing of
// it. It is only noted here; keyPressEvent and inputMethodEvent rebuild after Qt's own handling of
// the event has returned.
void DocumentEditor::DocumentContentsChanged()
{
    if (!syncing_)
        strayChange_ = true;
}

// Answers true just for the first change since the view was last up to date, so a caller can act
// once for a run of changes. The view's own edits are left out, as they refresh what they touch
// themselves.
bool DocumentEditor::MarkStale()
{
    if (ownEdit_ || stale_)
        return false;
    stale_ = true;
    return true;
}

// Does the rebuild that MarkStale put off, and answers whether there was one to do. Rebuild clears
// the flag.
bool DocumentEditor::CatchUp()
{
    if (!stale_)
        return false;
    Rebuild();
    return true;
}

// Makes the text document and all that is derived from the story anew: formats, numbering, labels,
// map, bands, text boxes, page breaks and editable spans. The new document is filled with its
// first piece while detached and only then takes the old one's place; selection and scroll
// position are read at the start and put back at the end.
void DocumentEditor::Rebuild()
{
    stale_ = false;
    // The build under way is of the document as it was (and of the formats it reads).
    building_.reset();
    // The engine's selection, kept with every caret move: the view's own map may no longer
    // fit the story (after an undo).
    const int last = document_->Main().Length() - 1;
    // The last place for a caret is before the story's final mark, hence Length() - 1. Clamping
    // the end from start upwards keeps the pair in order when the story has become shorter: with
    // last at 40, a selection of 35 to 60 becomes 35 to 40. The story must hold at least one
    // character, or the bounds would cross.
    const int start = std::clamp(document_->SelectionStart(), 0, last);
    const int end = std::clamp(document_->SelectionEnd(), start, last);
    const int scroll = verticalScrollBar()->value();
    // The protection may have changed with the document (an undo, a change through the
    // engine): the view enforces what the document holds now.
    protection_ = model::EnforcedProtection(*document_);
    // Stays set until the new document is in place. BuildPiece sets the flag too, but puts back
    // the value it found, so it does not clear it here.
    syncing_ = true;
    // Parts may have been read anew (an undo gives them back earlier bytes): read the styles
    // and lists again.
    formats_ = std::make_unique<model::FormatResolver>(document_->GetPackage(), document_->MainPartName());
    numbering_ = std::make_unique<model::ListNumbering>(document_->GetPackage(), document_->MainPartName());
    DocumentBuilder builder(*document_, *formats_, *numbering_, scale_);
    labels_ = builder.Labels();
    builder.SetLabels(labels_);
    // PageTextWidth answers for the present zoom, so dividing by the zoom gives the width at 100
    // %. With a viewport of 924 pixels, a zoom of 2 and a text width of 1200, that is 600, and
    // (924 - 24) / 600 gives a zoom of 1.5. The 24 pixels are the document's margin of 12 on both
    // sides.
    if (fitWidth_)
        scale_.zoom = std::max(0.1, (viewport()->width() - 24) / (builder.PageTextWidth() / scale_.zoom));
    // The builder above keeps its own copy of the scale from before the zoom was fitted, so the
    // text width is asked of a new one.
    scale_.textWidth = DocumentBuilder(*document_, *formats_, *numbering_, scale_).PageTextWidth();
    // A new text document each time: a cleared one keeps formats that point to the tables
    // and frames it had, and it is built faster while no view lays it out.
    auto* fresh = new EngineTextDocument(*document_, this);
    // Undo belongs to the engine's undo list. The text document must keep no steps of its own, as
    // they would change the view and leave the story as it was.
    fresh->setUndoRedoEnabled(false);
    fresh->documentLayout()->registerHandler(kBreakLineObject, breakLines_);
    fresh->documentLayout()->registerHandler(kDrawingObject, drawings_);
    QTextOption option = fresh->defaultTextOption();
    // 420 twips are 21 points, which is 28 pixels at 96 dots per inch and a zoom of 1.
    option.setTabStopDistance(scale_.PixelsOfTwips(420));
    fresh->setDefaultTextOption(option);
    fresh->setDocumentMargin(12);
    reach_ = {};
    bands_.clear();
    // The caret leaves a text box the view shows no more (an edit of the box opens it again).
    CloseTextBox();
    textBoxes_.clear();
    model::Story& story = document_->Main();
    // One empty entry per unit, to be filled as the build reaches it. Until then the entry's block
    // is not valid, which is how RebuildUnits and Refresh tell that a paragraph is not shown yet.
    map_.Assign(std::vector<UnitInView>(story.UnitCount()));
    building_ = std::make_unique<DocumentBuilder>(MakeBuilder());
    building_->Start(*fresh);
    // The first screen and more (a few pages of text) before the view shows it.
    constexpr int kFirstCharacters = 6000;
    constexpr int kFirstBlocks = 300;
    BuildPiece([fresh] { return fresh->characterCount() < kFirstCharacters && fresh->blockCount() < kFirstBlocks; });
    EngineTextDocument* old = text_;
    // Set before setDocument, so that a handler running during the switch maps positions in the
    // new text document and not in the old one.
    text_ = fresh;
    // The shading of editable ranges holds cursors into the old text document: they go
    // before it does (they are drawn anew below).
    setExtraSelections({});
    setDocument(text_);
    // Not deleted here: a rebuild from a resize can run while Qt walks the editor's
    // children to show them, and the old document is one of them.
    if (old)
        old->deleteLater();
    // The first piece may have widened reach_ while its document was not yet shown, and BuildPiece
    // sets the wrap width only for the document on screen. It is therefore set here.
    setLineWrapColumnOrWidth(WrapWidth());
    connect(text_, &QTextDocument::contentsChange, this, [this](int, int, int) { DocumentContentsChanged(); });
    // Counted from the engine's paragraphs and not from the view, so page numbers cover the whole
    // story while its later part is still being built.
    pageBreaks_.assign(story.UnitCount(), 0);
    for (size_t i = 0; i < story.UnitCount(); ++i)
        if (story.Unit(i).kind == model::StoryUnit::Kind::Paragraph)
            pageBreaks_[i] = PageBreaksIn(story.Names(), story.Unit(i).node);
    syncing_ = false;
    strayChange_ = false;
    UpdatePermissions();
    // Select builds on when the caret lies beyond the first piece, and that may finish the build
    // and reset building_. For this reason the pointer is tested again below before it is used.
    Select(start, end);
    verticalScrollBar()->setValue(scroll);
    if (building_ && building_->Done())
        EndBuild();
    else if (building_)
        buildTimer_->start();
}

// Lets the builder write on while more() answers true, then takes over what it finished: the
// units' maps, the bands, the text boxes and the reach beyond the column. The builder must still
// exist when this is called; ending a finished build is left to the caller.
void DocumentEditor::BuildPiece(const std::function<bool()>& more)
{
    const QScopedValueRollback syncing(syncing_, true);
    DocumentBuilder::Built built = building_->BuildMore(more);
    // The finished units come as one run from built.first, so the entry for the third of them goes
    // to built.first + 2.
    for (size_t i = 0; i < built.units.size(); ++i)
        map_.At(built.first + i) = std::move(built.units[i]);
    // Positions in the part of a paragraph shown so far are where they will stay.
    if (built.open)
        map_.At(building_->NextUnit()) = std::move(*built.open);
    for (BandInView& band : building_->TakeBands()) {
        bands_.push_back({band.part, PositionMap(), band.section});
        bands_.back().map.Assign(std::move(band.units));
    }
    AdoptTextBoxes(*building_);
    // Room on either side for what stands outside the text column, which keeps its width:
    // it grows as the build reaches wider tables and drawings.
    const Overhang& reach = building_->Reach();
    // A new format of the root frame lays out the whole text again, so it is set only when the
    // reach has changed.
    if (reach.left == reach_.left && reach.right == reach_.right)
        return;
    reach_ = reach;
    QTextDocument& text = building_->Target();
    QTextFrameFormat root = text.rootFrame()->frameFormat();
    root.setLeftMargin(text.documentMargin() + reach_.left);
    root.setRightMargin(text.documentMargin() + reach_.right);
    text.rootFrame()->setFrameFormat(root);
    if (&text == text_)
        setLineWrapColumnOrWidth(WrapWidth());
}

// Makes sure the unit is built to its end. NextUnit stays at a paragraph until it is complete, so
// a unit begun but not finished is still written on. Nothing happens when the unit is already done
// or no build is under way.
void DocumentEditor::BuildThrough(size_t unit)
{
    if (!building_ || building_->NextUnit() > unit)
        return;
    BuildPiece([this, unit] { return building_->NextUnit() <= unit; });
    if (building_->Done())
        EndBuild();
}

// Builds all that is left in one go, however long it takes. Used where a change may reach any part
// of the story.
void DocumentEditor::FinishBuild()
{
    if (!building_)
        return;
    BuildPiece([] { return true; });
    EndBuild();
}

// Once building_ is empty the whole story counts as shown. Callers must not use the builder after
// this, since it is gone.
void DocumentEditor::EndBuild()
{
    building_.reset();
    buildTimer_->stop();
    // The editable ranges beyond the first screen are shaded now that they are shown.
    UpdateShading();
    emit ViewBuilt();
}

int DocumentEditor::ToEngine(int viewPosition) const
{
    return map_.ToEngine(document_->Main(), *text_, viewPosition);
}

int DocumentEditor::ToView(int position) const
{
    return map_.ToView(document_->Main(), position);
}

// Answers engine positions in ascending order, whichever way the user dragged, so the side the
// caret is on is lost.
std::pair<int, int> DocumentEditor::Selection() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasComplexSelection() && cursor.currentTable()) {
        // A selection across cells covers whole cells: from the first one's start to the last one's end.
        int row = -1, rows = 0, column = -1, columns = 0;
        // For 2 rows and 3 columns selected from row 1, column 0, the range runs from the start of
        // cell (1, 0) to the end of cell (2, 2). When no cells are reported, row and column keep a
        // negative value and the plain anchor and position are used.
        cursor.selectedTableCells(&row, &rows, &column, &columns);
        const QTextTable* table = cursor.currentTable();
        if (row >= 0 && column >= 0) {
            const int start = ToEngine(table->cellAt(row, column).firstPosition());
            const int end = ToEngine(table->cellAt(row + rows - 1, column + columns - 1).lastPosition());
            return {std::min(start, end), std::max(start, end)};
        }
    }
    const int anchor = ToEngine(cursor.anchor());
    const int position = ToEngine(cursor.position());
    return {std::min(anchor, position), std::max(anchor, position)};
}

int DocumentEditor::Caret() const
{
    return ToEngine(textCursor().position());
}

// Takes engine positions and leaves the caret at end, with the anchor at start. Setting the cursor
// also runs the handler from the constructor, which tells the engine of the new selection.
void DocumentEditor::Select(int start, int end)
{
    // The selection is shown first (a very long paragraph is not built to its end for a
    // caret in the part already shown).
    const model::Story::Location location = document_->Main().Locate(std::max(start, end));
    if (building_ && !building_->Wrote(location.unit, location.offset))
        BuildThrough(location.unit);
    QTextCursor cursor(text_);
    // Converted only after the build above, because a position in a paragraph not yet written has
    // no place in the text document.
    cursor.setPosition(ToView(start));
    cursor.setPosition(ToView(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void DocumentEditor::SetCaret(int position)
{
    Select(position, position);
}

void DocumentEditor::ScrollToPosition(int position)
{
    SetCaret(position);
    // The caret's rectangle is relative to the viewport, so its top is added to the present scroll
    // value: with a value of 1000 and the caret at 300, the new value is 1292 and the caret stands
    // 8 pixels below the upper edge. The scroll bar itself limits the value at the document's end.
    const QRect caret = cursorRect();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + caret.top() - 8);
}

// Answers false so that callers can return its result. The reason stays in lastRefusal_ until a
// later action clears or replaces it.
bool DocumentEditor::Refuse(const QString& reason)
{
    lastRefusal_ = reason;
    emit StatusMessage(reason);
    return false;
}

namespace {

// Why the protection refuses a change outside the spans it leaves open.
QString RefusalUnder(model::ProtectionKind protection)
{
    switch (protection) {
    case model::ProtectionKind::Forms:
        return QStringLiteral("文档受保护，只能填写窗体域。");
    case model::ProtectionKind::TrackedChanges:
        return QStringLiteral("文档受保护，只能以修订方式修改，本视图不能修改它。");
    default:
        return QStringLiteral("文档受保护，只能在可编辑区域（底纹标出）内修改。");
    }
}

}  // namespace

// The range must lie within a single open span. One that begins in one span and ends in another is
// refused, as it takes in what lies between them. Refusing also reports the reason, so callers
// just return.
bool DocumentEditor::Allowed(int start, int end)
{
    if (protection_ == model::ProtectionKind::None || model::WithinOneSpan(editable_, start, end))
        return true;
    return Refuse(RefusalUnder(protection_));
}

// The spans hold story positions, which shift with every edit, so they are read again from the
// document and not adjusted.
void DocumentEditor::UpdatePermissions()
{
    editable_ = model::OpenSpans(protection_, document_->Main());
    UpdateShading();
}

// The new list replaces the earlier shading altogether; with no open spans it clears it. The spans
// are mapped through map_, so this must run again when later paragraphs become visible.
void DocumentEditor::UpdateShading()
{
    QList<QTextEdit::ExtraSelection> shaded;
    for (const model::Span& span : editable_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(text_);
        selection.cursor.setPosition(ToView(span.start));
        selection.cursor.setPosition(ToView(span.end), QTextCursor::KeepAnchor);
        selection.format.setBackground(QColor(0xFF, 0xF3, 0xC4));
        shaded << selection;
    }
    setExtraSelections(shaded);
}

// The common path for edits of the main story. Start and end are positions before the edit; the
// callback changes the engine's story only and answers where the caret goes in positions after it.
// A refusal comes before anything is changed.
bool DocumentEditor::Perform(int start, int end, const std::function<int()>& edit)
{
    if (CaretInBand() || CaretInTextBox())
        return Refuse(QStringLiteral("页眉页脚和文本框中只能输入和删除文字。"));
    if (!Allowed(start, end))
        return false;
    lastRefusal_.clear();
    model::Story& story = document_->Main();
    const auto units = [&story](size_t unit) -> const model::StoryUnit& { return story.Unit(unit); };
    // Taken before the edit: Refresh learns from the difference how many paragraphs came or went.
    const size_t oldCount = story.UnitCount();
    size_t first = story.Locate(start).unit;
    size_t last = story.UnitSpan(start, std::max(start, end)).second;
    // A deleted mark joins the paragraph after it, which is rebuilt as well.
    if (last + 1 < oldCount && !IsTableUnit(units(last + 1)))
        ++last;
    // The build still to come goes on after the paragraphs the edit reaches.
    BuildThrough(last + 1);
    // Counting the labels again covers the whole story, so it is done only when a touched
    // paragraph had a label before the edit or, by InList below, is in a list after it.
    bool listsMayChange = false;
    for (size_t i = first; i <= last && !listsMayChange; ++i)
        listsMayChange = !labels_.empty() && i < labels_.size() && !labels_[i].isEmpty();
    int caret = start;
    // Covers the refresh below as well as the edit itself, so that notices of the engine's change
    // do not mark the view stale through MarkStale.
    const QScopedValueRollback ownEdit(ownEdit_, true);
    // Leaving this block ends the undo group, also when the edit throws: the group is closed by
    // the unwinding before the handler rebuilds the view.
    try {
        // One user action is one step of the engine's undo list.
        const model::UndoGroup step(document_->Undo());
        caret = edit();
        document_->Undo().MarkCaret(start, caret);
    } catch (const std::exception& error) {
        // The engine refused part of the edit: show the document as it now is.
        document_->Changed();
        Rebuild();
        return Refuse(QStringLiteral("编辑没有完成：") + QString::fromUtf8(error.what()));
    }
    document_->Changed();
    // Adding the new count before taking off the old one keeps the unsigned sum from wrapping
    // below zero: with last at 5 and a story going from 10 units to 11, the range ends at 6.
    listsMayChange = listsMayChange || InList(first, last + story.UnitCount() - oldCount);
    // The view is refreshed before the caret is set, because the caret is a position in the
    // changed story and needs the new map.
    Refresh(first, last, oldCount, listsMayChange);
    SetCaret(caret);
    emit Edited();
    return true;
}

// Compares the block at the position with the block of every band paragraph and answers the band's
// index, or -1 in the main story.
int DocumentEditor::BandAt(int viewPosition) const
{
    if (bands_.empty() || !text_)
        return -1;
    const QTextBlock block = text_->findBlock(viewPosition);
    for (size_t i = 0; i < bands_.size(); ++i)
        for (size_t unit = 0; unit < bands_[i].map.Size(); ++unit)
            if (bands_[i].map.At(unit).block == block)
                return static_cast<int>(i);
    return -1;
}

// The position counts within the band's own part, not in the main story. An index past the end is
// passed over: after a rebuild the bands of later sections may not be built yet.
void DocumentEditor::SetBandCaret(size_t band, int position)
{
    if (band >= bands_.size())
        return;
    QTextCursor cursor(text_);
    cursor.setPosition(bands_[band].map.ToView(document_->PartStory(bands_[band].part), position));
    setTextCursor(cursor);
}

// The shared part of editing in a band and in a text box. The caller's SideStory supplies the
// story, its map, text and cursor, a test of which view positions belong to it, and a wrapper that
// runs the change. The result names the units the edit reached, in the numbering before it, and
// the new caret; it is empty when nothing was changed or the edit failed.
std::optional<DocumentEditor::SideEditDone> DocumentEditor::EditSideStory(const SideStory& side, SideEdit kind,
                                                                         const QString& text)
{
    model::Story& story = side.story;
    const QTextCursor& cursor = side.cursor;
    const auto toEngine = [&](int view) { return side.map.ToEngine(story, side.text, view); };
    int start = toEngine(std::min(cursor.anchor(), cursor.position()));
    int end = toEngine(std::max(cursor.anchor(), cursor.position()));
    if (start == end && (kind == SideEdit::Backspace || kind == SideEdit::Delete)) {
        // One character, as the view steps over it (hidden field characters go with it).
        QTextCursor step = cursor;
        step.movePosition(kind == SideEdit::Backspace ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter);
        if (!side.holds(step.position()))
            return std::nullopt;  // the story's first or last character
        (kind == SideEdit::Backspace ? start : end) = toEngine(step.position());
        // The step in the view may map back to the same engine position. Then one engine character
        // is taken instead, before the caret for Backspace and after it for Delete.
        if (start == end)
            (kind == SideEdit::Backspace ? start : end) += kind == SideEdit::Backspace ? -1 : 1;
        // An end at Length() would take in the story's final mark, which has to stay.
        if (start < 0 || end >= story.Length())
            return std::nullopt;
    }
    if (story.Text(start, end).contains(QChar(model::control::kCellEnd))) {
        Refuse(QStringLiteral("单元格和表格行的结束标记不能删除。"));
        return std::nullopt;
    }
    // The paragraphs the edit reaches (a deleted mark joins the one after it).
    SideEditDone done;
    done.oldCount = story.UnitCount();
    done.first = story.Locate(start).unit;
    done.oldLast = story.UnitSpan(start, std::max(start, end)).second;
    if (done.oldLast + 1 < done.oldCount && !IsTableUnit(story.Unit(done.oldLast + 1)))
        ++done.oldLast;
    int caret = start;
    const QScopedValueRollback ownEdit(ownEdit_, true);
    try {
        const model::UndoGroup step(document_->Undo());
        side.record([&]() {
            // Every kind of edit first removes the range: for typing and Enter it is the selection
            // they replace. What is inserted then goes to start, where the removed text began.
            model::DeleteRange(story, start, end);
            if (kind == SideEdit::Type)
                caret = model::InsertText(story, start, text);
            else if (kind == SideEdit::Enter)
                caret = model::InsertParagraphMark(story, start);
        });
    } catch (const std::exception& error) {
        document_->Changed();
        // The rebuild clears bands_ and textBoxes_, and with them the map and text that side
        // refers to. Nothing of side may be used from here on.
        Rebuild();
        Refuse(QStringLiteral("编辑没有完成：") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    lastRefusal_.clear();
    document_->Changed();
    done.caret = caret;
    return done;
}

// Called with the caret in a band, so BandAt finds one. Any kind of protection refuses the edit
// here; the open spans are those of the main story and are not asked.
bool DocumentEditor::EditInBand(SideEdit kind, const QString& text)
{
    if (protection_ != model::ProtectionKind::None)
        return Refuse(QStringLiteral("文档受保护，页眉页脚不能修改。"));
    const int band = BandAt(textCursor().position());
    const Band& shown = bands_[static_cast<size_t>(band)];
    const std::optional<SideEditDone> done = EditSideStory(
        {document_->PartStory(shown.part), shown.map, *text_, textCursor(),
         [&](int view) { return BandAt(view) == band; }, [](const std::function<void()>& edit) { edit(); }},
        kind, text);
    if (!done)
        return false;
    // The part may show in several bands: each shows the edit, the caret stays in this one.
    if (!RefreshBands(bands_[static_cast<size_t>(band)].part, done->first, done->oldLast, done->oldCount))
        Rebuild();
    SetBandCaret(static_cast<size_t>(band), done->caret);
    emit Edited();
    return true;
}

// The rebuild empties textBoxes_, so an index into it does not survive the edit. The box is
// remembered by its place among the boxes shown, and OpenTextBox finds it again by that place.
bool DocumentEditor::EditInTextBox(SideEdit kind, const QString& text)
{
    if (protection_ != model::ProtectionKind::None)
        return Refuse(QStringLiteral("文档受保护，文本框不能修改。"));
    const std::vector<size_t> shown = ShownTextBoxes();
    const auto index = static_cast<size_t>(std::find(shown.begin(), shown.end(), openBox_) - shown.begin());
    TextBox& box = textBoxes_[openBox_];
    // The box's text is part of its anchor paragraph: the edit is recorded as a change of
    // that paragraph, which undo takes back with the paragraph.
    const std::optional<SideEditDone> done = EditSideStory(
        {box.story->Text(), box.map, *box.text, boxEditor_->textCursor(), [](int) { return true; },
         [&box](const std::function<void()>& edit) { box.story->Edit(edit); }},
        kind, text);
    if (!done)
        return false;
    Rebuild();
    OpenTextBox(index, done->caret);
    emit Edited();
    return true;
}

void DocumentEditor::AdoptTextBoxes(DocumentBuilder& builder)
{
    // Boxes of paragraphs built again stay behind with their old documents, which no drawing
    // shows any more: they are never shown again and go with the next full rebuild.
    for (TextBoxInView& built : builder.TakeTextBoxes()) {
        textBoxes_.push_back({std::move(built.story), built.text, PositionMap()});
        textBoxes_.back().map.Assign(std::move(built.units));
    }
}

// Answers indexes into textBoxes_ in the order the drawings stand. A box is recognised by its text
// document, which leaves out those whose paragraph has since been built again with new documents.
std::vector<size_t> DocumentEditor::ShownTextBoxes() const
{
    std::vector<size_t> shown;
    for (const PlacedDrawing& placed : PlacedDrawings(*text_, QRectF(QPointF(0, 0), text_->size())))
        for (const DrawingShape& shape : placed.drawing->shapes)
            for (size_t i = 0; i < textBoxes_.size(); ++i)
                if (shape.text && textBoxes_[i].text == shape.text)
                    shown.push_back(i);
    return shown;
}

// There is no flag of its own for an open box: it is open for as long as its editor is visible, so
// hiding the editor is what closes it.
bool DocumentEditor::CaretInTextBox() const
{
    return boxEditor_ && boxEditor_->isVisible();
}

model::Story* DocumentEditor::TextBoxStory()
{
    return CaretInTextBox() ? &textBoxes_[openBox_].story->Text() : nullptr;
}

void DocumentEditor::CloseTextBox()
{
    if (!CaretInTextBox())
        return;
    boxEditor_->hide();
    setFocus();
}

// The index counts the boxes shown, not the entries of textBoxes_, and the position is one in the
// box's own story. Answers false when there is no such box or its area is not found.
bool DocumentEditor::OpenTextBox(size_t index, int position)
{
    const std::vector<size_t> shown = ShownTextBoxes();
    if (index >= shown.size())
        return false;
    const TextBox& box = textBoxes_[shown[index]];
    const std::optional<TextBoxArea> area = FindTextBox(*text_, box.text, QRectF(QPointF(0, 0), text_->size()));
    if (!area)
        return false;
    if (!boxEditor_)
        boxEditor_ = new TextBoxEditor(*this, viewport());
    // The small editor works on a copy, so the document the drawing paints with stays as it is.
    // Margin and width are taken over so that lines break as in the drawing, and as the copy has
    // the same characters, the box's map holds for it too.
    QTextDocument* copy = box.text->clone();
    copy->setDocumentMargin(box.text->documentMargin());
    copy->setTextWidth(box.text->textWidth());
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    openBox_ = shown[index];
    // The area is found in the document's coordinates; taking off the scroll values turns it into
    // the viewport's, where the editor stands as a child.
    boxEditor_->Show(copy, area->inner.translated(-scroll), area->background,
                     box.map.ToView(box.story->Text(), position));
    return true;
}

// A left click in a text box opens it with the caret under the pointer. Any other click, or one on
// a box that cannot be opened, closes an open box and goes on to the text control.
void DocumentEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const std::optional<TextBoxArea> area =
        event->button() == Qt::LeftButton ? TextBoxAt(*text_, point) : std::nullopt;
    if (area) {
        const std::vector<size_t> shown = ShownTextBoxes();
        for (size_t i = 0; i < shown.size(); ++i) {
            const TextBox& box = textBoxes_[shown[i]];
            if (box.text != area->text)
                continue;
            // The hit test wants a point relative to the box's own text, hence the corner is taken
            // off. It may answer -1, which is raised to 0, the start of the text.
            const int view = area->text->documentLayout()->hitTest(point - area->inner.topLeft(), Qt::FuzzyHit);
            if (OpenTextBox(i, box.map.ToEngine(box.story->Text(), *area->text, std::max(0, view))))
                return;
        }
    }
    CloseTextBox();
    QTextEdit::mousePressEvent(event);
}

void DocumentEditor::scrollContentsBy(int dx, int dy)
{
    // The text box's editor is a widget over the viewport and not part of the text, so it is moved
    // by the same distance as the text beneath it.
    QTextEdit::scrollContentsBy(dx, dy);
    if (CaretInTextBox())
        boxEditor_->move(boxEditor_->pos() + QPoint(dx, dy));
}

// Shows an edit of a header or footer part in all its bands without a full rebuild. All conditions
// are checked before the first change, so an answer of false leaves the bands untouched and the
// caller can rebuild.
bool DocumentEditor::RefreshBands(const std::string& part, size_t first, size_t oldLast, size_t oldCount)
{
    model::Story& story = document_->PartStory(part);
    // The last edited unit in the new numbering: with oldLast at 3 and a part going from 5 units
    // to 6 it is 4. It is signed because removals can push it below first.
    const long newLast = static_cast<long>(oldLast) + static_cast<long>(story.UnitCount()) - static_cast<long>(oldCount);
    if (newLast < static_cast<long>(first) || newLast >= static_cast<long>(story.UnitCount()))
        return false;
    for (size_t i = first; i <= static_cast<size_t>(newLast); ++i)
        if (IsTableUnit(story.Unit(i)))
            return false;
    // Only plain paragraphs are filled again in place; a band's table is built anew whole.
    const auto plain = [first, oldLast, oldCount](const PositionMap& map) {
        if (map.Size() != oldCount)
            return false;
        for (size_t i = first; i <= oldLast; ++i)
            if (!map.At(i).block.isValid() || QTextCursor(map.At(i).block).currentTable())
                return false;
        return true;
    };
    if (!std::all_of(bands_.begin(), bands_.end(), [&](const Band& band) { return band.part != part || plain(band.map); }))
        return false;
    const QScopedValueRollback syncing(syncing_, true);
    QTextCursor batch(text_);
    batch.beginEditBlock();
    for (Band& band : bands_) {
        if (band.part != part)
            continue;
        QTextCursor cursor(text_);
        // The selection runs from the start of the first edited paragraph to the end of the last,
        // so removing it leaves one empty block. BuildBandParagraphs needs just that to write the
        // first paragraph into.
        cursor.setPosition(band.map.At(first).block.position());
        cursor.setPosition(band.map.At(oldLast).End(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        DocumentBuilder builder = MakeBuilder();
        band.map.Replace(first, oldLast - first + 1,
                         builder.BuildBandParagraphs(cursor, {band.part, {}, band.section}, first, static_cast<size_t>(newLast)));
    }
    batch.endEditBlock();
    return true;
}

// Asks the paragraphs' resolved format, so numbering that comes from a style counts as well as the
// paragraph's own. A last unit past the end of the story is allowed.
bool DocumentEditor::InList(size_t first, size_t last)
{
    model::Story& story = document_->Main();
    for (size_t i = first; i <= last && i < story.UnitCount(); ++i) {
        const model::StoryUnit& unit = story.Unit(i);
        if (unit.kind == model::StoryUnit::Kind::Paragraph && formats_->Paragraph(story.Names(), unit.node).numId != 0)
            return true;
    }
    return false;
}

// Shows a change of units first..oldLast, counted as before the edit, with the least rebuilding.
// The same number of paragraphs is refilled in place, a changed number is replaced as one stretch,
// and tables, section breaks or paragraphs without a place in the view lead to a full rebuild.
void DocumentEditor::Refresh(size_t first, size_t oldLast, size_t oldCount, bool listsMayChange)
{
    model::Story& story = document_->Main();
    const auto units = [&story](size_t unit) -> const model::StoryUnit& { return story.Unit(unit); };
    const long delta = static_cast<long>(story.UnitCount()) - static_cast<long>(oldCount);
    const long newLast = static_cast<long>(oldLast) + delta;
    // The edit lies before the unit the builder goes on with, as Perform has built through it. The
    // builder's next unit moves by the same number, or it would write a paragraph twice or leave
    // one out.
    if (building_)
        building_->Shift(delta);
    auto plain = [&](size_t from, size_t to) {
        for (size_t i = from; i <= to; ++i) {
            if (IsTableUnit(units(i)) || story.Names().Child(story.Names().Child(units(i).node, "pPr"), "sectPr"))
                return false;
        }
        return true;
    };
    // When the number of units changed, all the old ones must be shown in blocks outside tables,
    // since the whole stretch is cut out. When it did not, cells are fine too and only paragraphs
    // need a valid block.
    bool oldPlain = true;
    for (size_t i = first; i <= oldLast && oldPlain; ++i) {
        if (i >= map_.Size())
            oldPlain = false;
        else if (delta != 0)
            oldPlain = map_.At(i).block.isValid() && !QTextCursor(map_.At(i).block).currentTable();
        else if (units(i).kind == model::StoryUnit::Kind::Paragraph)
            oldPlain = map_.At(i).block.isValid();
    }
    if (newLast < static_cast<long>(first) || static_cast<size_t>(newLast) >= story.UnitCount() || !oldPlain) {
        Rebuild();
        return;
    }
    if (delta != 0 && !plain(first, static_cast<size_t>(newLast))) {
        Rebuild();
        return;
    }
    if (delta != 0 || listsMayChange) {
        DocumentBuilder builder(*document_, *formats_, *numbering_, scale_);
        std::vector<QString> labels = builder.Labels();
        // Labels that changed outside the edited paragraphs are rebuilt too.
        std::vector<size_t> relabelled;
        for (size_t i = 0; i < labels.size(); ++i) {
            const bool edited = i >= first && static_cast<long>(i) <= newLast;
            // Labels after the edited stretch are compared with those of the same paragraph before
            // the edit. With one paragraph added and newLast at 6, unit 9 was unit 8.
            const size_t old = static_cast<long>(i) > newLast ? static_cast<size_t>(static_cast<long>(i) - delta) : i;
            if (!edited && old < labels_.size() && labels_[old] != labels[i])
                relabelled.push_back(i);
        }
        // Replaced before anything is built, as MakeBuilder hands labels_ to the builders. The
        // edited stretch then goes first: relabelled holds new unit numbers, and they fit map_
        // only after that.
        labels_ = std::move(labels);
        RebuildUnits(first, static_cast<size_t>(newLast), oldLast);
        for (size_t unit : relabelled)
            RebuildUnits(unit, unit, unit);
    } else {
        RebuildUnits(first, static_cast<size_t>(newLast), oldLast);
    }
    // The builder of the remaining paragraphs works from its own copy, which still has the labels
    // from before the edit.
    if (building_)
        building_->SetLabels(labels_);
    UpdatePermissions();
}

// Expects map_ and pageBreaks_ in the numbering from before the edit and leaves them in the new
// one. First..last are the units as they are now, first..oldLast those they replace.
void DocumentEditor::RebuildUnits(size_t first, size_t last, size_t oldLast)
{
    model::Story& story = document_->Main();
    const auto units = [&story](size_t unit) -> const model::StoryUnit& { return story.Unit(unit); };
    syncing_ = true;
    // One change for the layout: every change lays out again all that follows it.
    QTextCursor batch(text_);
    batch.beginEditBlock();
    if (last == oldLast) {
        // The same paragraphs: each block is filled again where it is (cells included).
        for (size_t i = first; i <= last; ++i) {
            // A paragraph the build has not finished is left to it.
            if (units(i).kind != model::StoryUnit::Kind::Paragraph || !map_.At(i).block.isValid() ||
                (building_ && i >= building_->NextUnit()))
                continue;
            const QTextBlock block = map_.At(i).block;
            // A drawing floated before the paragraph goes with it and is floated again.
            const int start = DocumentBuilder::ParagraphStart(block);
            // Asked before the removal: a paragraph shown in several blocks loses its first.
            const bool afterBlock = start != block.position();
            QTextCursor cursor(text_);
            cursor.setPosition(start);
            cursor.setPosition(map_.At(i).End(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            DocumentBuilder builder = MakeBuilder();
            std::vector<UnitInView> fresh = builder.BuildParagraphs(cursor, i, i, afterBlock);
            map_.Replace(i, 1, std::move(fresh));
            AdoptTextBoxes(builder);
            pageBreaks_.at(i) = PageBreaksIn(story.Names(), units(i).node);
        }
    } else {
        // With a changed number of paragraphs there is no pairing of old and new blocks, so the
        // whole old stretch is removed at once and the new paragraphs are written in its place.
        const QTextBlock firstBlock = map_.At(first).block;
        const int start = DocumentBuilder::ParagraphStart(firstBlock);
        const bool afterBlock = start != firstBlock.position();
        QTextCursor cursor(text_);
        cursor.setPosition(start);
        cursor.setPosition(map_.At(oldLast).End(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        DocumentBuilder builder = MakeBuilder();
        map_.Replace(first, oldLast - first + 1, builder.BuildParagraphs(cursor, first, last, afterBlock));
        AdoptTextBoxes(builder);
        std::vector<int> breaks;
        for (size_t i = first; i <= last; ++i)
            breaks.push_back(PageBreaksIn(story.Names(), units(i).node));
        // Keeps one entry per unit: when a paragraph at 2 is split into 2 and 3, its one entry is
        // taken out and two are put in. Otherwise the page counts after it would belong to the
        // wrong paragraphs.
        pageBreaks_.erase(pageBreaks_.begin() + static_cast<std::ptrdiff_t>(first),
                          pageBreaks_.begin() + static_cast<std::ptrdiff_t>(oldLast + 1));
        pageBreaks_.insert(pageBreaks_.begin() + static_cast<std::ptrdiff_t>(first), breaks.begin(), breaks.end());
    }
    // Qt reports the gathered changes when the edit block ends, so this must come while syncing_
    // is still set. The other way round, the view's own change would be taken for a stray edit.
    batch.endEditBlock();
    syncing_ = false;
}

// ---- edits ----

bool DocumentEditor::TypeText(const QString& text)
{
    if (CaretInTextBox())
        return EditInTextBox(SideEdit::Type, text);
    if (CaretInBand())
        return EditInBand(SideEdit::Type, text);
    const auto [start, end] = Selection();
    if (text.isEmpty())
        return false;
    // Formats chosen with no selection wait for the next typed text. They are taken out here and
    // applied below to just the characters inserted, from start to the new caret, inside the same
    // undo step.
    const std::vector<RunFormat> formats = TakeHeldFormats(start, end);
    return Perform(start, end, [&, start = start, end = end]() {
        model::Story& story = document_->Main();
        model::DeleteRange(story, start, end);
        const int caret = model::InsertText(story, start, text);
        for (const RunFormat& format : formats)
            format(story, start, caret);
        return caret;
    });
}

bool DocumentEditor::DeleteSelection()
{
    const auto [start, end] = Selection();
    if (start == end)
        return false;
    return Perform(start, end, [&, start = start, end = end]() {
        model::DeleteRange(document_->Main(), start, end);
        return start;
    });
}

bool DocumentEditor::Backspace()
{
    if (CaretInTextBox())
        return EditInTextBox(SideEdit::Backspace);
    if (CaretInBand())
        return EditInBand(SideEdit::Backspace);
    if (textCursor().hasSelection())
        return DeleteSelection();
    const int caret = Caret();
    if (caret == 0)
        return false;
    // The view steps back one shown character and the result is mapped to the engine, so what the
    // view hides in between goes too: with the caret at 10 and the step mapping to 7, positions 7
    // to 10 are deleted. If the map gives no earlier position, one engine character is taken.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::PreviousCharacter);
    int start = ToEngine(cursor.position());
    if (start >= caret)
        start = caret - 1;
    model::Story& story = document_->Main();
    if (story.Text(start, caret).contains(QChar(model::control::kCellEnd)))
        return Refuse(QStringLiteral("单元格和表格行的结束标记不能删除。"));
    return Perform(start, caret, [&]() {
        model::DeleteRange(story, start, caret);
        return start;
    });
}

bool DocumentEditor::DeleteForward()
{
    if (CaretInTextBox())
        return EditInTextBox(SideEdit::Delete);
    if (CaretInBand())
        return EditInBand(SideEdit::Delete);
    if (textCursor().hasSelection())
        return DeleteSelection();
    const int caret = Caret();
    model::Story& story = document_->Main();
    // The last character is the story's final mark, which is not deleted.
    if (caret >= story.Length() - 1)
        return false;
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::NextCharacter);
    int end = ToEngine(cursor.position());
    if (end <= caret)
        end = caret + 1;
    if (story.Text(caret, end).contains(QChar(model::control::kCellEnd)))
        return Refuse(QStringLiteral("单元格和表格行的结束标记不能删除。"));
    // An offset of length - 1 puts the caret right before the paragraph's mark. Deleting that mark
    // would join the paragraph with what follows, and a table cannot be joined to it.
    const model::Story::Location here = story.Locate(caret);
    if (here.offset == story.Unit(here.unit).length - 1 && here.unit + 1 < story.UnitCount() &&
        IsTableUnit(story.Unit(here.unit + 1)))
        return Refuse(QStringLiteral("表格前的段落标记不能删除。"));
    return Perform(caret, end, [&]() {
        model::DeleteRange(story, caret, end);
        return caret;
    });
}

bool DocumentEditor::Enter()
{
    if (CaretInTextBox())
        return EditInTextBox(SideEdit::Enter);
    if (CaretInBand())
        return EditInBand(SideEdit::Enter);
    const auto [start, end] = Selection();
    return Perform(start, end, [&, start = start, end = end]() {
        model::Story& story = document_->Main();
        model::DeleteRange(story, start, end);
        // Looked up after the selection is deleted, since the deletion may have joined paragraphs.
        // Style and atEnd in turn are read before the mark goes in, because the insertion splits
        // the paragraph.
        const model::Story::Location location = story.LocateParagraph(start);
        const pugi::xml_node paragraph = story.Unit(location.unit).node;
        const bool atEnd = location.offset == story.Unit(location.unit).length - 1;
        const std::string style = formats_->Paragraph(story.Names(), paragraph).styleId;
        const int caret = model::InsertParagraphMark(story, start);
        if (atEnd && !style.empty()) {
            // A new paragraph after a heading (or any style naming a follower) takes the next style.
            const std::optional<std::string> next = document_->GetStyles().NextStyle(style);
            if (next && *next != style)
                model::SetParagraphStyle(story, caret, caret, *next);
        }
        return caret;
    });
}

bool DocumentEditor::CutSelection()
{
    const auto [start, end] = Selection();
    if (start == end)
        return false;
    // Asked before the clipboard is touched, so a refused cut leaves its contents as they were.
    // The copy then has to be made before the deletion takes the selection away.
    if (!Allowed(start, end))
        return false;
    QApplication::clipboard()->setMimeData(SelectionMimeData());
    return DeleteSelection();
}

// Puts plain text, HTML and, when the engine can copy the range, its own fragment side by side, so
// other programs and this editor each find a form they can use. The caller takes over the returned
// object.
QMimeData* DocumentEditor::SelectionMimeData() const
{
    // The text control's own data lists only its formats, so the view's are put beside
    // copies of them in plain mime data.
    std::unique_ptr<QMimeData> shown(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    data->setText(shown->text());
    data->setHtml(shown->html());
    const auto [start, end] = Selection();
    if (const auto fragment = model::CopyRange(document_->Main(), start, end))
        SetEngineFragment(*data, *document_, *fragment);
    return data;
}

QMimeData* DocumentEditor::createMimeDataFromSelection() const
{
    return SelectionMimeData();
}

bool DocumentEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source && (source->hasText() || source->hasHtml() || source->hasFormat(QLatin1String(kRangeMime)));
}

void DocumentEditor::insertFromMimeData(const QMimeData* source)
{
    if (source)
        PasteMimeData(*source);
}

// Lets Qt parse the HTML into a scratch document and copies its blocks into the story piece by
// piece. Blocks inside tables are visited like any others, so cells arrive as plain paragraphs.
// The caret is handed back through the parameter.
bool DocumentEditor::InsertRichText(int position, const QMimeData& data, int& caret)
{
    model::Story& story = document_->Main();
    QTextDocument rich;
    rich.setHtml(data.html());
    caret = position;
    bool firstBlock = true;
    // Marks go between the blocks and not after the last, so two paragraphs insert one mark and
    // the second runs on into the text that follows the paste.
    for (QTextBlock block = rich.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock)
            caret = model::InsertParagraphMark(story, caret);
        firstBlock = false;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            QString text = piece.text();
            // Pictures stand in Qt's text as object replacement characters. They are dropped,
            // while Qt's line separator becomes the engine's line break.
            text.replace(QChar::ObjectReplacementCharacter, QString());
            text.replace(QChar::LineSeparator, QChar(model::control::kLineBreak));
            if (text.isEmpty())
                continue;
            const int from = caret;
            caret = model::InsertText(story, caret, text);
            const QTextCharFormat format = piece.charFormat();
            if (format.fontWeight() >= QFont::Bold)
                model::SetRunToggle(*document_, story, from, caret, "b", true);
            if (format.fontItalic())
                model::SetRunToggle(*document_, story, from, caret, "i", true);
            if (format.fontUnderline())
                model::SetRunUnderline(*document_, story, from, caret, "single");
            if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
                model::SetRunSize(*document_, story, from, caret, format.fontPointSize());
            // Text without a colour or in plain black gets no colour of its own and so keeps the
            // one its surroundings give it. The name's first character, '#', is cut off, as the
            // engine is given the bare hexadecimal digits.
            if (format.foreground().style() != Qt::NoBrush && format.foreground().color() != Qt::black)
                model::SetRunColor(*document_, story, from, caret, format.foreground().color().name().mid(1));
        }
    }
    return true;
}

// Inserts at the selection, or at the given position for a drop, which leaves the selection alone.
// The forms are tried from the richest down: the document's own fragment, then HTML, then plain
// text.
bool DocumentEditor::PasteMimeData(const QMimeData& data, std::optional<int> at)
{
    auto [start, end] = Selection();
    if (at)
        start = end = *at;
    const bool own =
        data.hasFormat(QLatin1String(kRangeMime)) && data.data(QLatin1String(kRangeOwnerMime)) == OwnerMark(*document_);
    if (!own && !data.hasHtml() && !data.hasText())
        return Refuse(QStringLiteral("剪贴板中没有可以粘贴的内容。"));
    return Perform(start, end, [&, start = start, end = end]() {
        model::Story& story = document_->Main();
        model::DeleteRange(story, start, end);
        if (own) {
            // The engine's own copy keeps styles and direct formatting.
            if (const auto caret = model::PasteRange(story, start, data.data(QLatin1String(kRangeMime)).toStdString()))
                return *caret;
        }
        int caret = start;
        if (data.hasHtml() && InsertRichText(start, data, caret))
            return caret;
        return model::InsertText(story, start, data.text());
    });
}

bool DocumentEditor::UndoStep()
{
    return TakeStep(true);
}

bool DocumentEditor::RedoStep()
{
    return TakeStep(false);
}

// Closes a text box first, as its document may be replaced by the step. With nothing to undo or
// redo it refuses, and the document is left as it is.
bool DocumentEditor::TakeStep(bool back)
{
    CloseTextBox();
    // A step may reach anywhere in the document: all of it is shown first.
    FinishBuild();
    model::UndoList& list = document_->Undo();
    const size_t oldCount = document_->Main().UnitCount();
    const QScopedValueRollback ownEdit(ownEdit_, true);
    if (!(back ? list.Undo() : list.Redo()))
        return Refuse(back ? QStringLiteral("没有可以撤消的操作。") : QStringLiteral("没有可以恢复的操作。"));
    lastRefusal_.clear();
    document_->Changed();
    if (const std::optional<int> caret = list.LastReach().caret)
        document_->SetSelection(*caret, *caret);
    ShowStep(list.LastReach(), oldCount);
    emit Edited();
    return true;
}

// Works out which units the step changed from the numbers kept at the story's head and tail. Of 10
// units with 3 kept in front and 5 behind, units 3 and 4 are shown anew. Where no old unit is left
// between head and tail there is nothing to replace in place, and the view is rebuilt.
void DocumentEditor::ShowStep(const model::StepReach& reach, size_t oldCount)
{
    model::Story& story = document_->Main();
    const std::optional<model::StepReach::Kept> kept = reach.Of(story);
    // Styles, lists or a header changed: everything may look different.
    if (reach.parts || !kept || reach.stories.size() != 1 || kept->head + kept->tail >= oldCount) {
        Rebuild();
        return;
    }
    const size_t first = kept->head;
    const size_t oldLast = oldCount - kept->tail - 1;
    // The caret goes where it was before the step, as far as the story still reaches.
    const int last = story.Length() - 1;
    // Read before the refresh, since replacing text can move the view's cursor and so overwrite
    // the engine's selection.
    const int start = std::clamp(document_->SelectionStart(), 0, last);
    const int end = std::clamp(document_->SelectionEnd(), start, last);
    // The step may give paragraphs back their numbering or take it: the labels are counted again.
    Refresh(first, oldLast, oldCount, true);
    Select(start, end);
}

// ---- formatting ----

bool DocumentEditor::FormatSelection(const RunFormat& apply)
{
    const auto [start, end] = Selection();
    if (start == end)
        return HoldForTyping(start, apply);
    const bool done = Perform(start, end, [&, start = start, end = end]() {
        apply(document_->Main(), start, end);
        return end;
    });
    // Perform leaves a bare caret at the end. Formatting does not change the text's length, so the
    // same range can be selected again.
    if (done)
        Select(start, end);
    return done;
}

// Protection is asked here already, so the user hears of it when choosing the format and not at
// the first typed letter. Formats chosen one after another at the same place add up; those held
// for another place are dropped.
bool DocumentEditor::HoldForTyping(int position, const RunFormat& apply)
{
    if (!Allowed(position, position))
        return false;
    if (held_.position != position)
        held_ = {position, {}, {}};
    held_.formats.push_back(apply);
    lastRefusal_.clear();
    emit StatusMessage(QString());
    return true;
}

// Hands over the held formats only when the typing happens where they were chosen and replaces no
// selection. They are cleared either way, so they serve for one insertion.
std::vector<DocumentEditor::RunFormat> DocumentEditor::TakeHeldFormats(int start, int end)
{
    std::vector<RunFormat> formats;
    if (start == end && held_.position == start)
        formats = std::move(held_.formats);
    held_ = {};
    return formats;
}

bool DocumentEditor::SetBold(bool on)
{
    // The callback captures its values and not references, as it may be stored in held_ and run
    // long after this call has returned.
    return FormatToggle("b", on, [this, on](model::Story& story, int start, int end) {
        model::SetRunToggle(*document_, story, start, end, "b", on);
    });
}

bool DocumentEditor::SetItalic(bool on)
{
    return FormatToggle("i", on, [this, on](model::Story& story, int start, int end) {
        model::SetRunToggle(*document_, story, start, end, "i", on);
    });
}

bool DocumentEditor::SetUnderline(bool on)
{
    return FormatToggle("u", on, [this, on](model::Story& story, int start, int end) {
        model::SetRunUnderline(*document_, story, start, end, on ? "single" : "none");
    });
}

// Beside the callbacks in held_, the state of the switch is noted by name. The callbacks cannot be
// asked what they would do, and LookAtCaret needs the answer to show a button as pressed before
// anything is typed.
bool DocumentEditor::FormatToggle(const std::string& name, bool on, const RunFormat& apply)
{
    if (!FormatSelection(apply))
        return false;
    if (held_.position == Caret() && Selection().first == Selection().second)
        held_.toggles[name] = on;
    return true;
}

// Turns the property to the opposite of what LookAtCaret finds, held formats included, so pressing
// twice at a bare caret comes back to the start. Any name other than "b" and "i" is taken as
// underline.
bool DocumentEditor::ToggleRunProperty(const std::string& name)
{
    const model::RunLook look = LookAtCaret();
    if (name == "b")
        return SetBold(!look.bold);
    if (name == "i")
        return SetItalic(!look.italic);
    return SetUnderline(look.underline.isEmpty());
}

bool DocumentEditor::SetFontFamily(const QString& family)
{
    return FormatSelection([this, family](model::Story& story, int start, int end) {
        model::SetRunFont(*document_, story, start, end, family);
    });
}

bool DocumentEditor::SetFontSize(double points)
{
    return FormatSelection([this, points](model::Story& story, int start, int end) {
        model::SetRunSize(*document_, story, start, end, points);
    });
}

bool DocumentEditor::SetColour(const QColor& colour)
{
    // QColor writes its name as '#' and six hexadecimal digits; the engine is given the digits
    // alone.
    const QString value = colour.name().mid(1);
    return FormatSelection([this, value](model::Story& story, int start, int end) {
        model::SetRunColor(*document_, story, start, end, value);
    });
}

bool DocumentEditor::SetAlignment(const std::string& alignment)
{
    // Unlike formats of runs, this one goes to the engine with an empty selection too: start and
    // end then coincide at the caret. The selection is set again afterwards, as Perform leaves
    // only a caret.
    const auto [start, end] = Selection();
    const bool done = Perform(start, end, [&, start = start, end = end]() {
        model::SetParagraphAlignment(*document_, document_->Main(), start, end, alignment);
        return end;
    });
    if (done)
        Select(start, end);
    return done;
}

bool DocumentEditor::SetParagraphStyle(const std::string& styleId)
{
    const auto [start, end] = Selection();
    const bool done = Perform(start, end, [&, start = start, end = end]() {
        model::SetParagraphStyle(document_->Main(), start, end, styleId);
        return end;
    });
    if (done)
        Select(start, end);
    return done;
}

model::ParagraphLook DocumentEditor::ParagraphAtCaret()
{
    model::Story& story = document_->Main();
    const model::Story::Location location = story.LocateParagraph(Caret());
    return formats_->Paragraph(story.Names(), story.Unit(location.unit).node);
}

// Finds the format that text typed at the caret would continue. It starts with the look of the
// paragraph's mark, which remains when there is no text before the caret to go by.
model::RunLook DocumentEditor::LookAtCaret()
{
    model::Story& story = document_->Main();
    const model::Story::Location location = story.LocateParagraph(Caret());
    const pugi::xml_node paragraph = story.Unit(location.unit).node;
    const model::ParagraphLook look = formats_->Paragraph(story.Names(), paragraph);
    model::RunLook run = look.mark;
    int offset = 0;
    model::ForEachInline(story.Names(), paragraph, [&](const model::InlineItem& item) {
        // Takes the last piece that begins before the caret. With pieces of 3 and 4 characters and
        // the caret at 3, the first one decides, as the second begins at the caret. Raising the
        // limit to 1 lets a caret at 0 take the first piece.
        if (item.length > 0 && offset < std::max(location.offset, 1)) {
            run = formats_->Run(story.Names(), item.node.parent(), look);
        }
        offset += item.length;
        return offset < location.offset;
    });
    // Switches held for typing are laid over the look found in the text, since they decide how the
    // next character will appear.
    if (held_.position == Caret()) {
        for (const auto& [name, on] : held_.toggles) {
            if (name == "b")
                run.bold = on;
            else if (name == "i")
                run.italic = on;
            else if (name == "u")
                run.underline = on ? QStringLiteral("single") : QString();
        }
    }
    return run;
}

// ---- zoom, pages, headings ----

void DocumentEditor::SetZoom(double zoom)
{
    // A zoom set by hand ends the fitting to the window. Everything is rebuilt because the builder
    // writes sizes into the text document in pixels that already include the zoom.
    fitWidth_ = false;
    scale_.zoom = std::clamp(zoom, 0.1, 5.0);
    Rebuild();
}

void DocumentEditor::SetFitWidth(bool fit)
{
    fitWidth_ = fit;
    Rebuild();
}

// The 24 pixels are the document's margin on both sides: a text width of 600 with a reach of 40 on
// the right gives 664. Rounding up keeps the column from becoming narrower than the width the
// paragraphs were built for.
int DocumentEditor::WrapWidth() const
{
    return static_cast<int>(std::ceil(scale_.textWidth + 24 + reach_.left + reach_.right));
}

void DocumentEditor::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    setLineWrapColumnOrWidth(WrapWidth());
    if (fitWidth_) {
        const double width = scale_.textWidth / scale_.zoom;
        const double wanted = std::max(0.1, (viewport()->width() - 24) / width);
        // Small changes of the window do not rebuild the document. With a width of 600 at 100 %
        // and a zoom of 1.5, a viewport of 930 pixels asks for 1.51 and is let pass; one of 940
        // asks for about 1.53 and rebuilds.
        if (std::abs(wanted - scale_.zoom) > 0.02)
            Rebuild();
    }
}

// Where a line wraps, its end and the start of the next line are the same position, and Qt shows
// the caret on the next line. After the End key this notes that position so that the caret is
// painted on the line the user is on. It does nothing when the caret does not stand at the start
// of a wrapped line.
void DocumentEditor::KeepCaretAtLineEnd()
{
    const QTextCursor cursor = textCursor();
    const QTextLayout* layout = cursor.block().layout();
    const int offset = cursor.position() - cursor.block().position();
    const QTextLine line = layout ? layout->lineForTextPosition(offset) : QTextLine();
    if (!line.isValid() || line.lineNumber() == 0 || line.textStart() != offset)
        return;
    caretAtLineEnd_ = cursor.position();
    setCursorWidth(0);  // drawn by paintEvent instead
    viewport()->update();
}

QRectF DocumentEditor::CaretAtLineEnd() const
{
    if (caretAtLineEnd_ < 0)
        return {};
    const QTextCursor cursor = textCursor();
    const QTextLayout* layout = cursor.block().layout();
    const int offset = cursor.position() - cursor.block().position();
    // The position belongs to the line after the wrap, so the line before it is taken.
    // KeepCaretAtLineEnd has made sure that there is one.
    const QTextLine line = layout->lineAt(layout->lineForTextPosition(offset).lineNumber() - 1);
    const QPointF origin = document()->documentLayout()->blockBoundingRect(cursor.block()).topLeft();
    return QRectF(origin.x() + line.cursorToX(offset), origin.y() + line.y(), 1, line.height());
}

void DocumentEditor::DrawCaretAtLineEnd(QPainter& painter)
{
    // The painter is already moved to the document's coordinates, as CaretAtLineEnd answers in
    // them. Without a caret to draw there, the rectangle is empty and nothing is painted.
    if (hasFocus())
        painter.fillRect(CaretAtLineEnd(), palette().text());
}

// Counts the breaks in the paragraphs before the caret's own, starting from page 1. With breaks of
// 0, 1, 0 and 2, a caret in unit 3 is on page 2, as the 2 breaks of its own paragraph are not
// counted.
int DocumentEditor::PageOfCaret() const
{
    const size_t unit = document_->Main().Locate(Caret()).unit;
    int page = 1;
    for (size_t i = 0; i < unit && i < pageBreaks_.size(); ++i)
        page += pageBreaks_[i];
    return page;
}

int DocumentEditor::PageCount() const
{
    // One page more than there are breaks: 0, 1, 0 and 2 give 4 pages.
    int pages = 1;
    for (int breaks : pageBreaks_)
        pages += breaks;
    return pages;
}

std::vector<QString> DocumentEditor::TextBoxTexts() const
{
    std::vector<QString> texts;
    for (const PlacedDrawing& placed : PlacedDrawings(*text_, QRectF(QPointF(0, 0), text_->size())))
        for (const DrawingShape& shape : placed.drawing->shapes)
            if (shape.text)
                texts.push_back(shape.text->toPlainText());
    return texts;
}

void DocumentEditor::paintEvent(QPaintEvent* event)
{
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRectF visible = QRectF(event->rect()).translated(-offset);
    // Drawings behind the text before it (only when the document has any besides pictures
    // in the lines), then the text, then what is drawn over it.
    const bool drawings = DrawingStore::Find(text_);
    auto paintOver = [&](const std::function<void(QPainter&)>& paint) {
        // A painter is opened and closed for each pass, because QTextEdit paints on the same
        // viewport in between and a widget can have only one active painter at a time.
        QPainter painter(viewport());
        painter.translate(offset);
        paint(painter);
    };
    if (drawings)
        paintOver([&](QPainter& painter) { PaintFloatingDrawings(painter, *text_, visible, true); });
    QTextEdit::paintEvent(event);
    paintOver([&](QPainter& painter) {
        DrawTabLeaders(painter, *document(), visible);
        if (drawings)
            PaintFloatingDrawings(painter, *text_, visible, false);
        DrawCaretAtLineEnd(painter);
    });
}

bool DocumentEditor::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTextEdit::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    QTextCursor cursor = cursorForPosition(help->pos());
    // The format at a position is the character's before it: take the one under the pointer.
    if (cursor.position() < text_->characterCount() - 1 && cursorRect(cursor).left() <= help->pos().x())
        cursor.movePosition(QTextCursor::NextCharacter);
    const QString tip = cursor.charFormat().toolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    // Reports the event as handled even without a tip, so the text control does not look for one
    // of its own.
    return true;
}

// Lists the paragraphs outside tables that have an outline level. Levels count from 0 in the
// document and from 1 in the result. The position given is the unit's start in the story, so it
// holds until the next edit before it.
std::vector<Heading> DocumentEditor::Headings()
{
    model::Story& story = document_->Main();
    std::vector<Heading> headings;
    const auto units = [&story](size_t unit) -> const model::StoryUnit& { return story.Unit(unit); };
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        if (IsTableUnit(units(i)))
            continue;
        const model::ParagraphLook look = formats_->Paragraph(story.Names(), units(i).node);
        if (!look.outlineLevel)
            continue;
        // The map shows the heading's words: no marks of pictures, fields or comments.
        QString text = model::VisibleText(story.Names(), units(i).node);
        // Tabs are spared here so that simplified() can turn them into spaces: "Scope<tab>and use"
        // becomes "Scope and use" and not "Scopeand use".
        text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c == QChar::ObjectReplacementCharacter; });
        text = text.simplified();
        if (text.isEmpty())
            continue;  // an empty heading paragraph (spacing, a picture) has no place in the map
        if (i < labels_.size() && !labels_[i].isEmpty())
            text = labels_[i] + QLatin1Char(' ') + text;
        headings.push_back({*look.outlineLevel + 1, text.left(120), story.UnitStart(i)});
    }
    return headings;
}

// ---- events ----

void DocumentEditor::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        QApplication::clipboard()->setMimeData(SelectionMimeData());
        return;
    }
    if (event == QKeySequence::Cut) {
        CutSelection();
        return;
    }
    if (event == QKeySequence::Paste) {
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            PasteMimeData(*data);
        return;
    }
    if (event == QKeySequence::Undo) {
        UndoStep();
        return;
    }
    if (event == QKeySequence::Redo) {
        RedoStep();
        return;
    }
    if (CommandKey(*event))
        return;
    if (event == QKeySequence::DeleteStartOfWord || event == QKeySequence::DeleteEndOfWord) {
        QTextCursor cursor = textCursor();
        // Without a selection, one is made from the caret to the edge of the word, and
        // DeleteSelection then removes it like any other. An existing selection is deleted as it
        // stands.
        if (!cursor.hasSelection())
            cursor.movePosition(event == QKeySequence::DeleteStartOfWord ? QTextCursor::PreviousWord : QTextCursor::NextWord,
                                QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        DeleteSelection();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        Backspace();
        return;
    case Qt::Key_Delete:
        DeleteForward();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift with Enter is typed as a single control character and not sent to Enter(), so the
        // paragraph is not split.
        if (event->modifiers() & Qt::ShiftModifier)
            TypeText(QStringLiteral("\v"));
        else
            Enter();
        return;
    case Qt::Key_Tab:
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            TypeText(QStringLiteral("\t"));
        return;
    case Qt::Key_Insert:
        return;  // no overwrite mode
    default:
        break;
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (printable && !(event->modifiers() & Qt::ControlModifier)) {
        TypeText(text);
        return;
    }
    if (caretAtLineEnd_ >= 0 && event == QKeySequence::MoveToStartOfLine) {
        // The caret is shown on the line before the one its position starts.
        QTextCursor cursor = textCursor();
        const QTextLayout* layout = cursor.block().layout();
        const int line = layout->lineForTextPosition(cursor.position() - cursor.block().position()).lineNumber();
        // Home must go to the start of the line the caret is seen on. Its position already lies on
        // the next line, where the text control would leave it, so the line before is used.
        cursor.setPosition(cursor.block().position() + layout->lineAt(line - 1).textStart());
        setTextCursor(cursor);
        return;
    }
    // Moving and selecting: the text control does it; an edit slipping through is undone.
    QTextEdit::keyPressEvent(event);
    if (strayChange_)
        Rebuild();
    // Comes after the text control has moved the caret, since the check looks at where it now
    // stands.
    if (event == QKeySequence::MoveToEndOfLine)
        KeepCaretAtLineEnd();
}

// Takes Ctrl alone, with or without the keypad flag; Ctrl with Shift or Alt goes on to the other
// handling. The answer is true even when the command was refused, so the key is not handled a
// second time.
bool DocumentEditor::CommandKey(const QKeyEvent& event)
{
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_B: ToggleRunProperty("b"); return true;
    case Qt::Key_I: ToggleRunProperty("i"); return true;
    case Qt::Key_U: ToggleRunProperty("u"); return true;
    case Qt::Key_Y: RedoStep(); return true;  // redo as the word processors on Windows have it
    case Qt::Key_S: emit SaveRequested(); return true;
    default: return false;
    }
}

void DocumentEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Composing over a selection replaces it, so the selection is first deleted through the
    // engine. If that is refused, the input method's event is ignored and nothing is composed.
    if (!event->preeditString().isEmpty() && textCursor().hasSelection() && !DeleteSelection()) {
        event->ignore();
        return;
    }
    // The pre-edit is shown by the text control in the layout only (which is no change of
    // the text: it must not be taken for one and rebuilt away); the commit goes to the engine.
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    syncing_ = true;
    QTextEdit::inputMethodEvent(&preedit);
    syncing_ = false;
    if (strayChange_)
        Rebuild();
    if (!commit.isEmpty())
        TypeText(commit);
}

void DocumentEditor::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data) {
        event->ignore();
        return;
    }
    const int target = ToEngine(cursorForPosition(event->position().toPoint()).position());
    const auto [start, end] = Selection();
    // It is a move only when the text was dragged from this editor. Text from elsewhere, or
    // dragged as a copy, is pasted at the target and its source stays.
    const bool moving = event->source() == this && event->dropAction() == Qt::MoveAction && start < end;
    event->acceptProposedAction();
    if (!moving) {
        PasteMimeData(*data, target);
        return;
    }
    // Dropping a selection onto itself changes nothing.
    if (target >= start && target <= end)
        return;
    // Both places are asked before either is changed, so a protected source does not end up
    // duplicated by a paste whose deletion is then refused.
    if (!Allowed(start, end) || !Allowed(target, target))
        return;
    std::unique_ptr<QMimeData> moved(SelectionMimeData());
    const int before = document_->Main().Length();
    if (!PasteMimeData(*moved, target))
        return;
    // A paste before the selection pushes it back by the length inserted: for a selection of 20 to
    // 25 and 5 characters dropped at 5, the text to delete is now at 25 to 30. The length is
    // measured from the story, since the paste decides how much it inserts. A target behind the
    // selection does not move it.
    const int shift = target < start ? document_->Main().Length() - before : 0;
    Select(start + shift, end + shift);
    DeleteSelection();
}

void DocumentEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool selected = textCursor().hasSelection();
    menu.addAction(QStringLiteral("剪切"), this, [this]() { CutSelection(); })->setEnabled(selected);
    menu.addAction(QStringLiteral("复制"), this, [this]() { QApplication::clipboard()->setMimeData(SelectionMimeData()); })
        ->setEnabled(selected);
    // The clipboard is read when the entry is chosen and not when the menu opens, so the paste
    // takes what it holds at that moment.
    menu.addAction(QStringLiteral("粘贴"), this, [this]() {
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            PasteMimeData(*data);
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选"), this, [this]() { selectAll(); });
    menu.exec(event->globalPos());
}

}  // namespace praxel::wordproc::view

#include "DocumentEditor.moc"
