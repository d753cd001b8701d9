#pragma once
// The editing window's contents: a formatting toolbar, the document map of headings, the
// continuous editing view and a status line (position, page estimate, why a keystroke was
// refused). The view is the document's presenter: it shows the built-in dialogs asked for
// through the engine, and its toolbar, zoom and map follow the engine's window state
// (command bars, zoom, document map).

#include "wordproc/model/DocumentPresenter.h"
#include "wordproc/model/WindowState.h"
#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/PageView.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace praxel::wordproc::view {

class DocumentView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentView(std::shared_ptr<model::Document> document, QWidget* parent = nullptr);

    DocumentEditor& Editor() { return *editor_; }
    PageView& Pages() { return *pages_; }
    // Shows or hides the page view beside the editing view; shown, it follows the edits.
    void ShowPages(bool shown);
    QString StatusText() const;
    void RefreshMap();
    // The document changed (its presenter is told of every change): a change made other
    // than through the view is shown once the event at hand is done.
    void DocumentChanged();
    // Shows at once what the document holds, when it changed other than through the view.
    void FollowDocument();

    // Shows a built-in dialog over the document; answers model::dialog::kOk or kCancel.
    int ShowDialog(int dialogId);
    // Brings the toolbar, zoom and map in line with the engine's window state.
    void FollowWindowState();
    QComboBox& ZoomBox() { return *zoom_; }
    QWidget& Map();

private:
    void BuildToolbar(QWidget* bar);
    void ShowCaretState();
    // The caret's page and the page count, from the page view's layout once it has one.
    QString PagesText();
    void ShowMessage(const QString& text);
    void ShowZoom(const model::WindowState& state);
    void ZoomChosen(int index);
    void EnableBars(const model::WindowState& state);

    std::shared_ptr<model::Document> document_;
    DocumentEditor* editor_ = nullptr;
    PageView* pages_ = nullptr;
    QTimer* pagesTimer_ = nullptr;  // lays the pages out again once typing pauses
    QToolButton* pagesButton_ = nullptr;
    QTreeWidget* map_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* message_ = nullptr;
    QComboBox* styles_ = nullptr;
    QComboBox* font_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    // The toolbar's controls, by the command bar they stand for.
    std::vector<QWidget*> formattingBar_;
    std::vector<QWidget*> standardBar_;
    // The window state the view shows now; only what changed is shown anew.
    model::WindowState shown_;
    std::shared_ptr<model::DocumentPresenter> presenter_;
    bool updating_ = false;
};

}  // namespace praxel::wordproc::view
