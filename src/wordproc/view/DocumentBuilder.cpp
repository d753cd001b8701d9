/*
 * Turns a word-processing document's XML into the blocks, frames and tables of a QTextDocument,
 * and records for each story unit which blocks show it and how engine offsets map to view
 * characters. Start resets the walk over the body and BuildMore carries it on a slice at a time,
 * while BuildParagraphs and BuildBandParagraphs write a range of units; paragraphs from all of
 * these pass through BeginParagraph, WriteInlines and EndParagraph. A Place carries the cursor and
 * whether its block is still unused, so that a paragraph fills that block instead of adding one.
 * nextUnit_ must move in step with the story's units, paragraphs and row ends alike, because
 * labels_, units_ and the open fields are looked up by it.
 */
#include "wordproc/view/DocumentBuilder.h"
#include "wordproc/view/Drawings.h"
#include "wordproc/view/TableLook.h"

#include "office/FontTable.h"
#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Inline.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <QColor>
#include <QFontMetricsF>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace praxel::wordproc::view {

namespace {

// Word's default left and right cell margins.
constexpr int kCellPaddingTwips = 108;

// Whether the paragraph stands in a cell whose text runs down the page.
bool WrittenDownItsCell(const xml::WordXml& names, pugi::xml_node paragraph)
{
    // A cell without a text direction gives the empty string, which is not in the set, so it
    // counts as written across.
    static const std::set<std::string, std::less<>> kDownwards = {"tbRl", "btLr", "tbRlV", "tbLrV", "tb", "tbV"};
    // The direct parent alone is asked: a paragraph wrapped in a content control inside such a
    // cell is laid out as ordinary text across the cell.
    const pugi::xml_node cell = paragraph.parent();
    return names.Is(cell, "tc") &&
           kDownwards.contains(names.ChildVal(names.Child(cell, "tcPr"), "textDirection").value_or(""));
}

// The height of a line of a font as the office lays it out: the ascent, descent and gap of
// the font's horizontal header. (The view's own metrics may take a face's taller Windows
// values, and a line would then take one grid line more than on the printed page.)
double OfficeLineHeight(const QFont& font)
{
    // Results are kept for the life of the process under the font's key and point size, so a font
    // table is read once for each of them and not for each text fragment SnapToGrid looks at.
    static std::map<std::pair<QString, double>, double> known;
    const std::pair<QString, double> key(font.key(), font.pointSizeF());
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray header = raw.fontTable("hhea");
    // The view's own metrics stand when the font has no usable horizontal header.
    double height = QFontMetricsF(font).height();
    // The last value read starts at byte 8 and is two bytes long, so ten bytes are the least that
    // will do.
    if (header.size() >= 10 && raw.unitsPerEm() > 0) {
        // Font tables hold big-endian signed 16-bit numbers: the bytes 0xFF 0x38 make 0xFF38,
        // which the cast turns into -200.
        const auto field = [&header](int at) {
            return static_cast<int16_t>((static_cast<uint8_t>(header[at]) << 8) | static_cast<uint8_t>(header[at + 1]));
        };
        // The descent is negative in the table, so subtracting it adds its depth. With an ascent
        // of 900, a descent of -200 and a gap of 100 in 1000 units, a font of 20 pixels gets 1200
        // / 1000 * 20 = 24.
        height = (field(4) - field(6) + field(8)) / raw.unitsPerEm() * raw.pixelSize();
    }
    return known.emplace(key, height).first->second;
}

using model::InlineItem;

// The element's names, attributes and text, its children's in turn, as one string: equal
// for equal markup.
void AppendMarkup(pugi::xml_node node, std::string& out)
{
    // A run without properties passes a null node here and adds nothing, so all such runs of one
    // paragraph and container share a key in RunFormat.
    if (!node)
        return;
    out += node.name();
    for (pugi::xml_attribute attribute : node.attributes()) {
        // The two separators keep names and values apart: without them an attribute a with the
        // value bc would read the same as an attribute ab with the value c. XML 1.0 does not allow
        // either character in a document, so neither can come from a value.
        out += '\x1f';
        out += attribute.name();
        out += '\x1e';
        out += attribute.value();
    }
    // The braces record the nesting, so that a child and a following sibling of the same name give
    // different strings.
    out += '{';
    out += node.value();
    for (pugi::xml_node child : node.children())
        AppendMarkup(child, out);
    out += '}';
}

using xml::AttributeByLocal;

// Searches depth first and gives the first match in document order, whatever its namespace prefix.
// Without a match the result is a null node, whose attributes read as empty, so callers can go on
// without a test.
pugi::xml_node FindDescendant(pugi::xml_node root, std::string_view local)
{
    return root.find_node([&](pugi::xml_node node) { return xml::LocalName(node) == local; });
}

// The children named partName of container, looking through content controls and custom
// XML as the story's index does.
std::vector<pugi::xml_node> Parts(const xml::WordXml& names, pugi::xml_node container, std::string_view partName)
{
    // Rows or cells of a nested table are not gathered, since the search enters nothing but the
    // two kinds of wrapper. The order of the result is document order, which Table and SkipBlocks
    // both rely on to count units alike.
    std::vector<pugi::xml_node> parts;
    for (pugi::xml_node child : container.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == partName) {
            parts.push_back(child);
        } else if (local == "sdt" || local == "customXml") {
            const auto inner = Parts(names, local == "sdt" ? names.Child(child, "sdtContent") : child, partName);
            parts.insert(parts.end(), inner.begin(), inner.end());
        }
    }
    return parts;
}

// The fallback stands in for a missing or an empty attribute alike. A written 0 is kept as 0,
// which matters where the fallback is not zero, as with page margins.
int IntValue(const xml::WordXml& names, pugi::xml_node node, std::string_view local, int fallback)
{
    const std::optional<std::string> value = names.Value(node, local);
    return value && !value->empty() ? xml::Number(*value) : fallback;
}

QColor HighlightColour(const QString& name)
{
    // These names mean other shades here than in Qt's list of colour names: there green is (0,
    // 128, 0), while the highlight is the full (0, 255, 0). Names not in this table are looked up
    // in Qt's list in lower case, and an unknown one gives an invalid colour.
    static const std::map<QString, QColor> kSpecial = {
        {"darkYellow", QColor(0x80, 0x80, 0x00)}, {"darkGray", QColor(0x80, 0x80, 0x80)},
        {"lightGray", QColor(0xC0, 0xC0, 0xC0)},  {"darkBlue", QColor(0x00, 0x00, 0x80)},
        {"darkCyan", QColor(0x00, 0x80, 0x80)},   {"darkGreen", QColor(0x00, 0x80, 0x00)},
        {"darkMagenta", QColor(0x80, 0x00, 0x80)}, {"darkRed", QColor(0x80, 0x00, 0x00)},
        {"green", QColor(0x00, 0xFF, 0x00)}};
    if (const auto found = kSpecial.find(name); found != kSpecial.end())
        return found->second;
    return QColor::fromString(name.toLower());
}

// The characters the view shows for the engine's one-character elements.
QString ShownCharacter(QChar character)
{
    // Each replacement is a single UTF-16 unit, like the character it stands for. Inline can
    // therefore write it without a map segment; a replacement of two units would shift the view
    // position of the text after it.
    switch (character.unicode()) {
    case '\t': return QStringLiteral("\t");
    case 11:
    case 14: return QString(QChar::LineSeparator);
    case 30: return QString(QChar(0x2011));
    case 31: return QString(QChar(0x00AD));
    case 2: return QStringLiteral("*");
    case 5: return QString(QChar(0x203B));
    default: return QString(character);
    }
}

}  // namespace

// No leader, or one not known here, gives a space and not an empty value: SetTabStops joins one
// character per stop into a string and so keeps the places of the stops.
QChar LeaderCharacter(const QString& leader)
{
    if (leader == "dot")
        return QChar(0x2024);  // one dot leader: evenly spaced dots as printed
    if (leader == "hyphen")
        return QLatin1Char('-');
    if (leader == "underscore" || leader == "heavy")
        return QLatin1Char('_');
    if (leader == "middleDot")
        return QChar(0x00B7);
    return QLatin1Char(' ');
}

QString DisplayFamily(const QString& documentFont, bool eastAsian)
{
    // The two scripts differ when the document names no font: East Asian text gets a fixed family,
    // while the Latin side gives an empty name that CharFormat leaves out of its list.
    if (documentFont.isEmpty())
        return eastAsian ? QString::fromUtf8(office::family::kSong) : QString();
    return office::InstalledFamily(documentFont);
}

// A paragraph being written: its look, its first block and its map so far, and how far its
// inline content has been written.
struct DocumentBuilder::OpenParagraph {
    // The story and the node are borrowed. An open paragraph can outlast one call of BuildMore, so
    // both must stay alive and in place until EndParagraph.
    model::Story* story = nullptr;
    pugi::xml_node node;
    model::ParagraphLook look;
    bool mapped = false;
    QTextBlock block;  // the paragraph's first block
    std::vector<MapSegment> segments;
    pugi::xml_node written;  // the last item written (null before the first)
    size_t count = 0;        // items written
    int offset = 0;          // the engine offset after them
    std::vector<std::string> openComments;  // the comments whose range the text is in
    // fields and codes have the same length throughout: BeginParagraph sizes one by the other, and
    // Inline pushes and pops them together. The last entry of each belongs to the innermost open
    // field.
    std::vector<bool> fields;               // the fields open here: in their code (true) or result
    std::vector<QString> codes;             // the codes of the fields open here, as read
    std::vector<size_t> replaced;           // depths of open fields whose result is replaced
    // The floated drawings of the paragraph around this one. A text box is built in the middle of
    // its anchor paragraph, so its paragraphs must put the outer list back when they end.
    std::vector<pugi::xml_node> outerFloated;
    // Text of one format not yet written: neighbouring runs that look the same are written at once.
    QString pending;
    // Points into the builder's store of run formats and is compared by address. The store must
    // therefore not be emptied while a paragraph is open.
    const QTextCharFormat* pendingFormat = nullptr;
};

DocumentBuilder::DocumentBuilder(model::Document& document, model::FormatResolver& formats,
                                 model::ListNumbering& numbering, const ViewScale& scale)
    : document_(document), formats_(formats), numbering_(numbering), scale_(scale), currentPart_(document.MainPartName())
{
}

// Defaulted here and not in the class, because moving or destroying the builder has to deal with
// open_, and OpenParagraph is a complete type only from this file's definition on.
DocumentBuilder::DocumentBuilder(DocumentBuilder&&) noexcept = default;
DocumentBuilder::~DocumentBuilder() = default;

// Labels the whole main story in one go, with an entry for each unit. Callers compare the number
// of entries with the number of units to tell whether the labels have to be worked out again.
std::vector<QString> DocumentBuilder::Labels()
{
    return model::StoryListLabels(document_.Main(), formats_, numbering_);
}

// Gathers the sections in document order, so that section_ can index them. A section's properties
// stand in its last paragraph, except for the last section, whose properties stand directly in the
// body: two paragraphs with breaks and a body entry make three sections.
std::vector<pugi::xml_node> DocumentBuilder::SectionProperties(model::Story& story)
{
    const xml::WordXml& names = story.Names();
    std::vector<pugi::xml_node> sections;
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        const model::StoryUnit& unit = story.Unit(i);
        if (unit.kind == model::StoryUnit::Kind::Paragraph && !unit.table)
            if (pugi::xml_node properties = names.Child(names.Child(unit.node, "pPr"), "sectPr"))
                sections.push_back(properties);
    }
    if (pugi::xml_node last = names.Child(story.Root(), "sectPr"))
        sections.push_back(last);
    return sections;
}

// Widens the overhang and never narrows it, so calls may come in any order. A span from -10 to 520
// over a column of 500 raises left to at least 10 and right to at least 20; a span inside the
// column gives negative numbers and changes nothing as long as both stand at zero or more.
void Overhang::Cover(double from, double to, double columnWidth)
{
    left = std::max(left, -from);
    right = std::max(right, to - columnWidth);
}

double DocumentBuilder::PageTextWidth()
{
    model::Story& story = document_.Main();
    const xml::WordXml& names = story.Names();
    const std::vector<pugi::xml_node> sections = SectionProperties(story);
    pugi::xml_node first = sections.empty() ? pugi::xml_node() : sections.front();
    // A story without sections gives a null node, and reading through it ends in the fallbacks:
    // 11906 - 1800 - 1800 leaves 8306 twips of text.
    const int width = IntValue(names, names.Child(first, "pgSz"), "w", 11906);
    pugi::xml_node margins = names.Child(first, "pgMar");
    const int text = width - IntValue(names, margins, "left", 1800) - IntValue(names, margins, "right", 1800);
    // The floor of 1440 twips keeps a usable width when the margins take up nearly all of the
    // page, or more than it has.
    return scale_.PixelsOfTwips(std::max(text, 1440));
}

// The clock here never says stop, so a single call of BuildMore reaches the end. Start has set the
// first unit to 0, so the result covers the whole story.
std::vector<UnitInView> DocumentBuilder::BuildAll(QTextDocument& target)
{
    Start(target);
    return BuildMore([] { return true; }).units;
}

// Must run before the first BuildMore, which uses place_ without testing it. Calling it again
// drops a half-written paragraph and begins anew from the first unit.
void DocumentBuilder::Start(QTextDocument& target)
{
    model::Story& story = document_.Main();
    if (labels_.size() != story.UnitCount())
        labels_ = Labels();
    sections_ = SectionProperties(story);
    section_ = 0;
    // Marks that a section is about to begin, so the first block found gets the band of header and
    // footer before it.
    sectionStarts_ = true;
    nextUnit_ = 0;
    // A new QTextDocument holds one empty block already; marking the place fresh lets the first
    // block use it and leaves no blank line on top.
    place_ = Place{QTextCursor(&target), true};
    // The keys of this store contain the addresses of paragraph nodes. After an edit an address
    // can belong to another node, so entries of an earlier build must not be found again.
    runFormats_.clear();
    walk_.assign(1, story.Root().first_child());
    open_.reset();
    done_ = false;
}

// Tells whether a position is in the view yet. Units before nextUnit_ are complete; the open
// paragraph counts up to and including the offset it has reached, and nothing of it counts when no
// paragraph is open.
bool DocumentBuilder::Wrote(size_t unit, int offset) const
{
    return unit < nextUnit_ || (unit == nextUnit_ && open_ && offset <= open_->offset);
}

// Gives the body's next paragraph or table, or a null node at the end. The path is held in walk_
// and not in a recursion, so that the walk can rest between two calls of BuildMore. Each entry is
// the next node to visit on its level.
pugi::xml_node DocumentBuilder::NextBodyBlock()
{
    const xml::WordXml& names = document_.Main().Names();
    while (!walk_.empty()) {
        const pugi::xml_node node = walk_.back();
        // A null entry means its level is used up; the one below it already points past the
        // wrapper that was entered.
        if (!node) {
            walk_.pop_back();
            continue;
        }
        // The level moves on before the node is used. An entered wrapper would otherwise be met
        // again once its content is done, and the walk would not end.
        walk_.back() = node.next_sibling();
        const std::string_view local = names.LocalName(node);
        if (local == "p" || local == "tbl")
            return node;
        if (local == "sdt")
            walk_.push_back(names.Child(node, "sdtContent").first_child());
        else if (local == "customXml")
            walk_.push_back(node.first_child());
    }
    return {};
}

DocumentBuilder::Built DocumentBuilder::BuildMore(const std::function<bool()>& more)
{
    model::Story& story = document_.Main();
    // Remembered before anything is written, since the slice returned runs from here up to where
    // nextUnit_ stands at the end.
    const size_t first = nextUnit_;
    // Sized for the whole story so that units can be stored by their own index, though just those
    // finished in this call are handed back.
    units_.assign(story.UnitCount(), UnitInView());
    Place& place = *place_;
    // The edit block gathers the slice's many insertions into one change, so the document is not
    // laid out again after each of them. It must be closed on the way out, below.
    place.cursor.beginEditBlock();
    while (!done_ && more()) {
        // A paragraph left open by the last slice is finished before another block is fetched.
        // WriteInlines gives false when time ran out, and the paragraph then stays open for the
        // next call.
        if (open_) {
            if (WriteInlines(place.cursor, *open_, more)) {
                EndParagraph(place, *open_);
                open_.reset();
            }
            continue;
        }
        // Formats are held by reference while a block is built: the store is emptied only
        // between blocks (a document's every run could say something else).
        if (runFormats_.size() > 4096)
            runFormats_.clear();
        const pugi::xml_node block = NextBodyBlock();
        if (!block) {
            done_ = true;
            break;
        }
        // The band waits for a block of the new section to turn up, so a section break with
        // nothing after it adds no band.
        if (sectionStarts_) {
            sectionStarts_ = false;
            if (section_ < sections_.size())
                HeaderBand(place, sections_[section_]);
        }
        // A paragraph can be interrupted between its inline items and is kept in open_. A table is
        // written whole within this call, however long it takes.
        if (story.Names().Is(block, "p"))
            open_ = std::make_unique<OpenParagraph>(BeginParagraph(place, story, block, true));
        else
            Table(place, story, block, true);
    }
    place.cursor.endEditBlock();
    // A paragraph that was begun in an earlier slice and ended in this one is counted in this
    // slice, since nextUnit_ moves on at its end.
    Built built{first, {}, {}};
    built.units.assign(std::make_move_iterator(units_.begin() + static_cast<std::ptrdiff_t>(first)),
                       std::make_move_iterator(units_.begin() + static_cast<std::ptrdiff_t>(nextUnit_)));
    units_.clear();
    // The part of an open paragraph written so far is reported with a copy of its segments,
    // because the paragraph goes on adding to its own. The last field is null while the paragraph
    // still fits in its first block.
    if (open_)
        built.open = UnitInView{open_->block, open_->segments, place.cursor.block() == open_->block ? QTextBlock() : place.cursor.block()};
    return built;
}

// Writes the main story's units from first to last, both included. With afterBlock the first of
// them starts a new block after the cursor's; without it, it takes over the block the cursor
// stands in.
std::vector<UnitInView> DocumentBuilder::BuildParagraphs(QTextCursor& cursor, size_t first, size_t last, bool afterBlock)
{
    model::Story& story = document_.Main();
    if (labels_.size() != story.UnitCount())
        labels_ = Labels();
    return BuildUnits(cursor, story, first, last, afterBlock);
}

std::vector<UnitInView> DocumentBuilder::BuildBandParagraphs(QTextCursor& cursor, const BandInView& band, size_t first,
                                                             size_t last)
{
    // A band is written with the same state as in a full build: the part's story gives units and
    // labels, the part's name resolves its pictures, and the main story's sections supply the page
    // number. bandPart_ being set is what turns the grid off and lets page fields show their
    // number.
    model::Story& story = document_.PartStory(band.part);
    sections_ = SectionProperties(document_.Main());
    section_ = band.section;
    currentPart_ = band.part;
    bandPart_ = band.part;
    labels_ = model::StoryListLabels(story, formats_, numbering_);
    return BuildUnits(cursor, story, first, last, false);
}

std::vector<UnitInView> DocumentBuilder::BuildUnits(QTextCursor& cursor, model::Story& story, size_t first, size_t last,
                                                    bool afterBlock)
{
    // A range of paragraphs starts no section of its own, so no band may be put in before it.
    sectionStarts_ = false;
    units_.assign(story.UnitCount(), UnitInView());
    // Labels, fields at the start and the stored result are looked up by nextUnit_, so it has to
    // begin at the first unit asked for.
    nextUnit_ = first;
    Place place{cursor, !afterBlock};
    // The range includes last and must lie within the story. Every unit in it is handed on as a
    // paragraph, so a range may not run across a table row's end mark.
    for (size_t unit = first; unit <= last; ++unit)
        Paragraph(place, story, story.Unit(unit).node, true);
    // Place holds a copy of the cursor; the caller's is brought up to the end of what was written.
    cursor = place.cursor;
    return std::vector<UnitInView>(std::make_move_iterator(units_.begin() + static_cast<std::ptrdiff_t>(first)),
                                   std::make_move_iterator(units_.begin() + static_cast<std::ptrdiff_t>(last + 1)));
}

void DocumentBuilder::Blocks(Place& place, model::Story& story, pugi::xml_node container, bool mapped)
{
    const xml::WordXml& names = story.Names();
    // Bands belong between the blocks of a story's root; the blocks of a cell, a text box or a
    // wrapper are entered with another container and start none.
    const bool topLevel = mapped && container == story.Root();
    for (pugi::xml_node child : container.children()) {
        const std::string_view local = names.LocalName(child);
        const bool block = local == "p" || local == "tbl";
        if (block && topLevel && sectionStarts_) {
            // Cleared before the call, not after: HeaderBand builds the header through this same
            // method with its own root as container, and with the flag still set it would open a
            // band inside the band.
            sectionStarts_ = false;
            if (section_ < sections_.size())
                HeaderBand(place, sections_[section_]);
        }
        if (local == "p")
            Paragraph(place, story, child, mapped);
        else if (local == "tbl")
            Table(place, story, child, mapped);
        else if (local == "sdt")
            Blocks(place, story, names.Child(child, "sdtContent"), mapped);
        else if (local == "customXml")
            Blocks(place, story, child, mapped);
    }
}

// Counts the units of content that is not shown, in the order Table would count them, and leaves
// their entries in units_ empty. A hidden cell that holds a paragraph and a table of one row with
// two one-paragraph cells moves nextUnit_ on by 1 + 2 + 1 = 4.
void DocumentBuilder::SkipBlocks(model::Story& story, pugi::xml_node container)
{
    const xml::WordXml& names = story.Names();
    for (pugi::xml_node child : container.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == "p") {
            ++nextUnit_;
        } else if (local == "tbl") {
            for (pugi::xml_node row : Parts(names, child, "tr")) {
                for (pugi::xml_node cell : Parts(names, row, "tc"))
                    SkipBlocks(story, cell);
                // A row's end mark is a unit of its own and comes after the units of the row's
                // cells.
                ++nextUnit_;
            }
        } else if (local == "sdt") {
            SkipBlocks(story, names.Child(child, "sdtContent"));
        } else if (local == "customXml") {
            SkipBlocks(story, child);
        }
    }
}

void DocumentBuilder::HeaderBand(Place& place, pugi::xml_node sectionProperties)
{
    model::Story& main = document_.Main();
    const xml::WordXml& names = main.Names();
    // A section without a header (or footer) of its own shows the one before it.
    auto partOf = [&](std::string_view kind) -> std::string {
        // Goes from the current section back to the first. Testing before the decrement lets an
        // unsigned index reach 0 and stop there: from section 2 it visits 2, 1 and 0.
        for (size_t i = section_ + 1; i-- > 0;) {
            for (pugi::xml_node reference : sections_[i].children()) {
                // A reference without a type counts as the default one; headers for first or even
                // pages are passed over.
                if (names.LocalName(reference) != kind || names.Value(reference, "type").value_or("default") != "default")
                    continue;
                const std::string id = AttributeByLocal(reference, "id").value();
                const auto relationship = Relationships(document_.GetPackage(), document_.MainPartName()).FindById(id);
                // A reference that leads nowhere or out of the package does not end the search,
                // which goes on to the references after it and then to earlier sections.
                if (relationship && !relationship->external)
                    return Relationships::ResolveTarget(document_.MainPartName(), relationship->target);
            }
        }
        return {};
    };
    (void)sectionProperties;
    const std::string header = partOf("headerReference");
    const std::string footer = partOf("footerReference");
    // Returning here leaves the place untouched, so the next block is written as if no section had
    // begun.
    if (header.empty() && footer.empty())
        return;

    QTextFrameFormat band;
    band.setBorder(1);
    band.setBorderBrush(QColor(0xC8, 0xC8, 0xC8));
    band.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
    band.setBackground(QColor(0xF6, 0xF6, 0xF6));
    band.setPadding(4);
    band.setBottomMargin(scale_.Pixels(6));
    QTextFrame* frame = place.cursor.insertFrame(band);
    Place inner{frame->firstCursorPosition(), true};
    QTextCharFormat caption;
    caption.setForeground(QColor(0x80, 0x80, 0x80));
    caption.setFontPointSize(7.5 * scale_.zoom);
    // Kept because each part below becomes the current one while it is built, and the body's
    // pictures must be looked up in the old part afterwards.
    const std::string saved = currentPart_;
    for (const auto& [part, title] : {std::pair{header, QStringLiteral("页眉")}, std::pair{footer, QStringLiteral("页脚")}}) {
        if (part.empty())
            continue;
        // The first caption uses the frame's own empty block; a second one, for the footer, needs
        // a new block after the header's text.
        if (!inner.fresh)
            inner.cursor.insertBlock();
        inner.cursor.setBlockFormat(QTextBlockFormat());
        inner.cursor.insertText(title + QStringLiteral(" - 第 ") + QString::number(section_ + 1) + QStringLiteral(" 节"),
                                caption);
        inner.fresh = false;
        // The band's paragraphs are mapped to the part's own story, as the body's are to the
        // main story, so that the band can be edited in place.
        try {
            model::Story& story = document_.PartStory(part);
            // Relationship ids are local to a part, so the header's pictures have to be resolved
            // against the header and not against the main document.
            currentPart_ = part;
            bandPart_ = part;
            bands_.push_back({part, OtherStory(inner, story), section_});
        } catch (const std::exception&) {
            inner.cursor.insertText(QStringLiteral("（无法读取）"), caption);  // a damaged header part
        }
        // Reached after a failure too, because the exception is caught inside the loop. Left set,
        // it would make the body after the band lose its grid.
        bandPart_.clear();
    }
    currentPart_ = saved;
    // The text goes on in the block that follows the frame. Qt makes that block along with the
    // frame, so it is empty and is marked fresh for the next paragraph.
    place.cursor = frame->lastCursorPosition();
    place.cursor.movePosition(QTextCursor::NextBlock);
    place.fresh = true;
}

// Builds another story in the middle of the current one: the outer units, labels and counter are
// set aside, the inner story is counted from 0, and the outer values return at the end. This lets
// a header or a text box be mapped while the body is half written.
std::vector<UnitInView> DocumentBuilder::OtherStory(Place& place, model::Story& story)
{
    std::vector<UnitInView> outerUnits = std::move(units_);
    std::vector<QString> outerLabels = std::move(labels_);
    const size_t outerNext = nextUnit_;
    units_.assign(story.UnitCount(), UnitInView());
    labels_ = model::StoryListLabels(story, formats_, numbering_);
    nextUnit_ = 0;
    std::vector<UnitInView> units;
    try {
        Blocks(place, story, story.Root(), true);
        units = std::move(units_);
    } catch (...) {
        // The outer state must come back on failure as well, because HeaderBand catches the
        // exception and the body is built on with these values.
        units_ = std::move(outerUnits);
        labels_ = std::move(outerLabels);
        nextUnit_ = outerNext;
        throw;
    }
    units_ = std::move(outerUnits);
    labels_ = std::move(outerLabels);
    nextUnit_ = outerNext;
    return units;
}

QTextBlockFormat DocumentBuilder::BlockFormat(const model::ParagraphLook& look) const
{
    QTextBlockFormat format;
    const double em = look.mark.size;  // one Chinese character, in points
    // An indent given in hundredths of a character wins over the one in twips. A value of 200 with
    // a paragraph mark of 10.5 points makes 2 * 10.5 = 21 points. The same holds for the right and
    // the first-line indent below.
    const double left = look.leftChars ? scale_.Pixels(*look.leftChars / 100.0 * em) : scale_.PixelsOfTwips(look.left);
    const double right = look.rightChars ? scale_.Pixels(*look.rightChars / 100.0 * em) : scale_.PixelsOfTwips(look.right);
    const double first = look.firstLineChars ? scale_.Pixels(*look.firstLineChars / 100.0 * em)
                                             : scale_.PixelsOfTwips(look.firstLine);
    format.setLeftMargin(left);
    format.setRightMargin(right);
    format.setTextIndent(first);
    constexpr double kGridLine = 15.6;  // points: the usual grid line of Chinese documents
    // Spacing in hundredths of a line wins over twips in the same way: 50 makes half of 15.6, that
    // is 7.8 points.
    format.setTopMargin(look.beforeLines ? scale_.Pixels(*look.beforeLines / 100.0 * kGridLine)
                                         : scale_.PixelsOfTwips(look.before));
    format.setBottomMargin(look.afterLines ? scale_.Pixels(*look.afterLines / 100.0 * kGridLine)
                                           : scale_.PixelsOfTwips(look.after));
    // The same number means twips under the two named rules and 240ths of a line otherwise, so 360
    // becomes 150 percent. At exactly 240 no height is set and Qt's single spacing applies.
    if (look.lineRule == "exact")
        format.setLineHeight(scale_.PixelsOfTwips(look.line), QTextBlockFormat::FixedHeight);
    else if (look.lineRule == "atLeast")
        format.setLineHeight(scale_.PixelsOfTwips(look.line), QTextBlockFormat::MinimumHeight);
    else if (look.line != 240)
        format.setLineHeight(look.line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    // Left and right are set as absolute, so that they stay on their side of the page in text that
    // runs from right to left.
    if (look.alignment == "center")
        format.setAlignment(Qt::AlignHCenter);
    else if (look.alignment == "right")
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (look.alignment == "both" || look.alignment == "distribute")
        format.setAlignment(Qt::AlignJustify);
    else
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    if (!look.shading.isEmpty())
        format.setBackground(QColor(QStringLiteral("#") + look.shading));
    // The layout measures tab stops from where each line starts (after the indents), the
    // document from the text's left edge: measured from the later lines' start (or the
    // first line's, when it starts further right), no stop runs past the right margin.
    // Stops at or past the right margin (common in contents lines) stand just inside it, or
    // the layout would break the line before the page number.
    SetTabStops(format, look.tabs, left + std::max(first, 0.0), scale_.textWidth - right - 1);
    return format;
}

void DocumentBuilder::SpacePictureLines(const QTextBlock& block)
{
    // Multiple spacing adds its share of the text's height to each line: a line with a
    // picture stands as tall as the picture and that share, not the picture times the spacing.
    QTextBlockFormat format = block.blockFormat();
    // Spacings in pixels and those of 100 percent or less are left as they are. Proportional
    // spacing above that would multiply the picture's height too.
    if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight || format.lineHeight() <= 100)
        return;
    double text = 0;
    bool picture = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat fragment = it.fragment().charFormat();
        picture = picture || fragment.isImageFormat();
        // Objects such as breaks and drawings have a type of their own and are kept out of the
        // text's height.
        if (fragment.objectType() == QTextFormat::NoObject)
            text = std::max(text, QFontMetricsF(fragment.font()).height());
    }
    if (!picture)
        return;
    // A paragraph with nothing but a picture has no text to measure, and the font of its block
    // stands in.
    if (text <= 0)
        text = QFontMetricsF(block.charFormat().font()).height();
    // The share above single spacing is turned into a fixed distance. Text 20 pixels high at 150
    // percent gives 20 * 0.5 = 10 pixels added to each line, whatever the height of the picture.
    format.setLineHeight(text * (format.lineHeight() / 100.0 - 1), QTextBlockFormat::LineDistanceHeight);
    QTextCursor(block).setBlockFormat(format);
}

void DocumentBuilder::SnapToGrid(const QTextBlock& block, const model::ParagraphLook& look)
{
    // Chinese documents lay their lines on the section's grid: a line takes as many grid
    // lines as its tallest text needs (one for body text, two for a large title), times its
    // spacing. Exact and least spacings keep to their own measure.
    const double pitch = GridPitch();
    // A pitch of 0 is how GridPitch says that no grid applies; testing it here also keeps the
    // division below from dividing by zero.
    if (pitch <= 0 || !look.snapToGrid || look.lineRule == "exact" || look.lineRule == "atLeast")
        return;
    // The text's own faces and sizes count, not the mark's (a style's 16 points over text of
    // 10.5); only a blank line takes the mark's.
    double natural = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (const QTextCharFormat format = it.fragment().charFormat(); format.objectType() == QTextFormat::NoObject)
            natural = std::max(natural, OfficeLineHeight(format.font()));
    // This covers blank paragraphs and those that hold nothing but objects.
    if (natural <= 0)
        natural = OfficeLineHeight(block.charFormat().font());
    // The hundredth taken off forgives rounding, so a font a hair taller than the grid line does
    // not take two. With a pitch of 20 pixels, text of 20.1 gives 1.005 - 0.01 and one line, while
    // text of 21 gives 1.05 - 0.01 and two.
    const int gridLines = std::max(1, static_cast<int>(std::ceil(natural / pitch - 0.01)));
    QTextBlockFormat format = block.blockFormat();
    // One grid line of 20 pixels at a line value of 360 makes 30 pixels. It is set as a minimum so
    // that a picture in the line can still make it taller.
    format.setLineHeight(gridLines * pitch * look.line / 240.0, QTextBlockFormat::MinimumHeight);
    QTextCursor(block).setBlockFormat(format);
}

double DocumentBuilder::GridPitch()
{
    // Text boxes and the header and footer bands keep to no grid.
    if (textBoxDepth_ > 0 || !bandPart_.empty())
        return 0;
    const xml::WordXml& names = document_.Main().Names();
    const pugi::xml_node grid = names.Child(CurrentSection(), "docGrid");
    const std::string type = names.Value(grid, "type").value_or("default");
    // A section without a grid, or with a type not named here, gives 0, and the lines keep the
    // height that BlockFormat gave them.
    if (type != "lines" && type != "linesAndChars" && type != "snapToChars")
        return 0;
    return scale_.PixelsOfTwips(IntValue(names, grid, "linePitch", 0));
}

QTextBlockFormat DocumentBuilder::StackedDownItsCell(const xml::WordXml& names, pugi::xml_node paragraph,
                                                     const model::ParagraphLook& look, QTextBlockFormat format) const
{
    // The view's cells write only across. Text written down its cell (a form's label over
    // merged rows, 项目范围 read from the top) shows a character to a line in the cell's
    // middle, at single spacing: its line spacing parts the columns, not the characters.
    // (The cell is asked first: a paragraph of the body would look through the whole body.)
    if (!WrittenDownItsCell(names, paragraph))
        return format;
    // The margins below need the cell's width as a length. With a width of another type the
    // paragraph keeps its ordinary format.
    const pugi::xml_node width = names.Child(names.Child(paragraph.parent(), "tcPr"), "tcW");
    if (names.Value(width, "type").value_or("dxa") != "dxa")
        return format;
    // Both cell margins come off first: a cell of 800 twips has 584 left inside. With a character
    // of 210 twips, the left margin becomes (584 - 210) / 2 = 187, which puts the column of
    // characters in the middle.
    const double inner = scale_.PixelsOfTwips(IntValue(names, width, "w", 0) - 2 * kCellPaddingTwips);
    format.setLeftMargin(std::max(0.0, (inner - scale_.Pixels(look.mark.size)) / 2));
    // A right margin as wide as the cell leaves the lines no room: the layout then puts one
    // character on each, however wide the table makes the cell.
    format.setRightMargin(inner);
    // An indent would push the first character out of line with those below it.
    format.setTextIndent(0);
    format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    format.setAlignment(Qt::AlignHCenter);
    return format;
}

void DocumentBuilder::SetTabStops(QTextBlockFormat& format, const std::vector<model::TabStop>& stops, double lineStart,
                                  double lineEnd) const
{
    if (stops.empty())
        return;
    QList<QTextOption::Tab> tabs;
    QString leaders;
    for (const model::TabStop& stop : stops) {
        // The stop is first held to the line's end and then measured from the line's start, since
        // Qt counts from there. A stop at 600 with a line from 40 to 500 lands at 460.
        const double position = std::min(scale_.PixelsOfTwips(stop.position), lineEnd) - lineStart;
        // A stop at or before the start of the line can't be reached by a tab. A bar is no stop
        // for the text, so it is left out too.
        if (position <= 0 || stop.alignment == "bar")
            continue;
        // Alignments not tested below leave the type as Qt sets it at first, a left tab.
        QTextOption::Tab tab;
        tab.position = position;
        if (stop.alignment == "right") {
            tab.type = QTextOption::RightTab;
        } else if (stop.alignment == "center") {
            tab.type = QTextOption::CenterTab;
        } else if (stop.alignment == "decimal") {
            tab.type = QTextOption::DelimiterTab;
            tab.delimiter = QLatin1Char('.');
        }
        tabs << tab;
        // Added together with its tab, so that the character at an index belongs to the tab at the
        // same index; skipped stops add to neither list.
        leaders += LeaderCharacter(stop.leader);
    }
    format.setTabPositions(tabs);
    // Stops without a leader gave spaces, so a string that trims to nothing means no leader at
    // all, and the property is then not set.
    if (leaders.trimmed().size() > 0)
        format.setProperty(kTabLeadersProperty, leaders);
}

QTextCharFormat DocumentBuilder::CharFormat(const model::RunLook& look) const
{
    QTextCharFormat format;
    // The Latin family comes first: letters and digits are taken from it, and characters it lacks
    // come from the East Asian one. An empty or repeated name is left out.
    QStringList families;
    for (const QString& family : {Family(look.asciiFont, false), Family(look.eastAsiaFont, true)})
        if (!family.isEmpty() && !families.contains(family))
            families << family;
    format.setFontFamilies(families);
    // The floor of one point guards against a zero size, which Qt does not accept as a font size.
    format.setFontPointSize(std::max(1.0, look.size * scale_.zoom));
    if (look.bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(look.italic);
    format.setFontStrikeOut(look.strike);
    if (!look.underline.isEmpty()) {
        format.setFontUnderline(true);
        if (look.underline.startsWith(QStringLiteral("dash")))
            format.setUnderlineStyle(QTextCharFormat::DashUnderline);
        else if (look.underline.startsWith(QStringLiteral("dot")))
            format.setUnderlineStyle(QTextCharFormat::DotLine);
        else if (look.underline.startsWith(QStringLiteral("wav")))
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    }
    if (!look.color.isEmpty())
        format.setForeground(QColor(QStringLiteral("#") + look.color));
    // Both become the background of the text, of which there is one, so a highlight hides the
    // shading.
    if (!look.highlight.isEmpty())
        format.setBackground(HighlightColour(look.highlight));
    else if (!look.shading.isEmpty())
        format.setBackground(QColor(QStringLiteral("#") + look.shading));
    if (look.spacing != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(scale_.PixelsOfTwips(look.spacing));
    }
    if (look.verticalAlign == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (look.verticalAlign == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

QString DocumentBuilder::Family(const QString& documentFont, bool eastAsian) const
{
    // A font that comes with the document goes before the installed ones. embedded_ may be null
    // when there is none.
    if (embedded_)
        if (const auto found = embedded_->find(documentFont); found != embedded_->end())
            return found->second;
    return DisplayFamily(documentFont, eastAsian);
}

// The format for one placeholder character that is recognised by its object type and carries its
// caption and width as properties. The width is fixed at this moment, so it holds for the scale
// the builder was made with.
QTextCharFormat DocumentBuilder::BreakFormat(const QString& caption, bool trailing) const
{
    QTextCharFormat format;
    format.setObjectType(kBreakLineObject);
    format.setProperty(kBreakCaptionProperty, caption);
    if (trailing)
        format.setProperty(kBreakTrailingProperty, true);
    format.setProperty(kBreakWidthProperty, scale_.textWidth);
    format.setFontPointSize(7.5 * scale_.zoom);
    return format;
}

const QTextCharFormat& DocumentBuilder::RunFormat(const xml::WordXml& names, pugi::xml_node run,
                                                  const model::ParagraphLook& look)
{
    // A run's look is its paragraph's, its container's (a tracked change) and its own
    // properties': runs of one paragraph that say the same share the format.
    pugi::xml_node paragraph = run.parent();
    while (paragraph && !names.Is(paragraph, "p"))
        paragraph = paragraph.parent();
    // The paragraph's address stands for everything the run inherits from it, and the parent's
    // name keeps a deleted run apart from a plain one with the same properties, since they get
    // different colours below.
    std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(paragraph.internal_object())) + ' ' +
                      run.parent().name() + ' ';
    AppendMarkup(names.Child(run, "rPr"), key);
    if (const auto found = runFormats_.find(key); found != runFormats_.end())
        return found->second;
    const model::RunLook runLook = formats_.Run(names, run, look);
    QTextCharFormat format = CharFormat(runLook);
    // Hidden text is marked and not dropped here, because the engine still counts its characters.
    // Inline reads the mark and maps them to nothing in the view.
    if (runLook.hidden)
        format.setProperty(kHiddenTextProperty, true);
    const pugi::xml_node container = run.parent();
    // Comes after the run's own look was applied, so the colour of a tracked change replaces the
    // text's own colour.
    if (names.Is(container, "del") || names.Is(container, "moveFrom")) {
        format.setFontStrikeOut(true);
        format.setForeground(QColor(0xC0, 0x00, 0x00));
    } else if (names.Is(container, "ins") || names.Is(container, "moveTo")) {
        format.setFontUnderline(true);
        format.setForeground(QColor(0x00, 0x40, 0xC0));
    }
    // The result is a reference into the store, and WriteText keeps its address. Equal runs get
    // the same address, which is how neighbouring ones are joined.
    return runFormats_.emplace(key, format).first->second;
}

namespace {

// A paragraph longer than this is shown in blocks of about this length: the layout lays a
// block out whole, and a paragraph of a million characters would hold the window for seconds.
constexpr int kLongestBlock = 8000;

}  // namespace

// Writes a paragraph in one go, for callers that do not work in slices. The empty function given
// as clock means WriteInlines does not stop before the end.
void DocumentBuilder::Paragraph(Place& place, model::Story& story, pugi::xml_node paragraph, bool mapped)
{
    OpenParagraph open = BeginParagraph(place, story, paragraph, mapped);
    WriteInlines(place.cursor, open, {});
    EndParagraph(place, open);
}

DocumentBuilder::OpenParagraph DocumentBuilder::BeginParagraph(Place& place, model::Story& story,
                                                               pugi::xml_node paragraph, bool mapped)
{
    const xml::WordXml& names = story.Names();
    OpenParagraph open;
    open.story = &story;
    open.node = paragraph;
    open.look = formats_.Paragraph(names, paragraph);
    open.mapped = mapped;
    const model::ParagraphLook& look = open.look;
    const QTextCharFormat mark = CharFormat(look.mark);
    // Emptied for this paragraph, so that drawings floated by an outer one are not looked for in a
    // text box.
    open.outerFloated = std::exchange(floated_, {});
    // A drawing gets a frame of its own just for a mapped paragraph in the running body, outside
    // tables, text boxes and bands, and with written text before it. In other places the list
    // stays empty and the drawing is written in the line.
    if (!place.fresh && mapped && textBoxDepth_ == 0 && bandPart_.empty() && !place.cursor.currentTable())
        floated_ = FloatDrawing(place, story, paragraph, look);
    // Also true right after FloatDrawing made a frame: the paragraph then takes the block behind
    // it.
    if (place.fresh) {
        place.cursor.setBlockFormat(StackedDownItsCell(names, paragraph, look, BlockFormat(look)));
        // The first block of a cell, frame or the block after a table keeps its char format:
        // it is the format of the table's or frame's own marker (spans, shading, borders).
        const int start = place.cursor.block().position();
        // The character before the block tells what stands there: a paragraph separator means an
        // ordinary block, and anything else is a marker of a frame or table. The start of the
        // document has nothing before it.
        if (start == 0 || place.cursor.document()->characterAt(start - 1) == QChar::ParagraphSeparator)
            place.cursor.setBlockCharFormat(mark);
    } else {
        place.cursor.insertBlock(StackedDownItsCell(names, paragraph, look, BlockFormat(look)), mark);
    }
    place.fresh = false;
    open.block = place.cursor.block();

    if (look.pageBreakBefore) {
        place.cursor.insertText(QString(QChar::ObjectReplacementCharacter), BreakFormat(QStringLiteral("分页符")));
        // The break exists in the view alone: no engine characters, one view character, at engine
        // offset 0. Without the segment each position in the paragraph would be off by one.
        open.segments.push_back({0, 0, 1, true});
    }
    // Unmapped paragraphs have no unit, so nextUnit_ would give them the label of another
    // paragraph.
    const QString label = mapped && nextUnit_ < labels_.size() ? labels_[nextUnit_] : QString();
    if (!label.isEmpty()) {
        const model::ListLevel* level = numbering_.Level(look.numId, look.level);
        // A paragraph whose level is not found gets a tab after its label. A suffix other than tab
        // or space adds nothing.
        const std::string suffix = level ? level->suffix : "tab";
        const QString shown = label + (suffix == "tab" ? QStringLiteral("\t") : suffix == "space" ? QStringLiteral(" ") : QString());
        place.cursor.insertText(shown, mark);
        // The label and its suffix are view characters without a counterpart in the engine: "1."
        // with a tab takes three view positions at offset 0.
        open.segments.push_back({0, 0, static_cast<int>(shown.size()), true});
    }
    // A field can begin in an earlier paragraph. Its state is taken over from the story, or the
    // rest of its code would be shown here as text.
    if (mapped && nextUnit_ < story.UnitCount())
        open.fields = story.Unit(nextUnit_).fieldsAtStart;
    // The code text read in earlier paragraphs is not at hand, so those fields start with an empty
    // code, and PageFieldText finds no name in it.
    open.codes.resize(open.fields.size());
    return open;
}

bool DocumentBuilder::WriteInlines(QTextCursor& cursor, OpenParagraph& open, const std::function<bool()>& more)
{
    // The clock is asked now and then, not at every item.
    constexpr size_t kItemsBetweenAsks = 256;
    bool stopped = false;
    const auto write = [&](const InlineItem& item) {
        // Inline reads open.offset as the start of the item, so the offset moves on after the call
        // and not before.
        Inline(cursor, open, item);
        open.offset += item.length;
        open.written = item.node;
        // The count goes on across slices and the clock is asked at items 256, 512 and so on.
        // Without a clock the test ends at its first condition.
        stopped = more && ++open.count % kItemsBetweenAsks == 0 && !more();
        return !stopped;
    };
    const xml::WordXml& names = open.story->Names();
    // A resumed paragraph goes on behind the last item written, so that item's node must still be
    // in the tree.
    if (open.written)
        model::ForEachInlineAfter(names, open.node, open.written, write);
    else
        model::ForEachInline(names, open.node, write);
    // Held text is written even when time ran out. open.offset already counts it, and Wrote would
    // otherwise report text that is not yet in the view.
    WriteText(cursor, open, {}, QTextCharFormat());
    return !stopped;
}

void DocumentBuilder::EndParagraph(Place& place, OpenParagraph& open)
{
    model::Story& story = *open.story;
    const xml::WordXml& names = story.Names();
    const QTextBlock last = place.cursor.block();
    // Must come before the grid: it looks for proportional spacing, which SnapToGrid replaces.
    // Where a grid applies, its height is the one that remains.
    SpacePictureLines(last);
    // Text written down its cell stands a character to a line, off the grid.
    if (!WrittenDownItsCell(names, open.node))
        SnapToGrid(last, open.look);
    if (names.Child(names.Child(open.node, "pPr"), "sectPr") && open.mapped) {
        // Tells the break whether it shares its line with text or has the line to itself.
        const bool afterText = !place.cursor.block().text().isEmpty();
        place.cursor.insertText(QString(QChar::ObjectReplacementCharacter), BreakFormat(QStringLiteral("分节符"), afterText));
        // The section break takes one view character behind the paragraph's last engine offset,
        // and none in the engine.
        open.segments.push_back({open.offset, 0, 1, false});
        // The paragraph that holds the properties is the last of its section. The next block
        // belongs to the following one and gets its band first.
        ++section_;
        sectionStarts_ = true;
    }
    floated_ = std::move(open.outerFloated);
    if (open.mapped) {
        // The third value names the last block of a paragraph that was cut into pieces and is null
        // for one in a single block. Unmapped paragraphs skip all this and leave nextUnit_ to the
        // story around them.
        if (nextUnit_ < units_.size())
            units_[nextUnit_] = UnitInView{open.block, std::move(open.segments), last == open.block ? QTextBlock() : last};
        ++nextUnit_;
    }
}

// Holds text back and joins what follows in the same format, so that many small runs cost one
// insertion. A call with empty text writes out what is held; Inline does this before it inserts
// anything else, or the order would be wrong.
void DocumentBuilder::WriteText(QTextCursor& cursor, OpenParagraph& open, QString text, const QTextCharFormat& format)
{
    if (!text.isEmpty() && &format == open.pendingFormat) {
        open.pending += text;
        return;
    }
    // Another format: what was held is written, a long paragraph's in pieces.
    while (!open.pending.isEmpty()) {
        // Only mapped paragraphs are cut, since the cut is recorded in a map. A held text of 20000
        // characters in an empty block is written as 8000, 8000 and 4000; a block that is already
        // full gives no room, and a new one is begun first.
        const int room = open.mapped ? kLongestBlock - (cursor.position() - cursor.block().position()) : INT_MAX;
        qsizetype take = std::max<qsizetype>(0, std::min<qsizetype>(room, open.pending.size()));
        // A character outside the basic plane takes two units. When the cut would fall between
        // them, the piece ends one unit earlier and the pair stays together.
        if (take > 0 && take < open.pending.size() && open.pending[take - 1].isHighSurrogate())
            --take;
        cursor.insertText(open.pending.left(take), *open.pendingFormat);
        open.pending.remove(0, take);
        if (!open.pending.isEmpty())
            BreakPiece(cursor, open);
    }
    open.pending = std::move(text);
    // The address is kept just as long as text is held. That is why callers that pass empty text
    // may pass a temporary format, while text has to come with one from the store.
    open.pendingFormat = open.pending.isEmpty() ? nullptr : &format;
}

void DocumentBuilder::BreakPiece(QTextCursor& cursor, OpenParagraph& open)
{
    // The break is a view character the engine lacks; the next piece goes on where the text
    // stands, without the first line's indent and the space between paragraphs.
    const int written = cursor.position() - open.block.position();
    // Worked out before the new segment is added, as the map must describe the text as it stands
    // now.
    const int engineOffset = PositionMap::OffsetToEngine(open.segments, written);
    // EndParagraph snaps just the last block, so every earlier piece gets its line height here.
    // This also has to precede reading the format below, which the next piece inherits.
    if (!WrittenDownItsCell(open.story->Names(), open.node))
        SnapToGrid(cursor.block(), open.look);
    QTextBlockFormat format = cursor.blockFormat();
    const double after = format.bottomMargin();
    // The space below the paragraph moves on to the next piece, so that it ends up under the last
    // one and the pieces join without a gap.
    format.setBottomMargin(0);
    cursor.setBlockFormat(format);
    format.setTopMargin(0);
    format.setTextIndent(0);
    format.setBottomMargin(after);
    cursor.insertBlock(format, cursor.charFormat());
    // The block separator is one view character at an engine offset that has none. After 8000
    // plain characters, the next one stands at view offset 8001 and engine offset 8000.
    open.segments.push_back({engineOffset, 0, 1, true});
}

// Gives the view position where a paragraph begins, counting a float frame that stands directly
// before it as part of it. Without such a frame this is the start of the block itself.
int DocumentBuilder::ParagraphStart(const QTextBlock& block)
{
    const QTextBlock inFrame = block.previous();
    if (!inFrame.isValid())
        return block.position();
    QTextFrame* frame = QTextCursor(inFrame).currentFrame();
    // Three things must hold: there is a frame, FloatDrawing marked it as its own, and it ends
    // right before this block. Other frames, such as a section's band, do not belong to the
    // paragraph.
    if (!frame || !frame->frameFormat().property(kFloatFrameProperty).toBool() ||
        frame->lastPosition() + 1 != block.position())
        return block.position();
    // The last position in the block before the frame, so that a range from there takes in the
    // frame whole. A block at 10 with a length of 6, its separator included, gives 10 + 6 - 1 =
    // 15.
    const QTextBlock before = frame->firstCursorPosition().block().previous();
    return before.isValid() ? before.position() + before.length() - 1 : block.position();
}

std::vector<std::pair<pugi::xml_node, Drawing>> DocumentBuilder::BlockDrawings(const xml::WordXml& names,
                                                                               pugi::xml_node paragraph)
{
    std::vector<std::pair<pugi::xml_node, Drawing>> blocks;
    model::ForEachInline(names, paragraph, [&](const InlineItem& item) {
        if (item.character != QChar(model::control::kPicture))
            return true;
        std::optional<Drawing> read = ReadDrawing(item.node);
        // Drawings in the line, in front of the text or behind it are passed over. The walk goes
        // on in all cases, so the result holds each block drawing in document order.
        if (read && read->wrap == Drawing::Wrap::Block)
            blocks.emplace_back(item.node, std::move(*read));
        return true;
    });
    return blocks;
}

// Puts a paragraph's wrapped drawings into a floating frame before it and returns their elements,
// which Inline then hides at their place in the text. An empty result means nothing was written
// and the drawings will be met in the line.
std::vector<pugi::xml_node> DocumentBuilder::FloatDrawing(Place& place, model::Story& story, pugi::xml_node paragraph,
                                                          const model::ParagraphLook& look)
{
    const xml::WordXml& names = story.Names();
    const PageFrame page = CurrentPage();
    const double column = page.width - page.left - page.right;
    // Most paragraphs hold no wrapped drawing: a look at their elements tells.
    const bool wrapped = paragraph.find_node([](pugi::xml_node node) {
        const std::string_view local = xml::LocalName(node);
        return local == "wrapSquare" || local == "wrapTight" || local == "wrapThrough" || local == "wrap";
    });
    if (!wrapped)
        return {};
    // Several block drawings make a diagram (boxes side by side): they float as one drawing,
    // each shape at its place in it, when all are square-wrapped.
    std::vector<std::pair<pugi::xml_node, Drawing>> blocks = BlockDrawings(names, paragraph);
    // With no drawings at all this test is true as well, so emptiness is asked separately below.
    // One drawing that is not square-wrapped keeps all of them from floating.
    const bool square =
        std::all_of(blocks.begin(), blocks.end(), [](const auto& block) { return !block.second.wrapText.empty(); });
    if (blocks.empty() || !square)
        return {};
    // Makes one drawing out of copies, so it can be called twice: first with positions alone to
    // choose the side, then with text boxes and pictures filled in. It needs at least one drawing,
    // which the test above has made sure of.
    auto together = [&](const std::function<void(Drawing&)>& prepare) {
        std::optional<Drawing> all;
        for (auto& [element, drawing] : blocks) {
            Drawing each = drawing;
            prepare(each);
            if (all)
                all->Stack(std::move(each));
            else
                all = std::move(each);
        }
        return std::move(*all);
    };
    // Where they go decides whether they float, before their text boxes are built.
    const FloatSide side = FloatSideOf(together([&](Drawing& each) { each.place = PlaceOf(each, page); }), column);
    // Nothing has been added to the document or to the lists of text boxes up to this point, so
    // giving up here leaves no trace.
    if (side == FloatSide::None)
        return {};
    QTextDocument& owner = *place.cursor.document();
    Drawing drawing = together([&](Drawing& each) { Furnish(each, owner, story); });
    // Measures are in points here and become pixels as they are set. In a column of 415, a drawing
    // 100 wide at 200 leaves 415 - 200 - 100 = 115 on its right.
    const double left = std::max(0.0, drawing.place.x());
    const double right = std::max(0.0, column - left - drawing.size.width());
    QTextFrameFormat frame;
    // A drawing that runs across floats left as well and is told apart by its wide right margin.
    frame.setPosition(side == FloatSide::Right ? QTextFrameFormat::FloatRight : QTextFrameFormat::FloatLeft);
    frame.setWidth(scale_.Pixels(drawing.size.width()));
    frame.setBorder(0);
    frame.setPadding(0);
    frame.setMargin(0);
    // From the top of the highest of them.
    frame.setTopMargin(scale_.Pixels(std::max(0.0, drawing.BlockTop() - drawing.lifted)));
    // Across, it takes the column but a pixel: text goes below it, empty paragraphs beside it.
    const double across = std::max(0.0, scale_.textWidth - 1 - scale_.Pixels(left + drawing.size.width()));
    // The distance to the wrapped text lies on the side that faces it: left of a drawing on the
    // right, right of a drawing on the left. The other margin holds the drawing at its place in
    // the column.
    frame.setLeftMargin(scale_.Pixels(side == FloatSide::Right ? drawing.wrapDistance : left));
    frame.setRightMargin(
        side == FloatSide::Across ? across : scale_.Pixels(side == FloatSide::Left ? drawing.wrapDistance : right));
    frame.setProperty(kFloatFrameProperty, true);
    QTextFrame* inserted = place.cursor.insertFrame(frame);
    QTextCursor inside = inserted->firstCursorPosition();
    // The placeholder takes the look of the run that holds the first drawing.
    QTextCharFormat object = RunFormat(names, blocks.front().first.parent(), look);
    object.setObjectType(kDrawingObject);
    drawing.wrap = Drawing::Wrap::Square;
    // The character carries just a number; the drawing itself lives in the owner document's store
    // and is moved there, so its measures must have been read before this line.
    object.setProperty(kDrawingIndexProperty, DrawingStore::Of(owner).Add(std::move(drawing), scale_.Pixels(1)));
    inside.insertText(QString(QChar::ObjectReplacementCharacter), object);
    place.cursor = inserted->lastCursorPosition();
    place.cursor.movePosition(QTextCursor::NextBlock);
    // The paragraph's own text follows in the block behind the frame, and BeginParagraph takes it
    // over as unused.
    place.fresh = true;
    std::vector<pugi::xml_node> elements;
    for (const auto& block : blocks)
        elements.push_back(block.first);
    return elements;
}

void DocumentBuilder::Inline(QTextCursor& cursor, OpenParagraph& open, const InlineItem& item)
{
    model::Story& story = *open.story;
    const xml::WordXml& names = story.Names();
    const model::ParagraphLook& look = open.look;
    std::vector<MapSegment>& segments = open.segments;
    const int offset = open.offset;
    // Maps engine characters to nothing in the view. A stretch that directly follows another
    // hidden one lengthens it: a field's begin mark at 5 and a code of 12 characters at 6 make one
    // segment from 5 with length 13. The last part added decides on which side the caret stands.
    auto hide = [&](int length, bool caretAfter) {
        if (!segments.empty() && segments.back().engineLength > 0 &&
            segments.back().engineOffset + segments.back().engineLength == offset) {
            segments.back().engineLength += length;
            segments.back().caretAfter = caretAfter;
            return;
        }
        segments.push_back({offset, length, 0, caretAfter});
    };
    // Anything but plain text writes the text held before it first.
    auto write = [&](const QString& text, const QTextCharFormat& format) {
        WriteText(cursor, open, {}, format);
        cursor.insertText(text, format);
    };
    if (item.kind == InlineItem::Kind::StartMarker && names.Is(item.node, "commentRangeStart")) {
        // Ranges of comments may overlap, so the open ones are kept as a list; text takes the note
        // of the one opened last.
        open.openComments.push_back(AttributeByLocal(item.node, "id").value());
        return;
    }
    if (item.kind == InlineItem::Kind::EndMarker && names.Is(item.node, "commentRangeEnd")) {
        // Searched for by id, since the range that ends need not be the one opened last. An end
        // without a start is ignored.
        const auto found = std::find(open.openComments.begin(), open.openComments.end(), AttributeByLocal(item.node, "id").value());
        if (found != open.openComments.end())
            open.openComments.erase(found);
        return;
    }
    // Markers without length exist neither in the engine's text nor in the view.
    if (item.length == 0)
        return;
    std::vector<bool>& fields = open.fields;
    std::vector<QString>& codes = open.codes;
    std::vector<size_t>& replaced = open.replaced;
    const pugi::xml_node run = item.node.parent();
    const bool fieldCharacter = item.kind == InlineItem::Kind::Character && names.Is(item.node, "fldChar");
    // One open field in its code part hides everything inside it, even the result of a field
    // nested in that code: with the states true and false, the text stays hidden.
    const bool inCode = std::find(fields.begin(), fields.end(), true) != fields.end();
    if (fieldCharacter) {
        const QChar c = item.character;
        if (c == QChar(model::control::kFieldBegin)) {
            fields.push_back(true);
            codes.emplace_back();
        } else if (c == QChar(model::control::kFieldSeparator) && !fields.empty()) {
            // From here on the field's result follows, which is shown like other text.
            fields.back() = false;
            hide(item.length, false);
            // A page field in a band shows what it stands for, not the result saved last.
            const QString shown = bandPart_.empty() ? QString() : PageFieldText(codes.back());
            if (!shown.isEmpty()) {
                write(shown, RunFormat(names, run, look));
                // The number shown has no engine characters of its own; it stands right behind the
                // separator. The saved result after it is hidden, so the caret can't enter the
                // number.
                segments.push_back({offset + item.length, 0, static_cast<int>(shown.size()), false});
                // The field's depth is noted, so that the result stays hidden until this very
                // field ends and not until a field nested in it does.
                replaced.push_back(fields.size());
            }
            return;
        } else if (c == QChar(model::control::kFieldEnd) && !fields.empty()) {
            // Compared before the field is taken off the list, while the size is still the depth
            // that was noted.
            if (!replaced.empty() && replaced.back() == fields.size())
                replaced.pop_back();
            fields.pop_back();
            if (!codes.empty())
                codes.pop_back();
        }
        hide(item.length, c == QChar(model::control::kFieldEnd));
    } else if (inCode || names.Is(item.node, "instrText") || names.Is(item.node, "delInstrText")) {
        // The code may be spread over several runs, so it is put together piece by piece until the
        // separator comes.
        if (!codes.empty() && item.kind == InlineItem::Kind::Text)
            codes.back() += model::ItemText(item.node);
        hide(item.length, false);
    } else if (!replaced.empty()) {
        hide(item.length, false);  // the result a band's field no longer shows
    } else {
        const QTextCharFormat& format = RunFormat(names, run, look);
        if (format.property(kHiddenTextProperty).toBool()) {
            hide(item.length, false);
        } else if (item.kind == InlineItem::Kind::Text) {
            // Plain text is held back under the stored format's address. Commented text has a
            // format made on the spot, whose address can't be kept, so it is written at once.
            if (open.openComments.empty())
                WriteText(cursor, open, model::ItemText(item.node), format);
            else
                write(model::ItemText(item.node), CommentedFormat(format, open.openComments.back(), false));
        } else if (names.Is(item.node, "commentReference")) {
            write(ShownCharacter(item.character), CommentedFormat(format, AttributeByLocal(item.node, "id").value(), true));
        } else if (item.character == QChar(model::control::kPicture) &&
                   std::find(floated_.begin(), floated_.end(), item.node) != floated_.end()) {
            hide(item.length, false);  // drawn in its frame before the paragraph
        } else if (item.character == QChar(model::control::kPicture)) {
            // InsertDrawing writes at the cursor and looks at the characters before it, so the
            // held text has to be there first.
            WriteText(cursor, open, {}, format);
            InsertDrawing(cursor, story, item.node, format);
        } else if (item.character == QChar(12)) {
            // One engine character becomes one placeholder character, so no segment is needed,
            // unlike a page break that comes from the paragraph's properties.
            write(QString(QChar::ObjectReplacementCharacter), BreakFormat(QStringLiteral("分页符")));
        } else {
            write(ShownCharacter(item.character), format);
        }
    }
}

// Gives the text for a page number field, or an empty string to keep the saved result. Only the
// first word of the code counts, in either case: a code such as "page \* MERGEFORMAT" is taken as
// PAGE.
QString DocumentBuilder::PageFieldText(const QString& code)
{
    // A page count keeps the result saved last: the count the office printed.
    const QString name = code.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (name != QLatin1String("PAGE"))
        return {};
    // The band stands for the section's first page: its number as the section sets it.
    const xml::WordXml& names = document_.Main().Names();
    pugi::xml_node numbering = names.Child(CurrentSection(), "pgNumType");
    // A section that sets no start shows 1, and smaller starts are raised to 1.
    const int start = std::max(1, IntValue(names, numbering, "start", 1));
    return model::ListNumbering::FormatNumber(start, names.Value(numbering, "fmt").value_or("decimal"));
}

QString DocumentBuilder::CommentNote(const std::string& id)
{
    if (!comments_) {
        // Made before the part is looked for. A document without comments, or with a part that
        // can't be read, then has an empty list and is not searched again at each comment.
        comments_.emplace();
        const auto part = Relationships(document_.GetPackage(), document_.MainPartName())
                              .TargetPartOfType(reltype::kComments);
        pugi::xml_document xml;
        if (part && document_.GetPackage().Has(*part)) {
            const std::string bytes = document_.GetPackage().Bytes(*part);
            // pugixml copies the buffer, so the bytes may go at the end of this block while the
            // tree is still read below.
            xml.load_buffer(bytes.data(), bytes.size());
        }
        for (pugi::xml_node comment : xml.document_element().children()) {
            if (xml::LocalName(comment) != "comment")
                continue;
            QStringList paragraphs;
            // The paths compare local names and so work with whatever prefix the file uses. Each
            // paragraph becomes a line of the note, with the text of its runs joined.
            for (pugi::xpath_node paragraph : comment.select_nodes(".//*[local-name()='p']")) {
                QString text;
                for (pugi::xpath_node run : paragraph.node().select_nodes(".//*[local-name()='t']"))
                    text += QString::fromUtf8(run.node().text().get());
                paragraphs << text;
            }
            const QString author = QString::fromUtf8(AttributeByLocal(comment, "author").value());
            (*comments_)[AttributeByLocal(comment, "id").value()] =
                (author.isEmpty() ? QStringLiteral("批注") : author) + QStringLiteral("：") + paragraphs.join(QLatin1Char('\n'));
        }
    }
    const auto found = comments_->find(id);
    // An id without a comment still gets a general word, so that the pointer finds something on
    // the marked text.
    return found == comments_->end() ? QStringLiteral("批注") : found->second;
}

// Works on a copy, because the base is shared by all runs of the same look, commented or not.
QTextCharFormat DocumentBuilder::CommentedFormat(const QTextCharFormat& base, const std::string& id, bool mark)
{
    // Commented text is highlighted and shows its comment when the pointer rests on it.
    QTextCharFormat format = base;
    format.setToolTip(CommentNote(id));
    if (mark) {
        format.setForeground(QColor(0xC0, 0x40, 0x00));
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else {
        format.setBackground(QColor(0xFF, 0xE8, 0xA0));
    }
    return format;
}

// Turns a relationship id into the name of a part of the package, looked up in the part being
// built. An empty name means there is no picture to load: no id, no such relationship, or one that
// points outside the package.
std::string DocumentBuilder::PicturePart(const std::string& id) const
{
    if (id.empty())
        return {};
    const auto relationship = Relationships(document_.GetPackage(), currentPart_).FindById(id);
    if (!relationship || relationship->external)
        return {};
    return Relationships::ResolveTarget(currentPart_, relationship->target);
}

pugi::xml_node DocumentBuilder::CurrentSection()
{
    // Filled on demand, since BuildParagraphs can come here without Start having gathered the
    // sections.
    if (sections_.empty())
        sections_ = SectionProperties(document_.Main());
    // After a break in the last paragraph section_ can stand behind the last entry, so it is held
    // to that entry. The empty list is tested first, or size() - 1 would wrap around.
    return sections_.empty() ? pugi::xml_node() : sections_[std::min(section_, sections_.size() - 1)];
}

PageFrame DocumentBuilder::CurrentPage()
{
    PageFrame page;
    const pugi::xml_node section = CurrentSection();
    // Without sections the frame keeps the values it is made with.
    if (!section)
        return page;
    const xml::WordXml& names = document_.Main().Names();
    pugi::xml_node size = names.Child(section, "pgSz");
    pugi::xml_node margins = names.Child(section, "pgMar");
    // Twips are twentieths of a point: 11906 gives 595.3 points.
    page.width = IntValue(names, size, "w", 11906) / 20.0;
    page.height = IntValue(names, size, "h", 16838) / 20.0;
    page.left = IntValue(names, margins, "left", 1800) / 20.0;
    page.right = IntValue(names, margins, "right", 1800) / 20.0;
    // A top or bottom margin may be negative in the file; its size is what counts here.
    page.top = std::abs(IntValue(names, margins, "top", 1440)) / 20.0;
    page.bottom = std::abs(IntValue(names, margins, "bottom", 1440)) / 20.0;
    return page;
}

QTextDocument* DocumentBuilder::TextBoxDocument(QTextDocument& owner, model::Story& story, const DrawingShape& shape)
{
    // The text box's own document: its resources (pictures) are asked of the view's document.
    auto* text = new QTextDocument(&owner);
    text->setUndoRedoEnabled(false);
    text->setDocumentMargin(0);
    // Insets wider than the shape would give a width of zero or less, and Qt takes a negative text
    // width as no limit at all.
    text->setTextWidth(std::max(1.0, scale_.Pixels(shape.rect.width() - shape.insets.left() - shape.insets.right())));
    Place inner{QTextCursor(text), true};
    // Raised before the content is built: the grid, the floating of drawings and the reach of wide
    // content all ask the depth and behave differently inside a box.
    ++textBoxDepth_;
    if (textBoxDepth_ == 1) {
        // A box in a story's own text is a story of its own, edited in place; boxes in boxes
        // are only shown.
        auto box = std::make_unique<model::TextBoxStory>(story, shape.textBox);
        // The paragraph that holds the box is still open at this point. OtherStory keeps its units
        // and counter apart, so the box's paragraphs are counted from 0.
        std::vector<UnitInView> units = OtherStory(inner, box->Text());
        // The box's story is kept along with the units, since these describe positions in it.
        textBoxes_.push_back({std::move(box), text, std::move(units)});
    } else {
        // Written unmapped, so nextUnit_ does not move and the outer box's units stay in step.
        Blocks(inner, story, shape.textBox, false);
    }
    --textBoxDepth_;
    return text;
}

// Completes a drawing before it is stored, in an order that matters: text boxes are built first,
// then fitted to their text, and the drawing is placed last, when its size is settled.
void DocumentBuilder::Furnish(Drawing& drawing, QTextDocument& owner, model::Story& story)
{
    for (DrawingShape& shape : drawing.shapes) {
        shape.picture = PicturePart(shape.pictureId);
        if (shape.textBox)
            shape.text = TextBoxDocument(owner, story, shape);
    }
    // A band shows its page's header or footer in a strip of its own: a drawing in front of
    // the text there (a page number in a text box) stands in the strip, not over the body.
    if (!bandPart_.empty() && drawing.wrap == Drawing::Wrap::InFront) {
        drawing.wrap = Drawing::Wrap::Block;
        // The vertical place is reset to the paragraph itself, as an offset measured on the real
        // page would mean nothing in the strip.
        drawing.verticalFrom = "paragraph";
        drawing.verticalOffset = 0;
        drawing.verticalAlign.clear();
    }
    drawing.FitTextBoxes(scale_.Pixels(1));
    drawing.place = PlaceOf(drawing, CurrentPage());
    // A drawing in the line is laid out with the text, and one in a text box does not touch the
    // column, so neither can widen the view.
    if (textBoxDepth_ == 0 && drawing.wrap != Drawing::Wrap::Inline)
        reach_.Cover(scale_.Pixels(drawing.place.x()), scale_.Pixels(drawing.place.x() + drawing.size.width()),
                     scale_.textWidth);
}

void DocumentBuilder::InsertDrawing(QTextCursor& cursor, model::Story& story, pugi::xml_node element,
                                    const QTextCharFormat& format)
{
    std::optional<Drawing> drawing = ReadDrawing(element);
    // A picture alone in the line is left to Qt's own image handling, and so is an element that
    // could not be read, which still needs its one character in the view.
    if (!drawing || (drawing->wrap == Drawing::Wrap::Inline && drawing->HasOnlyPicture())) {
        InsertPicture(cursor, element, format);
        return;
    }
    QTextDocument& owner = *cursor.document();
    Furnish(*drawing, owner, story);
    DrawingStore& store = DrawingStore::Of(owner);
    if (drawing->wrap == Drawing::Wrap::Block) {
        // Block drawings anchored one after the other make one block (the line of each would
        // otherwise be as tall as the tallest): the first of them takes in the others.
        Drawing* previous = nullptr;
        // Looks back over drawings that stand directly before the cursor. With a block drawing,
        // one already taken into it, and then the cursor, the second is stepped over and the first
        // is found.
        for (QTextCursor back = cursor; back.position() > back.block().position() && !previous;
             back.movePosition(QTextCursor::PreviousCharacter)) {
            // A cursor's format is that of the character before it, so this asks about the
            // character to its left.
            const QTextCharFormat before = back.charFormat();
            previous = before.objectType() == kDrawingObject ? store.At(before.property(kDrawingIndexProperty).toInt())
                                                              : nullptr;
            // Any other character in between ends the search, and the drawing starts a block of
            // its own.
            if (!previous)
                break;
            if (previous->wrap == Drawing::Wrap::Stacked)
                previous = nullptr;  // taken in by one before it
        }
        if (previous && previous->wrap == Drawing::Wrap::Block) {
            previous->Stack(std::move(*drawing));
            // An empty drawing takes the place of the one handed over. Its engine character keeps
            // a view character that way, and the offsets stay equal without a segment.
            drawing = Drawing();
            drawing->wrap = Drawing::Wrap::Stacked;
        }
    }
    if (drawing->wrap == Drawing::Wrap::Block) {
        drawing->LiftToBlock();
        // A paragraph of exact line spacing would draw the drawing's line over the lines
        // before it: its lines are at least that high instead.
        QTextBlockFormat block = cursor.blockFormat();
        if (block.lineHeightType() == QTextBlockFormat::FixedHeight) {
            block.setLineHeight(block.lineHeight(), QTextBlockFormat::MinimumHeight);
            cursor.setBlockFormat(block);
        }
    }
    QTextCharFormat object = format;
    object.setObjectType(kDrawingObject);
    if (drawing->TakesNoPlace())
        object.setVerticalAlignment(QTextCharFormat::AlignBaseline);  // as tall as the text about it
    // The drawing is moved into the store here, so everything asked of it has to come before.
    object.setProperty(kDrawingIndexProperty, store.Add(std::move(*drawing), scale_.Pixels(1)));
    // A block drawing takes its line's whole width, so no text shares the line with it; in a
    // cell or text box it keeps its own width.
    const QTextBlockFormat block = cursor.blockFormat();
    const bool inColumn = !cursor.currentTable() && textBoxDepth_ == 0;
    // Two pixels are kept back so that the object does not fill the line to the last pixel. A
    // width of 0 below tells that the drawing keeps its own.
    const double line = scale_.textWidth - block.leftMargin() - block.rightMargin() - block.textIndent() - 2;
    object.setProperty(kDrawingLineWidthProperty, inColumn ? std::max(0.0, line) : 0.0);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
}

void DocumentBuilder::InsertPicture(QTextCursor& cursor, pugi::xml_node element, const QTextCharFormat& format)
{
    QTextImageFormat image;
    image.merge(format);
    double width = 0;
    double height = 0;
    std::string id;
    if (pugi::xml_node extent = FindDescendant(element, "extent")) {
        // The extent is in EMU, 12700 to a point: 914400 makes 72 points.
        width = scale_.Pixels(std::atof(extent.attribute("cx").value()) / 12700.0);
        height = scale_.Pixels(std::atof(extent.attribute("cy").value()) / 12700.0);
    }
    // The newer markup names the picture in a blip, the older one in imagedata. With neither, the
    // id stays empty and so does the part.
    if (pugi::xml_node blip = FindDescendant(element, "blip"))
        id = AttributeByLocal(blip, "embed").value();
    else if (pugi::xml_node data = FindDescendant(element, "imagedata"))
        id = AttributeByLocal(data, "id").value();
    // Entered when either size is missing. A style such as "width:120pt;height:90pt" gives both;
    // sizes in other units do not match and leave the fallback below to work.
    if (width <= 0 || height <= 0) {
        // Old-style pictures give their size in a CSS-like style.
        const QString style = QString::fromUtf8(FindDescendant(element, "shape").attribute("style").value());
        const QRegularExpression size(QStringLiteral("(width|height):([0-9.]+)pt"));
        for (auto match = size.globalMatch(style); match.hasNext();) {
            const auto found = match.next();
            (found.captured(1) == "width" ? width : height) = scale_.Pixels(found.captured(2).toDouble());
        }
    }
    const std::string part = PicturePart(id);
    // The image carries a name and no data: the picture is asked for by this name when the
    // document is drawn.
    image.setName(QString::fromLatin1(kImageScheme) + QString::fromStdString(part));
    // A size that is still unknown becomes 72 points, so that the picture has a visible place.
    image.setWidth(width > 0 ? width : scale_.Pixels(72));
    image.setHeight(height > 0 ? height : scale_.Pixels(72));
    cursor.insertImage(image);
}

void DocumentBuilder::ApplyCellLook(const CellLook& look, QTextTableCellFormat& format) const
{
    using Setter = void (QTextTableCellFormat::*)(qreal);
    using BrushSetter = void (QTextTableCellFormat::*)(const QBrush&);
    using StyleSetter = void (QTextTableCellFormat::*)(QTextFrameFormat::BorderStyle);
    struct Side {
        Setter width;
        BrushSetter brush;
        StyleSetter style;
    };
    // The order top, left, bottom, right has to be that of look.sides, since both are read with
    // the same index.
    static const std::array<Side, 4> kSides = {
        Side{&QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderBrush,
             &QTextTableCellFormat::setTopBorderStyle},
        Side{&QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderBrush,
             &QTextTableCellFormat::setLeftBorderStyle},
        Side{&QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderBrush,
             &QTextTableCellFormat::setBottomBorderStyle},
        Side{&QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderBrush,
             &QTextTableCellFormat::setRightBorderStyle}};
    for (size_t i = 0; i < kSides.size(); ++i) {
        const std::optional<BorderLine>& line = look.sides[i];
        // A side without a line is set to none outright, so that nothing set before in the cell's
        // format shows through.
        if (!line) {
            (format.*kSides[i].width)(0);
            (format.*kSides[i].style)(QTextFrameFormat::BorderStyle_None);
            continue;
        }
        QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
        if (line->style == "double")
            style = QTextFrameFormat::BorderStyle_Double;
        else if (line->style.starts_with("dash"))
            style = QTextFrameFormat::BorderStyle_Dashed;
        else if (line->style == "dotted")
            style = QTextFrameFormat::BorderStyle_Dotted;
        const double width = std::max(1.0, std::round(scale_.Pixels(line->points) * (style == QTextFrameFormat::BorderStyle_Double ? 3 : 1)));
        (format.*kSides[i].width)(width);
        (format.*kSides[i].brush)(line->colour);
        (format.*kSides[i].style)(style);
    }
    if (look.fill)
        format.setBackground(*look.fill);
}

// Lays the table style's bold and colour over text that is already in the cell, so it has to run
// after the cell's blocks were written. Returns at once when the style sets neither.
void DocumentBuilder::ApplyCellText(const CellLook& look, const QTextTableCell& cell) const
{
    if (!look.bold.value_or(false) && !look.textColour)
        return;
    // The style's letters, where the text's own formatting says nothing else.
    QTextCursor cursor = cell.firstCursorPosition();
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        for (auto fragment = it.currentBlock().begin(); !fragment.atEnd(); ++fragment) {
            QTextCharFormat format = fragment.fragment().charFormat();
            // Pictures, breaks and drawings are no letters, and their formats carry the data they
            // are drawn from.
            if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                continue;
            if (look.bold.value_or(false))
                format.setFontWeight(QFont::Bold);
            // A colour the text already has is kept, be it its own or that of a tracked change.
            if (look.textColour && !format.hasProperty(QTextFormat::ForegroundBrush))
                format.setForeground(*look.textColour);
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(), QTextCursor::KeepAnchor);
            // This replaces the whole format, which is why the change starts from the fragment's
            // own format and not from an empty one.
            cursor.setCharFormat(format);
        }
    }
}

namespace {

// The height a block's text will take in a width, before the layout tells: its tallest
// font's line for each width its characters' advance fills (one line when the width is not
// known), as its line spacing sets the lines.
double EstimatedHeight(const QTextBlock& block, double width)
{
    // The first line's indent takes up width like text does; a hanging one gives width back.
    double advance = block.blockFormat().textIndent();
    double line = QFontMetricsF(block.charFormat().font()).height();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QFontMetricsF metrics(it.fragment().charFormat().font());
        advance += metrics.horizontalAdvance(it.fragment().text());
        line = std::max(line, metrics.height());
    }
    const QTextBlockFormat format = block.blockFormat();
    // The same four cases as BlockFormat and SnapToGrid set: a fixed height replaces the font's, a
    // minimum raises it, a percentage scales it, and otherwise the font's line stands.
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
        line = format.lineHeight();
    else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        line = std::max(line, format.lineHeight());
    else if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        line = line * format.lineHeight() / 100.0;
    // Text 250 pixels long in a width of 100 takes three lines. An empty block still counts as
    // one.
    const int lines = width > 0 ? std::max(1, static_cast<int>(std::ceil(advance / width))) : 1;
    return line * lines + format.topMargin() + format.bottomMargin();
}

}  // namespace

// Reads the padding, borders and vertical alignment from the format it is given, so Table must
// have set these before the call, and the cell's text must be in place.
void DocumentBuilder::KeepRowHeight(const xml::WordXml& names, pugi::xml_node row, const QTextTableCell& cell,
                                    double cellWidth, QTextTableCellFormat& format) const
{
    // The view's tables have no row heights: a cell shorter than its row's height is padded
    // to it, where its vertical alignment puts the room.
    pugi::xml_node height = names.Child(names.Child(row, "trPr"), "trHeight");
    const double wanted = scale_.PixelsOfTwips(IntValue(names, height, "val", 0));
    // A row without a height gives 0 here and is left to its content.
    if (wanted <= 0)
        return;
    double content = 0;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            return;  // a nested table: its height is not known before layout
        const QTextBlockFormat blockFormat = block.blockFormat();
        content += EstimatedHeight(block, cellWidth - format.leftPadding() - format.rightPadding() -
                                              blockFormat.leftMargin() - blockFormat.rightMargin());
    }
    // With 60 wanted, 20 of text and 2 of borders, 38 are left: a cell aligned to the middle gets
    // 19 above and 19 below, one aligned to the bottom all 38 above.
    const double room = wanted - content - format.topBorder() - format.bottomBorder();
    // Taller content is not cut; the row's height works as a least height.
    if (room <= 0)
        return;
    if (format.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        format.setTopPadding(format.topPadding() + room / 2);
        format.setBottomPadding(format.bottomPadding() + room / 2);
    } else if (format.verticalAlignment() == QTextCharFormat::AlignBottom) {
        format.setTopPadding(format.topPadding() + room);
    } else {
        format.setBottomPadding(format.bottomPadding() + room);
    }
}

void DocumentBuilder::Table(Place& place, model::Story& story, pugi::xml_node table, bool mapped)
{
    const xml::WordXml& names = story.Names();
    const std::vector<pugi::xml_node> rows = Parts(names, table, "tr");
    // A table without rows is passed over before the cursor is touched, as Qt needs at least one
    // row.
    if (rows.empty())
        return;
    pugi::xml_node tableProperties = names.Child(table, "tblPr");
    std::vector<int> grid;
    for (pugi::xml_node column : names.Child(table, "tblGrid").children())
        if (names.Is(column, "gridCol"))
            grid.push_back(IntValue(names, column, "w", 0));

    // Each row's cells with the grid column they start at.
    struct Cell {
        pugi::xml_node node;
        int column = 0;
        int span = 1;
        bool continues = false;  // merged into the cell above
    };
    std::vector<std::vector<Cell>> cells(rows.size());
    int columns = static_cast<int>(grid.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row may leave grid columns free at its start, so its first cell does not have to stand
        // in column 0.
        int column = IntValue(names, names.Child(names.Child(rows[r], "trPr"), "gridBefore"), "val", 0);
        for (pugi::xml_node cell : Parts(names, rows[r], "tc")) {
            pugi::xml_node cellProperties = names.Child(cell, "tcPr");
            const int span = std::max(1, IntValue(names, names.Child(cellProperties, "gridSpan"), "val", 1));
            pugi::xml_node merge = names.Child(cellProperties, "vMerge");
            // A merge mark without a value continues the cell above; one that says restart begins
            // a new merged cell.
            const bool continues = merge && names.Value(merge, "val").value_or("continue") == "continue";
            cells[r].push_back({cell, column, span, continues});
            column += span;
        }
        // A row can reach further than the declared grid. With three grid columns, one free column
        // and cells of 2 and 1, the row ends at 1 + 2 + 1 = 4, and the table gets four columns.
        columns = std::max(columns, column);
    }
    columns = std::max(columns, 1);

    QTextTableFormat format;
    format.setCellPadding(0);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    const TableLook look(names, table, formats_);
    // The cells draw their own borders; the table adds none of its own.
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    const std::string alignment = names.ChildVal(tableProperties, "jc").value_or("left");
    if (alignment == "center")
        format.setAlignment(Qt::AlignHCenter);
    else if (alignment == "right" || alignment == "end")
        format.setAlignment(Qt::AlignRight);
    const double indent = scale_.PixelsOfTwips(IntValue(names, names.Child(tableProperties, "tblInd"), "w", 0));
    format.setLeftMargin(indent);
    QList<QTextLength> widths;
    double width = 0;
    for (int c = 0; c < columns; ++c) {
        // Columns behind the declared grid have no width in the file. They are left to the layout
        // and add nothing to the table's reach.
        const int twips = c < static_cast<int>(grid.size()) ? grid[static_cast<size_t>(c)] : 0;
        widths << (twips > 0 ? QTextLength(QTextLength::FixedLength, scale_.PixelsOfTwips(twips))
                             : QTextLength(QTextLength::VariableLength, 0));
        width += scale_.PixelsOfTwips(std::max(twips, 0));
    }
    format.setColumnWidthConstraints(widths);
    // A nested table or one in a text box lies inside its holder and can't run past the column on
    // its own.
    if (textBoxDepth_ == 0 && !place.cursor.currentTable())
        reach_.Cover(indent, indent + width, scale_.textWidth);

    QTextTable* textTable = place.cursor.insertTable(static_cast<int>(rows.size()), columns, format);
    const double padding = scale_.PixelsOfTwips(kCellPaddingTwips);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const Cell& cell : cells[r]) {
            // The cell's text is not shown, but its paragraphs are units of the story. Without
            // counting them, the labels and maps of everything after it would be shifted.
            if (cell.continues || cell.column >= columns) {
                if (mapped)
                    SkipBlocks(story, cell.node);
                continue;
            }
            int rowSpan = 1;
            // Looks down the rows for cells that start at the same column and continue the merge.
            // If the two rows below do so, the span is 3; the first row without such a cell ends
            // it.
            for (size_t below = r + 1; below < rows.size(); ++below) {
                const auto same = std::find_if(cells[below].begin(), cells[below].end(),
                                               [&](const Cell& other) { return other.column == cell.column; });
                if (same == cells[below].end() || !same->continues)
                    break;
                ++rowSpan;
            }
            // Held to the columns that are left, because Qt can't merge beyond the table's edge.
            const int span = std::min(cell.span, columns - cell.column);
            // Merged before the cell is fetched and filled, so that the text goes into the joined
            // cell.
            if (rowSpan > 1 || span > 1)
                textTable->mergeCells(static_cast<int>(r), cell.column, rowSpan, span);
            QTextTableCell textCell = textTable->cellAt(static_cast<int>(r), cell.column);
            QTextTableCellFormat cellFormat = textCell.format().toTableCellFormat();
            cellFormat.setLeftPadding(padding);
            cellFormat.setRightPadding(padding);
            pugi::xml_node cellProperties = names.Child(cell.node, "tcPr");
            const CellLook cellLook = look.Cell(cell.node, {static_cast<int>(r), static_cast<int>(rows.size()),
                                                            cell.column, columns, rowSpan, span});
            ApplyCellLook(cellLook, cellFormat);
            const std::string vertical = names.ChildVal(cellProperties, "vAlign").value_or("top");
            if (vertical == "center")
                cellFormat.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            else if (vertical == "bottom")
                cellFormat.setVerticalAlignment(QTextCharFormat::AlignBottom);
            Place inner{textCell.firstCursorPosition(), true};
            // The cell is built as a container of its own, and its paragraphs and nested tables
            // count on in nextUnit_ in the same order as SkipBlocks counts hidden ones.
            Blocks(inner, story, cell.node, mapped);
            ApplyCellText(cellLook, textCell);
            // The height belongs to one row. A cell over several rows shares theirs and would
            // stretch this row alone.
            if (rowSpan == 1) {
                int twips = 0;
                for (int c = cell.column; c < cell.column + span && c < static_cast<int>(grid.size()); ++c)
                    twips += grid[static_cast<size_t>(c)];
                KeepRowHeight(names, rows[r], textCell, scale_.PixelsOfTwips(twips), cellFormat);
            }
            // Written back last, as the padding for the row's height is known only once the text
            // is in the cell.
            textCell.setFormat(cellFormat);
        }
        if (mapped) {
            // The row's end has no block of its own in the view, so its entry is an empty one.
            if (nextUnit_ < units_.size())
                units_[nextUnit_] = UnitInView();
            ++nextUnit_;  // the row's end mark
        }
    }
    // As after a frame, the text goes on in the block behind the table, which is still unused.
    place.cursor = textTable->lastCursorPosition();
    place.cursor.movePosition(QTextCursor::NextBlock);
    place.fresh = true;
}

}  // namespace praxel::wordproc::view
