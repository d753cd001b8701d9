// praxel-view FILE.docx [--zoom PERCENT | --fit] [--pages] [--save OUT.docx] [--shot OUT.png] [--find TEXT]:
// shows a document in the editing view, for trying the view on real documents. With
// --pages the page view is shown beside it; with --save, what was typed is saved when the
// window closes; with --shot, a picture of the window is saved once the page view is laid
// out (else after two seconds) and the program ends (this works offscreen too); with
// --find, the view opens at the first place the text is found.

#include "foundation/Commandline.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <iostream>

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "praxel-view FILE.docx [--zoom PERCENT | --fit] [--pages] [--save OUT.docx] [--shot OUT.png] [--find TEXT]";
    if (praxel::AnswerHelp(argc, argv, usage))
        return 0;
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::cerr << "usage: " << usage << '\n';
        return 2;
    }
    std::shared_ptr<praxel::wordproc::model::Document> document;
    try {
        document = praxel::wordproc::model::Document::Open(arguments[1]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    // Browsing a document here shows its headings beside it.
    document->Window().documentMap = true;
    QMainWindow window;
    auto* view = new praxel::wordproc::view::DocumentView(document, &window);
    window.setCentralWidget(view);
    window.resize(1100, 800);
    window.show();
    const int zoom = arguments.indexOf(QStringLiteral("--zoom"));
    if (zoom > 0 && zoom + 1 < arguments.size())
        view->Editor().SetZoom(arguments[zoom + 1].toDouble() / 100.0);
    if (arguments.contains(QStringLiteral("--fit")))
        view->Editor().SetFitWidth(true);
    const int find = arguments.indexOf(QStringLiteral("--find"));
    if (find > 0 && find + 1 < arguments.size()) {
        auto& story = document->Main();
        const int at = story.Text(0, story.Length()).indexOf(arguments[find + 1]);
        if (at >= 0)
            QTimer::singleShot(0, view, [view, at]() { view->Editor().ScrollToPosition(at); });
    }
    const bool pages = arguments.contains(QStringLiteral("--pages"));
    if (pages)
        view->ShowPages(true);
    const int shot = arguments.indexOf(QStringLiteral("--shot"));
    if (shot > 0 && shot + 1 < arguments.size()) {
        const auto take = [&window, path = arguments[shot + 1]]() {
            window.grab().save(path);
            QApplication::quit();
        };
        if (pages)
            QObject::connect(&view->Pages(), &praxel::wordproc::view::PageView::Refreshed, &window,
                             [take]() { QTimer::singleShot(500, take); });
        else
            QTimer::singleShot(2000, &window, take);
    }
    const int result = application.exec();
    const int save = arguments.indexOf(QStringLiteral("--save"));
    if (save > 0 && save + 1 < arguments.size() && !document->Saved())
        document->SaveAs(arguments[save + 1]);
    return result;
}
