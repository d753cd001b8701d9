#pragma once
// The editing window's contents: a formatting toolbar, the document map of headings, the
// continuous editing view and a status line (position, page estimate, why a keystroke was
// refused).

#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/PageView.h"

#include <QWidget>

class QComboBox;
class QLabel;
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

private:
    void BuildToolbar(QWidget* bar);
    void ShowCaretState();
    void ShowMessage(const QString& text);

    DocumentEditor* editor_ = nullptr;
    PageView* pages_ = nullptr;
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
    bool updating_ = false;
};

}  // namespace praxel::wordproc::view
