#pragma once
// The caret's place while a text box is edited: a borderless text edit laid over the box's
// text, showing a copy of it. It moves the caret and selects as any text edit does; every
// change it hands to the view that owns it (DocumentEditor), which edits the box's story
// and shows the box again.

#include <QTextEdit>

namespace praxel::wordproc::view {

class DocumentEditor;

class TextBoxEditor : public QTextEdit {
    Q_OBJECT
public:
    TextBoxEditor(DocumentEditor& owner, QWidget* parent);

    // Shows text (taken over) over area (viewport pixels) on background, the caret at
    // position of text.
    void Show(QTextDocument* text, const QRectF& area, const QColor& background, int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    DocumentEditor& owner_;
    QTextDocument* shown_ = nullptr;  // the copy shown, which goes when the next is shown
};

}  // namespace praxel::wordproc::view
