#pragma once

// "格式设置": the style settings of the generated bid document. Three kinds
// of change, at three moments:
// - fonts, paragraphs, page setup and heading numbering are changed in the
//   style document file at once, when their button is pressed, through the
//   word processor's own dialogs; leaving the dialog does not undo them;
// - the two radio groups change the body and table style ids at once;
// - everything else reaches the settings only through "确定", which then
//   writes BookStyle.ini.
// The style list opens on the style document the next generation uses, so a
// style button never edits a document that generation will not use.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace praxel {

class TBookStyle;
class TOleContainer;

class Tstylesetfm : public QDialog {
    Q_OBJECT

public:
    // Reloads BookStyle.ini into style and shows its values; style is the
    // caller's and outlives the dialog.
    explicit Tstylesetfm(TBookStyle& style, QWidget* parent = nullptr);
    ~Tstylesetfm() override;

    // Runs the dialog modally on style: true only when the user confirmed
    // with "确定".
    static bool Execute(TBookStyle& style, QWidget* parent = nullptr);

    // The style document the style buttons work on: the selected entry's, the
    // first one's when none is selected.
    QString SelectedStyleDocument() const;

private:
    enum class TStyleEdit { Font, Paragraph };

    void BuildControls();
    QWidget* BuildLeftPanel();
    QWidget* BuildGeneralPage();
    QWidget* BuildHeaderFooterPage();
    // A button that runs kind on the style that styleId names when pressed.
    QPushButton* StyleButton(QWidget* parent, const QString& name, const QString& text, TStyleEdit kind,
                             std::function<int32_t()> styleId);
    // The selected entry of the style list, -1 for none.
    int SelectedEntry() const;
    void LoadStyle();
    void LoadZwKeepStyle();
    void LoadTableKeepStyle();
    void SaveZwKeepStyle();
    void SaveTableKeepStyle();
    // Runs one round trip on the selected style document, then gives the focus
    // back to the style list.
    void RunStyleEdit(const std::function<void(const QString& path)>& edit);
    void EditStyle(TStyleEdit kind, int32_t styleId);
    void pagenumberckbClick();
    void btnPageSetupClick();
    void btnSetNumberStyleClick();
    void okbutClick();

    TBookStyle& style_;
    TOleContainer* olewordstyle = nullptr;
    QListWidget* treestyle = nullptr;
    QCheckBox* muluckb = nullptr;
    QLineEdit* muluedit = nullptr;
    QComboBox* mulucob = nullptr;
    QComboBox* biaoticob = nullptr;
    QCheckBox* yemeickb = nullptr;
    QLineEdit* yemeiedit = nullptr;
    QCheckBox* yejiaockb = nullptr;
    QLineEdit* yejiaoedit = nullptr;
    QCheckBox* pagenumberckb = nullptr;
    QComboBox* yemacolcob = nullptr;
    QComboBox* yemarowcob = nullptr;
    QCheckBox* chkYemaStartofmuluend = nullptr;
    QButtonGroup* rgpZhengwen = nullptr;
    QButtonGroup* rgpBiaoge = nullptr;
};

}  // namespace praxel
