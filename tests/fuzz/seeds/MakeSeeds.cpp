// Writes the seed corpora of the fuzz targets from the project's own writers
// and test fixtures: fuzz_make_seeds <corpus folder>. Run it again when a
// format changes; the files it writes are kept in the repository.

#include "foundation/Commandline.h"
#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxinifile.h"
#include "foundation/Kxrecord.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Treenodes.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/RangeCopy.h"
#include "support/DocxInput.h"
#include "support/FuzzSupport.h"
#include "support/MetafileBytes.h"
#include "support/RichDocx.h"
#include "../store/support/Bytes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <set>

using namespace praxel;

namespace {

// Shared by all the seed functions through Seed, so main has to set it before it calls the first
// of them.
QString corpus;

// Writes one seed as corpus/target/name. mkpath also succeeds when the folder is already there, so
// a repeated run passes the check. The bytes come as a view with its own length, so seeds may hold
// zero bytes.
void Seed(const QString& target, const QString& name, std::string_view bytes)
{
    const QString folder = corpus + "/" + target;
    fuzz::Require(QDir().mkpath(folder), "making the corpus folder");
    fuzz::WriteFile(folder + "/" + name, bytes);
}

// The file is opened without QIODevice::Text and the array is converted by its length, so line
// ends and zero bytes come through unchanged. A fixture that cannot be opened fails the check
// instead of giving an empty seed.
std::string ReadAll(const QString& path)
{
    QFile file(path);
    fuzz::Require(file.open(QIODevice::ReadOnly), "reading a fixture");
    return file.readAll().toStdString();
}

// PRAXEL_SOURCE_DIR has to be a string literal, as it is joined to "/tests/" when compiled.
// Fixture("store", "textform-gbk.ls") gives tests/store/fixtures/textform-gbk.ls under the source
// folder.
QString Fixture(const QString& module, const QString& name)
{
    return QString(PRAXEL_SOURCE_DIR "/tests/") + module + "/fixtures/" + name;
}

// The first seed comes from TTreeFileWriter, the next two are laid out by hand with Bytes, and the
// rest are copied from the store fixtures. A change to the writer therefore reaches only
// current-layout.ls; the hand-made layouts have to be kept in step by hand.
void TreeFileSeeds()
{
    // The tree has two top nodes: one with a child and a grandchild, each level carrying a
    // different kind of data, and one with images but no data. The written file so holds nesting,
    // a sibling after a nested branch and a node without data.
    TTreeNodes tree;
    TTreeNode* root = tree.Add("个人文件");
    root->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{3, 0}, {4, 1}}));
    TTreeNode* bid = tree.AddChild(root, "新项目文件");
    bid->SetImages(4, 5);
    auto bidData = std::make_shared<TIdBiaoshu>(std::vector<TPopeDom>{{7, 1}});
    bidData->MarcoNo = 2;
    bid->SetData(bidData);
    TTreeNode* doc = tree.AddChild(bid, "文档内容");
    doc->SetImages(8, 9);
    auto docData = std::make_shared<Tiddoc>(nullptr, 12);
    docData->SetProtection(3, "口令");
    doc->SetData(docData);
    tree.Add("回收站")->SetImages(37, 37);
    TRecordWriter out;
    TTreeFileWriter(out, {}).WriteTree(tree);
    Seed("tree_file", "current-layout.ls", out.Bytes());

    using test::Bytes;
    using test::Raw;
    // Used by both hand-made layouts below. It goes in as Raw because it is already encoded.
    const std::string rightsHeader = Bytes({2, 1, 1, Raw{"x"}, 1, 9, 0, 0});
    Seed("tree_file", "rights-header.ls",
         Bytes({-2, Raw{rightsHeader}, 1, 0, 3, 1, 1, test::Units{u"A"}, test::ZeroUnit, 10, 11, 0, 0, 0}));
    // Differs from the layout above in its first number, -1 instead of -2, and in its texts, which
    // are plain bytes here and test::Units there.
    Seed("tree_file", "narrow-texts.ls",
         Bytes({-1, Raw{rightsHeader}, 1, 1, Raw{"A"}, 10, 11, 2, 1, Raw{"D"}, 8, 9, -2, 0, 6, Raw{"\x01"}, 1, 0, 0,
                1, Raw{"B"}, 4, 5, 0, 0}));
    for (const char* name : {"textform-gbk.ls", "textform-utf16.ls", "textform-utf8.ls"})
        Seed("tree_file", name, ReadAll(Fixture("store", name)));
}

// Writes three documents for three targets in two forms, which makes 18 files, then one stored
// package for each document and one reordered package: 22 files in all.
void DocxSeeds()
{
    const test::RichDocx plain = fuzz::SmallDocument();

    test::RichDocx fields;
    // The bookmark and the REF field carry the same name, and the field's stored result repeats
    // the bookmark's text, so the reference can be resolved. The body also holds a table, a list
    // item and a paragraph that ends a section.
    fields.body = "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"项目名称\"/><w:r><w:t>名称</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
                  "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF 项目名称 </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>名称</w:t></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
                  + test::Table({{"一", "二"}, {"三", "四"}}) +
                  "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>一项</w:t></w:r></w:p>"
                  "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>";
    fields.styles = plain.styles;
    // The list paragraph above refers to numId 1, which SmallDocument defines in this numbering;
    // without it the reference would lead nowhere.
    fields.numbering = plain.numbering;

    // Drawings the view draws by their own outlines and turns: a VML free form, polyline and
    // turned group, a mirrored DrawingML group holding an adjusted arrow, boxes side by side.
    test::RichDocx shapes;
    // Declared on each paragraph that holds drawings, so the v, wps and wpg prefixes are bound
    // within the body text itself.
    const std::string drawingNamespaces =
        " xmlns:v=\"urn:schemas-microsoft-com:vml\""
        " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
        " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"";
    // Sizes are in EMU, 12700 to a point: the box is 100 points square and starts 40 points into
    // the column. The last drawing paragraph holds it twice with the same offset and square
    // wrapping, so both copies ask for the same place.
    const std::string box = "<w:r><w:drawing><wp:anchor distL=\"114300\" distR=\"114300\" relativeHeight=\"2\">"
                            "<wp:positionH relativeFrom=\"column\"><wp:posOffset>508000</wp:posOffset></wp:positionH>"
                            "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
                            "<wp:extent cx=\"1270000\" cy=\"1270000\"/><wp:wrapSquare wrapText=\"bothSides\"/><a:graphic>"
                            "<a:graphicData><wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>"
                            "<w:p><w:r><w:t>框</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData>"
                            "</a:graphic></wp:anchor></w:drawing></w:r>";
    // The VML group maps 1000 by 500 units onto 100 by 50 points, ten units to a point, so the
    // middle of the polyline at 500,250 falls on the group's centre. DrawingML counts turns in
    // 60000ths of a degree, so rot 5400000 is 90 degrees, the same turn as the VML group has.
    shapes.body =
        "<w:p" + drawingNamespaces + "><w:r><w:pict><v:group style=\"position:absolute;width:100pt;height:50pt;rotation:90;flip:x\""
        " coordsize=\"1000,500\"><v:shape style=\"position:absolute;width:500;height:500\" coordsize=\"100,100\""
        " path=\"m,l100,0qy50,100ar0,0,100,100,0,50,100,50nfxe\"/><v:polyline points=\"0,0,500,250,1000,0\" filled=\"f\"/>"
        "<v:curve from=\"0,0\" control1=\"0,500\" control2=\"1000,500\" to=\"1000,0\"/></v:group></w:pict></w:r></w:p>"
        "<w:p" + drawingNamespaces + "><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><a:graphic><a:graphicData>"
        "<wpg:wgp><wpg:grpSpPr><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
        "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr><wps:wsp><wps:spPr>"
        "<a:xfrm flipV=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"317500\"/></a:xfrm><a:prstGeom prst=\"wedgeRectCallout\">"
        "<a:avLst><a:gd name=\"adj1\" fmla=\"val 60000\"/><a:gd name=\"adj2\" fmla=\"val -10000\"/></a:avLst></a:prstGeom>"
        "</wps:spPr><wps:bodyPr/></wps:wsp></wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"
        "<w:p" + drawingNamespaces + ">" + box + box + "</w:p><w:p/><w:p><w:r><w:t>后文</w:t></w:r></w:p>";
    shapes.styles = plain.styles;

    int number = 0;
    // The casts give all three pointers one type. plain is const and the other two are not, and a
    // braced list of mixed pointer types cannot be deduced.
    for (const test::RichDocx* docx : {&plain, static_cast<const test::RichDocx*>(&fields), static_cast<const test::RichDocx*>(&shapes)}) {
        const test::ZipEntries entries = docx->Entries();
        const QString name = QString::number(++number);
        for (const char* target : {"docx", "insert_file", "view_docx"}) {
            // The same entries are written in both forms that DocxBytes accepts: a whole zip,
            // known by its leading "PK", and the bare XML parts with separators between them.
            Seed(target, "zip-" + name + ".docx", test::MakeZip(entries));
            Seed(target, "parts-" + name + ".txt", fuzz::PartsInput(entries));
        }
        // Stored parts: mutations reach the XML past a checksum that no longer matches.
        std::set<std::string> all;
        // MakeZip takes the names of the entries to store, so every name is collected and no entry
        // is left compressed.
        for (const auto& entry : entries)
            all.insert(entry.first);
        Seed("docx", "stored-" + name + ".docx", test::MakeZip(entries, all));
    }
    // As some writers leave them: the content types last, and a folder entry.
    test::ZipEntries reordered = plain.Entries();
    // Moves the first entry to the end: A, B, C becomes B, C, A. This relies on Entries giving the
    // content types first, and it has to come before the folder entry is put in front, or the
    // folder would be moved instead.
    std::rotate(reordered.begin(), reordered.begin() + 1, reordered.end());
    reordered.emplace(reordered.begin(), "word/", "");
    Seed("docx", "reordered.docx", test::MakeZip(reordered));
}

// A library package in the parts form of package_parts_fuzz.cpp: tree file, database, then
// each document file as its name, a line break and its bytes.
void PackagePartsSeeds()
{
    // Read from the source tree, not from the folder given to main. No function here writes to
    // library_package, so this package has to be there before the program runs.
    const test::ZipEntries entries =
        test::ReadZip(QStringLiteral(PRAXEL_SOURCE_DIR "/tests/fuzz/corpus/library_package/bid-zip.qnrz"));
    // Looks an entry up by its exact name and returns a copy of its bytes. The check comes before
    // the iterator is used, so a package without the entry is reported and the end iterator is not
    // read.
    const auto piece = [&](const std::string& name) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        fuzz::Require(found != entries.end(), "the library package holds its tree and database");
        return found->second;
    };
    // The tree and the database go first in a fixed order and without names, since their place
    // tells them apart. The other entries follow in archive order, each with its name in front.
    std::string input = piece("book.ls") + std::string(fuzz::kPartSeparator) + piece("book.mdb");
    for (const auto& [name, bytes] : entries)
        if (name != "book.ls" && name != "book.mdb")
            input += std::string(fuzz::kPartSeparator) + name + "\n" + bytes;
    Seed("package_parts", "bid.txt", input);
}

void SettingsSeeds()
{
    // Apart from a plain pair, the lines hold a quoted value with outer spaces, a long key, a key
    // with a space and a sign in it, an empty value and a second section.
    Seed("macro_items", "items.ini",
         "[bsMarco]\r\n招标项目名称=某某工程\r\nName=\"  引号  \"\r\n"
         "这是一个很长很长很长很长很长很长很长很长很长很长的替换项名称=长\r\n"
         "带 空格-和符号=值\r\n空值=\r\n[other]\r\nk=v\r\n");
    // FileVer is all digits while ExeVer ends in a letter, so one version reads as a number and
    // the other does not. DownExefile holds a quoted argument with a space.
    Seed("update_info", "newver.txt",
         "[HTTP]\r\nhttp=https://www.example/down\r\n[DownLoadFile]\r\ndownloadfile=http://dl.example/a.zip\r\n"
         "[DownExefile]\r\nDownExefile=--from 1.0 \"two words\"\r\n[filever]\r\nFileVer=20260201\r\n"
         "[ExeVer]\r\nExeVer=2026013x\r\n");
    // Lines end in a bare line feed here, unlike the two settings seeds above.
    Seed("book_style", "BookStyle.ini",
         "[BookStyle]\nblmulu=1\nblYemei=0\nblYejiao=1\nblPagenumber=1\nPagenumberptCol=2\n"
         "PagenumberptRow=0\nblYemaStartofmuluend=1\nblZwKeepStyle=0\nblTableKeepStyle=1\n"
         "[other]\nk=v\n");
}

// The first byte picks what the clipboard holds (see view_paste_fuzz.cpp).
void ViewPasteSeeds()
{
    // The selector is built as a one-character string because a literal that starts with a zero
    // byte would convert to an empty string. The seeds below use 1 for a document fragment and 2
    // for plain text.
    Seed("view_paste", "html.txt",
         std::string(1, '\0') +
             "<p>普通<b>加粗</b><i>倾斜</i><u>下划线</u></p><p><span style=\"font-size:16pt; color:#c00000\">大号红字</span>"
             "<br/>换行</p><ul><li>一项</li><li>二项</li></ul><table><tr><td>甲</td><td>乙</td></tr></table>");
    const std::shared_ptr<wordproc::model::Document> document = wordproc::model::Document::FromPackage(
        wordproc::Package::FromBytes(test::MakeZip(fuzz::SmallDocument().Entries())));
    // A reference into document, which has to stay alive until the range is copied.
    wordproc::model::Story& main = document->Main();
    // The range stops one short of the story's length, so the last position is left out. CopyRange
    // may return nothing, hence the check before the result is used.
    const auto whole = wordproc::model::CopyRange(main, 0, main.Length() - 1);
    fuzz::Require(whole.has_value(), "copying the small document");
    Seed("view_paste", "fragment.txt", std::string(1, '\1') + *whole);
    Seed("view_paste", "text.txt", std::string(1, '\2') + "一行\n二行\r\n三\t四");
}

void IniSeeds()
{
    const QString path = fuzz::ScratchPath("seed.ini");
    {
        // The block ends the object's life after UpdateFile, so the file is read back only when
        // the writer is done with it.
        TKxIniFile ini(path);
        ini.WriteString("SoftType", "iSoftType", "1");
        ini.WriteString("库", "路径", "/home/用户/标书库/");
        ini.WriteString("库", "Name", "  \"引号\"  ");
        ini.UpdateFile();
    }
    const std::string utf8 = ReadAll(path);
    // Adds what the writer calls above do not produce: a comment, a blank line, a section without
    // keys and a line without an equals sign.
    Seed("ini_file", "utf8.ini", utf8 + "; comment\n\n[empty]\nline without key\n");
    const QString text = QString::fromStdString(utf8);
    // FF FE is the byte order mark of little-endian UTF-16, so the loop writes the low byte of
    // each unit first: U+5E93 becomes 93 5E. A character outside the basic plane is two units in a
    // QString and is written as both.
    std::string utf16 = "\xFF\xFE";
    for (const QChar unit : text) {
        utf16.push_back(static_cast<char>(unit.unicode() & 0xFF));
        utf16.push_back(static_cast<char>(unit.unicode() >> 8));
    }
    Seed("ini_file", "utf16.ini", utf16);
    Seed("ini_file", "legacy-gbk.ini", ReadAll(Fixture("foundation", "legacy-gbk.ini")));
}

void RecordSeeds()
{
    // The seed is ten operation bytes, six bytes of 1 and then these records. The length 10 is
    // passed explicitly because the operations start with a zero byte, where a plain C string
    // would end.
    TRecordWriter out;
    out.WriteInt32(3);
    out.WriteWideText("标书");
    out.WriteInt32(0);
    out.WriteWideText(QString());
    out.WriteInt32(2);
    out.WriteInt32(7);
    // The operations: int, wide text, narrow text, count, skip, step back.
    Seed("record_codec", "records.bin", std::string("\x00\x01\x00\x01\x03\x00\x00\x02\x04\x05", 10) + std::string(6, '\x01') + out.Bytes());

    Seed("record_package", "four-records.qnrx", ReadAll(Fixture("foundation", "four-records.qnrx")));
    using test::Bytes;
    using test::Raw;
    // Each record is a name length, the name, a data length and the data. The lengths 7, 8 and 9
    // belong to book.ls, book.mdb and book1.doc, and the final 0 gives book1.doc no data.
    Seed("record_package", "library.qnrx",
         Bytes({7, Raw{"book.ls"}, 8, Raw{"tree\0\0\0\0"}, 8, Raw{"book.mdb"}, 4, Raw{"data"}, 9, Raw{"book1.doc"}, 0}));
}

void DatabaseSeeds()
{
    const QString path = fuzz::ScratchPath("book.mdb");
    QString error;
    // Built from the SQL in the source tree, so a change to that schema reaches the seed at the
    // next run.
    const bool made = CreateDatabaseFile(path, QString::fromStdString(ReadAll(PRAXEL_SOURCE_DIR "/assets/booktmp/book.sql")),
                                         QString(), &error);
    fuzz::Require(made, "making the library database");
    Seed("database_file", "book.mdb", ReadAll(path));
}

}  // namespace

void MetafileSeeds()
{
    Seed("metafile", "small.wmf", test::SmallWmf());
    Seed("metafile", "small.emf", test::SmallEmf());
}

int main(int argc, char** argv)
{
    constexpr const char* usage = "fuzz_make_seeds CORPUS_FOLDER";
    // Asked before the arguments are counted: a help switch is itself one argument and would
    // otherwise pass as the corpus folder.
    if (praxel::AnswerHelp(argc, argv, usage))
        return 0;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    corpus = QString::fromLocal8Bit(argv[1]);
    TreeFileSeeds();
    DocxSeeds();
    ViewPasteSeeds();
    IniSeeds();
    PackagePartsSeeds();
    SettingsSeeds();
    RecordSeeds();
    DatabaseSeeds();
    MetafileSeeds();
    return 0;
}
