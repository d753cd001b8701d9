#pragma once

// "设置编号样式": the list numbering of one heading level (Heading 1 to 9) in a
// style document. The numbering lives in the list template linked to the
// heading style, so every bid document generated from that style document
// numbers its titles this way. The dialog reads the style document itself and
// saves through a temporary copy that replaces it only when the whole change
// went through.

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace praxel {

class TOleContainer;

// What one list level of a heading holds, as the dialog shows it.
struct TLevelNumbering {
    int32_t numberStyle = 0;    // the word processor's list number style
    QString format;             // "%k" stands for the number of level k
    int32_t resetOnHigher = 0;  // restarts after this level; 0 never
    int32_t startAt = 1;
    int32_t alignment = 0;      // 0 left, 1 centre, 2 right
    // The number style of every level of the list, for the preview of the
    // higher levels' numbers.
    std::array<int32_t, 9> levelStyles{};
};

class TfmSetNumberstyle : public QDialog {
    Q_OBJECT

public:
    static constexpr int kLevels = 9;

    // headingLevel 1 to 9; styleDocPath the style document to work on.
    TfmSetNumberstyle(QWidget* owner, int32_t headingLevel, const QString& styleDocPath);
    ~TfmSetNumberstyle() override;

    // The list's entry for a number style and back: an index the list does not
    // hold is no number (255); a style it does not hold shows as "无".
    static int32_t GetWordNumberStyle(int index);
    static int GetNumberStyleIndex(int32_t style);
    // The levels below level whose numbers format includes, in the order met.
    static QList<int> IncludedLevels(const QString& format, int level);
    // Text before, the included levels each followed by the separator, the
    // level's own number, text after: 3, {1, 2}, "." gives %1.%2.%3.
    static QString BuildNumberFormat(const QString& before, const QList<int>& included, const QString& separator,
                                     int level, const QString& after);
    // The number as the first heading of level shows it with format: the
    // higher levels at 1, the level's own at startAt; legal numbering (253)
    // shows every level in Arabic digits.
    static QString PreviewText(const QString& format, int level, const std::array<int32_t, 9>& levelStyles,
                               int32_t startAt);

    int32_t HeadingLevel() const { return headingLevel_; }
    // Shows the numbering of level from the style document; false (the user
    // told) when the heading is not list-numbered or the document could not
    // be read, and the controls keep what they showed.
    bool LoadNumberStyle(int32_t level);
    // Writes the shown numbering into level of the style document at path and
    // re-links the heading style to its list template; false (the user told)
    // when nothing was saved.
    bool SaveNumberStyle(const QString& path, int32_t level);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void SelectLevel();
    // The level's numbering, or nothing when the heading is not list-numbered.
    std::optional<TLevelNumbering> ReadLevelNumbering(int32_t level);
    void ShowLevelNumbering(const TLevelNumbering& numbering, int32_t level);
    void CheckIncludedLevels(const QString& format, int level);
    QString BuildNumberFormat(int level) const;
    // Only the levels above the shown one can restart it.
    void LimitResetChoices(int level);
    void UpdatePreview();
    // The list's choice; a number style the list does not offer, read from
    // the document, stays as it was until the user picks another.
    int32_t NumberStyleToSave() const;
    void cbbbiaotiCloseUp(int index);
    void chkNumberStyleLegalClick(bool checked);
    void btnSaveStyleClick();

    QString styleDocPath_;
    int32_t headingLevel_ = 1;
    bool loaded_ = false;
    std::array<int32_t, 9> levelStyles_{};
    int32_t loadedNumberStyle_ = -1;  // none read yet
    bool numberStyleChosen_ = false;
    TOleContainer* olestyle = nullptr;
    QComboBox* cbbbiaoti = nullptr;
    QComboBox* cbbNumberStyle = nullptr;
    QCheckBox* chkNumberStyleLegal = nullptr;
    QLineEdit* edtStartText = nullptr;
    QLineEdit* edtEndText = nullptr;
    std::array<QCheckBox*, 8> chkLevel{};
    QLineEdit* edtLinks = nullptr;
    QComboBox* cbbResetOnHigher = nullptr;
    QLineEdit* lbedtStartAt = nullptr;
    QComboBox* cbbAlignment = nullptr;
    QLabel* lblPreview = nullptr;
};

}  // namespace praxel
