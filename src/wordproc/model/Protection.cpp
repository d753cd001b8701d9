/*
 * Reads, sets and lifts the editing restriction kept in the settings part, and works out which
 * stretches of a story stay editable under it. The restriction is one w:documentProtection element
 * with an optional password hash; the exceptions are permission markers in the text and the
 * results of text form fields. RequireChangeable joins the two: it reads the protection type,
 * collects the open spans for it and throws unless the change fits into one of them. Nothing is
 * cached, so each call reads the XML as it stands.
 */
#include "wordproc/model/Protection.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Sections.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string_view>

namespace praxel::wordproc::model {

namespace {

// Used for new protections only. A check takes the count stored in the document, so changing this
// value does not lock out documents protected earlier.
constexpr int kSpinCount = 100000;
constexpr int kSaltBytes = 16;
// Far above what word processors write (100,000); a file asking for more would keep the
// program hashing for minutes.
constexpr int kMaxSpinCount = 10000000;
// Written by Protect and also assumed when an older hash names no algorithm, so HashAlgorithm must
// know it.
constexpr const char* kSha1AlgorithmSid = "4";
constexpr const char* kEveryone = "everyone";

// The children of w:settings that come before w:documentProtection, in schema order.
constexpr std::string_view kSettingsOrderNames[] = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime",
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts",
    "saveSubsetFonts", "saveFormsData", "mirrorMargins", "alignBordersAndEdges", "bordersDoNotSurroundHeader",
    "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors", "hideGrammaticalErrors",
    "activeWritingStyle", "proofState", "formsDesign", "attachedTemplate", "linkStyles",
    "stylePaneFormatFilter", "stylePaneSortMethod", "documentType", "mailMerge", "revisionView",
    "trackRevisions", "doNotTrackMoves", "doNotTrackFormatting", "documentProtection"};

// The w:edit value of each protection type, by type.
constexpr std::array<const char*, 4> kEditValues = {"trackedChanges", "comments", "forms", "readOnly"};

// The legacy verifier's tables, as the file format's standard gives them.
constexpr std::array<std::uint16_t, 15> kInitialCodes = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C,
                                                          0x0E10, 0xF1CE, 0x313E, 0x1872, 0xE139,
                                                          0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::uint16_t kEncryptionMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4}};

const xml::WordXml& Names(Document& document)
{
    return document.Main().Names();
}

std::optional<std::string> SettingsPartName(Document& document)
{
    const Relationships relationships(document.GetPackage(), document.MainPartName());
    const std::optional<std::string> part = relationships.TargetPartOfType(reltype::kSettings);
    // A relationship to a part that the package does not hold counts as no settings part.
    if (part && document.GetPackage().Has(*part))
        return part;
    return std::nullopt;
}

pugi::xml_node SettingsRoot(Document& document)
{
    const std::optional<std::string> part = SettingsPartName(document);
    return part ? document.GetPackage().Xml(*part).document_element() : pugi::xml_node();
}

// The settings part's root, the part made (and related) when the document has none.
pugi::xml_node EnsureSettingsRoot(Document& document)
{
    if (pugi::xml_node root = SettingsRoot(document))
        return root;
    Package& package = document.GetPackage();
    const std::string name = document.Ids().NewPartName("word/settings.xml");
    Relationships(package, document.MainPartName())
        .AddPart(reltype::kSettings, name, xml::EmptyWordPart("settings"), contenttype::kSettings);
    return package.Xml(name).document_element();
}

// The element, when its enforcement is on.
pugi::xml_node EnforcedElement(Document& document)
{
    pugi::xml_node root = SettingsRoot(document);
    const xml::WordXml names(root);
    pugi::xml_node element = names.Child(root, "documentProtection");
    // An element that is present but not enforced counts as no protection, so callers get null for
    // it.
    if (xml::IsOn(names.Value(element, "enforcement").value_or("")))
        return element;
    return {};
}

// The hash algorithm an older w:cryptAlgorithmSid or a newer w:algorithmName names.
std::optional<QCryptographicHash::Algorithm> HashAlgorithm(const std::string& sidOrName)
{
    using Hash = QCryptographicHash;
    // Numbers and names share one table because the caller passes whichever attribute the element
    // uses. An unknown entry gives no value, which PasswordMatches turns into an error.
    static const std::map<std::string, Hash::Algorithm> algorithms = {
        {"4", Hash::Sha1},    {"SHA-1", Hash::Sha1},     {"12", Hash::Sha256}, {"SHA-256", Hash::Sha256},
        {"13", Hash::Sha384}, {"SHA-384", Hash::Sha384}, {"14", Hash::Sha512}, {"SHA-512", Hash::Sha512}};
    const auto found = algorithms.find(sidOrName);
    return found == algorithms.end() ? std::nullopt : std::optional(found->second);
}

QByteArray Base64(const std::optional<std::string>& text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text.value_or("")));
}

// Whether password opens the protection: the older attributes (w:hash, w:salt,
// w:cryptAlgorithmSid) or the newer ones (w:hashValue, w:saltValue, w:algorithmName).
bool PasswordMatches(const xml::WordXml& names, pugi::xml_node element, const QString& password)
{
    // The presence of w:hashValue decides for all the attributes read below, so the two sets are
    // not mixed.
    const bool newer = names.Value(element, "hashValue").has_value();
    const QByteArray stored = Base64(names.Value(element, newer ? "hashValue" : "hash"));
    if (stored.isEmpty())
        return true;  // protected without a password
    const QByteArray salt = Base64(names.Value(element, newer ? "saltValue" : "salt"));
    // A missing count is read as 0: the salted key is hashed once, without further rounds.
    const int spinCount = xml::Number(names.Value(element, newer ? "spinCount" : "cryptSpinCount").value_or("0"), -1);
    const auto algorithm = HashAlgorithm(newer ? names.Value(element, "algorithmName").value_or("")
                                               : names.Value(element, "cryptAlgorithmSid").value_or(kSha1AlgorithmSid));
    // Throwing instead of returning false tells the user that the password cannot be checked, not
    // that it is wrong. The count is tested before ProtectionHash because that runs one round per
    // count.
    if (!algorithm || spinCount < 0 || spinCount > kMaxSpinCount)
        throw ProtectionError("这个文档的密码以本程序不能核对的方式保存。");
    return ProtectionHash(password, salt, spinCount, *algorithm) == stored;
}

// Permission markers of the story, start and end by id.
struct PermissionMarkers {
    // Each id maps to its marker node and the story position where the marker stands. The first
    // marker met with an id is kept, as try_emplace ignores later ones.
    std::map<std::string, std::pair<pugi::xml_node, int>> starts;
    std::map<std::string, std::pair<pugi::xml_node, int>> ends;
};

PermissionMarkers CollectPermissions(Story& story)
{
    const xml::WordXml& names = story.Names();
    PermissionMarkers markers;
    const auto note = [&](pugi::xml_node node, int position) {
        const std::string id = names.Value(node, "id").value_or("");
        if (names.Is(node, "permStart"))
            markers.starts.try_emplace(id, node, position);
        else if (names.Is(node, "permEnd"))
            markers.ends.try_emplace(id, node, position);
    };
    // Markers between blocks stand where the block after them starts.
    const auto noteBefore = [&](pugi::xml_node block, int position) {
        // Walks back only as far as the neighbouring block; markers in front of that one are found
        // from there. Siblings that are not permission markers pass through note without effect.
        for (pugi::xml_node before = block.previous_sibling(); before; before = before.previous_sibling()) {
            if (names.Is(before, "p") || names.Is(before, "tbl") || names.Is(before, "tr") || names.Is(before, "sdt"))
                break;
            note(before, position);
        }
    };
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        const int unitStart = story.UnitStart(i);
        const StoryUnit& unit = story.Unit(i);
        noteBefore(unit.node, unitStart);
        // Markers in front of a table are siblings of the table itself, not of the unit's node.
        // Comparing with the previous unit looks there once, at the table's first unit.
        if (unit.table && (i == 0 || story.Unit(i - 1).table != unit.table))
            noteBefore(unit.table, unitStart);
        if (unit.kind != StoryUnit::Kind::Paragraph)
            continue;
        int position = unitStart;
        ForEachInline(names, unit.node, [&](const InlineItem& item) {
            // Noted before the length is added, so a marker gets the position of what follows it.
            // In a paragraph starting at 10, a marker after text of length 2 stands at 12.
            note(item.node, position);
            position += item.length;
            return true;
        });
    }
    // Markers after the last block (an end the writer put before the body's own properties).
    for (pugi::xml_node after = story.Root().last_child(); after; after = after.previous_sibling()) {
        if (names.Is(after, "p") || names.Is(after, "tbl") || names.Is(after, "sdt"))
            break;
        note(after, story.Length());
    }
    return markers;
}

}  // namespace

std::uint32_t LegacyPasswordKey(const QString& password)
{
    // The tables have 15 entries, one per possible length or character place. The cut keeps both
    // indexes below within them; characters after the fifteenth do not affect the key.
    const QString cut = password.left(15);
    std::vector<std::uint8_t> bytes;
    for (QChar c : cut) {
        const std::uint16_t unit = c.unicode();
        // One byte per character: the low byte, or the high byte when the low one is zero. U+0041
        // gives 0x41, and U+4E00 gives 0x4E.
        bytes.push_back(static_cast<std::uint8_t>((unit & 0xFF) != 0 ? unit & 0xFF : unit >> 8));
    }
    // Also keeps size() - 1 below from wrapping around.
    if (bytes.empty())
        return 0;
    std::uint16_t high = kInitialCodes[bytes.size() - 1];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Rows are aligned to the end of the password, so the last character uses the last row
        // whatever the length: three characters take rows 12, 13 and 14.
        const std::uint16_t* row = kEncryptionMatrix[15 - bytes.size() + i];
        // Only the low seven bits count, bit 0 picking the first column. For the password "A"
        // (0x41) bits 0 and 6 are set, so high is 0xE1F0 ^ 0x1021 ^ 0x48C4 = 0xB915.
        for (int bit = 0; bit < 7; ++bit)
            if (bytes[i] & (1 << bit))
                high ^= row[bit];
    }
    // Rotates left within 15 bits: bit 14 comes back as bit 0, and bit 15 of the result is zero.
    // 0x4001 becomes 0x0003.
    const auto rotate = [](std::uint16_t value) {
        return static_cast<std::uint16_t>(((value >> 14) & 0x0001) | ((value << 1) & 0x7FFF));
    };
    std::uint16_t low = 0;
    // Runs from the last character to the first; the order matters because each step rotates what
    // came before. The test decrements after comparing, so the unsigned index ends cleanly at 0.
    for (size_t i = bytes.size(); i-- > 0;)
        low = rotate(low) ^ bytes[i];
    // For "A", low is 0x41 after the loop, rotates to 0x82, and with the length 1 and the constant
    // becomes 0xCEC8. The whole key is then 0xB915CEC8.
    low = rotate(low) ^ static_cast<std::uint16_t>(bytes.size()) ^ 0xCE4B;
    return (static_cast<std::uint32_t>(high) << 16) | low;
}

QByteArray ProtectionHash(const QString& password, const QByteArray& salt, int spinCount,
                          QCryptographicHash::Algorithm algorithm)
{
    const std::uint32_t key = LegacyPasswordKey(password);
    // The key's bytes are written lowest first as upper-case hex, so 0xB915CEC8 becomes
    // "C8CE15B9". Zero padding and case matter, because the text itself is hashed: a byte 0x05
    // must give "05".
    const QString reversed = QStringLiteral("%1%2%3%4")
                                 .arg(key & 0xFF, 2, 16, QChar('0'))
                                 .arg((key >> 8) & 0xFF, 2, 16, QChar('0'))
                                 .arg((key >> 16) & 0xFF, 2, 16, QChar('0'))
                                 .arg((key >> 24) & 0xFF, 2, 16, QChar('0'))
                                 .toUpper();
    QByteArray text;
    for (QChar c : reversed) {
        // Two bytes per character, low byte first, so the eight digits make 16 bytes, every second
        // one zero.
        text.append(static_cast<char>(c.unicode() & 0xFF));
        text.append(static_cast<char>(c.unicode() >> 8));
    }
    QCryptographicHash hash(algorithm);
    // The salt goes in before the key text; swapping them would give a hash that matches no stored
    // one.
    hash.addData(salt);
    hash.addData(text);
    QByteArray result = hash.result();
    for (int i = 0; i < spinCount; ++i) {
        // The round number is spelled out as four bytes, lowest first, so the result does not
        // depend on the machine's byte order. Round 258 gives 02 01 00 00.
        const char iteration[4] = {static_cast<char>(i & 0xFF), static_cast<char>((i >> 8) & 0xFF),
                                   static_cast<char>((i >> 16) & 0xFF), static_cast<char>((i >> 24) & 0xFF)};
        // Without the reset, a round would also take in the data of the rounds before it.
        hash.reset();
        hash.addData(result);
        hash.addData(QByteArrayView(iteration, 4));
        result = hash.result();
    }
    return result;
}

int ProtectionType(Document& document)
{
    pugi::xml_node element = EnforcedElement(document);
    if (!element)
        return protection::kNone;
    const std::string edit = Names(document).Value(element, "edit").value_or("");
    // The index in kEditValues is the type number, so that array has to stay in the order of the
    // protection constants. "comments" is found at index 1 and gives type 1.
    for (size_t type = 0; type < kEditValues.size(); ++type)
        if (edit == kEditValues[type])
            return static_cast<int>(type);
    // Enforced without a known kind ("none"): nothing is restricted.
    return protection::kNone;
}

void Protect(Document& document, int type, const QString& password)
{
    if (type == protection::kNone)
        return;
    if (type < protection::kRevisions || type > protection::kReadOnly)
        throw ProtectionError("没有保护类型 " + std::to_string(type) + "。");
    // Checked before anything is written, so a refused call neither makes a settings part nor
    // touches the password in force.
    if (ProtectionType(document) != protection::kNone)
        throw ProtectionError("文档已经受保护。");
    pugi::xml_node root = EnsureSettingsRoot(document);
    const xml::WordXml names(root);
    // What is left here is an element that is not enforced. It is removed whole so that none of
    // its old hash attributes mix with the new ones.
    if (pugi::xml_node old = names.Child(root, "documentProtection"))
        root.remove_child(old);
    pugi::xml_node element = names.EnsureOrderedChild(root, "documentProtection", kSettingsOrderNames);
    names.SetValue(element, "edit", kEditValues[static_cast<size_t>(type)]);
    names.SetValue(element, "enforcement", "1");
    if (!password.isEmpty()) {
        QByteArray salt(kSaltBytes, '\0');
        // A fresh salt for each call, so the same password gives a different hash each time.
        QRandomGenerator::system()->generate(salt.begin(), salt.end());
        const QByteArray hash = ProtectionHash(password, salt, kSpinCount, QCryptographicHash::Sha1);
        // These three attributes describe the hash for other readers; PasswordMatches does not
        // look at them.
        names.SetValue(element, "cryptProviderType", "rsaFull");
        names.SetValue(element, "cryptAlgorithmClass", "hash");
        names.SetValue(element, "cryptAlgorithmType", "typeAny");
        names.SetValue(element, "cryptAlgorithmSid", kSha1AlgorithmSid);
        names.SetValue(element, "cryptSpinCount", std::to_string(kSpinCount));
        // The hash is computed from the raw salt bytes; Base64 is only the stored form, which
        // PasswordMatches decodes before comparing.
        names.SetValue(element, "hash", hash.toBase64().toStdString());
        names.SetValue(element, "salt", salt.toBase64().toStdString());
    }
    document.Changed();
}

void Unprotect(Document& document, const std::optional<QString>& password)
{
    pugi::xml_node element = EnforcedElement(document);
    if (!element)
        return;
    // No password given is tested as an empty one, which is enough when the element holds no hash.
    // PasswordMatches may itself throw when it cannot check the hash.
    if (!PasswordMatches(xml::WordXml(SettingsRoot(document)), element, password.value_or(QString())))
        throw ProtectionError("密码不正确。");
    element.parent().remove_child(element);
    document.Changed();
}

std::vector<EditableRange> EditableRanges(Story& story)
{
    const xml::WordXml& names = story.Names();
    const PermissionMarkers markers = CollectPermissions(story);
    std::vector<EditableRange> ranges;
    for (const auto& [id, start] : markers.starts) {
        if (names.Value(start.first, "edGrp").value_or("") != kEveryone)
            continue;
        const auto end = markers.ends.find(id);
        // A missing end, or one that stands before the start, gives an empty range at the start,
        // so the range is still listed and can be deleted by its id.
        ranges.push_back({id, start.second, end == markers.ends.end() ? start.second : std::max(start.second, end->second.second)});
    }
    // Ranges with the same start keep the order of the map, which compares ids as text: "10" comes
    // before "9".
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return ranges;
}

std::string AddEditableRange(Document& document, Story& story, int start, int end)
{
    const UndoGroup step(document.Undo());
    const PermissionMarkers markers = CollectPermissions(story);
    // Bookmark ids are counted along with permission ids, so the number handed to NewMarkerId
    // covers both. An id that is not a number counts as 0, and a story without markers passes -1.
    long highest = -1;
    for (const auto* side : {&markers.starts, &markers.ends})
        for (const auto& entry : *side)
            highest = std::max(highest, std::strtol(entry.first.c_str(), nullptr, 10));
    for (const BookmarkSpan& bookmark : story.Bookmarks())
        highest = std::max(highest, std::strtol(bookmark.id.c_str(), nullptr, 10));
    const std::string id = std::to_string(document.Ids().NewMarkerId(static_cast<int>(highest)));
    // Start is clamped first because it is the lower bound for end. In a story of length 10, start
    // 12 and end 4 both become 10.
    start = std::clamp(start, 0, story.Length());
    end = std::clamp(end, start, story.Length());
    const xml::WordXml& names = story.Names();
    pugi::xml_node startNode = InsertMarkerAt(story, start, "permStart");
    names.SetValue(startNode, "id", id);
    names.SetValue(startNode, "edGrp", kEveryone);
    // The end position is not adjusted for the start marker just inserted, which relies on markers
    // taking up no positions in the story.
    names.SetValue(InsertMarkerAt(story, end, "permEnd"), "id", id);
    return id;
}

bool DeleteEditableRange(Document& document, Story& story, const std::string& id)
{
    const PermissionMarkers markers = CollectPermissions(story);
    const auto start = markers.starts.find(id);
    // The start marker decides whether a range exists; an end marker alone is left in place and
    // gives false.
    if (start == markers.starts.end())
        return false;
    const auto end = markers.ends.find(id);
    const int endPosition = end == markers.ends.end() ? start->second.second : end->second.second;
    // Markers may stand between a table's rows: whole blocks hold them.
    const StoryEdit edit(story, std::min(start->second.second, endPosition), std::max(start->second.second, endPosition),
                         StoryEdit::Blocks::TopLevel);
    // The edit above stays open until the function returns, so both removals fall within it. It
    // spans the smaller to the larger position because an end may stand before its start.
    start->second.first.parent().remove_child(start->second.first);
    if (end != markers.ends.end())
        end->second.first.parent().remove_child(end->second.first);
    return true;
}

int DeleteAllEditableRanges(Document& document)
{
    Story& main = document.Main();
    const UndoGroup step(document.Undo());
    int deleted = 0;
    // The list is made once, while each deletion collects the markers again. Only the main story
    // is covered, and ranges for groups other than everyone stay.
    for (const EditableRange& range : EditableRanges(main))
        deleted += DeleteEditableRange(document, main, range.id) ? 1 : 0;
    return deleted;
}

namespace {

ProtectionKind KindOf(int type)
{
    switch (type) {
    case protection::kRevisions:
        return ProtectionKind::TrackedChanges;
    case protection::kComments:
        return ProtectionKind::Comments;
    case protection::kForms:
        return ProtectionKind::Forms;
    case protection::kReadOnly:
        return ProtectionKind::ReadOnly;
    default:
        return ProtectionKind::None;
    }
}

}  // namespace

// Only PackageError is turned into read only; other exceptions pass through. RequireChangeable
// answers the same error the other way and lets the change go ahead.
ProtectionKind EnforcedProtection(Document& document)
{
    try {
        return KindOf(ProtectionType(document));
    } catch (const PackageError&) {
        // Settings that cannot be read cannot unlock anything: the safe reading is read only.
        return ProtectionKind::ReadOnly;
    }
}

std::vector<Span> EveryoneEditableSpans(Story& story)
{
    const xml::WordXml& names = story.Names();
    const PermissionMarkers markers = CollectPermissions(story);
    std::vector<Span> spans;
    // Unlike EditableRanges, which lists a range without an end as empty, this leaves it out. An
    // end before its start still gives an empty span, which admits only an insertion at that very
    // point.
    for (const auto& [id, start] : markers.starts) {
        const auto end = markers.ends.find(id);
        // A range that never ends opens nothing.
        if (names.Value(start.first, "edGrp").value_or("") == kEveryone && end != markers.ends.end())
            spans.push_back({start.second, std::max(start.second, end->second.second)});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return spans;
}

std::vector<Span> FormFieldSpans(Story& story)
{
    const xml::WordXml& names = story.Names();
    struct OpenField {
        bool formText = false;
        int resultStart = -1;
    };
    // Fields can nest, so the open ones form a stack with the innermost last. It is declared
    // outside the paragraph loop because a field may begin in one paragraph and end in another.
    std::vector<OpenField> open;
    std::vector<Span> spans;
    const auto units = [&story](size_t unit) -> const StoryUnit& { return story.Unit(unit); };
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        if (units(i).kind != StoryUnit::Kind::Paragraph)
            continue;
        int position = story.UnitStart(i);
        ForEachInline(names, units(i).node, [&](const InlineItem& item) {
            if (item.kind == InlineItem::Kind::Character && names.Is(item.node, "fldChar")) {
                const std::string type = names.Value(item.node, "fldCharType").value_or("");
                if (type == "begin") {
                    // Only text fields are marked; other form fields are still pushed, so that
                    // their end marks pop the right entry.
                    pugi::xml_node data = names.Child(item.node, "ffData");
                    open.push_back({static_cast<bool>(names.Child(data, "textInput")), -1});
                } else if (type == "separate" && !open.empty()) {
                    // The result starts after the separator, which takes one position itself.
                    open.back().resultStart = position + 1;
                } else if (type == "end" && !open.empty()) {
                    // A separator at 16 and an end mark at 20 give the span 17 to 20, with the end
                    // mark outside it. A field without a separator has no result and adds nothing.
                    if (open.back().formText && open.back().resultStart >= 0)
                        spans.push_back({open.back().resultStart, position});
                    open.pop_back();
                }
            }
            position += item.length;
            return true;
        });
    }
    return spans;
}

// Both ends are inclusive, so inserting right at a span's edge is allowed. Touching spans are not
// joined: with 0 to 5 and 5 to 9, a change from 3 to 7 is refused.
bool WithinOneSpan(const std::vector<Span>& spans, int start, int end)
{
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& span) { return span.start <= start && end <= span.end; });
}

std::vector<Span> OpenSpans(ProtectionKind protection, Story& story)
{
    switch (protection) {
    case ProtectionKind::Forms:
        return FormFieldSpans(story);
    case ProtectionKind::ReadOnly:
    // Protection for comments opens the same spans as read only.
    case ProtectionKind::Comments:
        return EveryoneEditableSpans(story);
    default:
        return {};
    }
}

void RequireChangeable(Document& document, Story& story, int start, int end)
{
    ProtectionKind protection = ProtectionKind::None;
    try {
        protection = KindOf(ProtectionType(document));
    } catch (const PackageError&) {
        // Settings that cannot be read: asking for the protection type raises, and a caller
        // that met that error decides; the object model enforces only what it can read.
        return;
    }
    // The type is tested first, so an unprotected document is spared the walk through the story
    // that OpenSpans makes.
    if (protection == ProtectionKind::None || WithinOneSpan(OpenSpans(protection, story), start, end))
        return;
    throw ProtectionError(protection == ProtectionKind::Forms
                              ? "文档受保护：只能填写其中的窗体域。"
                              : "文档受保护：这一部分不能修改。");
}

}  // namespace praxel::wordproc::model
