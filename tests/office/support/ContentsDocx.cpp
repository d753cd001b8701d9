/*
 * Builds two test documents by joining fragments of WordprocessingML text. One ContentsHeading
 * feeds both ends of a reference: the heading paragraph sets its bookmark, and the contents entry
 * names that bookmark in a PAGEREF field. Strings go in unescaped, so they must already be valid
 * XML text. Sections are closed, not opened: the properties written after some paragraphs decide
 * how those paragraphs' pages are numbered. NumberedPages finally adds the styles and the footer
 * that the body refers to by id.
 */
#include "support/ContentsDocx.h"

namespace praxel::test {

namespace {

const char* kFooterType = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";

// A complex field in five runs: begin mark, instruction, separator, stored result, end mark. The
// stored result is what shows until the field is updated.
std::string Field(const std::string& code, const std::string& result)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + code +
           " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result +
           "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string SectionProperties(const std::string& numberFormat)
{
    // The footer id must match the relationship NumberedPages registers; start=1 makes each
    // section count from 1 again.
    return "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
           "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
           "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/>"
           "<w:pgNumType w:fmt=\"" + numberFormat + "\" w:start=\"1\"/></w:sectPr>";
}

std::string Styles()
{
    // The ids follow from the heading level: level 1 or 2 is itself the heading's style id, and
    // ten times it (10, 20) is the contents entry's. Level 3 has no style here.
    return "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/>"
           "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"宋体\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/></w:rPr></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/>"
           "<w:pPr><w:keepNext/><w:spacing w:before=\"340\" w:after=\"330\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
           "<w:rPr><w:rFonts w:eastAsia=\"黑体\"/><w:b/><w:sz w:val=\"44\"/></w:rPr></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/>"
           "<w:pPr><w:keepNext/><w:spacing w:before=\"260\" w:after=\"260\"/><w:outlineLvl w:val=\"1\"/></w:pPr>"
           "<w:rPr><w:rFonts w:eastAsia=\"黑体\"/><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"10\"><w:name w:val=\"toc 1\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"20\"><w:name w:val=\"toc 2\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/>"
           "<w:pPr><w:ind w:left=\"420\"/></w:pPr></w:style>";
}

std::string Heading(const ContentsHeading& heading, int id)
{
    // Word pairs the bookmark's start and end by id, so each heading in a document needs an id of
    // its own.
    return "<w:p><w:pPr><w:pStyle w:val=\"" + std::to_string(heading.level) + "\"/></w:pPr>"
           "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + heading.bookmark + "\"/>"
           "<w:r><w:t>" + heading.text + "</w:t></w:r><w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/></w:p>";
}

// The first entry opens the TOC field and leaves it open, so that the later entries fall inside
// its result; Contents closes it in a paragraph of its own.
std::string Entry(const ContentsHeading& heading, bool first)
{
    const std::string begin = first ? "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                      "<w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" \\h \\z \\u </w:instrText></w:r>"
                                      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                                    : "";
    return "<w:p><w:pPr><w:pStyle w:val=\"" + std::to_string(heading.level * 10) + "\"/>"
           "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"8296\"/></w:tabs></w:pPr>" + begin +
           "<w:hyperlink w:anchor=\"" + heading.bookmark + "\" w:history=\"1\"><w:r><w:t>" + heading.text +
           "</w:t></w:r><w:r><w:tab/></w:r>" + Field("PAGEREF " + heading.bookmark + " \\h", "0") + "</w:hyperlink></w:p>";
}

std::string Text(int sentences)
{
    std::string text;
    for (int i = 0; i < sentences; ++i)
        text += "投标人应当按照招标文件的要求编制投标文件，并对其真实性负责。";
    // The indent is two characters, given as 200 hundredths and again as 480 twips: the default
    // size of 24 half-points is 12 pt, or 240 twips a character.
    return "<w:p><w:pPr><w:ind w:firstLineChars=\"200\" w:firstLine=\"480\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string SectionBreak(const std::string& numberFormat)
{
    // A section ends with the paragraph that holds its properties. As no break type is given, the
    // next section starts on a new page.
    return "<w:p><w:pPr>" + SectionProperties(numberFormat) + "</w:pPr></w:p>";
}

const char* const kPageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

// A contents field listing the headings.
std::string Contents(const std::vector<ContentsHeading>& headings)
{
    // The list must not be empty: the field's begin mark comes with entry 0, while its end mark is
    // written regardless.
    std::string contents;
    for (size_t i = 0; i < headings.size(); ++i)
        contents += Entry(headings[i], i == 0);
    return contents + "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// The body in a document with the fixture's styles, each page's number in its footer.
RichDocx NumberedPages(const std::string& body)
{
    RichDocx docx;
    docx.styles = Styles();
    docx.body = body;
    docx.relationships = {{"rIdFooter", "footer", "footer1.xml"}};
    docx.parts = {{"word/footer1.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:ftr " + FixtureNamespaces() +
                       "><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + Field("PAGE", "1") + "</w:p></w:ftr>",
                   kFooterType}};
    return docx;
}

}  // namespace

ContentsDocx MakeContentsDocx(int chapters, bool chaptersOnly)
{
    ContentsDocx result;
    std::string chaptersXml;
    int id = 100;
    for (int n = 1; n <= chapters; ++n) {
        // Chapter n takes bookmark 90000 + 2n and its section the number after it: 90002 and 90003
        // for n = 1, 90004 and 90005 for n = 2, so no name repeats.
        const ContentsHeading chapter{"第" + std::to_string(n) + "章 技术方案" + std::to_string(n),
                                      "_Toc" + std::to_string(90000 + 2 * n), 1};
        const ContentsHeading section{std::to_string(n) + ".1 实施计划", "_Toc" + std::to_string(90001 + 2 * n), 2};
        result.entries.push_back(chapter);
        if (!chaptersOnly)
            result.entries.push_back(section);
        chaptersXml += Heading(chapter, ++id);
        // Chapters differ in length so that their page numbers are not evenly spaced: 6, 9 and 3
        // paragraphs for n = 1, 2 and 3, then the same again.
        for (int k = 0; k < 3 + 3 * (n % 3); ++k)
            chaptersXml += Text(8);
        chaptersXml += Heading(section, ++id);
        for (int k = 0; k < 4; ++k)
            chaptersXml += Text(8);
    }
    const std::string contents =
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>目录</w:t></w:r></w:p>" + Contents(result.entries);

    // The last section has no break paragraph; its properties stand directly at the end of the
    // body.
    result.docx = NumberedPages(contents + SectionBreak("upperRoman") + chaptersXml + SectionProperties("decimal"));
    return result;
}

ContentsDocx MakeNumberFormatsDocx()
{
    const std::vector<ContentsHeading> headings = {
        {"第一章 总体方案", "_Toc91001", 1}, {"1.1 技术路线", "_Toc91002", 2}, {"第二章 实施计划", "_Toc91003", 1},
        {"2.1 进度安排", "_Toc91004", 2},    {"第三章 售后服务", "_Toc91005", 1}};
    const ContentsHeading& betweenParagraphs = headings[3];
    // Each format belongs to the pages before it: upperRoman to both contents, lowerRoman to
    // headings 0 and 1, chineseCounting to 2 and 3, decimal to 4. The page breaks put the second
    // heading of a section on its page 2.
    const std::string body =
        Contents(headings) + Contents({headings[3], headings[4]}) + SectionBreak("upperRoman") +
        Heading(headings[0], 201) + Text(2) + kPageBreak +
        // A heading typed with changes recorded: its bookmark stands in the insertion.
        "<w:p><w:pPr><w:pStyle w:val=\"2\"/></w:pPr><w:ins w:id=\"301\" w:author=\"编写人\" w:date=\"2026-01-05T09:00:00Z\">"
        "<w:bookmarkStart w:id=\"202\" w:name=\"" + headings[1].bookmark + "\"/><w:r><w:t>" + headings[1].text +
        "</w:t></w:r><w:bookmarkEnd w:id=\"202\"/></w:ins></w:p>" + Text(2) + SectionBreak("lowerRoman") +
        Heading(headings[2], 203) + Text(2) + kPageBreak +
        // A bookmark standing between paragraphs, before its heading.
        "<w:bookmarkStart w:id=\"204\" w:name=\"" + betweenParagraphs.bookmark + "\"/><w:bookmarkEnd w:id=\"204\"/>"
        "<w:p><w:pPr><w:pStyle w:val=\"2\"/></w:pPr><w:r><w:t>" + betweenParagraphs.text + "</w:t></w:r></w:p>" + Text(2) +
        SectionBreak("chineseCounting") + Heading(headings[4], 205) + Text(2) + SectionProperties("decimal");
    ContentsDocx result;
    result.entries = headings;
    // Entries follow the order of both contents, seven in all, so the last two headings appear
    // twice with the same bookmarks.
    result.entries.insert(result.entries.end(), {headings[3], headings[4]});
    result.docx = NumberedPages(body);
    return result;
}

}  // namespace praxel::test
