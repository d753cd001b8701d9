#pragma once

// Word files brought into the library: a whole file into a document of the
// outline ("整篇文档导入"), a file split by its headings into titles and
// documents under a bid file or title of the outline ("按标题导入"), and
// several files each as a new bid file of the file tree ("导入Word"). The
// split itself is TWordSplit's; this unit reads the source, copies each
// stretch into a new document of the library and tells the user how it went.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTreeView;

namespace praxel {

class TPraxelmainfm;
class TTreeNode;

// How the import of one file ended.
struct TImportResult {
    enum class TOutcome { Done, Cancelled, Failed };
    TOutcome outcome = TOutcome::Done;
    QString path;
    // The source could be read: something may have been imported.
    bool opened = false;
    // The paragraph the failure met (from 1); 0 when the file could not be read.
    int paragraph = 0;
    QString reason;
    // Something of the file was stored in the library and stays there.
    bool kept = false;
};

// What the user is told of the imports of one command.
QString ImportMessage(const std::vector<TImportResult>& results);

class TWordImportCommands : public QObject {
    Q_OBJECT

public:
    explicit TWordImportCommands(TPraxelmainfm& window);

    void popminputdoceditClick();
    void popminputwordbookeditClick();
    void popmInputWordClick();

    // Splits the file under node of the tree by its headings; the tree file
    // is left for the caller to write.
    TImportResult ImportWordByBiaoti(QTreeView* tree, TTreeNode* node, const QString& path);
    // Inserts the file at the cursor of the document the Word host shows;
    // false, with the reason, when it could not.
    bool InsertWordFile(const QString& path, QString& reason);

    // The open dialog: the chosen files, none when cancelled. Tests answer
    // it themselves.
    using TChooseFiles = std::function<QStringList(bool multiple)>;
    void SetFileChooser(TChooseFiles chooser) { chooseFiles_ = std::move(chooser); }

private:
    QString ChooseFile();
    void InsertIntoShownDocument(TTreeNode* node, const QString& path);
    void InsertIntoNewDocument(TTreeNode* node, const QString& path);
    void InsertAndStore(const QString& path);
    void Report(const std::vector<TImportResult>& results);

    TPraxelmainfm& window_;
    TChooseFiles chooseFiles_;
};

}  // namespace praxel
