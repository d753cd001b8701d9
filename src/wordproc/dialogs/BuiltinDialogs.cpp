/*
 * Shows the built-in font, paragraph, page setup and zoom dialogs on top of the automation
 * objects. ShowBuiltinDialog picks the dialog by number. The first three take an object from the
 * document's selection, such as its Font, and add one field for each member, found by the name
 * given as text; the zoom dialog gets the window's Zoom object instead. Each dialog then runs
 * until the user closes it, and Answer turns the result into the model's numbers. The order of the
 * fields matters where one setting affects another.
 */
#include "wordproc/dialogs/BuiltinDialogs.h"

#include "wordproc/automation/Objects.h"
#include "wordproc/dialogs/FormatDialog.h"
#include "wordproc/dialogs/ZoomDialog.h"

#include <tuple>

namespace praxel::wordproc::dialogs {

namespace {

// An inch is 72 points and 2.54 centimetres, so one centimetre is about 28.35 points.
constexpr double kPointsPerCentimetre = 72 / 2.54;

// Names offered for East Asian text. The list is static, so the reference stays valid after the
// return.
const QStringList& ChineseFonts()
{
    static const QStringList fonts = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("仿宋"),
                                      QStringLiteral("楷体"), QStringLiteral("微软雅黑"), QStringLiteral("等线"),
                                      QStringLiteral("仿宋_GB2312"), QStringLiteral("楷体_GB2312")};
    return fonts;
}

// Names offered for Latin text, which has a font of its own beside the Chinese one.
const QStringList& LatinFonts()
{
    static const QStringList fonts = {QStringLiteral("Times New Roman"), QStringLiteral("Arial"),
                                      QStringLiteral("Calibri"), QStringLiteral("Cambria"), QStringLiteral("Courier New")};
    return fonts;
}

// The sizes a Chinese office names, largest first.
std::vector<NamedValue> ChineseSizes()
{
    // Each name is paired with its size in points. Some sizes have halves, such as 10.5 for 五号, so
    // the values cannot be kept as whole numbers.
    return {{QStringLiteral("初号"), 42}, {QStringLiteral("小初"), 36}, {QStringLiteral("一号"), 26},
            {QStringLiteral("小一"), 24}, {QStringLiteral("二号"), 22}, {QStringLiteral("小二"), 18},
            {QStringLiteral("三号"), 16}, {QStringLiteral("小三"), 15}, {QStringLiteral("四号"), 14},
            {QStringLiteral("小四"), 12}, {QStringLiteral("五号"), 10.5}, {QStringLiteral("小五"), 9},
            {QStringLiteral("六号"), 7.5}, {QStringLiteral("小六"), 6.5}, {QStringLiteral("七号"), 5.5},
            {QStringLiteral("八号"), 5}};
}

// Colours as the engine numbers them (blue-green-red; automatic -16777216).
std::vector<std::pair<QString, int>> Colours()
{
    // The lowest byte is red and the third is blue: 0x0000FF is red and 0xFF0000 is blue, the
    // reverse of the usual web order. Automatic is 0xFF000000 read as a signed 32-bit number,
    // which lies outside the 24-bit colours and so stays distinct from black, 0.
    return {{QStringLiteral("自动"), -16777216}, {QStringLiteral("黑色"), 0x000000},
            {QStringLiteral("红色"), 0x0000FF},  {QStringLiteral("深红"), 0x000080},
            {QStringLiteral("蓝色"), 0xFF0000},  {QStringLiteral("深蓝"), 0x800000},
            {QStringLiteral("绿色"), 0x008000},  {QStringLiteral("黄色"), 0x00FFFF},
            {QStringLiteral("灰色"), 0x808080},  {QStringLiteral("白色"), 0xFFFFFF}};
}

// Wraps the document's selection as an automation value, so that the dialogs can ask it for Font,
// ParagraphFormat or PageSetup by name, as a script would. The cast to the base pointer gives
// AutomationValue the object type it holds.
AutomationValue SelectionOf(const std::shared_ptr<model::Document>& document)
{
    return AutomationValue(std::shared_ptr<AutomationObject>(automation::RangeObject::Selection(document)));
}

// exec() blocks until the dialog is closed, while events go on being handled. Closing it in any
// way other than accepting counts as cancel.
int Answer(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted ? model::dialog::kOk : model::dialog::kCancel;
}

// Edits the Font of the selection. The fields come in three groups: the font itself, the effects,
// and the character spacing.
int ShowFont(const std::shared_ptr<model::Document>& document, QWidget* parent)
{
    FormatDialog dialog(QStringLiteral("字体"), document, SelectionOf(document).Get(QStringLiteral("Font")), parent);
    dialog.AddGroup(QStringLiteral("字体"));
    // Chinese and Latin text have separate members, NameFarEast and Name, so each gets its own
    // field and list.
    dialog.Add<FontNameField>(QStringLiteral("NameFarEast"), QStringLiteral("中文字体"), ChineseFonts(), &dialog);
    dialog.Add<FontNameField>(QStringLiteral("Name"), QStringLiteral("西文字体"), LatinFonts(), &dialog);
    // The factor of 1 means the field shows points as they are. The Chinese size names go with the
    // number as named values: 小四 stands for 12 points.
    dialog.Add<NumberField>(QStringLiteral("Size"), QStringLiteral("字号"), NumberRange{1, 1638}, 1, false, ChineseSizes(),
                            &dialog);
    dialog.Add<SwitchField>(QStringLiteral("Bold"), QStringLiteral("加粗"), &dialog);
    dialog.Add<SwitchField>(QStringLiteral("Italic"), QStringLiteral("倾斜"), &dialog);
    dialog.Add<ChoiceField>(QStringLiteral("Color"), QStringLiteral("字体颜色"), Colours(), &dialog);
    // The numbers have gaps: 5 is not offered, and 7 is followed by 11. Each label therefore
    // carries its own number, and the place in the list must not be used instead.
    dialog.Add<ChoiceField>(QStringLiteral("Underline"), QStringLiteral("下划线线型"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("（无）"), 0},
                                                                 {QStringLiteral("单线"), 1},
                                                                 {QStringLiteral("仅字词"), 2},
                                                                 {QStringLiteral("双线"), 3},
                                                                 {QStringLiteral("点线"), 4},
                                                                 {QStringLiteral("粗线"), 6},
                                                                 {QStringLiteral("虚线"), 7},
                                                                 {QStringLiteral("波浪线"), 11}},
                            &dialog);
    dialog.Add<ChoiceField>(QStringLiteral("EmphasisMark"), QStringLiteral("着重号"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("（无）"), 0}, {QStringLiteral("·"), 1}},
                            &dialog);
    dialog.AddGroup(QStringLiteral("效果"), 3);
    // Pairs of member name and label. The member must match the name the Font object answers to;
    // the label is only what the user reads.
    const std::pair<const char*, const char*> effects[] = {
        {"StrikeThrough", "删除线"}, {"DoubleStrikeThrough", "双删除线"}, {"Superscript", "上标"},
        {"Subscript", "下标"},       {"Shadow", "阴影"},                  {"Outline", "空心"},
        {"Emboss", "阳文"},          {"Engrave", "阴文"},                 {"SmallCaps", "小型大写字母"},
        {"AllCaps", "全部大写字母"}, {"Hidden", "隐藏文字"}};
    // Member names are plain ASCII, so Latin-1 reads them correctly. The labels hold Chinese text
    // in several bytes per character and would be garbled unless read as UTF-8.
    for (const auto& [member, label] : effects)
        dialog.Add<SwitchField>(QString::fromLatin1(member), QString::fromUtf8(label), &dialog);
    dialog.AddGroup(QStringLiteral("字符间距"));
    // A percentage of the normal character width, so it starts at 1 and has no negative values,
    // unlike spacing and position below.
    dialog.Add<NumberField>(QStringLiteral("Scaling"), QStringLiteral("缩放（%）"), NumberRange{1, 600}, 1, true,
                            std::vector<NamedValue>{}, &dialog);
    // Negative values draw characters together and positive ones spread them, hence a range on
    // both sides of zero.
    dialog.Add<NumberField>(QStringLiteral("Spacing"), QStringLiteral("间距（磅，负数为紧缩）"), NumberRange{-1584, 1584},
                            1, false, std::vector<NamedValue>{}, &dialog);
    dialog.Add<NumberField>(QStringLiteral("Position"), QStringLiteral("位置（磅，负数为降低）"), NumberRange{-1584, 1584},
                            1, false, std::vector<NamedValue>{}, &dialog);
    return Answer(dialog);
}

// Edits the ParagraphFormat of the selection: alignment and outline level, indents in two units,
// spacing, then line and page breaks.
int ShowParagraph(const std::shared_ptr<model::Document>& document, QWidget* parent)
{
    FormatDialog dialog(QStringLiteral("段落"), document, SelectionOf(document).Get(QStringLiteral("ParagraphFormat")),
                        parent);
    // Indents may be negative, which for the first line means a hanging indent. Spacing before and
    // after cannot be, so it has a range of its own.
    const NumberRange indents{-1584, 1584};
    const NumberRange spacing{0, 1584};
    dialog.AddGroup(QStringLiteral("常规"));
    dialog.Add<ChoiceField>(QStringLiteral("Alignment"), QStringLiteral("对齐方式"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("左对齐"), 0},
                                                                 {QStringLiteral("居中"), 1},
                                                                 {QStringLiteral("右对齐"), 2},
                                                                 {QStringLiteral("两端对齐"), 3},
                                                                 {QStringLiteral("分散对齐"), 4}},
                            &dialog);
    // The numbers 1 to 9 are outline levels and 10 is body text, so body text is added after the
    // loop with its own label.
    std::vector<std::pair<QString, int>> levels;
    for (int level = 1; level <= 9; ++level)
        levels.emplace_back(QStringLiteral("%1 级").arg(level), level);
    levels.emplace_back(QStringLiteral("正文文本"), 10);
    dialog.Add<ChoiceField>(QStringLiteral("OutlineLevel"), QStringLiteral("大纲级别"), levels, &dialog);
    // Chinese documents give indents in characters (which win where both are set); the
    // same indents in points stay for documents measured that way.
    const NumberRange characters{-100, 100};
    // Members shared by both units; the loop below puts the unit's prefix before each name.
    const std::pair<const char*, const char*> indentMembers[] = {
        {"LeftIndent", "左侧"}, {"RightIndent", "右侧"}, {"FirstLineIndent", "首行缩进（负数为悬挂缩进）"}};
    // The first pass joins CharacterUnit and LeftIndent into CharacterUnitLeftIndent, with a range
    // of -100 to 100 characters; the second covers the points, from -1584 to 1584. Both tuples
    // must deduce the same types, as the braces form one initializer list, so their texts stay
    // plain literals and their ranges NumberRange.
    for (const auto& [unit, prefix, range] : {std::tuple{"缩进（字符）", "CharacterUnit", characters},
                                              std::tuple{"缩进（磅）", "", indents}}) {
        dialog.AddGroup(QString::fromUtf8(unit));
        for (const auto& [member, label] : indentMembers)
            dialog.Add<NumberField>(QString::fromLatin1(prefix) + QString::fromLatin1(member), QString::fromUtf8(label),
                                    range, 1, false, std::vector<NamedValue>{}, &dialog);
    }
    dialog.AddGroup(QStringLiteral("间距"));
    dialog.Add<NumberField>(QStringLiteral("SpaceBefore"), QStringLiteral("段前（磅）"), spacing, 1, false,
                            std::vector<NamedValue>{}, &dialog);
    dialog.Add<NumberField>(QStringLiteral("SpaceAfter"), QStringLiteral("段后（磅）"), spacing, 1, false,
                            std::vector<NamedValue>{}, &dialog);
    // The rule is written before the value, which it measures.
    dialog.Add<ChoiceField>(QStringLiteral("LineSpacingRule"), QStringLiteral("行距"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("单倍行距"), 0},
                                                                 {QStringLiteral("1.5 倍行距"), 1},
                                                                 {QStringLiteral("2 倍行距"), 2},
                                                                 {QStringLiteral("最小值"), 3},
                                                                 {QStringLiteral("固定值"), 4},
                                                                 {QStringLiteral("多倍行距"), 5}},
                            &dialog);
    // Starts at 0.5 and not at 0 like the spacing above, so a line height of nothing cannot be
    // entered.
    dialog.Add<NumberField>(QStringLiteral("LineSpacing"), QStringLiteral("设置值（磅）"), NumberRange{0.5, 1584}, 1, false,
                            std::vector<NamedValue>{}, &dialog);
    dialog.AddGroup(QStringLiteral("换行和分页"), 2);
    // On and off settings that differ just in member and label, so a new one needs one more row
    // here.
    const std::pair<const char*, const char*> switches[] = {
        {"WidowControl", "孤行控制"},
        {"KeepWithNext", "与下段同页"},
        {"KeepTogether", "段中不分页"},
        {"PageBreakBefore", "段前分页"},
        {"FarEastLineBreakControl", "按中文习惯控制首尾字符"},
        {"HangingPunctuation", "允许标点溢出边界"},
        {"AddSpaceBetweenFarEastAndAlpha", "自动调整中文与西文的间距"},
        {"AddSpaceBetweenFarEastAndDigit", "自动调整中文与数字的间距"}};
    for (const auto& [member, label] : switches)
        dialog.Add<SwitchField>(QString::fromLatin1(member), QString::fromUtf8(label), &dialog);
    return Answer(dialog);
}

// Edits the PageSetup of the selection. Lengths are shown in centimetres, while the factor passed
// with them relates them to points.
int ShowPageSetup(const std::shared_ptr<model::Document>& document, QWidget* parent)
{
    FormatDialog dialog(QStringLiteral("页面设置"), document, SelectionOf(document).Get(QStringLiteral("PageSetup")),
                        parent);
    // In centimetres, not points: 55 is about 1559 points, just under the 1584 used as a limit in
    // the paragraph dialog.
    const NumberRange margins{0, 55};
    // Adds one length field. With the factor, 2.54 in the field corresponds to 72 points and an A4
    // width of 21 to about 595.3. It holds the dialog by reference, so it may be used only while
    // this function runs.
    const auto centimetres = [&](const char* member, const char* label, NumberRange range) {
        dialog.Add<NumberField>(QString::fromLatin1(member), QString::fromUtf8(label), range, kPointsPerCentimetre, false,
                                std::vector<NamedValue>{}, &dialog);
    };
    dialog.AddGroup(QStringLiteral("纸张"));
    // Paper and orientation before the sizes they set.
    dialog.Add<ChoiceField>(QStringLiteral("PaperSize"), QStringLiteral("纸张大小"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("A4"), 7},
                                                                 {QStringLiteral("A3"), 6},
                                                                 {QStringLiteral("A5"), 9},
                                                                 {QStringLiteral("B4"), 10},
                                                                 {QStringLiteral("B5"), 11},
                                                                 {QStringLiteral("Letter"), 2},
                                                                 {QStringLiteral("Legal"), 4},
                                                                 {QStringLiteral("自定义大小"), 41}},
                            &dialog);
    // Orientation stays after the paper size and before width and height, so that sizes entered by
    // hand are not replaced by the ones it sets.
    dialog.Add<ChoiceField>(QStringLiteral("Orientation"), QStringLiteral("方向"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("纵向"), 0}, {QStringLiteral("横向"), 1}},
                            &dialog);
    // Width and height start at 1 centimetre, where the margins may be 0: a page needs some size,
    // a margin does not.
    centimetres("PageWidth", "宽度（厘米）", NumberRange{1, 55});
    centimetres("PageHeight", "高度（厘米）", NumberRange{1, 55});
    dialog.AddGroup(QStringLiteral("页边距（厘米）"));
    centimetres("TopMargin", "上", margins);
    centimetres("BottomMargin", "下", margins);
    centimetres("LeftMargin", "左", margins);
    centimetres("RightMargin", "右", margins);
    centimetres("Gutter", "装订线", margins);
    dialog.AddGroup(QStringLiteral("版式"));
    // These two distances are measured from the edge of the page, so they are separate from the
    // top and bottom margins above.
    centimetres("HeaderDistance", "页眉距边界（厘米）", margins);
    centimetres("FooterDistance", "页脚距边界（厘米）", margins);
    dialog.Add<SwitchField>(QStringLiteral("DifferentFirstPageHeaderFooter"), QStringLiteral("首页不同"), &dialog);
    // The vertical place of the text on the page. Here 2 is justified and 3 is bottom, while in
    // the paragraph's alignment 2 is right and 3 is justified, so the two lists cannot be shared.
    dialog.Add<ChoiceField>(QStringLiteral("VerticalAlignment"), QStringLiteral("垂直对齐方式"),
                            std::vector<std::pair<QString, int>>{{QStringLiteral("顶端对齐"), 0},
                                                                 {QStringLiteral("居中"), 1},
                                                                 {QStringLiteral("两端对齐"), 2},
                                                                 {QStringLiteral("底端对齐"), 3}},
                            &dialog);
    return Answer(dialog);
}

}  // namespace

// Runs the dialog with the given number over parent and returns kOk or kCancel once it is closed.
// A number without a case raises AutomationError.
int ShowBuiltinDialog(int dialogId, const std::shared_ptr<model::Document>& document, QWidget* parent)
{
    switch (dialogId) {
    case model::dialog::kFont:
        return ShowFont(document, parent);
    case model::dialog::kParagraph:
        return ShowParagraph(document, parent);
    case model::dialog::kPageSetup:
        return ShowPageSetup(document, parent);
    // Zoom belongs to the window and not to the selection, so it has its own dialog and takes its
    // object through View and Zoom. What is set through that object meets the same limits, and
    // tells the view in the same way, as a script's change. The braces give the local dialog a
    // scope of its own inside the switch.
    case model::dialog::kZoom: {
        ZoomDialog dialog(automation::WindowOf(document).Get(QStringLiteral("View")).Get(QStringLiteral("Zoom")), parent);
        return Answer(dialog);
    }
    default:
        break;
    }
    // Reached through the default case alone, since each case above returns.
    throw AutomationError(QStringLiteral("There is no built-in dialog %1.").arg(dialogId));
}

}  // namespace praxel::wordproc::dialogs
