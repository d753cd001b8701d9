/*
 * Edits the format settings of the TBookStyle it is given by reference. Most choices stay in the
 * controls until okbutClick copies them to style_ and saves them, but the uniform-or-keep radio
 * buttons write to style_ at each click. The font, paragraph and page setup buttons do not wait
 * for "确定" either: they work on the selected style document through RunStyleEdit and the hidden
 * Word container, and nothing on the "退出" path takes their edits back. The list on the left
 * therefore decides both which document those buttons change and which style file is chosen at the
 * end.
 */
#include "ui/Stylesetfm1.h"

#include "generation/Bookstyle.h"
#include "ui/Namedwidgets.h"
#include "ui/Styledocstep.h"
#include "ui/fmSetNumberstyle.h"
#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <span>

namespace praxel {

namespace {

// The entries of the style list, one for each of TBookStyle::StyleFiles.
const char* const kStyleEntries[] = {"常用格式一", "常用格式二", "常用格式三", "常用格式四"};

// A page-number place and its text in its list, in list order.
struct TPlaceText {
    // The number held in the TBookStyle field. It is independent of the entry's position in the
    // list.
    int32_t value;
    const char* text;
};
constexpr TPlaceText kPageNumberColumns[] = {{0, "页面底部"}, {1, "页面顶部"}};
// The first entry is also the fallback of ShowPlace, so an unknown row value is shown as "居中".
// Index and value differ here: index 0 stands for 1 and index 1 for 0, so never store the list
// index itself.
constexpr TPlaceText kPageNumberRows[] = {{1, "居中"}, {0, "居左"}, {2, "居右"}};

// Radio group items: the first makes the documents uniform, the second keeps their own style.
enum KeepChoice { UniformItem = 0, KeepItem = 1 };

QStringList PlaceTexts(std::span<const TPlaceText> places)
{
    QStringList texts;
    for (const TPlaceText& place : places)
        texts << QString::fromUtf8(place.text);
    return texts;
}

// A value without a text leaves the list at its first item.
void ShowPlace(QComboBox* list, std::span<const TPlaceText> places, int32_t value)
{
    // The list must have been filled from the same table. For the rows, a value of 2 selects "居右";
    // a value of 7 matches nothing and leaves "居中", which a later "确定" then stores as 1.
    list->setCurrentIndex(0);
    for (const TPlaceText& place : places)
        if (place.value == value)
            list->setCurrentText(QString::fromUtf8(place.text));
}

// Any other text keeps the field.
void ReadPlace(const QComboBox* list, std::span<const TPlaceText> places, int32_t& field)
{
    // Compares texts because the list index is not the value: "居左" stands at index 1 of the rows
    // but gives 0. The texts within one table must therefore stay different from each other.
    for (const TPlaceText& place : places)
        if (list->currentText() == QString::fromUtf8(place.text))
            field = place.value;
}






// Two radio buttons, uniform and keep, named after the group.
QButtonGroup* KeepGroup(QWidget* parent, const QString& name, const QString& uniform, const QString& keep,
                        QLayout* layout)
{
    // The KeepChoice values serve twice, as indexes into the two arrays and as the button ids that
    // checkedId() later answers, so they must stay 0 and 1. For the name rgpZhengwen the buttons
    // are called rgpZhengwenUniform and rgpZhengwenKeep. Neither is checked here; LoadStyle does
    // that.
    auto* group = new QButtonGroup(parent);
    group->setObjectName(name);
    const QString texts[] = {uniform, keep};
    const QString suffixes[] = {QStringLiteral("Uniform"), QStringLiteral("Keep")};
    for (int item : {UniformItem, KeepItem}) {
        auto* radio = new QRadioButton(texts[item], parent);
        radio->setObjectName(name + suffixes[item]);
        group->addButton(radio, item);
        layout->addWidget(radio);
    }
    return group;
}

QGroupBox* Group(QWidget* parent, const QString& name, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

}  // namespace

Tstylesetfm::Tstylesetfm(TBookStyle& style, QWidget* parent) : QDialog(parent), style_(style)
{
    setObjectName(QStringLiteral("stylesetfm"));
    setWindowTitle(QStringLiteral("格式设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must come before BuildControls, which makes the list entries from StyleFiles, and LoadStyle,
    // which copies the other fields into the finished controls. Since style_ is a reference, the
    // caller's object has to outlive the dialog.
    style_.LoadFromIni();
    BuildControls();
    LoadStyle();
}

Tstylesetfm::~Tstylesetfm() = default;

// False means only that the user did not confirm. The caller's style may have changed all the
// same, through the reload in the constructor and the radio buttons.
bool Tstylesetfm::Execute(TBookStyle& style, QWidget* parent)
{
    Tstylesetfm dialog(style, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The two pages are built before the left panel, so their builders may not touch treestyle or
// olewordstyle while they run. The buttons on them reach both only when clicked.
void Tstylesetfm::BuildControls()
{
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pgcStyle"));
    pages->addTab(BuildGeneralPage(), QStringLiteral("常规设置"));
    pages->addTab(BuildHeaderFooterPage(), QStringLiteral("页眉与页脚"));
    auto* okbut = new QPushButton(QStringLiteral("确定"), this);
    okbut->setObjectName(QStringLiteral("okbut"));
    okbut->setDefault(true);
    QPushButton* quitbut = NamedButton(this, QStringLiteral("quitbut"), QStringLiteral("退出"));
    connect(okbut, &QPushButton::clicked, this, &Tstylesetfm::okbutClick);
    connect(quitbut, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbut);
    buttons->addWidget(quitbut);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BuildLeftPanel());
    layout->addLayout(right, 1);
    resize(720, 460);
}

QWidget* Tstylesetfm::BuildLeftPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlLeft"));
    treestyle = new QListWidget(panel);
    treestyle->setObjectName(QStringLiteral("treestyle"));
    // Stops at the shorter of the two lists: six style files would still give four entries, and
    // two files give two. Row n always stands for StyleFiles[n], which LoadStyle and SelectedEntry
    // rely on, so the list must not be sorted or filtered.
    for (qsizetype index = 0; index < style_.StyleFiles.size() && index < qsizetype(std::size(kStyleEntries)); ++index)
        treestyle->addItem(QString::fromUtf8(kStyleEntries[index]));
    // Works on the style documents for the round trips; nobody sees it.
    olewordstyle = new TOleContainer(panel);
    olewordstyle->setObjectName(QStringLiteral("olewordstyle"));
    // One container serves each edit for as long as the dialog lives. Being hidden, it takes no
    // room in the layout below.
    olewordstyle->hide();
    QPushButton* btnPageSetup = NamedButton(panel, QStringLiteral("btnPageSetup"), QStringLiteral("页面设置"));
    connect(btnPageSetup, &QPushButton::clicked, this, &Tstylesetfm::btnPageSetupClick);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("选择下面中的一种格式："), panel));
    layout->addWidget(treestyle, 1);
    layout->addWidget(olewordstyle);
    layout->addWidget(btnPageSetup);
    panel->setFixedWidth(170);
    return panel;
}

QWidget* Tstylesetfm::BuildGeneralPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabGeneral"));

    QGroupBox* heading = Group(page, QStringLiteral("grpBiaoti"), QStringLiteral("标题设置"));
    biaoticob = NamedList(heading, QStringLiteral("biaoticob"), NumberedNames(QStringLiteral("级别 "), 9));
    // List indexes start at 0 and heading levels at 1, so the third entry asks for
    // GetHeadingStyle(3).
    const auto headingStyle = [this] { return GetHeadingStyle(biaoticob->currentIndex() + 1); };
    QPushButton* btnSetNumberStyle = NamedButton(heading, QStringLiteral("btnSetNumberStyle"), QStringLiteral("编号样式"));
    connect(btnSetNumberStyle, &QPushButton::clicked, this, &Tstylesetfm::btnSetNumberStyleClick);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->addWidget(biaoticob);
    headingRow->addWidget(StyleButton(heading, QStringLiteral("btnBiaotiFont"), QStringLiteral("标题字体"),
                                      TStyleEdit::Font, headingStyle));
    headingRow->addWidget(StyleButton(heading, QStringLiteral("btnBiaotiParagraph"), QStringLiteral("标题段落"),
                                      TStyleEdit::Paragraph, headingStyle));
    headingRow->addWidget(btnSetNumberStyle);

    QGroupBox* contents = Group(page, QStringLiteral("grpMulu"), QStringLiteral("目录设置"));
    muluckb = NamedCheck(contents, QStringLiteral("muluckb"), QStringLiteral("生成目录"));
    muluedit = NamedEdit(contents, QStringLiteral("muluedit"));
    muluedit->setText(QStringLiteral("目     录"));
    mulucob = NamedList(contents, QStringLiteral("mulucob"), NumberedNames(QStringLiteral("目录 "), 9));
    // Unlike the heading level, the index is passed as it stands: the first entry asks for
    // GetTocStyle(0).
    const auto tocStyle = [this] { return style_.GetTocStyle(mulucob->currentIndex()); };
    auto* contentsGrid = new QGridLayout(contents);
    contentsGrid->addWidget(muluckb, 0, 0);
    contentsGrid->addWidget(new QLabel(QStringLiteral("目录标题："), contents), 0, 1);
    contentsGrid->addWidget(muluedit, 0, 2, 1, 2);
    contentsGrid->addWidget(mulucob, 1, 0);
    contentsGrid->addWidget(StyleButton(contents, QStringLiteral("btnMuluFont"), QStringLiteral("目录字体"),
                                        TStyleEdit::Font, tocStyle), 1, 1);
    contentsGrid->addWidget(StyleButton(contents, QStringLiteral("btnMuluParagraph"), QStringLiteral("目录段落"),
                                        TStyleEdit::Paragraph, tocStyle), 1, 2);

    QGroupBox* body = Group(page, QStringLiteral("grpZhengwen"), QStringLiteral("正文设置"));
    auto* bodyRow = new QHBoxLayout(body);
    rgpZhengwen = KeepGroup(body, QStringLiteral("rgpZhengwen"), QStringLiteral("统一设置正文样式"),
                            QStringLiteral("保留正文原样式"), bodyRow);
    const auto bodyStyle = [this] { return style_.GetZwStyle(); };
    bodyRow->addWidget(StyleButton(body, QStringLiteral("btnZhengwenFont"), QStringLiteral("正文字体"),
                                   TStyleEdit::Font, bodyStyle));
    bodyRow->addWidget(StyleButton(body, QStringLiteral("btnZhengwenParagraph"), QStringLiteral("正文段落"),
                                   TStyleEdit::Paragraph, bodyStyle));
    // Written at once and not only at "确定", so that bodyStyle, which asks style_ at the next click
    // on a font or paragraph button, already sees the new choice.
    connect(rgpZhengwen, &QButtonGroup::idClicked, this, &Tstylesetfm::SaveZwKeepStyle);

    QGroupBox* pageNumbers = Group(page, QStringLiteral("grpYema"), QStringLiteral("页码设置"));
    pagenumberckb = NamedCheck(pageNumbers, QStringLiteral("pagenumberckb"), QStringLiteral("显示页码"));
    yemacolcob = NamedList(pageNumbers, QStringLiteral("yemacolcob"), PlaceTexts(kPageNumberColumns));
    yemarowcob = NamedList(pageNumbers, QStringLiteral("yemarowcob"), PlaceTexts(kPageNumberRows));
    chkYemaStartofmuluend =
        NamedCheck(pageNumbers, QStringLiteral("chkYemaStartofmuluend"), QStringLiteral("页码从目录后开始"));
    // toggled also reports changes made by setChecked, so the position lists follow the box when
    // LoadStyle changes it, not just when the user does.
    connect(pagenumberckb, &QCheckBox::toggled, this, &Tstylesetfm::pagenumberckbClick);
    auto* pageNumberGrid = new QGridLayout(pageNumbers);
    pageNumberGrid->addWidget(pagenumberckb, 0, 0);
    pageNumberGrid->addWidget(new QLabel(QStringLiteral("页码位置："), pageNumbers), 0, 1);
    pageNumberGrid->addWidget(yemacolcob, 0, 2);
    pageNumberGrid->addWidget(yemarowcob, 0, 3);
    pageNumberGrid->addWidget(chkYemaStartofmuluend, 1, 0, 1, 4);

    QGroupBox* tables = Group(page, QStringLiteral("grpBiaoge"), QStringLiteral("表格设置"));
    auto* tableRow = new QHBoxLayout(tables);
    rgpBiaoge = KeepGroup(tables, QStringLiteral("rgpBiaoge"), QStringLiteral("统一设置表格样式"),
                          QStringLiteral("保留表格原样式"), tableRow);
    const auto tableStyle = [this] { return style_.GetTableStyle(); };
    tableRow->addWidget(StyleButton(tables, QStringLiteral("btnBiaogeFont"), QStringLiteral("表格字体"),
                                    TStyleEdit::Font, tableStyle));
    tableRow->addWidget(StyleButton(tables, QStringLiteral("btnBiaogeParagraph"), QStringLiteral("表格段落"),
                                    TStyleEdit::Paragraph, tableStyle));
    // As with the body text, tableStyle has to see the choice before the next button click.
    connect(rgpBiaoge, &QButtonGroup::idClicked, this, &Tstylesetfm::SaveTableKeepStyle);

    auto* layout = new QVBoxLayout(page);
    for (QGroupBox* group : {heading, contents, body, pageNumbers, tables})
        layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* Tstylesetfm::BuildHeaderFooterPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabHeaderFooter"));
    // check and edit are references to the member pointers, so the widgets made here land in
    // yemeickb and yemeiedit or in yejiaockb and yejiaoedit. The prefix names both buttons:
    // btnYemei gives btnYemeiFont and btnYemeiParagraph. Each button keeps its own copy of
    // styleId.
    const auto addPart = [this, page](const QString& group, const QString& title, QCheckBox*& check,
                                      const QString& checkName, const QString& checkText, QLineEdit*& edit,
                                      const QString& editName, const QString& label, const QString& prefix,
                                      const QString& buttonText, std::function<int32_t()> styleId) {
        QGroupBox* box = Group(page, group, title);
        check = NamedCheck(box, checkName, checkText);
        edit = NamedEdit(box, editName);
        auto* grid = new QGridLayout(box);
        grid->addWidget(check, 0, 0);
        grid->addWidget(new QLabel(label, box), 0, 1);
        grid->addWidget(edit, 0, 2, 1, 2);
        grid->addWidget(StyleButton(box, prefix + QStringLiteral("Font"), buttonText + QStringLiteral("字体设置"),
                                    TStyleEdit::Font, styleId), 1, 2);
        grid->addWidget(StyleButton(box, prefix + QStringLiteral("Paragraph"), buttonText + QStringLiteral("段落设置"),
                                    TStyleEdit::Paragraph, styleId), 1, 3);
        return box;
    };
    QGroupBox* header = addPart(QStringLiteral("grpYemei"), QStringLiteral("页眉设置"), yemeickb,
                                QStringLiteral("yemeickb"), QStringLiteral("显示页眉"), yemeiedit,
                                QStringLiteral("yemeiedit"), QStringLiteral("页眉内容："), QStringLiteral("btnYemei"),
                                QStringLiteral("页眉"), [this] { return style_.GetHeaderStyle(); });
    QGroupBox* footer = addPart(QStringLiteral("grpYejiao"), QStringLiteral("页脚设置"), yejiaockb,
                                QStringLiteral("yejiaockb"), QStringLiteral("显示页脚"), yejiaoedit,
                                QStringLiteral("yejiaoedit"), QStringLiteral("页脚内容："), QStringLiteral("btnYejiao"),
                                QStringLiteral("页脚"), [this] { return style_.GetFooterStyle(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(header);
    layout->addWidget(footer);
    layout->addStretch();
    return page;
}

// Takes a function for the style id, not the id itself, because the id depends on what is selected
// when the button is clicked. The function is stored in the connection and may outlive the builder
// that passed it, so it must not capture that builder's locals by reference.
QPushButton* Tstylesetfm::StyleButton(QWidget* parent, const QString& name, const QString& text, TStyleEdit kind,
                                      std::function<int32_t()> styleId)
{
    QPushButton* button = NamedButton(parent, name, text);
    connect(button, &QPushButton::clicked, this, [this, kind, styleId = std::move(styleId)]() { EditStyle(kind, styleId()); });
    return button;
}

void Tstylesetfm::LoadStyle()
{
    LoadZwKeepStyle();
    LoadTableKeepStyle();
    muluckb->setChecked(style_.blmulu);
    muluedit->setText(style_.MuluTitle);
    yemeickb->setChecked(style_.blYemei);
    yemeiedit->setText(style_.YemeiText);
    yejiaockb->setChecked(style_.blYejiao);
    yejiaoedit->setText(style_.YejiaoText);
    pagenumberckb->setChecked(style_.blPagenumber);
    ShowPlace(yemarowcob, kPageNumberRows, style_.PagenumberptRow);
    ShowPlace(yemacolcob, kPageNumberColumns, style_.PagenumberptCol);
    // Needed besides the connection: setChecked emits nothing when the box already has that state.
    // A new box is unticked, so loading false would otherwise leave both position lists enabled.
    pagenumberckbClick();
    chkYemaStartofmuluend->setChecked(style_.blYemaStartofmuluend);
    // indexOf answers -1 for a file that is not in StyleFiles, and a file past the last entry has
    // no row. In both cases no row is selected here.
    const qsizetype current = style_.StyleFiles.indexOf(style_.StyleFile);
    if (current >= 0 && current < treestyle->count())
        treestyle->setCurrentRow(static_cast<int>(current));
}

// Setting the radio button from code does not emit idClicked, so loading does not write the value
// back through SaveZwKeepStyle.
void Tstylesetfm::LoadZwKeepStyle()
{
    rgpZhengwen->button(style_.IsZwKeepStyle() ? KeepItem : UniformItem)->setChecked(true);
}

void Tstylesetfm::LoadTableKeepStyle()
{
    rgpBiaoge->button(style_.IsTableKeepStyle() ? KeepItem : UniformItem)->setChecked(true);
}

// Runs at each click and once more at "确定". With nothing checked, checkedId() would be -1 and
// count as uniform; LoadStyle prevents this by checking one button before the dialog is shown.
void Tstylesetfm::SaveZwKeepStyle()
{
    style_.SetZwKeepStyle(rgpZhengwen->checkedId() == KeepItem);
}

void Tstylesetfm::SaveTableKeepStyle()
{
    style_.SetTableKeepStyle(rgpBiaoge->checkedId() == KeepItem);
}

QString Tstylesetfm::SelectedStyleDocument() const
{
    return style_.GetStyleFilePathAt(SelectedEntry());
}

// Answers -1 when no row is selected. The callers pass this on untested to GetStyleFilePathAt and
// SelectStyleFile, so both have to accept it.
int Tstylesetfm::SelectedEntry() const
{
    const QList<QListWidgetItem*> selected = treestyle->selectedItems();
    return selected.isEmpty() ? -1 : treestyle->row(selected.front());
}

// The path is taken once, before the step starts, so the whole edit works on the document selected
// at the click. A failure is reported by RunStyleDocumentStep; its answer is not needed here,
// since the focus returns to the list after a reported failure as well.
void Tstylesetfm::RunStyleEdit(const std::function<void(const QString& path)>& edit)
{
    const QString path = SelectedStyleDocument();
    RunStyleDocumentStep([&] { edit(path); });
    treestyle->setFocus();
}

void Tstylesetfm::EditStyle(TStyleEdit kind, int32_t styleId)
{
    // A kept body or table style is the documents' own: there is no style to edit.
    if (styleId == 0)
        return;
    // Each edit gets a new command object, but they share the hidden container, so edits have to
    // run one after another.
    RunStyleEdit([this, kind, styleId](const QString& path) {
        TOleWordCommand command;
        if (kind == TStyleEdit::Font)
            command.EditStyleFont(*olewordstyle, path, styleId);
        else
            command.EditStyleParagraph(*olewordstyle, path, styleId);
    });
}

// Disabled lists keep their selection, and okbutClick still reads them, so the chosen position
// survives switching the page numbers off and on again. chkYemaStartofmuluend does not depend on
// this box.
void Tstylesetfm::pagenumberckbClick()
{
    yemacolcob->setEnabled(pagenumberckb->isChecked());
    yemarowcob->setEnabled(pagenumberckb->isChecked());
}

void Tstylesetfm::btnPageSetupClick()
{
    RunStyleEdit([this](const QString& path) { TOleWordCommand().EditPageSetup(*olewordstyle, path); });
}

void Tstylesetfm::btnSetNumberStyleClick()
{
    // Takes the level counted from 1, as headingStyle does, and the document selected now. This
    // call does not go through RunStyleEdit, so a failure while the dialog is made or shown is not
    // turned into an error box here.
    TfmSetNumberstyle numbering(this, biaoticob->currentIndex() + 1, SelectedStyleDocument());
    numbering.exec();
}

void Tstylesetfm::okbutClick()
{
    // All controls are copied into style_ before SaveToIni is called, so a new setting has to be
    // added above that call.
    style_.blmulu = muluckb->isChecked();
    style_.SetMuluTitle(muluedit->text());
    style_.blYemei = yemeickb->isChecked();
    style_.SetYemeiText(yemeiedit->text());
    style_.blYejiao = yejiaockb->isChecked();
    style_.SetYejiaoText(yejiaoedit->text());
    style_.blPagenumber = pagenumberckb->isChecked();
    ReadPlace(yemarowcob, kPageNumberRows, style_.PagenumberptRow);
    ReadPlace(yemacolcob, kPageNumberColumns, style_.PagenumberptCol);
    style_.SelectStyleFile(SelectedEntry());
    style_.blYemaStartofmuluend = chkYemaStartofmuluend->isChecked();
    // The clicks have already written these two; repeating them keeps style_ equal to the radio
    // buttons whether or not one was clicked.
    SaveZwKeepStyle();
    SaveTableKeepStyle();
    QString reason;
    // A failed save only warns. style_ already holds the new values, so the dialog is accepted and
    // Execute answers true as after a good save. Both texts go into one arg call, so a "%2" inside
    // the path is not taken for the place of the reason.
    if (!style_.SaveToIni(&reason))
        ShowBox(TBox::OwnedBy(this,
                              QStringLiteral("格式设置无法保存到“%1”：%2\n本次运行仍按这些设置生成标书，重新启动后不再保留。")
                                  .arg(GetBookStyleIniPath(), reason),
                              QStringLiteral("警告"), QMessageBox::Warning));
    accept();
}

}  // namespace praxel
