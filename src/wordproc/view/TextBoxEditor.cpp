/*
 * Puts a copy of a text box's text on screen and sorts its keystrokes: those that only move,
 * select or copy stay with QTextEdit, those that edit go to the owning DocumentEditor. The
 * displayed document is never typed into, because a change made here would exist in the copy
 * alone. Show swaps in each new copy and sets width, colour, place and caret before the widget
 * appears. Input methods, paste and drop do not follow the key path, so each is diverted or
 * refused separately.
 */
#include "wordproc/view/TextBoxEditor.h"

#include "wordproc/view/DocumentEditor.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <cmath>

namespace praxel::wordproc::view {

namespace {

// Keys that move the caret or the selection, or copy: the text edit's own.
bool OnlyMoves(const QKeyEvent& event)
{
    // Modifiers are not looked at for these keys, so Shift+Left still extends the selection.
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll);
    }
}

}  // namespace

TextBoxEditor::TextBoxEditor(DocumentEditor& owner, QWidget* parent) : QTextEdit(parent), owner_(owner)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This mode makes the number Show passes to setLineWrapColumnOrWidth a width in pixels.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Undo and redo go to the owner, so a history of the copy would be of no use.
    setUndoRedoEnabled(false);
    hide();
}

void TextBoxEditor::Show(QTextDocument* text, const QRectF& area, const QColor& background, int position)
{
    // The copy wraps its lines where the box does (the text edit sets its width anew).
    const double width = text->textWidth();
    // The editor owns text from here on. Pass a new document each time: the one already shown
    // would be scheduled for deletion while still displayed.
    text->setParent(this);
    text->setUndoRedoEnabled(false);
    setDocument(text);
    if (shown_)
        shown_->deleteLater();
    shown_ = text;
    // Rounding up keeps the lines from being narrower than the box's: 180.4 becomes 181.
    setLineWrapColumnOrWidth(static_cast<int>(std::ceil(width)));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, background);
    setPalette(colours);
    setGeometry(area.toAlignedRect());
    QTextCursor caret(text);
    // characterCount includes the closing paragraph mark, so "abc" counts 4 and allows 0 to 3, and
    // an empty text allows only 0.
    caret.setPosition(std::clamp(position, 0, text->characterCount() - 1));
    setTextCursor(caret);
    show();
    raise();
    setFocus();
}

void TextBoxEditor::keyPressEvent(QKeyEvent* event)
{
    // Shift is left out, so capitals still count as typing.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Escape)
        owner_.CloseTextBox();
    else if (event->matches(QKeySequence::Undo))
        owner_.UndoStep();
    else if (event->matches(QKeySequence::Redo) || (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Y))
        owner_.RedoStep();
    else if (event->matches(QKeySequence::Save))
        emit owner_.SaveRequested();
    else if (OnlyMoves(*event))
        QTextEdit::keyPressEvent(event);
    else if (event->key() == Qt::Key_Backspace)
        owner_.Backspace();
    else if (event->key() == Qt::Key_Delete)
        owner_.DeleteForward();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        owner_.Enter();
    else if (!command && !event->text().isEmpty() && event->text().at(0).isPrint())
        owner_.TypeText(event->text());
    // Other keys would change the copy alone: they do nothing here.
}

void TextBoxEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text reaches the owner. The base handler is not called, as it would write
    // into the copy.
    if (!event->commitString().isEmpty())
        owner_.TypeText(event->commitString());
    event->accept();
}

bool TextBoxEditor::canInsertFromMimeData(const QMimeData*) const
{
    // QTextEdit asks this before it takes a paste or a drop.
    return false;
}

void TextBoxEditor::insertFromMimeData(const QMimeData*) {}

}  // namespace praxel::wordproc::view
