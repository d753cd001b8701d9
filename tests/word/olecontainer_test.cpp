// The document container: its states, and the document shown only while active in place.

#include "support/Wordtest.h"

#include <QFile>

using namespace praxel;

namespace {

class OleContainerTest : public test::WordTest {};

TEST_F(OleContainerTest, WalksItsStatesAndShowsTheDocumentOnlyWhileActive)
{
    TOleContainer& container = *container_;
    EXPECT_EQ(container.State(), osEmpty);

    container.CreateObjectFromFile(Write(test::Para("第一段")), false);
    EXPECT_EQ(container.State(), osLoaded);
    container.Run();
    EXPECT_EQ(container.State(), osRunning);
    EXPECT_EQ(container.View(), nullptr);

    container.DoVerb(word::kPrimaryVerb);
    EXPECT_EQ(container.State(), osUIActive);
    ASSERT_NE(container.View(), nullptr);
    EXPECT_EQ(container.View()->parentWidget(), &container);
    container.Run();  // running already: stays active
    EXPECT_EQ(container.State(), osUIActive);

    container.Close();
    EXPECT_EQ(container.State(), osLoaded);
    EXPECT_EQ(container.View(), nullptr);
    EXPECT_TRUE(container.OleObject().IsObject());

    container.DestroyObject();
    EXPECT_EQ(container.State(), osEmpty);
}

TEST_F(OleContainerTest, AnEmptyContainerRefusesWhatNeedsADocument)
{
    TOleContainer& container = *container_;
    EXPECT_THROW(container.Run(), AutomationError);
    EXPECT_THROW(container.DoVerb(word::kPrimaryVerb), AutomationError);
    EXPECT_THROW(container.OleObject(), AutomationError);
    EXPECT_THROW(container.UpdateObject(), AutomationError);
    container.Close();  // nothing to close
    EXPECT_EQ(container.State(), osEmpty);
}

TEST_F(OleContainerTest, AFileThatCannotBeLoadedLeavesWhatTheContainerHeld)
{
    TOleContainer& container = *container_;
    container.CreateObjectFromFile(Write(test::Para("保留")), false);
    const QString damaged = folder_.filePath(QStringLiteral("damaged.docx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not a package");
    file.close();

    EXPECT_THROW(container.CreateObjectFromFile(damaged, false), TOleFileError);
    EXPECT_EQ(container.State(), osLoaded);
    EXPECT_EQ(Text(), QStringLiteral("保留\r"));
}

TEST_F(OleContainerTest, LoadingAnotherFileDiscardsTheShownDocument)
{
    Show(test::Para("旧"));
    container_->CreateObjectFromFile(Write(test::Para("新")), false);
    EXPECT_EQ(container_->State(), osLoaded);
    EXPECT_EQ(container_->View(), nullptr);
    EXPECT_EQ(Text(), QStringLiteral("新\r"));
}

TEST_F(OleContainerTest, AHostWithoutAWindowStaysUnseen)
{
    container_->SetVisible(true);
    EXPECT_TRUE(container_->Visible());
    EXPECT_FALSE(container_->isVisible());

    QWidget window;
    auto* child = new TOleContainer(&window);
    window.show();
    child->SetVisible(true);
    EXPECT_TRUE(child->isVisible());
}

}  // namespace
