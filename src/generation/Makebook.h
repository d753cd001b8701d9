#pragma once
// The generation engine: builds the bid document in the document host from the chosen style
// document, the titles and documents of a bid file's outline, the replacement items of the
// bid, and the style settings: headers, footers, a table of contents and page numbers.
//
// A run either goes step by step (Begin, AddTitle / AddDocContent for each node,
// SetHeadersFooters, AddTableOfContents, SetSectionNumbering, UpdateContentsPageNumbers,
// Finish) or whole through MakeBook, under a host that shows its progress and lets the
// user stop the walk (the progress window unless the caller brings its own). Whatever went
// wrong on the way (a missing style document or stored document, a node that could not be
// added, a step that failed) is collected and told to the user after the run, in one list.

#include "foundation/Kxvariant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace praxel {

class TBookDataSource;
class TBookStyle;
class TIdBiaoshu;
class Tiddoc;
class TOleContainer;
class TTreeNode;
class TWordDocumentDbc;

// What a run brought about, for the message after it.
struct TMakeBookReport {
    bool begun = false;     // a style document was loaded and the document built on it
    bool stopped = false;   // the user stopped the walk
    QString stoppedAt;      // the first node left out by the stop
    QStringList problems;   // each thing that went wrong, in the order met

    bool Complete() const { return begun && !stopped && problems.isEmpty(); }
    // "制作完成！" for a complete run, else what was left out and why.
    QString Text() const;
};

// What a whole run is carried out under: it shows the run's progress, lets the user stop
// the walk between two nodes, and runs the long steps (each node's content, each phase
// after the walk) where its window can go on painting meanwhile. Begin and Finish, which
// show the document, always run on the caller's thread.
class TMakeBookHost {
public:
    virtual ~TMakeBookHost() = default;
    // Before the style document is loaded; nodes: how many the walk may add.
    virtual void RunStarts(int nodes) = 0;
    // The style document is loaded and shown in container; the document is built from here.
    virtual void DocumentBegun(TOleContainer& /*container*/) {}
    // Before each node of the walk is looked at; true when the user asked to stop.
    virtual bool NodeReached(TTreeNode* node) = 0;
    // After a node was added (or failed to be).
    virtual void NodeDone(TTreeNode* /*node*/) {}
    // The walk is over: what follows cannot be stopped.
    virtual void WalkEnded() {}
    // Runs one step and returns when it is done, raising what it raised. A step touches
    // only the document, the library and the outline, never a window.
    virtual void Run(const std::function<void()>& step) { step(); }
};

class TMakeBook {
public:
    TMakeBook() = default;

    bool IsIdle() const { return State == -1; }
    // True (and the run counts as stopped) once the user asked to stop.
    bool IsStopped(TOleContainer& container);

    // Loads a fresh copy of the style document into the host and shows it. A missing style
    // document is reported and the start document, emptied, takes its place; false, and
    // the run does not start, when no document could be loaded.
    bool Begin(const QString& styleFileName, TOleContainer& container);
    // Appends a paragraph holding text in the style (a negative built-in style id).
    void AddTitle(TOleContainer& container, const QString& text, int16_t style);
    // Appends the stored document, fills its replacement items and styles it: 1 appended,
    // 0 when the document has no stored file (nothing is appended). An error of the
    // engine, also while inserting the file, is raised.
    int32_t AddDocContent(TWordDocumentDbc* library, TOleContainer& container, const Tiddoc* document,
                          const TIdBiaoshu* bidFile, const TBookStyle* style);
    // Fills the replacement bookmarks inside range from the bid's replacement-item file.
    void ReplaceMarcos(const TKxVariant& range, const TIdBiaoshu* bidFile, TBookDataSource* dataSource);
    // The body and table styles of the settings on an appended range.
    void ApplyContentStyle(const TKxVariant& range, const TBookStyle* style);
    // Header and footer texts (empty where switched off) in every section, linked.
    void SetHeadersFooters(const TBookStyle* style, TOleContainer& container);
    // The bid's own table of contents at the start, under the settings' title.
    void AddTableOfContents(const TBookStyle* style, TOleContainer& container);
    // The section break after the bid's own contents and the page numbers of every section.
    void SetSectionNumbering(const TBookStyle* style, TOleContainer& container);
    // The section's numbering restarted or continued, and with add the page number put in
    // the header or footer it shows.
    void AddPageNumbers(const TBookStyle* style, const AutomationValue& section, bool restart, bool add = true);
    // Brings the page numbers of every table of contents in the document up to date; run
    // once the page numbering is final.
    void UpdateContentsPageNumbers(TOleContainer& container);
    // Ends a run: the host shows the document from its start with the document map.
    void Finish(TOleContainer& container);
    // The generated document is given up: back to idle.
    void Close(TOleContainer& container);

    // A whole run over the outline below bidFile (titles and documents in tree order; a
    // recycle bin ends the walk), with the progress window. Ends with Finish when it
    // began; the report says what happened.
    const TMakeBookReport& MakeBook(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* bidFile,
                                    const TBookStyle& style);
    // The same under the caller's host.
    const TMakeBookReport& MakeBook(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* bidFile,
                                    const TBookStyle& style, TMakeBookHost& host);
    const TMakeBookReport& Report() const { return report_; }

    bool Stopped = false;
    int32_t State = -1;  // -1 idle, 0 generating, 1 finished or stopped
    // Told as each phase of MakeBook ends ("begin", "walk", "headers", "contents",
    // "numbering", "page numbers", "finish"), for measuring a run.
    std::function<void(const char* phase)> OnPhaseDone;

private:
    void WalkOutline(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* bidFile, const TBookStyle& style,
                     TMakeBookHost& host);
    void AddNode(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* node, const TIdBiaoshu* bidFile,
                 const TBookStyle& style);
    void RunStep(TMakeBookHost& host, const char* phase, const QString& what, const std::function<void()>& step);
    void PhaseDone(const char* phase) const;
    bool BreakAfterOwnContents(TOleContainer& container);

    TMakeBookReport report_;
    // The run inserted its own table of contents (the first of the document).
    bool ownContents_ = false;
};

}  // namespace praxel
