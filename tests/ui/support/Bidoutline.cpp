/*
 * Writes a bid into the personal library on disk and then drives a real main window over it.
 * AddBid saves the tree before Start creates the window, and Start finds the bid again by the name
 * kept in bidName. Generate needs the window from Start. Handlers for the login and the format
 * settings are queued in answers before the step that opens each dialog.
 */
#include "support/Bidoutline.h"

#include "foundation/Kxvariant.h"
#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/DocxFixture.h"
#include "ui/Makebookdriver.h"
#include "word/Olecontainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

namespace praxel::test {

QString WriteTextDocument(const QString& folder, const QString& name, const QString& text)
{
    return WriteDocx(folder, name.toStdString(), DocxEntries(Para(text.toStdString())));
}

void BidOutlineWindow::SetUp()
{
    EnsureApplication();
    ASSERT_TRUE(home.Made());
    ASSERT_TRUE(folder_.isValid());
}

QString BidOutlineWindow::Folder(const QString& file) const
{
    return folder_.filePath(file);
}

void BidOutlineWindow::ChangeStyle(const std::function<void(TBookStyle&)>& change)
{
    TBookStyle style;
    change(style);
    ASSERT_TRUE(style.SaveToIni());
}

void BidOutlineWindow::AddBid(const QString& name, const std::vector<OutlineItem>& items)
{
    bidName = name;
    TBookDbcmanage registry;
    TTreeNodes nodes;
    QString error;
    std::unique_ptr<TWordDocumentDbc> library = registry.OpenUserLibraryExclusive(&nodes, error);
    ASSERT_TRUE(library && nodes.GetFirstNode()) << error.toStdString();
    TTreeNode* bid = nodes.AddChild(nodes.GetFirstNode(), name);
    bid->SetImages(BidFileImage, BidFileSelected);
    bid->SetData(std::make_shared<TIdBiaoshu>());
    // parents[n] is where a title of level n + 1 goes. Slot 0 is the bid; the others stay null
    // until a title fills them, so the first title must be of level 1.
    TTreeNode* parents[10] = {bid};
    int lastLevel = 0;
    for (const OutlineItem& item : items) {
        if (item.level > 0) {
            TTreeNode* title = nodes.AddChild(parents[item.level - 1], item.text);
            title->SetImages(FirstTitleImage - 1 + item.level, FirstTitleImage - 1 + item.level);
            // Filling the deeper slots too drops titles of an earlier branch and bridges skipped
            // levels: after a level 1 title, a level 3 title reads parents[2] and lands below that
            // same title.
            for (int level = item.level; level < 10; ++level)
                parents[level] = title;
            lastLevel = item.level;
            continue;
        }
        const int32_t id = library->DataSource.AllocateContentId();
        ASSERT_GE(id, 0);
        const QString path = library->DataSource.MakeDocumentPath(id, QStringLiteral(".docx"));
        // QFile::copy creates no folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(QFile::copy(item.file, path)) << item.file.toStdString();
        // lastLevel is 0 until a title comes, so documents listed first hang directly below the
        // bid.
        TTreeNode* document = nodes.AddChild(parents[lastLevel], item.text);
        document->SetImages(DocumentImage, DocumentSelected);
        document->SetData(std::make_shared<Tiddoc>(library.get(), id));
    }
    ASSERT_TRUE(library->SaveTree());
}

void BidOutlineWindow::Start()
{
    answers.dialogs.push_back(LogIn(kManager, kManagerPassword));
    window = std::make_unique<TPraxelmainfm>();
    window->show();
    ASSERT_TRUE(Await([&] { return window->Started(); }));
    TTreeNode* bid = nullptr;
    // The first node visited with the bid's name wins, so the name should be unique in the
    // library.
    window->BookNodes().ForEach([&](TTreeNode* node) {
        if (!bid && node->Text() == bidName)
            bid = node;
    });
    ASSERT_NE(bid, nullptr);
    window->OpenBookInEditTree(bid);
    ASSERT_NE(window->EditNodes().GetFirstNode()->GetFirstChild(), nullptr);
}

TMakeBookDriver& BidOutlineWindow::Driver() const
{
    return *window->findChild<TMakeBookDriver*>();
}

void BidOutlineWindow::Generate()
{
    // The format settings come first; OK goes on with them.
    answers.dialogs.push_back([](QWidget* settings) { settings->findChild<QPushButton*>(QStringLiteral("okbut"))->click(); });
    // The click runs the command synchronously, so the settings handler must already be queued.
    window->Button(QStringLiteral("makebookbut"))->click();
}

QString BidOutlineWindow::HostText() const
{
    return TKxVariant(window->oleBookdoc().OleObject()).Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText();
}

}  // namespace praxel::test
