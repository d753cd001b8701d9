#pragma once

// Generating the bid document from the outline open in the outline tree, and then saving,
// printing and closing it: "生成标书" on the outline's strip and popup, "保存", "打印"
// and "退出" on the strip shown with the generated document, and the question the main
// window asks before it closes over a generated document.
//
// The run shows the stop window, steps a bar in the status strip for each node and selects
// each document in the outline as it is added; the main window is disabled but paints
// throughout, as every long step runs away from its thread. A stop confirmed during the
// walk ends it before the next node; one confirmed after it ends the office's work (the
// contents' page numbers), which the run's report then names as not done. The document stays in the
// Word host until it is closed.

#include "generation/Makebook.h"

#include <QObject>
#include <QString>

#include <memory>

namespace praxel {

class TPraxelmainfm;
class TfmStopMakebook;
class TOleContainer;
class TTreeNode;

// What a name given to the save dialog writes.
enum class TMadeBookFormat { Docx, Pdf, Xml, Refused };
TMadeBookFormat MadeBookFormatOf(const QString& path);

class TMakeBookDriver : public QObject, private TMakeBookHost {
    Q_OBJECT

public:
    explicit TMakeBookDriver(TPraxelmainfm& window);
    ~TMakeBookDriver() override;

    // The generate command; nothing while a document is edited or a generated one is open.
    void MakeBook();
    // Asks for a file and writes the generated document there; true once it is written.
    bool SaveMadeBookAs();
    void PrintMadeBook();
    // Gives the generated document up after asking whether to save it; false when the
    // user kept it (cancelled, or the save did not happen). True when none is open.
    bool CloseMadeBook();

    // The stop window while a run is under way, else null.
    TfmStopMakebook* StopWindow() const { return stopWindow_.get(); }

private:
    // TMakeBookHost: the run's progress in the status strip and the outline.
    void RunStarts(int nodes) override;
    void DocumentBegun(TOleContainer& container) override;
    bool NodeReached(TTreeNode* node) override;
    void WalkEnded() override;
    void Run(const std::function<void()>& step) override;

    void Generate(TTreeNode* book);
    void ShowMadeBook(const TMakeBookReport& report);
    void EndProgress();
    // A stop confirmed after the walk: the run goes on to its end, without the office.
    void StopOfficeWork();
    // Runs engine work on the shown document with the window disabled but painting.
    void RunOnShownDocument(const std::function<void()>& work);
    TTreeNode* OutlineBook() const;

    TPraxelmainfm& window_;
    std::unique_ptr<TfmStopMakebook> stopWindow_;
    bool walkEnded_ = false;
    bool officeStopped_ = false;
};

}  // namespace praxel
