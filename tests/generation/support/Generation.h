#pragma once
// A generation on disk for tests: a program home whose style folder holds a small style
// document, a library with its database and document folder, an outline with a bid file,
// and the document host the bid document is built in.

#include "generation/Bookstyle.h"
#include "generation/Makebook.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Home.h"
#include "word/support/Wordtest.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace praxel::test {

// A paragraph of the generated document as its saved file holds it.
struct SavedParagraph {
    QString text;
    QString style;  // the style's name ("heading 1", "Body Text" ...), empty for none
    bool inTable = false;
    bool numbered = false;  // carries a list number of its own
    int section = 1;  // the section it lies in
};

// The sections of a saved document: what their primary header and footer hold.
struct SavedSection {
    bool ownFooter = false;  // a footer of its own, not linked to the previous section
    bool ownHeader = false;
    bool restarts = false;   // page numbering starts again here
    QString footerText;      // the footer this section shows (its own or inherited)
    bool footerHasPageNumber = false;
    QString footerAlignment; // the PAGE paragraph's alignment
};

class GenerationTest : public WordTest {
protected:
    GenerationTest();

    // A title of level 1 to 9 (image 12 + level) below parent (the bid file when null).
    TTreeNode* AddTitle(const QString& text, int level, TTreeNode* parent = nullptr);
    // A document node whose stored file holds body (and styles); a content id without a
    // file when body is empty and stored is false.
    TTreeNode* AddDocument(const QString& text, const std::string& body, TTreeNode* parent = nullptr,
                           const std::string& styles = {});
    TTreeNode* AddMissingDocument(const QString& text, TTreeNode* parent = nullptr);
    // The bid's replacement-item file with these values.
    void WriteItems(const QMap<QString, QString>& values);
    // Writes the style document name into the style folder.
    void WriteStyleDocument(const QString& name);

    // The whole run with style_.
    const TMakeBookReport& Generate();
    // The generated document saved and read back.
    std::vector<SavedParagraph> Paragraphs();
    std::vector<SavedSection> Sections();
    QString Save(const QString& name);

    TempHome home_{TempHome::Databases::None};
    TTreeNodes tree_;
    TWordDocumentDbc library_;
    TTreeNode* bid_ = nullptr;
    TBookStyle style_;
    TMakeBook maker_;

private:
    void ReadSaved();

    int saved_ = 0;
};

// A paragraph holding a replacement bookmark for item over text.
std::string BookmarkedPara(const std::string& before, const std::string& item, const std::string& text);

}  // namespace praxel::test
