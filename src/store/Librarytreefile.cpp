/*
 * Turns a library's tree into a record stream and back. The writer produces one binary layout; the
 * reader also takes older binary layouts and an indented text form, choosing by the first number.
 * Nodes are read depth first: each is added with placeholder text, filled from its record, then
 * given its children. Damage, cancelling or too great a depth stops the whole read but keeps the
 * nodes already read. When the context has a copier, referenced content is copied along and the
 * new numbers go into the data that is read or written.
 */
#include "store/Librarytreefile.h"

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"

#include "foundation/Kxcodepage.h"
#include "foundation/Kxstring.h"
#include "foundation/Services.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace praxel {

namespace {

// A stream led by -3 goes straight to the nodes. With -2 a block of rights comes first but the
// nodes have the same form; other binary markers have that block and the V1 node form.
constexpr int32_t CurrentMarker = -3;
constexpr int32_t RightsHeaderMarker = -2;
constexpr int32_t CurrentRecordLayout = 1;
constexpr int32_t Present = 1;
// The smallest NODE of any layout: four int32 fields.
constexpr int64_t MinNodeSize = 16;

// Shown by a new node until its own text has been read.
const QString TopLevelPlaceholder = QStringLiteral("标书");
const QString ChildPlaceholder = QStringLiteral("s");

bool IsBlankOrControl(QChar c)
{
    // Covers the space and all control characters below it, tab and zero included, but not wider
    // blanks such as U+00A0 or U+3000.
    return c.unicode() <= 0x20;
}

QString TrimStart(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && IsBlankOrControl(text[start]))
        ++start;
    return text.mid(start);
}

}  // namespace

QString TrimNodeText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlankOrControl(text[start]))
        ++start;
    while (end > start && IsBlankOrControl(text[end - 1]))
        --end;
    return start == 0 && end == text.size() ? text : text.mid(start, end - start);
}

// Counts levels below node: a leaf gives 0, a node with grandchildren at least 2. Null gives 0 as
// well.
int SubtreeHeight(const TTreeNode* node)
{
    if (!node)
        return 0;
    // Iterative: the height of a damaged tree must not cost the stack.
    int height = 0;
    std::vector<std::pair<const TTreeNode*, int>> open{{node, 0}};
    while (!open.empty()) {
        // Taken as a copy, because pop_back destroys the element before it is used.
        const auto [current, level] = open.back();
        open.pop_back();
        height = std::max(height, level);
        for (int i = 0; i < current->Count(); ++i)
            open.emplace_back(current->Item(i), level + 1);
    }
    return height;
}

// height is what SubtreeHeight returns for the part to be placed. Under a parent at level 3, a
// part of height 2 starts at level 4 and reaches level 6, which must not exceed kMaxTreeLevel. A
// null parent means the top level, 0.
bool FitsTreeDepth(const TTreeNode* parent, int height)
{
    const int first = parent ? parent->Level() + 1 : 0;
    return height >= 0 && first + height <= kMaxTreeLevel;
}

QString TreeTooDeepMessage()
{
    // Levels count from 0, so the number of layers shown is one more than the highest level.
    return QStringLiteral("目录的层次太深（最多 %1 层），没有改动！").arg(kMaxTreeLevel + 1);
}

// ---- reading ----

TTreeFileReader::TTreeFileReader(std::string_view bytes, const TTreeFileContext& context)
    : bytes_(bytes), in_(bytes), context_(context)
{
}

// bytes_ stays empty here, and ReadTree needs it to recognise and decode the text form. ReadNode
// works from in_ alone.
TTreeFileReader::TTreeFileReader(TRecordSource& source, const TTreeFileContext& context)
    : in_(source), context_(context)
{
}

namespace {

// Text files of the oldest form start with a byte-order mark or hold no zero
// byte; every binary layout holds zero bytes in its small numbers. A text
// whose first bytes happen to read as a negative number is still text.
bool LooksLikeText(std::string_view bytes)
{
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF"))
        return true;
    return bytes.find('\0') == std::string_view::npos;
}

}  // namespace

TTreeFileLayout TTreeFileReader::ReadTree(TTreeNodes& nodes)
{
    int32_t marker = 0;
    in_.ReadInt32(marker);
    const bool knownBinary = marker == CurrentMarker || marker == RightsHeaderMarker || marker == -1;
    // Four ASCII characters have their high bits clear, so they read as a non-negative number and
    // mean text at once. Only an unknown negative number needs a look at the bytes.
    if (marker >= 0 || (!knownBinary && LooksLikeText(bytes_))) {
        ReadTextForm(nodes);
        return TTreeFileLayout::TextForm;
    }
    if (marker != CurrentMarker)
        SkipLegacyRights();
    nodes.BeginUpdate();
    nodes.Clear();
    ReadTopLevel(nodes, marker != CurrentMarker && marker != RightsHeaderMarker);
    nodes.EndUpdate();
    return TTreeFileLayout::Binary;
}

void TTreeFileReader::ReadTopLevel(TTreeNodes& nodes, bool v1)
{
    int32_t presence = 0;
    in_.ReadInt32(presence);
    while (presence != 0 && !in_.Damaged()) {
        TTreeNode* node = nodes.Add(TopLevelPlaceholder);
        const bool read = v1 ? ReadNodeV1(node, 0) : ReadNodeAt(node, 0);
        // Runs before the result is tested, so a node whose record was cut is removed on the way
        // out too.
        DropIfRecordCut(node);
        if (!read)
            return;
        // Zero ends the list, so a read that fails and leaves the value alone ends the loop as
        // well.
        presence = 0;
        in_.ReadInt32(presence);
    }
}

// The loaded rights are dropped; reading them only moves the stream on to the first node.
void TTreeFileReader::SkipLegacyRights()
{
    const int32_t count = in_.ReadCount(4);
    for (int32_t i = 0; i < count && !in_.Damaged(); ++i)
        TPopeDom::LoadLegacy(in_);
}

bool TTreeFileReader::ReadNode(TTreeNode* node)
{
    // The caller holds node; it stays even when its record was cut off. The
    // depth counts from the top of the tree node is in.
    const bool read = ReadNodeAt(node, node->Level());
    recordCut_ = false;
    return read;
}

// Reads the fields in the order WriteNode writes them: a reserved number, the kind, the record,
// then the children. False stops the entire read; recordCut_ tells the caller whether this node
// must go as well. It is not set for a cancel or for damage further down, so the node then stays.
bool TTreeFileReader::ReadNodeAt(TTreeNode* node, int depth)
{
    int32_t reserved = 0;
    in_.ReadInt32(reserved);
    int32_t kind = 0;
    in_.ReadInt32(kind);
    if (kind == NodeKindDoc) {
        if (context_.progress)
            context_.progress->StepBy(1);
        ReadDocRecord(node);
    } else if (kind == NodeKindBiaoshu) {
        ReadBidRecord(node);
    } else {
        ReadOtherRecord(node);
    }
    // The stored kind chose the record; the image decides what the node is,
    // and only data that stays brings its material along.
    FitNodeDataToKind(node);
    if (kind == NodeKindDoc || kind == NodeKindBiaoshu)
        CopyReferencedMaterial(node);
    if (in_.Damaged()) {
        recordCut_ = true;
        return false;
    }
    if (!ReadChildren(node, depth, false))
        return false;
    if (context_.progress && context_.progress->ProcessMessagesAndCancelled()) {
        cancelled_ = true;
        return false;
    }
    return true;
}

// Clearing the flag limits the removal to the node whose own record was cut. If the third child's
// record breaks off, that child goes, while its two siblings and the parent stay.
void TTreeFileReader::DropIfRecordCut(TTreeNode* node)
{
    if (!recordCut_)
        return;
    recordCut_ = false;
    node->Owner()->Remove(node);
}

bool TTreeFileReader::ReadChildren(TTreeNode* node, int depth, bool v1)
{
    if (in_.Damaged())
        return false;
    const int32_t count = in_.ReadCount(MinNodeSize);
    // A node at the deepest level may exist but have no children. Stopping before any is added
    // also bounds the recursion, whatever counts the file holds. The stream itself is intact here,
    // so the reader sets its own damaged_ flag.
    if (count > 0 && depth >= kMaxTreeLevel) {
        damaged_ = true;
        tooDeep_ = true;
        return false;
    }
    TTreeNodes* nodes = node->Owner();
    for (int32_t i = 0; i < count; ++i) {
        TTreeNode* child = nodes->AddChild(node, ChildPlaceholder);
        const bool read = v1 ? ReadNodeV1(child, depth + 1) : ReadNodeAt(child, depth + 1);
        DropIfRecordCut(child);
        if (!read)
            return false;
    }
    return !in_.Damaged();
}

bool TTreeFileReader::ReadNodeText(TTreeNode* node, bool wide)
{
    if (wide) {
        QString text;
        if (!in_.ReadWideText(text))
            return false;
        node->SetText(text);
        return true;
    }
    QString text;
    if (!in_.ReadLegacyText(text))
        return false;
    node->SetText(text);
    return true;
}

void TTreeFileReader::ReadImages(TTreeNode* node)
{
    int32_t image = 0;
    int32_t selected = 0;
    in_.ReadInt32(image);
    in_.ReadInt32(selected);
    node->SetImages(image, selected);
}

void TTreeFileReader::ReadDocRecord(TTreeNode* node)
{
    int32_t layout = 0;
    in_.ReadInt32(layout);
    if (!ReadNodeText(node, layout > 0))
        return;
    ReadImages(node);
    // The record holds no library, so the node gets the context's; LoadFromStream fills in the id
    // and the protection.
    auto doc = std::make_shared<Tiddoc>(context_.library, -1);
    doc->LoadFromStream(in_);
    node->SetData(std::move(doc));
}

void TTreeFileReader::ReadBidRecord(TTreeNode* node)
{
    int32_t layout = 0;
    in_.ReadInt32(layout);
    if (!ReadNodeText(node, layout > 0))
        return;
    ReadImages(node);
    auto bid = std::make_shared<TIdBiaoshu>();
    bid->LoadFromStream(in_);
    node->SetData(std::move(bid));
}

// Copying into this library: the document's content and the bid file's
// replacement-item file are copied from the source library under new
// numbers, which the node's data then carries.
void TTreeFileReader::CopyReferencedMaterial(TTreeNode* node)
{
    // After damage the node is about to be dropped, and a copy made for it would belong to
    // nothing.
    if (!context_.copier || in_.Damaged())
        return;
    if (auto* doc = node->DataAs<Tiddoc>())
        doc->DocId = context_.copier->CopyContent(doc->DocId, node->Text());
    else if (auto* bid = node->DataAs<TIdBiaoshu>())
        bid->MarcoNo = context_.copier->CopyMacroFile(bid->MarcoNo);
}

void TTreeFileReader::ReadOtherRecord(TTreeNode* node)
{
    int32_t layout = 0;
    in_.ReadInt32(layout);
    // For an unknown layout nothing more is read, since the form of the fields that follow is not
    // known.
    if (layout != CurrentRecordLayout && layout != 0)
        return;
    if (!ReadNodeText(node, layout == CurrentRecordLayout))
        return;
    ReadImages(node);
    // A layout 0 record ends with the images. The next number is already the child count and must
    // not be taken for the data flag.
    if (layout == 0)
        return;
    int32_t hasData = 0;
    in_.ReadInt32(hasData);
    if (hasData != 0) {
        auto mulu = std::make_shared<TIdMulu>();
        mulu->LoadFromStream(in_);
        node->SetData(std::move(mulu));
    }
}

// This form stores neither kind nor layout number: the image just read decides whether a document
// record follows. A bid file has no data in the stream and gets an empty object.
bool TTreeFileReader::ReadNodeV1(TTreeNode* node, int depth)
{
    ReadNodeText(node, false);
    ReadImages(node);
    if (node->ImageIndex() == DocumentImage) {
        auto doc = std::make_shared<Tiddoc>(context_.library, -1);
        doc->LoadFromStream(in_);
        node->SetData(std::move(doc));
    } else if (node->ImageIndex() == BidFileImage) {
        node->SetData(std::make_shared<TIdBiaoshu>());
    }
    if (in_.Damaged()) {
        recordCut_ = true;
        return false;
    }
    return ReadChildren(node, depth, true);
}

// ---- the oldest form: the tree view's text format ----

namespace {

QString DecodeTextForm(std::string_view bytes)
{
    if (std::optional<QString> marked = DecodeMarkedText(bytes))
        return *marked;
    return StringToWString(bytes);
}

// Takes the part after the last blank off s and returns it.
QString TakeLastToken(QString& s)
{
    // With no blank left, lastIndexOf gives -1: the whole string becomes the token and s becomes
    // empty.
    const qsizetype blank = s.lastIndexOf(u' ');
    QString token = s.mid(blank + 1);
    s.truncate(blank < 0 ? 0 : blank);
    return token;
}

// Text, images and, for a document, the content id of one node's line:
// "text image selected" or "text image selected <id>d".
bool ParseTextFormLine(TTreeNode* node, const QString& line, TWordDocumentDbc* library)
{
    // Fields are taken from the end because the text may itself contain blanks. "Plan A 3 4 17d"
    // gives id 17, then selected 4, then image 3, and leaves "Plan A".
    QString s = TrimStart(line);
    int docId = -1;
    const bool isDocument = s.endsWith(u'd');
    if (isDocument) {
        QString token = TakeLastToken(s);
        token.chop(1);
        bool ok = false;
        docId = token.toInt(&ok);
        if (!ok)
            return false;
    }
    bool selectedOk = false;
    bool imageOk = false;
    const int selected = TakeLastToken(s).toInt(&selectedOk);
    const int image = TakeLastToken(s).toInt(&imageOk);
    if (!selectedOk || !imageOk)
        return false;
    // A stored text ends at its first zero character, here as in the binary
    // layouts, so the text kept is the one every later save can hold.
    const qsizetype zero = s.indexOf(QChar(u'\0'));
    if (zero >= 0)
        s.truncate(zero);
    node->SetText(TrimNodeText(s));
    node->SetImages(image, selected);
    if (isDocument) {
        FreeNodeData(node);
        node->SetData(std::make_shared<Tiddoc>(library, docId));
    }
    return true;
}

// Each leading tab or blank counts as one level.
int Indentation(const QString& line)
{
    int level = 0;
    while (level < line.size() && (line[level] == u'\t' || line[level] == u' '))
        ++level;
    return level;
}

}  // namespace

void TTreeFileReader::ReadTextForm(TTreeNodes& nodes)
{
    nodes.BeginUpdate();
    nodes.Clear();
    const QString text = DecodeTextForm(bytes_);
    TTreeNode* last = nullptr;
    for (QStringView view : QStringTokenizer(text, u'\n')) {
        QString line = view.toString();
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const int level = Indentation(line);
        TTreeNode* parent = nullptr;
        // The first line becomes a top-level node however far it is indented, as it has nothing to
        // hang from.
        if (last) {
            const int lastLevel = last->Level();
            // A line may go only one level deeper than the one before. After a node at level 1,
            // level 2 is its child, level 1 its sibling and level 0 a new top node, while level 3
            // ends the read.
            if (level > lastLevel + 1 || level > kMaxTreeLevel) {
                damaged_ = true;
                tooDeep_ = level > kMaxTreeLevel;
                break;
            }
            if (level == lastLevel + 1) {
                parent = last;
            } else {
                TTreeNode* sibling = last;
                // Climbs to the ancestor at the line's own level, whose parent is the one wanted.
                // From level 3 to a line at level 1 that takes two steps; it cannot run past the
                // top, because level is never below 0.
                while (sibling->Level() > level)
                    sibling = sibling->Parent();
                parent = sibling->Parent();
            }
        }
        last = nodes.AddChild(parent, QString());
        if (!ParseTextFormLine(last, line, context_.library)) {
            // The node was added before its line was parsed, so a bad line takes it out again;
            // earlier nodes stay.
            nodes.Remove(last);
            damaged_ = true;
            break;
        }
    }
    nodes.EndUpdate();
}

// ---- writing ----

TTreeFileWriter::TTreeFileWriter(TRecordWriter& out, const TTreeFileContext& context)
    : out_(out), context_(context)
{
}

// Puts a nonzero number before each top node and a zero after the last, which is what ReadTopLevel
// loops on.
void TTreeFileWriter::WriteTree(TTreeNodes& nodes)
{
    out_.WriteInt32(CurrentMarker);
    for (int i = 0; i < nodes.TopCount(); ++i) {
        out_.WriteInt32(Present);
        WriteNode(nodes.TopItem(i));
    }
    out_.WriteInt32(0);
}

// Cancelling is checked before a node writes anything, but its parent has by then written its
// child count. After false the stream may therefore lack promised children and is not a complete
// tree. A null node writes nothing and counts as success.
bool TTreeFileWriter::WriteNode(TTreeNode* node)
{
    if (context_.progress && context_.progress->ProcessMessagesAndCancelled())
        return false;
    if (!node)
        return true;
    const int kind = GetNodeKind(node);
    out_.WriteInt32(0);
    out_.WriteInt32(kind);
    if (kind == NodeKindDoc) {
        if (context_.progress)
            context_.progress->StepBy(1);
        WriteDocRecord(node);
    } else if (kind == NodeKindBiaoshu) {
        WriteBidRecord(node);
    } else {
        WriteOtherRecord(node);
    }
    out_.WriteInt32(node->Count());
    for (int i = 0; i < node->Count(); ++i)
        if (!WriteNode(node->Item(i)))
            return false;
    return true;
}

void TTreeFileWriter::WriteNodeHead(TTreeNode* node)
{
    out_.WriteInt32(CurrentRecordLayout);
    // Only the written text is trimmed; the node keeps its own.
    out_.WriteWideText(TrimNodeText(node->Text()));
    out_.WriteInt32(node->ImageIndex());
    out_.WriteInt32(node->SelectedIndex());
}

void TTreeFileWriter::WriteDocRecord(TTreeNode* node)
{
    WriteNodeHead(node);
    auto* doc = node->DataAs<Tiddoc>();
    if (!doc) {
        // A document node without data gets an empty object with id -1, both in the stream and on
        // the node, so the record keeps its full form.
        auto fresh = std::make_shared<Tiddoc>(context_.library, -1);
        fresh->SaveToStream(out_);
        node->SetData(std::move(fresh));
        return;
    }
    if (!context_.copier) {
        doc->SaveToStream(out_);
        return;
    }
    // The new id goes into a temporary object, so the source node keeps pointing at its own
    // content. The library can be null, as SaveToStream does not write it.
    Tiddoc copy(nullptr, context_.copier->CopyContent(doc->DocId, node->Text()));
    copy.SetProtection(doc->ProtectType, doc->ProtectPassword);
    copy.SaveToStream(out_);
}

void TTreeFileWriter::WriteBidRecord(TTreeNode* node)
{
    WriteNodeHead(node);
    auto* bid = node->DataAs<TIdBiaoshu>();
    if (!bid) {
        auto fresh = std::make_shared<TIdBiaoshu>();
        // The raw pointer stays valid after the move because the node then owns the object. Unlike
        // a document without data, the new object still goes through the copier below.
        bid = fresh.get();
        node->SetData(std::move(fresh));
    }
    if (!context_.copier) {
        bid->SaveToStream(out_);
        return;
    }
    TIdBiaoshu copy(bid->PopeDomList);
    copy.MarcoNo = context_.copier->CopyMacroFile(bid->MarcoNo);
    copy.SaveToStream(out_);
}

void TTreeFileWriter::WriteOtherRecord(TTreeNode* node)
{
    WriteNodeHead(node);
    auto* mulu = node->DataAs<TIdMulu>();
    // The flag tells ReadOtherRecord whether data follows, so it is written even when there is
    // none.
    out_.WriteInt32(mulu ? Present : 0);
    if (mulu)
        mulu->SaveToStream(out_);
}

}  // namespace praxel
