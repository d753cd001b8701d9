/*
 * Sets up a temporary home with a style document, a library and a bid tree for a generation to run
 * on, and reads the result back from the saved file. Tests first add titles, documents and
 * replacement items under bid_, then call Generate, which hands the tree and style_ to maker_.
 * Paragraphs and Sections save the container's document as it stands at that moment and parse the
 * XML inside the package. They judge what was written to disk, not what the engine reports about
 * itself.
 */
#include "support/Generation.h"

#include "support/Library.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxinifile.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <map>
#include <stdexcept>

namespace praxel::test {

namespace {

// A missing entry gives an empty string. Parsed, that is an empty XML document in which every
// lookup finds nothing, so an absent part leads to empty results and not to an error.
std::string Entry(const ZipEntries& entries, const std::string& name)
{
    for (const auto& [entryName, bytes] : entries)
        if (entryName == name)
            return bytes;
    return {};
}

// Joins the runs, as one visible text may be split over several of them. Field instructions are in
// w:instrText and so do not count as text, while the results of fields do.
QString TextOf(const pugi::xml_node& node)
{
    QString text;
    for (const pugi::xpath_node& t : node.select_nodes(".//w:t"))
        text += QString::fromUtf8(t.node().text().get());
    return text;
}

// A page number can be stored as a simple field with its code in an attribute, or as a complex
// field with the code in the text of a run. Both forms are looked at. The code is trimmed because
// it usually has spaces around it.
bool HasPageField(const pugi::xml_node& node)
{
    for (const pugi::xpath_node& field : node.select_nodes(".//w:fldSimple"))
        if (QString::fromUtf8(field.node().attribute("w:instr").value()).trimmed().startsWith(QStringLiteral("PAGE")))
            return true;
    for (const pugi::xpath_node& code : node.select_nodes(".//w:instrText"))
        if (QString::fromUtf8(code.node().text().get()).trimmed().startsWith(QStringLiteral("PAGE")))
            return true;
    return false;
}

// The generated document as its saved package holds it.
class SavedDocument {
public:
    explicit SavedDocument(const QString& path) : entries_(ReadZip(path))
    {
        document_.load_string(Entry(entries_, "word/document.xml").c_str());
        styles_.load_string(Entry(entries_, "word/styles.xml").c_str());
        rels_.load_string(Entry(entries_, "word/_rels/document.xml.rels").c_str());
        for (pugi::xml_node style : styles_.child("w:styles").children("w:style")) {
            const std::string id = style.attribute("w:styleId").value();
            // Paragraphs refer to a style by id, which need not resemble its name: in the test
            // documents the id "1" stands for "heading 1". The map lets the tests compare names.
            names_[id] = QString::fromUtf8(style.child("w:name").attribute("w:val").value());
            if (std::string(style.attribute("w:type").value()) == "paragraph" && style.attribute("w:default").as_bool())
                defaultStyle_ = id;
        }
    }

    // Lists the paragraphs in document order with the number of their section, counted from 1.
    // Only paragraphs and tables directly in the body are visited.
    std::vector<SavedParagraph> Paragraphs() const
    {
        std::vector<SavedParagraph> result;
        int section = 1;
        for (pugi::xml_node block : document_.child("w:document").child("w:body").children()) {
            const std::string name = block.name();
            if (name == "w:p") {
                result.push_back(Paragraph(block, false, section));
                // Counted up after the paragraph is stored, because the paragraph that carries the
                // section properties is the last one of the section it closes.
                if (block.child("w:pPr").child("w:sectPr"))
                    ++section;
            } else if (name == "w:tbl") {
                // Takes the paragraphs at any depth, so those of nested tables are included and
                // marked as being in a table too.
                for (const pugi::xpath_node& p : block.select_nodes(".//w:p"))
                    result.push_back(Paragraph(p.node(), true, section));
            }
        }
        return result;
    }

    // Gives one entry per section, with the footer the section shows and not just the one it
    // defines.
    std::vector<SavedSection> Sections() const
    {
        std::vector<pugi::xml_node> properties;
        const pugi::xml_node body = document_.child("w:document").child("w:body");
        for (pugi::xml_node p : body.children("w:p"))
            if (pugi::xml_node inside = p.child("w:pPr").child("w:sectPr"))
                properties.push_back(inside);
        // The last section has its properties at the end of the body and not in a paragraph, so
        // two breaks in the text make three sections.
        properties.push_back(body.child("w:sectPr"));
        std::vector<SavedSection> result;
        // Lives outside the loop on purpose. A section without a footer reference shows the footer
        // of the section before it, so the document loaded last stays valid until another section
        // brings its own.
        pugi::xml_document shownFooter;
        for (pugi::xml_node section : properties) {
            SavedSection saved;
            const pugi::xml_node header = Reference(section, "w:headerReference");
            const pugi::xml_node footer = Reference(section, "w:footerReference");
            saved.ownHeader = bool(header);
            saved.ownFooter = bool(footer);
            // Number settings may be present without a start value; only a start value makes
            // numbering begin again.
            saved.restarts = bool(section.child("w:pgNumType").attribute("w:start"));
            if (footer)
                shownFooter.load_string(Entry(entries_, "word/" + Target(footer.attribute("r:id").value())).c_str());
            saved.footerText = TextOf(shownFooter);
            saved.footerHasPageNumber = HasPageField(shownFooter);
            if (pugi::xml_node jc = shownFooter.select_node("//w:p/w:pPr/w:jc").node())
                saved.footerAlignment = QString::fromUtf8(jc.attribute("w:val").value());
            result.push_back(saved);
        }
        return result;
    }

private:
    // A paragraph without a style id has the default paragraph style. An id that styles.xml does
    // not define gives an empty name. The numbered flag covers only numbering set on the paragraph
    // itself, not numbering that comes from its style.
    SavedParagraph Paragraph(const pugi::xml_node& p, bool inTable, int section) const
    {
        std::string id = p.child("w:pPr").child("w:pStyle").attribute("w:val").value();
        if (id.empty())
            id = defaultStyle_;
        const auto name = names_.find(id);
        return {TextOf(p), name == names_.end() ? QString() : name->second, inTable,
                bool(p.child("w:pPr").child("w:numPr")), section};
    }

    // A section can have separate references for first and even pages; only the one for ordinary
    // pages counts here.
    static pugi::xml_node Reference(const pugi::xml_node& section, const char* kind)
    {
        for (pugi::xml_node reference : section.children(kind))
            if (std::string(reference.attribute("w:type").value()) == "default")
                return reference;
        return {};
    }

    // Turns a relationship id into the part's name, which is relative to the word folder; the
    // caller therefore puts "word/" in front. An unknown id gives an empty name.
    std::string Target(const std::string& id) const
    {
        for (pugi::xml_node rel : rels_.child("Relationships").children("Relationship"))
            if (id == rel.attribute("Id").value())
                return rel.attribute("Target").value();
        return {};
    }

    // Kept after construction because the footer parts are parsed only when Sections asks for
    // them.
    ZipEntries entries_;
    pugi::xml_document document_;
    pugi::xml_document styles_;
    pugi::xml_document rels_;
    std::map<std::string, QString> names_;
    std::string defaultStyle_;
};

}  // namespace

// Only text is inside the bookmark, so a replacement must leave before as it is. The counter runs
// on across all documents of the test program, which keeps ids and names distinct even when
// several documents are merged. The first name for the item 工期 would end in _101.
std::string BookmarkedPara(const std::string& before, const std::string& item, const std::string& text)
{
    static int id = 100;
    ++id;
    const std::string name = item + "___KxBiaoShu_BookMark____1_" + std::to_string(id);
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + before + "</w:t></w:r><w:bookmarkStart w:id=\"" +
           std::to_string(id) + "\" w:name=\"" + name + "\"/><w:r><w:t>" + text + "</w:t></w:r><w:bookmarkEnd w:id=\"" +
           std::to_string(id) + "\"/></w:p>";
}

// The bid node needs its TIdBiaoshu before any test runs, since WriteItems and the generation
// steps read it from the node. The style document is written here as well, because a run cannot
// begin without one.
GenerationTest::GenerationTest()
{
    QDir(home_.Dir()).mkpath(QStringLiteral("style"));
    WriteStyleDocument(QStringLiteral("style1.docx"));
    style_.SetDefaults();
    library_.Attach(MakeLibrary(home_.Dir() + QStringLiteral("library/"), QStringLiteral("book")), &tree_);
    TTreeNode* top = tree_.Add(QStringLiteral("编辑"));
    top->SetImages(OutlineRootImage, OutlineRootImage);
    bid_ = tree_.AddChild(top, QStringLiteral("某某工程投标文件"));
    bid_->SetImages(BidFileImage, BidFileSelected);
    bid_->SetData(std::make_shared<TIdBiaoshu>());
}

void GenerationTest::WriteStyleDocument(const QString& name)
{
    WriteDocx(home_.Path(QStringLiteral("style")), name.toStdString(), DocxEntries(Para(""), ChineseStyles()));
}

// Levels count from 1, so level 1 has the image FirstTitleImage. Without a parent, the node goes
// directly under the bid.
TTreeNode* GenerationTest::AddTitle(const QString& text, int level, TTreeNode* parent)
{
    TTreeNode* node = tree_.AddChild(parent ? parent : bid_, text);
    node->SetImages(FirstTitleImage - 1 + level, FirstTitleImage - 1 + level);
    return node;
}

// Reserves a content id but writes no file, which is exactly what a lost document looks like to
// the generation.
TTreeNode* GenerationTest::AddMissingDocument(const QString& text, TTreeNode* parent)
{
    TTreeNode* node = tree_.AddChild(parent ? parent : bid_, text);
    node->SetImages(DocumentImage, DocumentSelected);
    node->SetData(std::make_shared<Tiddoc>(&library_, library_.DataSource.AllocateContentId()));
    return node;
}

// Builds on AddMissingDocument, as the file's path follows from the id allocated there, and then
// supplies the file. Empty styles stand for the usual Chinese ones.
TTreeNode* GenerationTest::AddDocument(const QString& text, const std::string& body, TTreeNode* parent,
                                       const std::string& styles)
{
    TTreeNode* node = AddMissingDocument(text, parent);
    const QString path = library_.DataSource.MakeDocumentPath(node->DataAs<Tiddoc>()->DocId, QStringLiteral(".docx"));
    const QFileInfo info(path);
    QDir().mkpath(info.path());
    WriteDocx(info.path(), info.fileName().toStdString(), DocxEntries(body, styles.empty() ? ChineseStyles() : styles));
    return node;
}

void GenerationTest::WriteItems(const QMap<QString, QString>& values)
{
    auto* data = bid_->DataAs<TIdBiaoshu>();
    // Set before the path is asked for, because the item file is found through this number; the
    // generation uses the same number from the node.
    data->MarcoNo = 1;
    QDir().mkpath(library_.DataSource.GetDocumentFolder());
    TKxIniFile items(library_.DataSource.GetMacroFilePath(data->MarcoNo));
    for (auto value = values.begin(); value != values.end(); ++value)
        items.WriteString(QStringLiteral("bsMarco"), value.key(), value.value());
    // Throws because a run without its items would otherwise fail later, in a place that does not
    // show the reason.
    if (!items.UpdateFile())
        throw std::runtime_error(items.ErrorString().toStdString());
}

const TMakeBookReport& GenerationTest::Generate()
{
    return maker_.MakeBook(library_, *container_, bid_, style_);
}

QString GenerationTest::Save(const QString& name)
{
    const QString path = folder_.filePath(name);
    container_->OleObject().CallWith(QStringLiteral("SaveAs"), path);
    return path;
}

// Each call saves under a new number, so looking at the document twice in a test never writes over
// a file that was read before.
std::vector<SavedParagraph> GenerationTest::Paragraphs()
{
    return SavedDocument(Save(QStringLiteral("saved%1.docx").arg(++saved_))).Paragraphs();
}

std::vector<SavedSection> GenerationTest::Sections()
{
    return SavedDocument(Save(QStringLiteral("saved%1.docx").arg(++saved_))).Sections();
}

}  // namespace praxel::test
