#pragma once

// A main window with a bid file open in its outline, for the tests of the generation
// commands: the bid file is written into the personal library of a fresh program home
// before the window starts.

#include "generation/Bookstyle.h"
#include "support/Uitest.h"
#include "ui/dfmPraxelmain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace praxel {
class TMakeBookDriver;
}

namespace praxel::test {

// A node of the outline: a title of level 1 to 9, or a document (level 0) holding file.
struct OutlineItem {
    int level = 0;
    QString text;
    QString file;
};

// A one-paragraph document written into folder.
QString WriteTextDocument(const QString& folder, const QString& name, const QString& text);

class BidOutlineWindow : public ::testing::Test {
protected:
    void SetUp() override;

    // Changes the format settings as stored; the runs take them.
    void ChangeStyle(const std::function<void(TBookStyle&)>& change);
    // A bid file below the personal library's top node with these nodes, each below the
    // last title of a higher level.
    void AddBid(const QString& name, const std::vector<OutlineItem>& items);
    // Logs in and opens the bid file in the outline.
    void Start();
    TMakeBookDriver& Driver() const;
    // The generate button, clicked; returns once the run's message was answered.
    void Generate();
    QString HostText() const;
    // A folder for files the test writes.
    QString Folder(const QString& file = {}) const;

    UiHome home;
    ModalAnswers answers;
    std::unique_ptr<TPraxelmainfm> window;
    QString bidName;

private:
    QTemporaryDir folder_;
};

}  // namespace praxel::test
