// The main window, offscreen, on a program home with a personal library of
// 10,000 nodes and a template library of 10,000 nodes: from the login
// accepted (the password checked) to the main window started, a document node's 30-page document
// shown, a switch of the library tree to the large library and back, and a
// find over 10,000 nodes, each beside its target; then the file tree's
// commands on a subtree of 2,000 nodes with 500 documents (paste, package
// export and import, delete into the recycle bin, emptying it), to be read
// beside the store's own times from paste_bench and package_bench; and the library
// dialogs: the new-file dialog shown on the 10,000-node template library and
// that subtree's bid file saved into a template library through its dialog,
// each beside the store doing the same alone (the dialog may add 20 %); and
// document edit mode: 50 documents of 1 to 30 pages and one of 300 pages
// selected in the outline one after another, edit mode on the long one, 200
// keystrokes through the host and its save; the Word import and the
// generation (ui_bench_import.cpp, ui_bench_generate.cpp). Every long step a
// user starts also gives the longest the window went without answering, held
// to 200 ms (ui_bench_stall.h).
//
//   QT_QPA_PLATFORM=offscreen ui_bench [--long-steps]

#include "foundation/Kxfilecb.h"
#include "store/Bookdbcmanage.h"
#include "store/Copynode.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Idbiaoshu.h"
#include "store/Worddocdbc.h"
#include "support/Benchpackage.h"
#include "ui_bench_cases.h"
#include "ui_bench_stall.h"
#include "ui/Filetreecommands.h"
#include "ui/Mobantree.h"
#include "ui/Outlinecommands.h"
#include "ui/dfmNewBook.h"
#include "ui/dfmPraxelmain.h"
#include "ui/dfmSaveToTemPlate.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace praxel;

namespace {

constexpr int kFolders = 100;
constexpr int kBidsPerFolder = 10;
constexpr int kDocsPerBid = 9;
constexpr int kParagraphsPerPage = 12;

const char* const kText =
    "投标文件应当对招标文件提出的实质性要求和条件作出响应，技术方案须完整清晰。"
    "The bidder shall describe the delivery schedule and warranty terms.";

// A document of about the given number of pages.
QByteArray Docx(int pages)
{
    std::string body;
    for (int i = 0; i < pages * kParagraphsPerPage; ++i)
        body += std::string("<w:p><w:r><w:t>") + kText + "</w:t></w:r></w:p>";
    const std::string bytes = bench::PackageWithBody(body).ToBytes();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

TTreeNode* AddNode(TTreeNodes& tree, TTreeNode* parent, const QString& text, int image, int selected)
{
    TTreeNode* node = tree.AddChild(parent, text);
    node->SetImages(image, selected);
    return node;
}

// 10,100 nodes under the library's top node: folders of bid files of
// documents, every document showing the same 30-page file.
bool Fill(TWordDocumentDbc& library, TTreeNodes& tree, const QByteArray& document)
{
    const int32_t id = library.DataSource.AllocateContentId();
    const QString path = library.DataSource.GetDocumentPath(id);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (id < 0 || !file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return false;
    file.close();
    tree.BeginUpdate();
    TTreeNode* top = tree.GetFirstNode();
    for (int f = 0; f < kFolders; ++f) {
        TTreeNode* folder = AddNode(tree, top, QStringLiteral("文件夹%1").arg(f), FolderImage, FolderSelected);
        for (int b = 0; b < kBidsPerFolder; ++b) {
            TTreeNode* bid = AddNode(tree, folder, QStringLiteral("项目%1-%2").arg(f).arg(b), BidFileImage, BidFileSelected);
            for (int d = 0; d < kDocsPerBid; ++d) {
                TTreeNode* doc = AddNode(tree, bid, QStringLiteral("文档%1-%2-%3").arg(f).arg(b).arg(d), DocumentImage,
                                         DocumentSelected);
                doc->SetData(std::make_shared<Tiddoc>(&library, id));
            }
        }
    }
    tree.EndUpdate();
    return library.SaveTree();
}

constexpr int kSubtreeTitles = 1500;
constexpr int kSubtreeDocuments = 500;

// A folder of 2,000 nodes under the personal library's top node: 1,500
// titles and 500 documents, each document with a small file of its own.
bool AddSubtree(TWordDocumentDbc& library, TTreeNodes& tree, const QByteArray& document)
{
    TTreeNode* folder = AddNode(tree, tree.GetFirstNode(), QStringLiteral("大项目"), FolderImage, FolderSelected);
    TTreeNode* book = AddNode(tree, folder, QStringLiteral("标书"), BidFileImage, BidFileSelected);
    book->SetData(std::make_shared<TIdBiaoshu>());
    const int titlesPerDocument = kSubtreeTitles / kSubtreeDocuments;
    for (int d = 0; d < kSubtreeDocuments; ++d) {
        TTreeNode* title = book;
        for (int t = 0; t < titlesPerDocument; ++t)
            title = AddNode(tree, title, QStringLiteral("标题%1-%2").arg(d).arg(t), FirstTitleImage + t, FirstTitleImage + t);
        const int32_t id = library.DataSource.AllocateContentId();
        QFile file(library.DataSource.GetDocumentPath(id));
        if (id < 0 || !file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
            return false;
        AddNode(tree, title, QStringLiteral("文档%1").arg(d), DocumentImage, DocumentSelected)
            ->SetData(std::make_shared<Tiddoc>(&library, id));
    }
    return true;
}

bool MakeLibraries(const QByteArray& document)
{
    TBookDbcmanage registry;
    TTreeNodes personal;
    QString error;
    auto user = registry.OpenUserLibraryExclusive(&personal, error);
    if (!user || !Fill(*user, personal, document) || !AddSubtree(*user, personal, Docx(1)) || !user->SaveTree())
        return false;
    user.reset();
    if (registry.AddMobanLibrary("大模板") != TAddMobanResult::Added ||
        registry.AddMobanLibrary("小模板") != TAddMobanResult::Added)
        return false;
    TTreeNodes large;
    auto moban = registry.OpenMobanForEdit(&large, "大模板", error);
    return moban && Fill(*moban, large, document);
}

double Ms(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

void Report(const char* what, double ms, double targetMs)
{
    std::printf("%-52s %9.1f ms   (target under %.0f ms)%s\n", what, ms, targetMs, ms < targetMs ? "" : "  MISSED");
}

// Message boxes (the delete questions, the import's completion) answered
// with their first button while it lives.
class TYesToAll {
public:
    TYesToAll()
    {
        QObject::connect(&timer_, &QTimer::timeout, []() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->buttons().value(0))->click();
            }
        });
        timer_.start(1);
    }

private:
    QTimer timer_;
};

// A step's time and its longest stall.
struct StepFigures {
    double ms = 0;
    double stallMs = 0;
};

StepFigures Step(const std::function<void()>& work)
{
    bench::StallProbe probe;
    const double ms = Ms([&] {
        work();
        QApplication::processEvents();
    });
    probe.Stop();
    return {ms, probe.LongestMs()};
}

// The file tree's commands with the tree on screen and the program's progress
// windows: paste of the 2,000-node subtree with its 500 documents, its export
// into a package and the package's import, its delete into the recycle bin and
// for good; each with the longest the window went without answering.
void TimeTreeCommands(TPraxelmainfm& window)
{
    TFileTreeCommands& commands = window.FileTreeCommands();
    TTreeNode* top = window.BookNodes().GetFirstNode();
    TTreeNode* source = top->Item(top->Count() - 1);
    const auto at = [&](TTreeNode* node) {
        window.SelectNode(window.treebook(), node);
        commands.popmbookmanagePopup();
    };
    bench::ProgramServices services(window);
    at(source);
    commands.popmcopymanageClick();
    at(top);
    const StepFigures paste = Step([&] { commands.popmpastemanageClick(); });
    TTreeNode* copy = top->Item(top->Count() - 1);
    std::printf("%-52s %9.1f ms   (paste_bench: the store alone)\n", "paste of 2,000 nodes with 500 documents", paste.ms);

    QTemporaryDir packages;
    services.file = packages.filePath("bid.qnrz");
    at(copy);
    const StepFigures exported = Step([&] { commands.popmsavebookClick(); });
    if (!QFileInfo::exists(services.file))
        std::fputs("the package was not written\n", stderr);
    std::printf("%-52s %9.1f ms   (package_bench: the store alone)\n", "export of 500 documents into a package", exported.ms);
    const StepFigures imported = Step([&] { commands.InputBookFiles(*window.BookDbc, top, {services.file}); });
    std::printf("%-52s %9.1f ms   (package_bench: the store alone)\n", "import of a package of 500 documents", imported.ms);

    at(copy);
    const StepFigures removed = Step([&] { commands.popmdelmanageClick(); });
    std::printf("%-52s %9.1f ms\n", "delete of 2,000 nodes into the recycle bin", removed.ms);
    at(FindRecycleNode(window.BookNodes()));
    const StepFigures emptied = Step([&] { commands.popmDelRecycleClick(); });
    std::printf("%-52s %9.1f ms\n", "recycle bin of 2,000 nodes and 500 documents emptied", emptied.ms);

    bench::ReportStall("paste of 2,000 nodes with 500 documents", paste.stallMs);
    bench::ReportStall("export of 500 documents into a package", exported.stallMs);
    bench::ReportStall("import of a package of 500 documents", imported.stallMs);
    bench::ReportStall("delete of 2,000 nodes into the recycle bin", removed.stallMs);
    bench::ReportStall("recycle bin of 2,000 nodes emptied", emptied.stallMs);
}

void ReportBeside(const char* what, double ms, double storeMs)
{
    const double added = storeMs > 0 ? (ms / storeMs - 1) * 100 : 0;
    std::printf("%-52s %9.1f ms   (store alone %.1f ms, %+.0f %%; at most +20 %%)%s\n", what, ms, storeMs, added,
                added <= 20 ? "" : "  MISSED");
}

// The new-file dialog on the 10,000-node template library, to its tree
// shown, and the 500-document bid file saved into a template library through
// the save dialog, each beside the registry and the library doing the same
// alone. Each figure is the best of a few runs, the store's and the dialog's
// in turn, so that neither pays alone for the first use of the files; the
// dialog's runs take milliseconds, so more of them keep the figure steady on
// a busy machine.
void TimeLibraryDialogs(TPraxelmainfm& window)
{
    constexpr int kRuns = 3;
    constexpr int kNewBookRuns = 15;
    TBookDbcmanage& registry = window.MainCtr.DbcManage();
    TYesToAll yes;
    double storeOpenMs = 1e9;
    double newBookMs = 1e9;
    int shownNodes = 0;
    for (int run = 0; run < kNewBookRuns; ++run) {
        storeOpenMs = std::min(storeOpenMs, Ms([&] {
            TTreeNodes plain;
            QString error;
            registry.OpenMobanForUse(&plain, QStringLiteral("大模板"), error);
        }));
        newBookMs = std::min(newBookMs, Ms([&] {
            TfmNewBook dialog(0, registry, &window);
            dialog.show();
            auto* tree = dialog.findChild<TMobanTree*>(QStringLiteral("treeMoban"));
            while (tree->Nodes().TopCount() == 0 && dialog.isVisible())
                QApplication::processEvents();
            QApplication::processEvents();
            shownNodes = tree->Nodes().Count();
        }));
    }
    ReportBeside("new-file dialog shown on 10,000 nodes", newBookMs, storeOpenMs);
    if (shownNodes < 10000)
        std::fputs("the new-file dialog did not show the large library\n", stderr);

    TTreeNode* top = window.BookNodes().GetFirstNode();
    Tcopynode source;
    source.Node = top->Item(top->Count() - 1)->Item(0);  // the bid file of 500 documents
    source.Dbc = window.BookDbc.get();
    double storeSaveMs = 1e9;
    double saveMs = 1e9;
    bool saved = true;
    for (int run = 0; run < kRuns; ++run) {
        const QString storeTarget = QStringLiteral("对照模板%1").arg(run);
        const QString dialogTarget = QStringLiteral("保存模板%1").arg(run);
        registry.AddMobanLibrary(storeTarget);
        registry.AddMobanLibrary(dialogTarget);
        storeSaveMs = std::min(storeSaveMs, Ms([&] {
            TTreeNodes tree;
            QString error;
            auto moban = registry.OpenMobanForEdit(&tree, storeTarget, error);
            saved = saved && moban && moban->Paste(tree.GetFirstNode(), source) == 1 && moban->SaveTree();
        }));
        const int index = int(registry.GetMobanNames().indexOf(dialogTarget));
        saveMs = std::min(saveMs, Ms([&] {
            TfmSaveToTemPlate dialog(source, index, registry, &window);
            dialog.show();
            auto* list = dialog.findChild<QComboBox*>(QStringLiteral("cbbMobanType"));
            list->showPopup();
            list->hidePopup();
            emit list->activated(list->currentIndex());
            dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            saved = saved && dialog.result() == QDialog::Accepted;
        }));
    }
    ReportBeside("500-document bid file saved into a template library", saveMs, storeSaveMs);
    if (!saved)
        std::fputs("the bid file was not saved into the template library\n", stderr);
}

constexpr int kBrowsedDocuments = 50;
constexpr int kLongDocumentPages = 300;
constexpr int kTypedCharacters = 200;

// Summary figures of a set of times.
struct Spread {
    double median = 0;
    double worst = 0;
};

Spread SpreadOf(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// A document node under parent whose file holds the given bytes.
TTreeNode* AddDocumentFile(TPraxelmainfm& window, TTreeNode* parent, const QString& name, const QByteArray& bytes)
{
    TWordDocumentDbc& library = *window.BookDbc;
    const int32_t id = library.DataSource.AllocateContentId();
    QFile file(library.DataSource.GetDocumentPath(id));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (id < 0 || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    TTreeNode* node = AddNode(window.BookNodes(), parent, name, DocumentImage, DocumentSelected);
    node->SetData(std::make_shared<Tiddoc>(window.BookDbc.get(), id));
    return node;
}

// Document edit mode on a bid file of 50 documents of the sizes bid files
// hold (1 to 30 pages) and one of 300 pages, opened as the outline: each
// document selected to shown, edit mode entered on the long one, 200
// characters typed through the host's view (each keystroke to its repaint)
// and the document saved with the outline copied back and the tree written.
void TimeEditMode(TPraxelmainfm& window)
{
    const int pageCounts[] = {1, 2, 5, 10, 30};
    std::map<int, QByteArray> files;
    for (int pages : pageCounts)
        files[pages] = Docx(pages);
    TTreeNode* book = AddNode(window.BookNodes(), window.BookNodes().GetFirstNode(), QStringLiteral("编辑标书"),
                              BidFileImage, BidFileSelected);
    book->SetData(std::make_shared<TIdBiaoshu>());
    for (int i = 0; i < kBrowsedDocuments; ++i) {
        const int pages = pageCounts[i % std::size(pageCounts)];
        if (!AddDocumentFile(window, book, QStringLiteral("文档%1页-%2").arg(pages).arg(i), files[pages]))
            std::fputs("a document file could not be written\n", stderr);
    }
    AddDocumentFile(window, book, QStringLiteral("长文档"), Docx(kLongDocumentPages));
    window.BookDbc->SaveTree();
    window.OpenBookInEditTree(book);
    TTreeNode* outline = window.OutlineCommands().OutlineBook();
    if (!outline || outline->Count() != kBrowsedDocuments + 1) {
        std::fputs("the bid file did not open as the outline\n", stderr);
        return;
    }
    std::map<int, std::vector<double>> shown;
    for (int i = 0; i < kBrowsedDocuments; ++i) {
        const int pages = pageCounts[i % std::size(pageCounts)];
        shown[pages].push_back(Ms([&] {
            window.SelectNode(window.treebookedit(), outline->Item(i));
            QApplication::processEvents();
        }));
    }
    for (const auto& [pages, times] : shown) {
        const Spread spread = SpreadOf(times);
        const QByteArray what = QStringLiteral("%1-page document selected to shown (worst of %2)").arg(pages).arg(times.size()).toUtf8();
        Report(what.constData(), spread.worst, pages <= 30 ? 200 : 1000);
    }
    TTreeNode* longDocument = outline->Item(kBrowsedDocuments);
    Report("300-page document selected to shown", Ms([&] {
               window.SelectNode(window.treebookedit(), longDocument);
               QApplication::processEvents();
           }),
           1000);
    Report("edit mode entered on the 300-page document", Ms([&] {
               window.BeginEditDoc();
               QApplication::processEvents();
           }),
           1000);

    auto* view = qobject_cast<wordproc::view::DocumentView*>(window.oleBookdoc().View());
    if (!view || !window.blEditing) {
        std::fputs("edit mode did not show the document\n", stderr);
        return;
    }
    wordproc::view::DocumentEditor& editor = view->Editor();
    const int middle = editor.EngineDocument().Main().Length() / 2;
    editor.Select(middle, middle);
    editor.ScrollToPosition(middle);
    editor.viewport()->repaint();
    const int lengthBefore = editor.EngineDocument().Main().Length();
    std::vector<double> keystrokes;
    for (int i = 0; i < kTypedCharacters; ++i) {
        keystrokes.push_back(Ms([&] {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(kText).mid(i % 30, 1));
            QApplication::sendEvent(&editor, &press);
            editor.viewport()->repaint();
        }));
    }
    if (editor.EngineDocument().Main().Length() != lengthBefore + kTypedCharacters)
        std::fputs("not every keystroke reached the document\n", stderr);
    const Spread typing = SpreadOf(keystrokes);
    Report("keystroke to repaint in the host, median of 200", typing.median, 16);
    Report("keystroke to repaint in the host, worst of 200", typing.worst, 50);
    Report("300-page document saved (outline copied back)", Ms([&] {
               window.SaveCurrentDoc(window.CurDocContent);
           }),
           1000);
    if (TOleWordCommand().IsDocumentModified(window.oleBookdoc()))
        std::fputs("the 300-page document was not saved\n", stderr);
    window.EndEditDoc();
}

}  // namespace

int main(int argc, char** argv)
{
    // Each figure shows as it is measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool longStepsOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--help") {
            std::puts("Usage: QT_QPA_PLATFORM=offscreen ui_bench [--long-steps]\n"
                      "Times the main window on libraries of 10,000 nodes: start after the login, a 30-page\n"
                      "document shown, a library switch and a find; the file tree's commands on 2,000 nodes; the\n"
                      "new-file and save-to-library dialogs beside the store alone; documents shown from the\n"
                      "outline, typing in edit mode on 300 pages and its save; the Word import and the\n"
                      "generation. Each long step also gives the longest the window went without answering.\n"
                      "--long-steps: only the long steps (library switch, file tree commands, Word import without\n"
                      "its LibreOffice peer, one generation), for their stalls.");
            return 0;
        }
        if (QByteArray(argv[i]) == "--long-steps")
            longStepsOnly = true;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    InstallFileCallbacks();
    QTemporaryDir dir;
    const QString home = dir.filePath("home/");
    qputenv("PRAXEL_HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    if (QProcess::execute(QCoreApplication::applicationDirPath() + "/praxel-setup-home", {home}) != 0) {
        std::fputs("the program home could not be laid out\n", stderr);
        return 1;
    }
    if (!MakeLibraries(Docx(30))) {
        std::fputs("the libraries could not be made\n", stderr);
        return 1;
    }

    QElapsedTimer sinceLogin;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&]() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "loggingfm")
            return;
        answer.stop();
        dialog->findChild<QComboBox*>("namecob")->setEditText("管理员");
        dialog->findChild<QLineEdit*>("edtpassword")->setText("90817263");
        // The clock starts once the password has been checked: its hashing
        // is slow on purpose and not part of bringing up the window.
        QObject::connect(qobject_cast<QDialog*>(dialog), &QDialog::accepted, [&]() { sinceLogin.start(); });
        dialog->findChild<QPushButton*>("Okbut")->click();
    });
    answer.start(5);
    TPraxelmainfm window;
    window.show();
    while (!window.Started() && window.isVisible())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!window.Started()) {
        std::fputs("the main window did not start\n", stderr);
        return 1;
    }
    QApplication::processEvents();
    const double startMs = double(sinceLogin.nsecsElapsed()) / 1e6;
    std::printf("personal library %d nodes, template library %d nodes\n", window.BookNodes().Count(),
                window.MobanNodes().Count());
    Report("login accepted to main window shown", startMs, 1000);

    TTreeNode* document = window.BookNodes().GetFirstNode()->Item(kFolders / 2)->Item(5)->Item(4);
    const double showMs = Ms([&] {
        window.SelectNode(window.treebook(), document);
        QApplication::processEvents();
    });
    Report("30-page document node selected to shown", showMs, 200);

    const StepFigures switchSmall = Step([&] {
        window.cbbMobanType()->setCurrentIndex(1);
        window.cbbMobanTypeChange();
    });
    const StepFigures switchLarge = Step([&] {
        window.cbbMobanType()->setCurrentIndex(0);
        window.cbbMobanTypeChange();
    });
    Report("library switch to the small library", switchSmall.ms, 300);
    Report("library switch to the 10,000-node library", switchLarge.ms, 300);
    bench::ReportStall("library switch to the 10,000-node library", switchLarge.stallMs);
    if (longStepsOnly) {
        TimeTreeCommands(window);
        TimeWordImport(window, false);
        TimeGenerationCommand(window, 1);
        window.close();
        return 0;
    }

    window.FindStartNode = window.BookNodes().GetFirstNode();
    TTreeNode* found = nullptr;
    const double findMs = Ms([&] {
        window.FindNext(QStringLiteral("文档99-9-8"));
        found = window.FindStartNode;
    });
    Report("find over 10,000 nodes (the last one)", findMs, 50);
    if (!found || found->Text() != "文档99-9-8")
        std::fputs("find did not reach the last node\n", stderr);
    TimeLibraryDialogs(window);
    TimeTreeCommands(window);
    TimeEditMode(window);
    TimeWordImport(window, true);
    TimeGenerationCommand(window, 3);
    window.close();
    return 0;
}
