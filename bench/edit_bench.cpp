// Edits spread through a generated document, each followed by a position read, timed one
// by one: 1,000 single-character inserts and 1,000 paragraph inserts, on a document of 300
// pages and on one of 30, so that the figures show whether an edit's cost grows with the
// document. Edits go through the model's editing functions, undo recording included. For
// comparison it also times a full rebuild of the position index.
//
//   edit_bench

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace praxel::wordproc;

namespace {

constexpr int kEdits = 1000;
constexpr int kParagraphsPerPage = 12;
constexpr int kPagesPerTable = 5;

const char* const kText =
    "投标文件应当对招标文件提出的实质性要求和条件作出响应，技术方案须完整清晰。"
    "The bidder shall describe the delivery schedule and warranty terms.";

std::string Paragraph(const std::string& style = {})
{
    const std::string properties = style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>";
    return "<w:p>" + properties + "<w:r><w:rPr><w:rFonts w:eastAsia=\"宋体\"/></w:rPr><w:t>" + kText +
           "</w:t></w:r></w:p>";
}

std::string Table()
{
    std::string rows;
    for (int row = 0; row < 3; ++row) {
        rows += "<w:tr>";
        for (int cell = 0; cell < 3; ++cell)
            rows += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + Paragraph() + "</w:tc>";
        rows += "</w:tr>";
    }
    return "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr>" + rows + "</w:tbl>";
}

std::shared_ptr<model::Document> Generate(int pages)
{
    std::string body;
    for (int page = 0; page < pages; ++page) {
        if (page % 10 == 0)
            body += Paragraph("1");
        for (int i = 0; i < kParagraphsPerPage; ++i)
            body += Paragraph();
        if (page % kPagesPerTable == 0)
            body += Table();
    }
    Package package;
    package.SetBytes(Package::kContentTypesName,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                     "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                     "vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/word/document.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                     "</Types>");
    package.SetBytes("_rels/.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                     "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    package.SetBytes("word/document.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + std::string(xml::kWordNs) +
                         "\"><w:body>" + body + "<w:sectPr/></w:body></w:document>");
    return model::Document::FromPackage(std::move(package));
}

double Microseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, int pages, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-22s %4d pages  median %8.1f us  99%% %8.1f us  worst %8.1f us\n", what, pages,
                times[times.size() / 2], times[times.size() * 99 / 100], times.back());
}

void Run(int pages)
{
    const auto document = Generate(pages);
    model::Story& story = document->Main();
    (void)story.Length();  // the index is built once, on first use
    std::mt19937 random(pages);
    std::vector<double> times;
    const auto spread = [&] { return static_cast<int>(random() % static_cast<unsigned>(story.Length())); };

    for (int i = 0; i < kEdits; ++i) {
        const int position = spread();
        times.push_back(Microseconds([&] {
            model::InsertText(story, position, QStringLiteral("字"));
            (void)story.Locate(position).unit;
        }));
    }
    Report("character inserts", pages, times);

    times.clear();
    for (int i = 0; i < kEdits; ++i) {
        const int position = spread();
        times.push_back(Microseconds([&] {
            model::InsertParagraphMark(story, position);
            (void)story.Locate(position).unit;
        }));
    }
    Report("paragraph inserts", pages, times);

    times.clear();
    for (int i = 0; i < 30; ++i)
        times.push_back(Microseconds([&] {
            story.Reindex();
            (void)story.Length();
        }));
    Report("full index rebuild", pages, times);
    std::printf("%-22s %4d pages  %zu units, %d characters\n", "document", pages, story.UnitCount(), story.Length());
}

}  // namespace

int main()
{
    for (int pages : {300, 30})
        Run(pages);
    return 0;
}
