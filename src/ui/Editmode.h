#pragma once

// Document edit mode: the outline's document opened for editing in the Word
// host with the edit strip, saving it back into the library, and the strip's
// tools (apply format, editing restrictions, zoom, refresh).

#include <QObject>

class QTreeView;

namespace praxel {

class TDocContent;
class TOleContainer;
class TPraxelmainfm;

class TEditMode : public QObject {
    Q_OBJECT

public:
    explicit TEditMode(TPraxelmainfm& window);

    // Nothing when edit mode is already on.
    void BeginEditDoc();
    void EndEditDoc();
    // In edit mode, offers to save the shown document when it has changes.
    void AskSaveModifiedDoc(TDocContent& content, QTreeView* view, TOleContainer& container);
    // Saves the shown document and copies the outline back.
    void SaveCurrentDoc(TDocContent& content);

private:
    TPraxelmainfm& window_;
};

}  // namespace praxel
