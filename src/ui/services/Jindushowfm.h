#pragma once

// The progress window of long store operations: a hint, a progress bar, a
// cancel button and a document host nobody sees. While any such window
// exists the main window is disabled and only its cancel button takes
// input; the work polls it between items, which also lets it paint.

#include "foundation/Services.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;

namespace praxel {

class TOleContainer;

class TfmJindushow : public QDialog, public TProgressWindow {
    Q_OBJECT

public:
    // Made hidden, the main window (null: none) already disabled.
    explicit TfmJindushow(QWidget* mainWindow);
    // Enables the main window again (see FormClose).
    ~TfmJindushow() override;

    void StepBy(int count) override;
    bool ProcessMessagesAndCancelled() override;
    void SetMaximum(int maximum) override;
    void SetCancelVisible(bool visible) override;
    void SetBarVisible(bool visible) override;
    void SetHint(const QString& hint) override;
    void Show() override;
    TDocumentHost* ScratchHost() override { return OleWord.get(); }

    QFrame* pnltop = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lbHint = nullptr;
    QProgressBar* ProBar = nullptr;
    QFrame* pnlbot = nullptr;
    QToolButton* btnCancel = nullptr;
    // The hidden container scratch conversions load documents into.
    TOleContainer* OleContainer1 = nullptr;
    std::unique_ptr<TDocumentHost> OleWord;
    // Set once the user pressed cancel; never reset.
    bool blCancel = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape does not close it: only the cancel button ends the work early.
    void reject() override {}

private:
    void btnCancelClick();
    void FormClose();
    void FormDestroy();
    void ReleaseMainForm();

    QPointer<QWidget> mainWindow_;
    bool holdsMainForm_ = true;
};

}  // namespace praxel
