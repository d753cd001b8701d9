/*
 * Edits how one heading level is numbered inside a Word style document, driven through automation
 * in a hidden container. The first show, or a choice in cbbbiaoti, runs LoadNumberStyle, which
 * reads the level into a TLevelNumbering and spreads its format string over the controls. Edits to
 * the number call UpdatePreview, which joins the controls into a format string again;
 * SaveNumberStyle builds the same string and writes it back. loadedNumberStyle_ and
 * numberStyleChosen_ carry a style the list cannot show from load to save. Reading and saving both
 * run inside RunStyleDocumentStep.
 */
#include "ui/fmSetNumberstyle.h"

#include "generation/Bookstyle.h"
#include "ui/Namedwidgets.h"
#include "ui/Styledocstep.h"
#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "word/Wordconstants.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/Numbering.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace praxel {

namespace {

using wordproc::model::kListNumberStyleLegal;
using wordproc::model::kListNumberStyleNone;

// text is UTF-8 and becomes a list entry through fromUtf8. An entry's position in the table is its
// index in cbbNumberStyle, so GetWordNumberStyle and GetNumberStyleIndex stay right only while
// both keep the same order.
struct TNumberStyleEntry {
    const char* text;
    int32_t style;
};

// The number styles offered, in list order.
constexpr TNumberStyleEntry kNumberStyles[] = {
    {"无", kListNumberStyleNone},
    {"1， 2， 3，...", 0},
    {"一， 二， 三，...", 39},
    {"壹，贰，叁， ...", 38},
    {"1，2，3，...（全角）", 14},
    {"①，②，③，...", 28},
    {"I，II，III，...", 1},
    {"i，ii，iii，...", 2},
    {"A，B，C，...", 3},
    {"a，b，c，...", 4},
    {"甲，乙，丙，...", 30},
    {"子，丑，寅，...", 31},
    {"1st，2nd，3rd，...", 5},
    {"One，Two，Three，...", 6},
    {"First，Second，Third，...", 7},
    {"1， 2， 3，（正规样式）...", kListNumberStyleLegal},
};

// Positions in kNumberStyles, not style values: they have to be changed with the table when
// entries move.
constexpr int kArabicIndex = 1;
constexpr int kLegalIndex = 15;
constexpr int kHigherLevels = 8;





// The style document closed in its container however a read ends.
class TClosedAfterwards {
public:
    explicit TClosedAfterwards(TOleContainer& container) : container_(container) {}
    ~TClosedAfterwards() { TOleWordCommand().CloseDocument(container_); }
    TClosedAfterwards(const TClosedAfterwards&) = delete;
    TClosedAfterwards& operator=(const TClosedAfterwards&) = delete;

private:
    TOleContainer& container_;
};

AutomationValue HeadingStyleOf(const AutomationValue& document, int32_t level)
{
    return document.Get(QStringLiteral("Styles")).CallWith(QStringLiteral("Item"), GetHeadingStyle(level));
}

bool IsListNumbered(const AutomationValue& style)
{
    return style.Get(QStringLiteral("ListLevelNumber")).ToInt() > 0;
}

void ShowNotNumbered()
{
    ShowBox(TBox::Topmost(QStringLiteral("该标题不是多级编号！"), QStringLiteral("提示"), QMessageBox::Information));
}

}  // namespace

// Clamping keeps headingLevel_ - 1 a valid index into the nine-entry arrays: 0 becomes 1 and 12
// becomes 9. The document is opened on the first show, not here.
TfmSetNumberstyle::TfmSetNumberstyle(QWidget* owner, int32_t headingLevel, const QString& styleDocPath)
    : QDialog(owner), styleDocPath_(styleDocPath), headingLevel_(std::clamp(headingLevel, 1, kLevels))
{
    setObjectName(QStringLiteral("fmSetNumberstyle"));
    setWindowTitle(QStringLiteral("设置编号样式"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildControls();
    SelectLevel();
}

TfmSetNumberstyle::~TfmSetNumberstyle() = default;

void TfmSetNumberstyle::BuildControls()
{
    cbbbiaoti = NamedList(this, QStringLiteral("cbbbiaoti"), NumberedNames(QStringLiteral("级别 "), kLevels));
    QStringList styleTexts;
    for (const TNumberStyleEntry& entry : kNumberStyles)
        styleTexts << QString::fromUtf8(entry.text);
    cbbNumberStyle = NamedList(this, QStringLiteral("cbbNumberStyle"), styleTexts);
    chkNumberStyleLegal = new QCheckBox(QStringLiteral("正规样式"), this);
    chkNumberStyleLegal->setObjectName(QStringLiteral("chkNumberStyleLegal"));
    edtStartText = NamedEdit(this, QStringLiteral("edtStartText"));
    edtEndText = NamedEdit(this, QStringLiteral("edtEndText"));

    auto* grpLevels = new QGroupBox(QStringLiteral("包含上级标题"), this);
    grpLevels->setObjectName(QStringLiteral("grpLevels"));
    auto* levels = new QGridLayout(grpLevels);
    for (int k = 1; k <= kHigherLevels; ++k) {
        auto* box = new QCheckBox(QStringLiteral("级别%1").arg(k), grpLevels);
        box->setObjectName(QStringLiteral("chkLevel%1").arg(k));
        chkLevel[k - 1] = box;
        levels->addWidget(box, (k - 1) / 4, (k - 1) % 4);
        connect(box, &QCheckBox::toggled, this, &TfmSetNumberstyle::UpdatePreview);
    }
    edtLinks = NamedEdit(grpLevels, QStringLiteral("edtLinks"), QStringLiteral("."));
    levels->addWidget(new QLabel(QStringLiteral("标题分隔符(如1.1.1)"), grpLevels), 2, 0, 1, 2);
    levels->addWidget(edtLinks, 2, 2, 1, 2);

    // Entry 0 is continuous numbering and entry n is level n, so the index is itself the
    // ResetOnHigher value.
    cbbResetOnHigher = NamedList(this, QStringLiteral("cbbResetOnHigher"),
                            QStringList{QStringLiteral("连续编号")} + NumberedNames(QStringLiteral("级别 "), kHigherLevels));
    lbedtStartAt = NamedEdit(this, QStringLiteral("lbedtStartAt"), QStringLiteral("1"));
    // An empty field counts as unfinished input, which the validator lets stand while typing, so
    // SaveNumberStyle checks for it.
    lbedtStartAt->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,4}")), this));
    cbbAlignment = NamedList(this, QStringLiteral("cbbAlignment"),
                        {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    lblPreview = new QLabel(this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setFrameShape(QFrame::StyledPanel);
    lblPreview->setMinimumHeight(32);

    // Reads and writes the style document; nobody sees it.
    olestyle = new TOleContainer(this);
    olestyle->setObjectName(QStringLiteral("olestyle"));
    olestyle->hide();

    QPushButton* btnSaveStyle = NamedButton(this, QStringLiteral("btnSaveStyle"), QStringLiteral("保存样式"));
    QPushButton* btnOk = NamedButton(this, QStringLiteral("btnOk"), QStringLiteral("退出"));

    // activated comes only from the user, currentIndexChanged also from setCurrentIndex. Loading a
    // level can therefore refresh the preview without reading the document again or marking the
    // number style as chosen.
    connect(cbbbiaoti, &QComboBox::activated, this, &TfmSetNumberstyle::cbbbiaotiCloseUp);
    connect(chkNumberStyleLegal, &QCheckBox::clicked, this, &TfmSetNumberstyle::chkNumberStyleLegalClick);
    connect(cbbNumberStyle, &QComboBox::currentIndexChanged, this, &TfmSetNumberstyle::UpdatePreview);
    connect(cbbNumberStyle, &QComboBox::activated, this, [this]() { numberStyleChosen_ = true; });
    for (QLineEdit* edit : {edtStartText, edtEndText, edtLinks, lbedtStartAt})
        connect(edit, &QLineEdit::textChanged, this, &TfmSetNumberstyle::UpdatePreview);
    connect(btnSaveStyle, &QPushButton::clicked, this, &TfmSetNumberstyle::btnSaveStyleClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
        form->addWidget(new QLabel(label, this), row, 0);
        form->addWidget(field, row, 1);
        if (extra)
            form->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("标题级别："), cbbbiaoti);
    addRow(QStringLiteral("编号样式："), cbbNumberStyle, chkNumberStyleLegal);
    addRow(QStringLiteral("编号前"), edtStartText);
    addRow(QStringLiteral("编号后"), edtEndText);
    form->addWidget(grpLevels, row++, 0, 1, 3);
    addRow(QStringLiteral("从该级别重新编号"), cbbResetOnHigher);
    addRow(QStringLiteral("起始号："), lbedtStartAt);
    addRow(QStringLiteral("编号对齐方式："), cbbAlignment);
    addRow(QStringLiteral("预览："), lblPreview);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSaveStyle);
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(olestyle);
    resize(460, 420);
}

int32_t TfmSetNumberstyle::GetWordNumberStyle(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kNumberStyles)))
        return kListNumberStyleNone;
    return kNumberStyles[index].style;
}

// 0 means both the entry "无" and a style that is not in the table; NumberStyleToSave tells the two
// apart.
int TfmSetNumberstyle::GetNumberStyleIndex(int32_t style)
{
    for (int index = 0; index < static_cast<int>(std::size(kNumberStyles)); ++index)
        if (kNumberStyles[index].style == style)
            return index;
    return 0;
}

// Looks at the character after a % and goes on two places later, past the digit. With "%1.%2.%3"
// and level 3 it meets 1, 2 and 3 and drops the 3, which is the level's own number. A % at the
// very end stops the search.
QList<int> TfmSetNumberstyle::IncludedLevels(const QString& format, int level)
{
    QList<int> levels;
    for (qsizetype at = format.indexOf(QLatin1Char('%')); at >= 0 && at + 1 < format.size();
         at = format.indexOf(QLatin1Char('%'), at + 2)) {
        const QChar next = format.at(at + 1);
        const int k = next.isDigit() ? next.digitValue() : -1;
        if (k >= 1 && k < level && k <= kHigherLevels)
            levels << k;
    }
    return levels;
}

// Walks the levels upwards, so the order of included does not matter, and skips those that are not
// above level. Before "第", {1}, ".", level 2 and after "章" give "第%1.%2章".
QString TfmSetNumberstyle::BuildNumberFormat(const QString& before, const QList<int>& included,
                                             const QString& separator, int level, const QString& after)
{
    QString format = before;
    for (int k = 1; k <= kHigherLevels; ++k)
        if (k < level && included.contains(k))
            format += QStringLiteral("%") + QString::number(k) + separator;
    return format + QStringLiteral("%") + QString::number(level) + after;
}

// Copies format and replaces a % followed by 1 to 9 with that level's number; other characters,
// also a % without such a digit, stay as they are. "%1.%2" for level 2 with startAt 3 and Arabic
// styles gives "1.3". level has to be 1 to 9, as it indexes levelStyles.
QString TfmSetNumberstyle::PreviewText(const QString& format, int level, const std::array<int32_t, 9>& levelStyles,
                                       int32_t startAt)
{
    const bool legal = levelStyles[level - 1] == kListNumberStyleLegal;
    QString text;
    for (qsizetype at = 0; at < format.size(); ++at) {
        const QChar c = format.at(at);
        const int k = at + 1 < format.size() && format.at(at + 1).isDigit() ? format.at(at + 1).digitValue() : 0;
        if (c != QLatin1Char('%') || k < 1 || k > kLevels) {
            text += c;
            continue;
        }
        const int32_t style = legal ? 0 : levelStyles[k - 1];
        text += wordproc::model::ListNumbering::FormatNumber(k == level ? startAt : 1,
                                                             wordproc::model::NumberFormatWord(style));
        ++at;
    }
    return text;
}

void TfmSetNumberstyle::SelectLevel()
{
    cbbbiaoti->setCurrentIndex(headingLevel_ - 1);
    LimitResetChoices(headingLevel_);
}

void TfmSetNumberstyle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (loaded_)
        return;
    // Set before the load, so that another show event during it does not start a second one, and a
    // failed read is not repeated at the next show.
    loaded_ = true;
    LoadNumberStyle(headingLevel_);
}

std::optional<TLevelNumbering> TfmSetNumberstyle::ReadLevelNumbering(int32_t level)
{
    TOleWordCommand().CloseDocument(*olestyle);
    // Declared before the automation values below, so it is destroyed after them: they are
    // released first and the document is closed last, also on the early return and when a call
    // throws.
    const TClosedAfterwards closed(*olestyle);
    olestyle->CreateObjectFromFile(styleDocPath_, false);
    olestyle->DoVerb(word::kPrimaryVerb);
    const AutomationValue style = HeadingStyleOf(olestyle->OleObject(), level);
    if (!IsListNumbered(style))
        return std::nullopt;
    const AutomationValue levels = style.Get(QStringLiteral("ListTemplate")).Get(QStringLiteral("ListLevels"));
    const AutomationValue own = levels.CallWith(QStringLiteral("Item"), level);
    TLevelNumbering numbering;
    numbering.numberStyle = own.Get(QStringLiteral("NumberStyle")).ToInt();
    numbering.format = own.Get(QStringLiteral("NumberFormat")).ToText();
    numbering.resetOnHigher = own.Get(QStringLiteral("ResetOnHigher")).ToInt();
    numbering.startAt = own.Get(QStringLiteral("StartAt")).ToInt();
    numbering.alignment = own.Get(QStringLiteral("Alignment")).ToInt();
    // levelStyles holds nine entries, so a longer list is cut; with a shorter one the rest stay 0.
    const int count = std::min(levels.Get(QStringLiteral("Count")).ToInt(), kLevels);
    for (int k = 1; k <= count; ++k)
        numbering.levelStyles[k - 1] = levels.CallWith(QStringLiteral("Item"), k).Get(QStringLiteral("NumberStyle")).ToInt();
    return numbering;
}

bool TfmSetNumberstyle::LoadNumberStyle(int32_t level)
{
    // Filled by the step, whose own result says only whether it ran. An empty value after a
    // completed step means the heading has no list level.
    std::optional<TLevelNumbering> numbering;
    if (!RunStyleDocumentStep([&] { numbering = ReadLevelNumbering(level); }))
        return false;
    if (!numbering) {
        cbbNumberStyle->setCurrentIndex(0);
        ShowNotNumbered();
        return false;
    }
    ShowLevelNumbering(*numbering, level);
    return true;
}

void TfmSetNumberstyle::ShowLevelNumbering(const TLevelNumbering& numbering, int32_t level)
{
    // These come first because the setters below emit signals that run UpdatePreview, which reads
    // all three, two of them through NumberStyleToSave.
    levelStyles_ = numbering.levelStyles;
    loadedNumberStyle_ = numbering.numberStyle;
    numberStyleChosen_ = false;
    const bool legal = numbering.numberStyle == kListNumberStyleLegal;
    cbbNumberStyle->setCurrentIndex(GetNumberStyleIndex(numbering.numberStyle));
    chkNumberStyleLegal->setChecked(legal);
    cbbNumberStyle->setEnabled(!legal);
    const QString& format = numbering.format;
    const QString own = QStringLiteral("%") + QString::number(level);
    // For level 2, "第%1.%2章" puts "第" before and "章" after, and checks the box of level 1. Without
    // any % indexOf gives -1, and left(-1) returns the whole text.
    edtStartText->setText(format.left(format.indexOf(QLatin1Char('%'))));
    const qsizetype ownAt = format.indexOf(own);
    edtEndText->setText(ownAt < 0 ? QString() : format.mid(ownAt + own.size()));
    CheckIncludedLevels(format, level);
    LimitResetChoices(level);
    cbbResetOnHigher->setCurrentIndex(std::clamp(numbering.resetOnHigher, 0, kHigherLevels));
    lbedtStartAt->setText(QString::number(numbering.startAt));
    cbbAlignment->setCurrentIndex(std::clamp(numbering.alignment, 0, 2));
    // Controls that already held the new value emit nothing, so the preview is refreshed once more
    // here.
    UpdatePreview();
}

void TfmSetNumberstyle::CheckIncludedLevels(const QString& format, int level)
{
    const QList<int> included = IncludedLevels(format, level);
    for (int k = 1; k <= kHigherLevels; ++k)
        chkLevel[k - 1]->setChecked(included.contains(k));
}

// Collects the checked boxes whatever their level; the static overload drops those that are not
// above level.
QString TfmSetNumberstyle::BuildNumberFormat(int level) const
{
    QList<int> included;
    for (int k = 1; k <= kHigherLevels; ++k)
        if (chkLevel[k - 1]->isChecked())
            included << k;
    return BuildNumberFormat(edtStartText->text(), included, edtLinks->text(), level, edtEndText->text());
}

// For level 3 entries 1 and 2 can be chosen, for level 1 only entry 0, which the loop leaves
// alone. The cast relies on the standard item model a QComboBox creates by default.
void TfmSetNumberstyle::LimitResetChoices(int level)
{
    auto* model = qobject_cast<QStandardItemModel*>(cbbResetOnHigher->model());
    for (int index = 1; index < cbbResetOnHigher->count(); ++index)
        model->item(index)->setEnabled(index < level);
}

void TfmSetNumberstyle::UpdatePreview()
{
    if (!lblPreview)
        return;
    std::array<int32_t, 9> styles = levelStyles_;
    styles[headingLevel_ - 1] = NumberStyleToSave();
    lblPreview->setText(PreviewText(BuildNumberFormat(headingLevel_), headingLevel_, styles,
                                    lbedtStartAt->text().toInt()));
}

void TfmSetNumberstyle::cbbbiaotiCloseUp(int index)
{
    headingLevel_ = index + 1;
    LoadNumberStyle(headingLevel_);
    // When the load fails ShowLevelNumbering does not run, yet the preview has to follow the new
    // level.
    UpdatePreview();
}

// Style 22, for example, is not in the table, so the list shows "无", and writing the list's entry
// would take the numbering away; 22 is returned until numberStyleChosen_ is set. A loaded 39 has
// its own entry, and -1 means nothing was read, so in both cases the list decides.
int32_t TfmSetNumberstyle::NumberStyleToSave() const
{
    const bool offered = GetNumberStyleIndex(loadedNumberStyle_) != 0 || loadedNumberStyle_ == kListNumberStyleNone;
    if (numberStyleChosen_ || loadedNumberStyle_ < 0 || offered)
        return GetWordNumberStyle(cbbNumberStyle->currentIndex());
    return loadedNumberStyle_;
}

void TfmSetNumberstyle::chkNumberStyleLegalClick(bool checked)
{
    // setCurrentIndex emits no activated, so the choice is marked here, and before the index
    // changes because that runs UpdatePreview.
    numberStyleChosen_ = true;
    cbbNumberStyle->setCurrentIndex(checked ? kLegalIndex : kArabicIndex);
    cbbNumberStyle->setEnabled(!checked);
}

bool TfmSetNumberstyle::SaveNumberStyle(const QString& path, int32_t level)
{
    if (lbedtStartAt->text().isEmpty()) {
        ShowBox(TBox::OwnedBy(this, QStringLiteral("请填写起始号！"), QStringLiteral("提示"), QMessageBox::Information));
        return false;
    }
    // The list may still stand on an entry that is not above level, for instance after a failed
    // load. Entry 5 for level 2 becomes 1; for level 1 the result is 0.
    const int resetOnHigher = cbbResetOnHigher->currentIndex() < level ? cbbResetOnHigher->currentIndex() : level - 1;
    // Stays true when the step fails before the heading is examined, so the message about missing
    // numbering appears only when that was found.
    bool numbered = true;
    bool saved = false;
    const bool ran = RunStyleDocumentStep([&] {
        saved = TOleWordCommand().EditStyleDocument(*olestyle, path, [&](const AutomationValue& document) {
            const AutomationValue style = HeadingStyleOf(document, level);
            numbered = IsListNumbered(style);
            if (!numbered)
                return false;
            const AutomationValue listTemplate = style.Get(QStringLiteral("ListTemplate"));
            const AutomationValue own = listTemplate.Get(QStringLiteral("ListLevels")).CallWith(QStringLiteral("Item"), level);
            own.Put(QStringLiteral("NumberStyle"), NumberStyleToSave());
            own.Put(QStringLiteral("NumberFormat"), BuildNumberFormat(level));
            own.Put(QStringLiteral("Alignment"), cbbAlignment->currentIndex());
            own.Put(QStringLiteral("ResetOnHigher"), resetOnHigher);
            own.Put(QStringLiteral("StartAt"), lbedtStartAt->text().toInt());
            style.CallWith(QStringLiteral("LinkToListTemplate"), listTemplate, level);
            return true;
        });
    });
    if (ran && !numbered)
        ShowNotNumbered();
    return ran && saved;
}

void TfmSetNumberstyle::btnSaveStyleClick()
{
    // The result is not needed: SaveNumberStyle has told the user of a failure, and the dialog
    // stays open for another level.
    SaveNumberStyle(styleDocPath_, headingLevel_);
}

}  // namespace praxel
