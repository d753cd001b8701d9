#pragma once

// What the Word import's tests share: a personal library with the main
// window started, the open dialog answered by the test, a source document
// with three heading levels, and the runs of documents to compare.

#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "store/support/Shape.h"
#include "support/RichDocx.h"
#include "support/Uitest.h"
#include "ui/Filetreecommands.h"
#include "ui/Outlinecommands.h"
#include "ui/Wordimport.h"
#include "ui/dfmPraxelmain.h"

#include <gtest/gtest.h>

#include <QTreeView>
#include <QXmlStreamReader>

#include <memory>
#include <string>
#include <vector>

namespace praxel::test {

// The tree in one line, with images.
inline std::string Outline(const TTreeNodes& nodes)
{
    return Shape(nodes, ShapeImages::With);
}

// What a document says, run by run: each run's direct formatting and text, with
// pictures marked; runs of one formatting that follow each other are joined,
// since a copy may cut runs differently. Stretches split at the heading
// paragraphs (styles 1 to 3) when asked.
struct Runs {
    std::vector<std::vector<std::string>> stretches{{}};
    std::vector<std::string> headings;
};

inline Runs ReadRuns(const QString& docx, bool splitAtHeadings)
{
    std::string xml;
    for (const auto& [name, bytes] : ReadZip(docx))
        if (name == "word/document.xml")
            xml = bytes;
    Runs runs;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    std::string paragraphText;
    bool heading = false;
    std::string format;
    std::string text;
    int depth = 0;  // inside w:rPr
    const auto add = [&](const std::string& run) {
        std::vector<std::string>& into = runs.stretches.back();
        const std::string key = run.substr(0, run.find('|') + 1);
        if (!into.empty() && into.back().rfind(key, 0) == 0)
            into.back() += run.substr(key.size());
        else
            into.push_back(run);
    };
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.qualifiedName().toString();
        if (reader.isStartElement()) {
            if (name == "w:p") {
                heading = false;
                paragraphText.clear();
            } else if (name == "w:pStyle" && splitAtHeadings) {
                const QString id = reader.attributes().value("w:val").toString();
                heading = id == "1" || id == "2" || id == "3";
            } else if (name == "w:r") {
                format.clear();
                text.clear();
            } else if (name == "w:rPr") {
                depth = 1;
            } else if (depth > 0) {
                format += " " + name.toStdString();
                for (const QXmlStreamAttribute& a : reader.attributes())
                    format += "=" + a.value().toString().toStdString();
            } else if (name == "w:t") {
                text += reader.readElementText().toStdString();
            } else if (name == "w:drawing") {
                text += "[图]";
            }
        } else if (reader.isEndElement()) {
            if (name == "w:rPr") {
                depth = 0;
            } else if (name == "w:r" && !heading) {
                if (!text.empty())
                    add(format + "|" + text);
            } else if (name == "w:r") {
                paragraphText += text;
            } else if (name == "w:p" && heading) {
                runs.headings.push_back(paragraphText);
                runs.stretches.emplace_back();
            }
        }
    }
    return runs;
}

inline std::string HeadingStyles()
{
    std::string styles = ChineseStyles();
    for (int level : {2, 3})
        styles += "<w:style w:type=\"paragraph\" w:styleId=\"" + std::to_string(level) + "\"><w:name w:val=\"heading " +
                  std::to_string(level) + "\"/><w:basedOn w:val=\"a\"/><w:pPr><w:outlineLvl w:val=\"" +
                  std::to_string(level - 1) + "\"/></w:pPr></w:style>";
    return styles;
}

inline std::string Run(const std::string& properties, const std::string& text)
{
    return "<w:r><w:rPr>" + properties + "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Three heading levels, with body text before the first heading, a table, a
// picture and formatted runs between them, and two headings side by side.
inline RichDocx ThreeLevels()
{
    RichDocx docx;
    docx.styles = HeadingStyles();
    docx.relationships = {{"rIdPicture", "image", "media/image1.png"}};
    docx.parts = {{"word/media/image1.png", TinyPng(), ""}};
    docx.body = "<w:p>" + Run("<w:b/>", "说明") + Run("", "前言正文") + "</w:p>" +
                Para("第一章 总则", "1") +
                "<w:p>" + Run("<w:color w:val=\"FF0000\"/>", "总则") + Run("<w:i/>", "正文") + "</w:p>" +
                Table({{"项目", "数量"}, {"服务器", "2"}}) +
                Para("1.1 范围", "2") +
                "<w:p>" + InlinePicture("rIdPicture", 1) + Run("<w:sz w:val=\"28\"/>", "图一说明") + "</w:p>" +
                Para("1.1.1 细则", "3") +
                "<w:p>" + Run("<w:u w:val=\"single\"/>", "细则正文") + "</w:p>" +
                Para("第二章 技术", "1") + Para("2.1 方案", "2") +
                "<w:p>" + Run("<w:b/><w:i/>", "方案正文") + "</w:p>";
    return docx;
}

class WordImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(home.Made());
        answers.dialogs.push_back(LogIn(kManager, kManagerPassword));
        window = std::make_unique<TPraxelmainfm>();
        window->show();
        ASSERT_TRUE(Await([&] { return window->Started(); }));
        commands = window->findChild<TWordImportCommands*>();
        ASSERT_NE(commands, nullptr);
        commands->SetFileChooser([this](bool multiple) {
            chosenMultiple = multiple;
            return chosen;
        });
        answers.texts.clear();
    }
    TTreeNode* Root() { return window->BookNodes().GetFirstNode(); }
    // A new bid file of the personal library opened as the outline, selected there.
    TTreeNode* OpenNewBook()
    {
        window->SelectNode(window->treebook(), Root());
        TTreeNode* book = window->FileTreeCommands().AddNewBookNode(Root());
        window->OpenBookInEditTree(book);
        TTreeNode* copy = window->OutlineCommands().OutlineBook();
        window->SelectNode(window->treebookedit(), copy);
        return copy;
    }
    QString Write(const RichDocx& docx, const std::string& name) { return docx.Write(home.Path(), name); }
    QString DocumentFile(const TTreeNode* node)
    {
        return window->BookDbc->DataSource.GetDocumentPath(node->DataAs<Tiddoc>()->DocId);
    }
    // The document nodes below node, in tree order.
    std::vector<TTreeNode*> Documents(TTreeNode* node)
    {
        std::vector<TTreeNode*> found;
        for (int i = 0; i < node->Count(); ++i) {
            if (IsDocNode(node->Item(i)))
                found.push_back(node->Item(i));
            for (TTreeNode* below : Documents(node->Item(i)))
                found.push_back(below);
        }
        return found;
    }
    // The tree as its file holds it, read after the window has closed.
    std::string SavedShape()
    {
        window->close();
        return SavedPersonalShape();
    }
    // Node texts with every document named "D", so that shapes do not hang on
    // how the leads of documents are cut.
    std::string Titles(TTreeNodes& nodes)
    {
        nodes.ForEach([](TTreeNode* node) {
            if (IsDocNode(node)) {
                EXPECT_TRUE(node->Text().endsWith("...")) << node->Text().toStdString();
                node->SetText("D");
            }
        });
        return Outline(nodes);
    }

    UiHome home;
    ModalAnswers answers;
    std::unique_ptr<TPraxelmainfm> window;
    TWordImportCommands* commands = nullptr;
    QStringList chosen;
    bool chosenMultiple = false;
};

}  // namespace praxel::test
