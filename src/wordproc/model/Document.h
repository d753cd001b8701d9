#pragma once
// A word processing document: its package, its stories and styles, the selection of its
// main text, and whether it has changes not yet saved.

#include "wordproc/EngineError.h"
#include "wordproc/model/DocumentPresenter.h"
#include "wordproc/model/Story.h"
#include "wordproc/model/UndoList.h"
#include "wordproc/model/WindowState.h"
#include "wordproc/package/Package.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace praxel::wordproc::model {

class Document;
class Styles;
class UniqueIds;

// A document that cannot be opened or saved; the message says why.
class DocumentError : public EngineError {
public:
    using EngineError::EngineError;
};

// A reader of a file that is not a .docx package, added by the part of the engine that
// can read it (the older binary format needs the office's layout, above the model).
struct ForeignReader {
    bool (*recognises)(const QString& path);
    // Raises an EngineError when the file cannot be read.
    std::shared_ptr<Document> (*open)(const QString& path);
};

class Document : private StoryListener {
public:
    // Raise an EngineError for a missing, damaged or foreign file. A file that an added
    // reader recognises is read by it; every other file as a package.
    static std::shared_ptr<Document> Open(const QString& path);
    static void AddForeignReader(ForeignReader reader);
    static std::shared_ptr<Document> FromPackage(Package package);
    ~Document();

    Package& GetPackage() { return package_; }
    const std::string& MainPartName() const { return mainPart_; }

    Story& Main() { return *main_; }
    // The story of a header or footer part (its name in the package), made on first use.
    Story& PartStory(const std::string& partName);
    // Before a header or footer part is removed: its story is detached and kept (ranges
    // may still point to it), and the part's next story is made afresh.
    void RetirePartStory(const std::string& partName);
    Styles& GetStyles();
    // Ids that must be unique in the whole document (drawings, paragraphs, bookmarks).
    UniqueIds& Ids();

    // Writes the package to path (a new file beside it, renamed over it); the document
    // then counts as saved.
    void SaveAs(const QString& path);
    // Brings the stories to the form a save writes: after edits, runs that typing and
    // pasting left side by side are joined; the text stays where it is. A document without
    // changes keeps its parts as they were read.
    void JoinRunsLeftByEdits();

    // What the user should hear of that reading the file met (damaged parts, and what
    // becomes of them when the document is saved), and what the documents inserted into it
    // brought. Each is told once: taking them empties the list.
    std::vector<std::string> TakeNotices();
    void AddNotices(const std::vector<std::string>& notices);

    bool Saved() const { return saved_; }
    void SetSaved(bool saved) { saved_ = saved; }
    // Edits of the stories mark the document changed themselves; other changes call this.
    // Either tells the presenter.
    void Changed();

    // The edits of the document's stories, and the part changes recorded around them.
    UndoList& Undo() { return undo_; }
    // The parts whose stories record their own edits (the main part, headers, footers).
    std::set<std::string> StoryPartNames() const;
    // Parts were given back earlier bytes (undo): what was read from them is read again.
    void PartsRestored(const std::vector<std::string>& partNames);

    // The selection in the main story.
    int SelectionStart() const { return selectionStart_; }
    int SelectionEnd() const { return selectionEnd_; }
    void SetSelection(int start, int end);

    // How the document's bookmark collection is ordered: 0 by name, 1 by location.
    int BookmarkSorting() const { return bookmarkSorting_; }
    void SetBookmarkSorting(int sorting) { bookmarkSorting_ = sorting == 1 ? 1 : 0; }

    // The state of the window showing the document, and the view that shows it (held
    // weakly: a view that goes away leaves the document without one).
    WindowState& Window() { return window_; }
    void SetPresenter(std::weak_ptr<DocumentPresenter> presenter) { presenter_ = std::move(presenter); }
    std::shared_ptr<DocumentPresenter> Presenter() const { return presenter_.lock(); }

private:
    explicit Document(Package package);
    void StoryEdited(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> before) override;

    Package package_;
    std::string mainPart_;
    std::unique_ptr<Story> main_;
    std::map<std::string, std::unique_ptr<Story>> partStories_;
    std::vector<std::pair<std::string, std::unique_ptr<Story>>> retiredStories_;  // part name, story
    std::unique_ptr<Styles> styles_;
    std::unique_ptr<UniqueIds> ids_;
    UndoList undo_{*this};
    std::vector<std::string> notices_;
    bool saved_ = true;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    int bookmarkSorting_ = 0;
    WindowState window_;
    std::weak_ptr<DocumentPresenter> presenter_;
};

// The parts of a package that hold text of the document whose main part is mainPart: the
// main part first, then the headers, footers, notes and comments it refers to that the
// package holds.
std::vector<std::string> StoryParts(Package& package, const std::string& mainPart);

}  // namespace praxel::wordproc::model
