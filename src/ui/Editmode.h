#pragma once

// Document edit mode: the outline's document opened for editing in the Word
// host with the edit strip, saving it back into the library, and the strip's
// tools (apply format, editing restrictions, zoom, refresh). Outside edit
// mode, the outline's selected document is shown locked for viewing.

#include <QObject>

class QTreeView;

namespace praxel {

class TDocContent;
class TOleContainer;
class TPraxelmainfm;
class TTreeNode;

class TEditMode : public QObject {
    Q_OBJECT

public:
    explicit TEditMode(TPraxelmainfm& window);

    // Nothing when edit mode is already on.
    void BeginEditDoc();
    // Offers to save the edited document, then leaves edit mode. False, and
    // still editing, when the user chose to save and the save failed: leaving
    // would drop the edits.
    bool EndEditDoc();
    // In edit mode, offers to save the shown document when it has changes.
    // False only when the user chose to save and the save failed (the
    // document is still modified and the user has been told).
    bool AskSaveModifiedDoc(TDocContent& content, QTreeView* view, TOleContainer& container);
    // Saves the shown document and copies the outline back.
    void SaveCurrentDoc(TDocContent& content);

    // ---- the outline's events ----
    // Shows the selected node's document: locked for viewing, or in edit
    // mode with its own protection after offering to save the edited one.
    void treebookeditChange(TTreeNode* node);
    // The outline got the focus: its selected node is shown unless it is
    // shown already.
    void treebookeditEnter();
    void treebookeditDblClick();
    // A click in the outline while editing gives the keyboard back to the
    // document.
    void treebookeditMouseUp();

    // ---- the edit strip ----
    void btnAutostyleClick();
    void btnEditlimitClick();
    // The editing restrictions; each does nothing while the document is only
    // viewed (protected for form fields).
    void popSelEditClick();
    void popDelEditClick();
    void popUnEditClick();
    void popEditClick();
    void showbilibutClick();
    void butActiveoldClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectCommands();
    void ShowOutlineNode(TTreeNode* node, int mode);
    // The panels, tabs and menu of edit mode, or of browsing.
    void ShowEditControls(bool editing);
    // The document in the host may take the restrictions: shown and not
    // only viewed.
    bool MayRestrict();
    // Every range everyone may edit goes; the whole text is then locked
    // read-only, or unlocked.
    void LockWholeDocument(bool locked);
    // Ctrl+S in the editing view saves through the program, never over
    // the style document the host was loaded from.
    void RouteSaveKey();

    TPraxelmainfm& window_;
};

}  // namespace praxel
