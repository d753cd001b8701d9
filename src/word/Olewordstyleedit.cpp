// Style documents edited through the word processor's built-in dialogs: the dialog works on
// a temporary copy, and only a confirmed change reaches the style document, in one atomic
// save.

#include "foundation/Kxcbfiles.h"
#include "foundation/Services.h"
#include "word/Olewordcommand.h"

#include <QFile>

#include <array>
#include <vector>

namespace praxel {

namespace {

using namespace word;

// The paragraph format members carried into a style, in the order they are copied. The
// space before a paragraph travels with the space after it: the user set both in the
// dialog.
constexpr std::array kParagraphFormatMembers = {
    "AddSpaceBetweenFarEastAndAlpha",
    "AddSpaceBetweenFarEastAndDigit",
    "Alignment",
    "AutoAdjustRightIndent",
    "BaseLineAlignment",
    "Borders",
    "CharacterUnitFirstLineIndent",
    "CharacterUnitLeftIndent",
    "CharacterUnitRightIndent",
    "DisableLineHeightGrid",
    "FarEastLineBreakControl",
    "FirstLineIndent",
    "HalfWidthPunctuationOnTopOfLine",
    "HangingPunctuation",
    "Hyphenation",
    "KeepTogether",
    "KeepWithNext",
    "LeftIndent",
    "LineSpacing",
    "LineSpacingRule",
    "LineUnitAfter",
    "LineUnitBefore",
    "NoLineNumber",
    "OutlineLevel",
    "PageBreakBefore",
    "ReadingOrder",
    "RightIndent",
    "SpaceAfter",
    "SpaceAfterAuto",
    "SpaceBefore",
    "SpaceBeforeAuto",
    "WidowControl",
    "WordWrap",
};

constexpr std::array kShadingMembers = {
    "BackgroundPatternColor", "BackgroundPatternColorIndex", "ForegroundPatternColor", "ForegroundPatternColorIndex",
    "Texture",
};

enum class FontKind { Boolean, Text, Double };

struct FontMember {
    const char* name;
    FontKind kind;
};

constexpr std::array<FontMember, 28> kFontMembers = {{
    {"Italic", FontKind::Boolean},
    {"Bold", FontKind::Boolean},
    {"NameFarEast", FontKind::Text},
    {"NameAscii", FontKind::Text},
    {"NameOther", FontKind::Text},
    {"Name", FontKind::Text},
    {"Size", FontKind::Double},
    {"Underline", FontKind::Double},
    {"UnderlineColor", FontKind::Double},
    {"StrikeThrough", FontKind::Double},
    {"DoubleStrikeThrough", FontKind::Double},
    {"Outline", FontKind::Double},
    {"Emboss", FontKind::Double},
    {"Shadow", FontKind::Double},
    {"Hidden", FontKind::Double},
    {"SmallCaps", FontKind::Double},
    {"AllCaps", FontKind::Double},
    {"Color", FontKind::Double},
    {"Engrave", FontKind::Double},
    {"Superscript", FontKind::Double},
    {"Subscript", FontKind::Double},
    {"Spacing", FontKind::Double},
    {"Scaling", FontKind::Double},
    {"Position", FontKind::Double},
    {"Kerning", FontKind::Double},
    {"Animation", FontKind::Double},
    {"DisableCharacterSpaceGrid", FontKind::Boolean},
    {"EmphasisMark", FontKind::Double},
}};

// An on/off reading that is neither on nor off: the selection mixes both.
bool IsMixedSwitch(const AutomationValue& value)
{
    if (value.kind() == AutomationValue::Kind::Boolean)
        return false;
    const int32_t number = value.ToInt();
    return number != 0 && number != -1 && number != 1;
}

// The value as the font member is written; nothing for a mixed on/off reading, which
// would otherwise turn the style's setting on.
std::optional<AutomationValue> FontValue(const FontMember& member, const AutomationValue& read)
{
    switch (member.kind) {
    case FontKind::Boolean:
        if (IsMixedSwitch(read))
            return std::nullopt;
        return AutomationValue(read.ToBool());
    case FontKind::Text:
        return AutomationValue(read.ToText());
    case FontKind::Double:
        return AutomationValue(read.ToDouble());
    }
    return std::nullopt;
}

// One edit cycle's temporary copy of the style document, loaded into the container. The
// container is emptied and the copy removed when the cycle ends, however it ends.
class TStyleEditCopy {
public:
    TStyleEditCopy(TOleWordCommand& command, TOleContainer& container, const QString& styleDocumentPath)
        : command_(command), container_(container)
    {
        const std::optional<QString> temp = MakeTempFileWithExt(QStringLiteral("sty"), QStringLiteral(".docx"));
        if (!temp)
            throw AutomationError(QStringLiteral("No temporary file could be made for the style document."));
        path_ = *temp;
        if (!CopyFileByStream(styleDocumentPath, path_))
            throw AutomationError(QStringLiteral("The style document %1 could not be copied.").arg(styleDocumentPath));
        container_.CreateObjectFromFile(path_, false);
    }
    ~TStyleEditCopy()
    {
        command_.CloseDocument(container_);
        QFile::remove(path_);
    }
    TStyleEditCopy(const TStyleEditCopy&) = delete;
    TStyleEditCopy& operator=(const TStyleEditCopy&) = delete;

private:
    TOleWordCommand& command_;
    TOleContainer& container_;
    QString path_;
};

AutomationValue Dialog(const AutomationValue& dialogs, int32_t number)
{
    return dialogs.CallWith(QStringLiteral("Item"), number);
}

bool Confirmed(const AutomationValue& dialog)
{
    return dialog.Call(QStringLiteral("Show")).ToInt() == dialog::kOk;
}

// Saves the edited copy over the style document; a failed save leaves the style document
// as it was, and the user learns that the change did not take.
bool SaveOverStyleDocument(TOleWordCommand& command, TOleContainer& container, const QString& styleDocumentPath)
{
    QString reason;
    if (command.SaveDocumentAs(container, styleDocumentPath, &reason))
        return true;
    Services().ShowMessage({QStringLiteral("样式文档“%1”无法保存，所做的修改没有保存：%2").arg(styleDocumentPath, reason),
                            QStringLiteral("警告")});
    return false;
}

// The loaded copy shown with its command bars off and the selection's paragraph in the
// style, so that the dialog opens on the style's current settings.
struct TStyledSelection {
    AutomationValue application;
    AutomationValue selection;
    AutomationValue style;
};

TStyledSelection SelectInStyle(TOleWordCommand& command, TOleContainer& container, int32_t styleId)
{
    command.DisableCommandBars(container);
    container.DoVerb(kPrimaryVerb);
    const AutomationValue document = container.OleObject();
    TStyledSelection styled;
    styled.style = document.Get(QStringLiteral("Styles")).CallWith(QStringLiteral("Item"), styleId);
    styled.application = document.Get(QStringLiteral("Application"));
    styled.selection = styled.application.Get(QStringLiteral("Selection"));
    styled.selection.Put(QStringLiteral("Style"), styled.style);
    return styled;
}

}  // namespace

bool TOleWordCommand::EditPageSetup(TOleContainer& container, const QString& styleDocumentPath)
{
    const TStyleEditCopy copy(*this, container, styleDocumentPath);
    container.DoVerb(kPrimaryVerb);
    const AutomationValue application = container.OleObject().Get(QStringLiteral("Application"));
    const AutomationValue dialogs = application.Get(QStringLiteral("Dialogs"));
    DisableCommandBars(container);
    if (!Confirmed(Dialog(dialogs, dialog::kPageSetup)))
        return false;
    return SaveOverStyleDocument(*this, container, styleDocumentPath);
}

bool TOleWordCommand::EditStyleParagraph(TOleContainer& container, const QString& styleDocumentPath, int32_t styleId)
{
    const TStyleEditCopy copy(*this, container, styleDocumentPath);
    const TStyledSelection styled = SelectInStyle(*this, container, styleId);
    if (!Confirmed(Dialog(styled.application.Get(QStringLiteral("Dialogs")), dialog::kParagraph)))
        return false;
    CopyParagraphFormat(styled.selection.Get(QStringLiteral("ParagraphFormat")),
                        styled.style.Get(QStringLiteral("ParagraphFormat")));
    return SaveOverStyleDocument(*this, container, styleDocumentPath);
}

bool TOleWordCommand::EditStyleFont(TOleContainer& container, const QString& styleDocumentPath, int32_t styleId)
{
    const TStyleEditCopy copy(*this, container, styleDocumentPath);
    const TStyledSelection styled = SelectInStyle(*this, container, styleId);
    const AutomationValue fontDialog = Dialog(styled.application.Get(QStringLiteral("Dialogs")), dialog::kFont);
    DisableCommandBars(container);
    if (!Confirmed(fontDialog))
        return false;
    CopyFont(styled.selection.Get(QStringLiteral("Font")), styled.style.Get(QStringLiteral("Font")));
    return SaveOverStyleDocument(*this, container, styleDocumentPath);
}

bool TOleWordCommand::EditStyleDocument(TOleContainer& container, const QString& styleDocumentPath,
                                        const std::function<bool(const AutomationValue& document)>& edit)
{
    const TStyleEditCopy copy(*this, container, styleDocumentPath);
    if (!edit(container.OleObject()))
        return false;
    return SaveOverStyleDocument(*this, container, styleDocumentPath);
}

void TOleWordCommand::CopyParagraphFormat(const AutomationValue& source, const AutomationValue& target)
{
    for (const char* member : kParagraphFormatMembers) {
        const QString name = QString::fromLatin1(member);
        target.Put(name, source.Get(name));
    }
    CopyShading(source.Get(QStringLiteral("Shading")), target.Get(QStringLiteral("Shading")));
}

void TOleWordCommand::CopyShading(const AutomationValue& source, const AutomationValue& target)
{
    for (const char* member : kShadingMembers) {
        const QString name = QString::fromLatin1(member);
        target.Put(name, source.Get(name));
    }
}

void TOleWordCommand::CopyFont(const AutomationValue& source, const AutomationValue& target)
{
    // Every value is read before any is written: a failed read leaves the target untouched.
    std::vector<std::optional<AutomationValue>> values;
    values.reserve(kFontMembers.size());
    for (const FontMember& member : kFontMembers)
        values.push_back(FontValue(member, source.Get(QString::fromLatin1(member.name))));
    for (size_t i = 0; i < kFontMembers.size(); ++i)
        if (values[i])
            target.Put(QString::fromLatin1(kFontMembers[i].name), *values[i]);
}

}  // namespace praxel
