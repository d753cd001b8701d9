#pragma once
// The continuous editing view of an engine document. It shows the document as
// DocumentBuilder lays it out and turns every user edit (keys, input method, paste, cut,
// drop, toolbar formatting) into an engine edit at engine positions; then it rebuilds only
// the paragraphs the edit touched. It never writes the document from its own text.
// Protection is enforced here: a refused edit changes nothing and says why.

#include "wordproc/model/Document.h"
#include "wordproc/model/Protection.h"
#include "wordproc/model/EffectiveFormat.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/UndoList.h"
#include "wordproc/view/DocumentBuilder.h"
#include "wordproc/view/PositionMap.h"

#include <QTextEdit>

class QTimer;

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace praxel::wordproc::view {

class EmbeddedFonts;
class TextBoxEditor;

// The view's text document: pictures are read from the engine's package when first drawn.
class EngineTextDocument : public QTextDocument {
public:
    EngineTextDocument(model::Document& document, QObject* parent);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    model::Document& document_;
};

// Puts the engine's own fragment of a copied span of document on data (see model::CopyRange).
void SetEngineFragment(QMimeData& data, const model::Document& document, const std::string& fragment);

struct Heading {
    int level = 1;  // 1 .. 9
    QString text;
    int position = 0;
};

class DocumentEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit DocumentEditor(std::shared_ptr<model::Document> document, QWidget* parent = nullptr);
    ~DocumentEditor() override;

    model::Document& EngineDocument() { return *document_; }
    model::FormatResolver& Formats() { return *formats_; }

    // The selection in engine positions (start <= end), and setting it (caret at end).
    std::pair<int, int> Selection() const;
    void Select(int start, int end);
    int Caret() const;
    void ScrollToPosition(int position);

    // Edits at the selection as the keyboard and menus make them. Each answers false when
    // refused (the reason is in LastRefusal and the status line) or when nothing changed.
    bool TypeText(const QString& text);
    bool Backspace();
    bool DeleteForward();
    bool Enter();
    bool DeleteSelection();
    bool CutSelection();
    bool PasteMimeData(const QMimeData& data, std::optional<int> at = std::nullopt);
    // A step of the engine's undo list back or forth; false when there is none.
    bool UndoStep();
    bool RedoStep();
    // What a copy of the selection puts on the clipboard.
    QMimeData* SelectionMimeData() const;

    // Formatting of the selection (runs) or of its paragraphs. Run formatting with nothing
    // selected is held for the text typed next at the caret, as long as the caret stays.
    bool SetBold(bool on);
    // Turns bold ("b"), italic ("i") or underline ("u") on where the text at the caret lacks
    // it, else off (Ctrl+B, Ctrl+I, Ctrl+U).
    bool ToggleRunProperty(const std::string& name);
    bool SetItalic(bool on);
    bool SetUnderline(bool on);
    bool SetFontFamily(const QString& family);
    bool SetFontSize(double points);
    bool SetColour(const QColor& colour);
    bool SetAlignment(const std::string& alignment);
    bool SetParagraphStyle(const std::string& styleId);

    // The look of the text at the caret, for the toolbar.
    model::RunLook LookAtCaret();
    model::ParagraphLook ParagraphAtCaret();

    void SetZoom(double zoom);
    double Zoom() const { return scale_.zoom; }
    void SetFitWidth(bool fit);
    bool FitWidth() const { return fitWidth_; }

    // Whether the document's protection lets the user change start..end; when not, says why
    // as a refused edit does.
    bool MayEdit(int start, int end) { return Allowed(start, end); }

    QString LastRefusal() const { return lastRefusal_; }
    model::ProtectionKind Protection() const { return protection_; }
    std::vector<model::Span> EditableSpans() const { return editable_; }

    // Pages before the caret and in all, from the page breaks the document records.
    int PageOfCaret() const;
    int PageCount() const;
    std::vector<Heading> Headings();

    // Builds the whole view again from the engine document (after changes made elsewhere,
    // its protection and editable ranges included). The start of the document (through the
    // selection) shows at once; the rest is built a piece at a time while the window goes on
    // taking events, and ViewBuilt tells when it is all there.
    void Rebuild();
    // Whether part of the document is still to be shown.
    bool Building() const { return building_ != nullptr; }
    // Builds the rest of the view now.
    void FinishBuild();
    // The document changed: unless through this view's own edit, the view no longer shows
    // it. True when that is news (the view was up to date until now).
    bool MarkStale();
    // Rebuilds the view when the document changed other than through it since it was
    // built; true when it did.
    bool CatchUp();

    // Whether the caret stands in a header or footer band (edits then go to that part).
    bool CaretInBand() const { return BandAt(textCursor().position()) >= 0; }
    // Puts the caret in the index-th band at an engine position of its part's story.
    void SetBandCaret(size_t band, int position);

    // The text of every text box the view shows (those in other boxes too).
    std::vector<QString> TextBoxTexts() const;
    // Text boxes are edited in place: the caret goes into the index-th box (in the order they
    // stand, boxes in boxes left out) at a position of its story; edits then go to the box
    // until it is closed (Escape, a click outside it). False when the box does not show.
    bool OpenTextBox(size_t index, int position);
    bool CaretInTextBox() const;
    void CloseTextBox();
    // The story of the text box the caret is in (null when it is in none).
    model::Story* TextBoxStory();

signals:
    void StatusMessage(const QString& text);
    void CaretMoved();
    void Edited();
    // Ctrl+S: the host saves the document where it allows saving.
    void SaveRequested();
    // The whole document is shown: the build that went on after the first screen is done.
    void ViewBuilt();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A click on a text box puts the caret into it.
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    // The width the text document is laid out in: the text column, the document's margins and
    // the room for what stands outside the column.
    int WrapWidth() const;
    // Drawings behind the text are painted before it, those in front (and tab leaders) after it.
    void paintEvent(QPaintEvent* event) override;
    // Text with a tip (a comment's) shows it when the pointer rests on it.
    bool viewportEvent(QEvent* event) override;

private:
    // Runs an engine edit of start..end that answers the caret after it; refreshes the view.
    bool Perform(int start, int end, const std::function<int()>& edit);
    bool Allowed(int start, int end);
    // Header and footer bands: which one a view position is in (-1: none), and an edit of
    // the band's story at the view's selection.
    enum class SideEdit { Type, Backspace, Delete, Enter };
    int BandAt(int viewPosition) const;
    bool EditInBand(SideEdit kind, const QString& text = {});
    bool EditInTextBox(SideEdit kind, const QString& text = {});
    // A story edited in place beside the main text (a band's, a text box's): the selection
    // in the view document that shows it, and how its edits are recorded.
    struct SideStory {
        model::Story& story;
        const PositionMap& map;
        const QTextDocument& text;
        QTextCursor cursor;
        std::function<bool(int viewPosition)> holds;
        std::function<void(const std::function<void()>&)> record;
    };
    // A side story's edit made: the caret after it, and the paragraphs first..oldLast (of
    // oldCount before the edit) it reached.
    struct SideEditDone {
        int caret = 0;
        size_t first = 0;
        size_t oldLast = 0;
        size_t oldCount = 0;
    };
    // Makes the edit; nothing when refused or nothing changed.
    std::optional<SideEditDone> EditSideStory(const SideStory& side, SideEdit kind, const QString& text);
    // Keeps the text boxes a builder made, with their maps.
    void AdoptTextBoxes(DocumentBuilder& builder);
    // The text boxes the view shows, in the order they stand (indexes of textBoxes_).
    std::vector<size_t> ShownTextBoxes() const;
    // Shows paragraphs first..oldLast of a band's part (of oldCount units before an edit of
    // them) anew in every band showing the part; false, with nothing changed, when the edit
    // reached more than plain paragraphs.
    bool RefreshBands(const std::string& part, size_t first, size_t oldLast, size_t oldCount);
    bool Refuse(const QString& reason);
    // Sets a run property on start..end of the story.
    using RunFormat = std::function<void(model::Story&, int, int)>;
    bool FormatSelection(const RunFormat& apply);
    bool HoldForTyping(int position, const RunFormat& apply);
    bool FormatToggle(const std::string& name, bool on, const RunFormat& apply);
    // The word-processor keys with Ctrl (formatting, redo, save); false for other keys.
    bool CommandKey(const QKeyEvent& event);
    // The formatting held for text typed at start..end (none unless that is its place);
    // nothing is held after.
    std::vector<RunFormat> TakeHeldFormats(int start, int end);
    bool TakeStep(bool back);
    // Shows what an undo or redo changed; oldCount: the story's units before it.
    void ShowStep(const model::StepReach& reach, size_t oldCount);
    // Whether a paragraph of units first to last is numbered (its label counts with others).
    bool InList(size_t first, size_t last);
    void Refresh(size_t first, size_t oldLast, size_t oldCount, bool listsMayChange);
    void RebuildUnits(size_t first, size_t last, size_t oldLast);
    // The build after the first screen: writes on until more() answers false, and shows
    // what it finished; builds on at least through unit (synchronously).
    void BuildPiece(const std::function<bool()>& more);
    void BuildThrough(size_t unit);
    void EndBuild();
    void UpdatePermissions();
    void UpdateShading();
    void SetCaret(int position);
    int ToEngine(int viewPosition) const;
    int ToView(int position) const;
    DocumentBuilder MakeBuilder();
    ViewScale CurrentScale() const;
    bool InsertRichText(int position, const QMimeData& data, int& caret);
    void DocumentContentsChanged();

    std::shared_ptr<model::Document> document_;
    std::unique_ptr<model::FormatResolver> formats_;
    std::unique_ptr<model::ListNumbering> numbering_;
    std::unique_ptr<EmbeddedFonts> embeddedFonts_;  // the document's own fonts, while it is shown
    EngineTextDocument* text_ = nullptr;
    PositionMap map_;
    struct Band {
        std::string part;
        PositionMap map;
        size_t section = 0;
    };
    std::vector<Band> bands_;
    struct TextBox {
        std::unique_ptr<model::TextBoxStory> story;
        QTextDocument* text = nullptr;  // the box's text as the drawing shows it
        PositionMap map;
    };
    std::vector<TextBox> textBoxes_;
    std::unique_ptr<DocumentBuilder> building_;  // the rest of the document while it is built
    QTimer* buildTimer_ = nullptr;
    TextBoxEditor* boxEditor_ = nullptr;
    size_t openBox_ = 0;  // the text box edited while boxEditor_ shows (index of textBoxes_)
    std::vector<QString> labels_;
    std::vector<int> pageBreaks_;  // per unit: page breaks the document records in it
    ViewScale scale_;
    Overhang reach_;
    bool fitWidth_ = false;
    bool syncing_ = false;        // the view is writing its own text document
    bool strayChange_ = false;    // the text document changed without the engine
    bool ownEdit_ = false;        // the view is changing the engine document
    bool stale_ = false;          // the engine document changed other than through the view
    model::ProtectionKind protection_ = model::ProtectionKind::None;
    std::vector<model::Span> editable_;
    QString lastRefusal_;
    struct HeldFormats {
        int position = -1;
        std::vector<RunFormat> formats;
        std::map<std::string, bool> toggles;  // "b", "i", "u" as held, for the look at the caret
    };
    HeldFormats held_;
    // After End on a line the text wraps from, the caret's position is also the next line's
    // start; the caret is drawn at the end of the line it was on (view position, or -1).
    int caretAtLineEnd_ = -1;
    void KeepCaretAtLineEnd();
    void DrawCaretAtLineEnd(QPainter& painter);

public:
    // Where the caret is drawn after End on a line the text wraps from (document
    // coordinates); empty when it stands where the text control draws it.
    QRectF CaretAtLineEnd() const;
    QObject* breakLines_ = nullptr;
    QObject* drawings_ = nullptr;
};

}  // namespace praxel::wordproc::view
