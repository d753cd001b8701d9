#pragma once
// Builds the view's text document from an engine document: paragraphs with their
// formatting, list labels, tables, pictures, break lines, and a band with the headers and
// footers at the start of each section. It records where each paragraph of the main story
// went (PositionMap) so that the view speaks the engine's positions.

#include "wordproc/model/Document.h"
#include "wordproc/model/EffectiveFormat.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/TextBoxes.h"
#include "wordproc/view/Drawings.h"
#include "wordproc/view/PositionMap.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTable>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace praxel::wordproc::view {

// Object types and properties of the view's own text objects.
inline constexpr int kBreakLineObject = QTextFormat::UserObject + 1;
inline constexpr int kBreakCaptionProperty = QTextFormat::UserProperty + 1;
inline constexpr int kBreakWidthProperty = QTextFormat::UserProperty + 2;
// Set on a break drawn after the text of its line: it takes no room there, so that the line
// keeps its tab stops and is not justified, and its dashes run on to the line's end.
inline constexpr int kBreakTrailingProperty = QTextFormat::UserProperty + 20;
// Set on the formats of hidden text (w:vanish), which the view leaves out.
inline constexpr int kHiddenTextProperty = QTextFormat::UserProperty + 3;
// Set on block formats with tab stops that have leaders: one character per tab stop of the
// block (LeaderCharacter; a space for none), which the view draws across the tab's gap.
inline constexpr int kTabLeadersProperty = QTextFormat::UserProperty + 12;
// Set on the format of a frame that floats a drawing beside its paragraph's text.
inline constexpr int kFloatFrameProperty = QTextFormat::UserProperty + 13;
// Image names the view's text document loads from the engine's package.
inline constexpr const char* kImageScheme = "praxel-image:";

// How large things are on screen.
struct ViewScale {
    double zoom = 1.0;          // 1.0 is 100 %
    double pixelsPerPoint = 96.0 / 72.0;
    double textWidth = 600;     // pixels: the page's text width at this zoom

    double Pixels(double points) const { return points * pixelsPerPoint * zoom; }
    double PixelsOfTwips(double twips) const { return Pixels(twips / 20.0); }
};

struct CellLook;

// How far what the builder laid out reaches beyond the text column on either side, in
// pixels: tables indented left of the margin or wider than the column, drawings placed
// outside it. The view widens its scrollable area by as much, keeping the column's width.
struct Overhang {
    double left = 0;
    double right = 0;

    void Cover(double from, double to, double columnWidth);
};

// A header or footer band's paragraphs, mapped to the part's story.
struct BandInView {
    std::string part;
    std::vector<UnitInView> units;
    size_t section = 0;  // the section whose band it is (0 for the first)
};

// A text box's paragraphs, mapped to the box's own story (its document is the one the
// drawing paints the box's text with).
struct TextBoxInView {
    std::unique_ptr<model::TextBoxStory> story;
    QTextDocument* text = nullptr;
    std::vector<UnitInView> units;
};

class DocumentBuilder {
public:
    DocumentBuilder(model::Document& document, model::FormatResolver& formats, model::ListNumbering& numbering,
                    const ViewScale& scale);
    DocumentBuilder(DocumentBuilder&&) noexcept;
    ~DocumentBuilder();

    // The list labels of the main story's paragraphs, by unit (empty for others).
    std::vector<QString> Labels();
    void SetLabels(std::vector<QString> labels) { labels_ = std::move(labels); }
    // Families of the fonts the document embeds, by the names it uses (see EmbeddedFonts).
    void SetEmbeddedFamilies(const std::map<QString, QString>* families) { embedded_ = families; }

    // Fills an empty text document with the whole main story.
    std::vector<UnitInView> BuildAll(QTextDocument& target);
    // The main story built a piece at a time, so that a view shows its start while the rest
    // is built: Start sets out on an empty text document; each BuildMore writes on until
    // more() answers false (asked between paragraphs and every so often within a long one)
    // or the story is built, and answers the units it finished, from the first, and the map
    // of the paragraph it is in the middle of.
    struct Built {
        size_t first = 0;
        std::vector<UnitInView> units;
        std::optional<UnitInView> open;  // what is written of unit NextUnit(), when it is begun
    };
    void Start(QTextDocument& target);
    Built BuildMore(const std::function<bool()>& more);
    bool Done() const { return done_; }
    // The text document Start set out on.
    QTextDocument& Target() { return *place_->cursor.document(); }
    // The first unit of the main story not built yet (a paragraph being written included).
    size_t NextUnit() const { return nextUnit_; }
    // Whether the build has written the unit's paragraph through offset.
    bool Wrote(size_t unit, int offset) const;
    // The story gained (or lost) units before NextUnit: an edit of what is built.
    void Shift(long units) { nextUnit_ = static_cast<size_t>(static_cast<long>(nextUnit_) + units); }
    // Writes paragraphs first..last (units of the main story outside tables) at cursor,
    // the first one into the cursor's block (which must be empty), or with afterBlock into a
    // block of its own after the cursor's, and returns their map.
    std::vector<UnitInView> BuildParagraphs(QTextCursor& cursor, size_t first, size_t last, bool afterBlock = false);
    // Where the paragraph shown in block starts in the view, with the drawing floated before
    // it: the end of the block before that (block's own start when there is none).
    static int ParagraphStart(const QTextBlock& block);

    // Writes paragraphs first..last of a band's part (units outside tables) at cursor as
    // BuildParagraphs does, and returns their map within the part's story.
    std::vector<UnitInView> BuildBandParagraphs(QTextCursor& cursor, const BandInView& band, size_t first, size_t last);

    // The bands BuildAll wrote, in the order they stand.
    std::vector<BandInView> TakeBands() { return std::move(bands_); }
    // The text boxes built so far, in the order they stand (not those inside other boxes).
    std::vector<TextBoxInView> TakeTextBoxes() { return std::move(textBoxes_); }

    // The text width of the document's first section at this scale, in pixels.
    double PageTextWidth();
    // How far the main story's tables and drawings built so far reach beyond the column.
    const Overhang& Reach() const { return reach_; }

private:
    struct Place {
        QTextCursor cursor;
        bool fresh = true;  // the cursor's block is empty and not yet given to a paragraph
    };
    struct OpenParagraph;

    // The next paragraph or table of the main story's body (through content controls and
    // custom XML); null when there is none.
    pugi::xml_node NextBodyBlock();

    // Paragraphs first..last of story (units outside tables) at cursor, with their map.
    std::vector<UnitInView> BuildUnits(QTextCursor& cursor, model::Story& story, size_t first, size_t last, bool afterBlock);
    void Blocks(Place& place, model::Story& story, pugi::xml_node container, bool mapped);
    void Paragraph(Place& place, model::Story& story, pugi::xml_node paragraph, bool mapped);
    // A paragraph in three steps: its block, label and floated drawing; its inline content,
    // written until more() answers false (true once all is written; more may be null); its
    // section break and map.
    OpenParagraph BeginParagraph(Place& place, model::Story& story, pugi::xml_node paragraph, bool mapped);
    bool WriteInlines(QTextCursor& cursor, OpenParagraph& open, const std::function<bool()>& more);
    void EndParagraph(Place& place, OpenParagraph& open);
    void Inline(QTextCursor& cursor, OpenParagraph& open, const model::InlineItem& item);
    // Text at the cursor; a long paragraph's text goes on in a block of its own now and then.
    void WriteText(QTextCursor& cursor, OpenParagraph& open, QString text, const QTextCharFormat& format);
    void BreakPiece(QTextCursor& cursor, OpenParagraph& open);
    void Table(Place& place, model::Story& story, pugi::xml_node table, bool mapped);
    void ApplyCellLook(const CellLook& look, QTextTableCellFormat& format) const;
    void ApplyCellText(const CellLook& look, const QTextTableCell& cell) const;
    void KeepRowHeight(const xml::WordXml& names, pugi::xml_node row, const QTextTableCell& cell, double cellWidth,
                       QTextTableCellFormat& format) const;
    // Counts the units of blocks the view does not show (cells merged into others).
    void SkipBlocks(model::Story& story, pugi::xml_node container);
    void HeaderBand(Place& place, pugi::xml_node sectionProperties);
    // Writes a whole story other than the one being built (a band's, a text box's) at place,
    // its paragraphs mapped to it.
    std::vector<UnitInView> OtherStory(Place& place, model::Story& story);
    // A drawing (picture, shape, text box, group) by its wrap; plain inline pictures as images.
    void InsertDrawing(QTextCursor& cursor, model::Story& story, pugi::xml_node element, const QTextCharFormat& format);
    void InsertPicture(QTextCursor& cursor, pugi::xml_node element, const QTextCharFormat& format);
    // Gives a drawing read from the story what the view shows it with: its pictures' parts,
    // its text boxes' documents, its place.
    void Furnish(Drawing& drawing, QTextDocument& owner, model::Story& story);
    // Floats the paragraph's block drawings, when all are square-wrapped, as one drawing in a
    // frame before the paragraph (place must not be fresh): text beside it where there is room
    // for text, else only empty paragraphs; answers their elements, which the paragraph's
    // text then leaves out (none when nothing floats).
    std::vector<pugi::xml_node> FloatDrawing(Place& place, model::Story& story, pugi::xml_node paragraph,
                                             const model::ParagraphLook& look);
    // The paragraph's block drawings, read, with their elements.
    std::vector<std::pair<pugi::xml_node, Drawing>> BlockDrawings(const xml::WordXml& names, pugi::xml_node paragraph);
    QTextDocument* TextBoxDocument(QTextDocument& owner, model::Story& story, const DrawingShape& shape);
    // The package part of a picture relationship of the part being built (empty if none).
    std::string PicturePart(const std::string& id) const;
    // What a page-number field (by its code) shows in a band; empty for other fields.
    QString PageFieldText(const QString& code);
    // A comment's author and text, and the format of text in its range or of its mark.
    QString CommentNote(const std::string& id);
    QTextCharFormat CommentedFormat(const QTextCharFormat& base, const std::string& id, bool mark);
    // The w:sectPr of the section being built (null when the document has none), and its page.
    pugi::xml_node CurrentSection();
    PageFrame CurrentPage();

    QTextBlockFormat BlockFormat(const model::ParagraphLook& look) const;
    // Spaces a block with multiple line spacing that holds an inline picture by its text's
    // height, so that the picture's line is not stretched by the spacing.
    void SpacePictureLines(const QTextBlock& block);
    // Sets the line height of a paragraph's block, its text laid in, to the section's line grid.
    void SnapToGrid(const QTextBlock& block, const model::ParagraphLook& look);
    // The section's line grid in pixels; 0 where the text keeps to none.
    double GridPitch();
    // The block format of a paragraph in a cell whose text runs down the page.
    QTextBlockFormat StackedDownItsCell(const xml::WordXml& names, pugi::xml_node paragraph,
                                        const model::ParagraphLook& look, QTextBlockFormat format) const;
    // Tab stops with their alignment; lineStart and lineEnd: where the layout's lines start
    // and end, in pixels from the text's left edge.
    void SetTabStops(QTextBlockFormat& format, const std::vector<model::TabStop>& stops, double lineStart,
                     double lineEnd) const;
    const QTextCharFormat& RunFormat(const xml::WordXml& names, pugi::xml_node run, const model::ParagraphLook& look);
    QTextCharFormat CharFormat(const model::RunLook& look) const;
    QString Family(const QString& documentFont, bool eastAsian) const;
    QTextCharFormat BreakFormat(const QString& caption, bool trailing = false) const;
    std::vector<pugi::xml_node> SectionProperties(model::Story& story);

    model::Document& document_;
    model::FormatResolver& formats_;
    model::ListNumbering& numbering_;
    ViewScale scale_;
    std::vector<QString> labels_;
    std::vector<UnitInView> units_;
    size_t nextUnit_ = 0;
    std::vector<pugi::xml_node> sections_;
    size_t section_ = 0;
    bool sectionStarts_ = true;
    // Run formats by paragraph and by what the run's properties say: runs that say the same
    // share one (a paragraph may have a million runs of two formats).
    std::unordered_map<std::string, QTextCharFormat> runFormats_;
    std::optional<std::map<std::string, QString>> comments_;  // read on first use
    std::vector<pugi::xml_node> floated_;  // the drawings of the paragraph being built that float before it
    int textBoxDepth_ = 0;     // building a text box's document (within another's)
    std::string bandPart_;     // the header or footer part whose band is being built
    std::vector<BandInView> bands_;
    std::vector<TextBoxInView> textBoxes_;
    Overhang reach_;
    std::string currentPart_;  // the part whose story is being built (pictures are its relationships)
    const std::map<QString, QString>* embedded_ = nullptr;  // the document's own fonts' families, by name
    // A build a piece at a time: where it is in the body, and the paragraph it is writing.
    std::optional<Place> place_;
    std::vector<pugi::xml_node> walk_;  // the next node to look at, at each depth of the body
    std::unique_ptr<OpenParagraph> open_;
    bool done_ = false;
};

// The character a tab leader (w:leader) is drawn with; a space for none.
QChar LeaderCharacter(const QString& leader);

// The installed font family that shows a document's font name (the office's font table;
// Chinese text without a font name shows in the Song face).
QString DisplayFamily(const QString& documentFont, bool eastAsian);

}  // namespace praxel::wordproc::view
