#pragma once

// "文档比较": two Word files chosen by the user are compared into a new
// document that holds the second with its differences from the first as
// tracked changes. The result opens in a window of its own beside the source
// document, with the list of changes to accept or reject one by one or all
// at once; the user saves it or closes it there.

#include <QDialog>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTreeWidget;

namespace praxel {

class TOleContainer;

// Asks the user for a file: the open dialog by default; tests put their own.
using TFilePicker = std::function<QString(QWidget* parent, const QString& caption)>;

class TfmCompdoc : public QDialog {
    Q_OBJECT

public:
    explicit TfmCompdoc(QWidget* owner = nullptr);

    void SetFilePicker(TFilePicker picker) { pickFile_ = std::move(picker); }
    QLineEdit* edtSrcfile() const { return edtSrcfile_; }
    QLineEdit* edtCompfile() const { return edtCompfile_; }

    // Checks the two paths and compares the files into a result window,
    // which it answers (null when a check or the comparison failed, told to
    // the user). The dialog stays open for another comparison.
    class TfmCompResult* btnCompfileClick();

private:
    void ChooseFile(QLineEdit* edit, const QString& caption);
    bool CheckPaths(const QString& source, const QString& revised);

    QLineEdit* edtSrcfile_ = nullptr;
    QLineEdit* edtCompfile_ = nullptr;
    TFilePicker pickFile_;
};

class TfmCompResult : public QWidget {
    Q_OBJECT

public:
    // Raises AutomationError when the comparison fails; nothing is shown then.
    TfmCompResult(const QString& source, const QString& revised, QWidget* parent = nullptr);
    ~TfmCompResult() override;

    TOleContainer& Result() const { return *result_; }
    TOleContainer& Source() const { return *source_; }
    QTreeWidget* Changes() const { return changes_; }
    void SetFilePicker(TFilePicker picker) { pickFile_ = std::move(picker); }

    // Accepts or rejects the change selected in the list.
    void AcceptSelected(bool accept);
    void ResolveAll(bool accept);
    // Saves the result where the user says; false when not saved.
    bool Save();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls(const QString& source);
    void ShowChanges();
    void ShowResultAgain();

    TOleContainer* result_ = nullptr;
    TOleContainer* source_ = nullptr;
    QTreeWidget* changes_ = nullptr;
    TFilePicker pickFile_;
    bool saved_ = false;
};

}  // namespace praxel
