#pragma once

// Source documents of a bid that the tests write themselves, so that the runs through the
// window read the same documents on every machine: pages of Chinese text with a table and a
// picture, which put a bid's headings on different pages, a project charter with its form,
// and a contract of chapters to split at its headings.

#include "support/RichDocx.h"

#include <string>
#include <vector>

namespace praxel::test {

// A paragraph of some sixty characters on subject, about a twentieth of a page.
inline std::string TermsParagraph(const std::string& subject)
{
    return Para(subject + "的施工组织按照国家现行规范和招标文件的要求执行，项目部对质量、安全、进度和文明施工全面负责，"
                          "各分项工程完成后经监理工程师验收合格方可进入下一道工序。");
}

inline std::string TermsPages(const std::string& subject, int pages)
{
    std::string body;
    for (int i = 0; i < pages * 20; ++i)
        body += TermsParagraph(subject);
    return body;
}

// About pages pages on subject, with a table after the first paragraph and a picture halfway.
inline RichDocx BidDocument(const std::string& subject, int pages)
{
    RichDocx docx;
    docx.styles = ChineseStyles();
    docx.relationships = {{"rIdPicture", "image", "media/image1.png"}};
    docx.parts = {{"word/media/image1.png", TinyPng(), ""}};
    docx.body = TermsParagraph(subject) + Table({{"项目", "数量", "单价"}, {"服务器", "2", "35000"}, {"交换机", "4", "8000"}}) +
                TermsPages(subject, pages / 2) + "<w:p>" + InlinePicture("rIdPicture", 1) + "</w:p>" +
                TermsPages(subject, pages - pages / 2);
    return docx;
}

// A project charter: a form whose first row names the project, then a line of the project's
// name and the charter's title.
inline RichDocx Charter(const std::string& project)
{
    RichDocx docx;
    docx.styles = ChineseStyles();
    docx.body = Table({{"项目名称", project}, {"下达人", "上海市青浦区教育局"}, {"项目经理", "刘明钧"},
                       {"项目目标", "为教育局提供人事管理系统、学籍管理系统与用户中心"}}) +
                Para(project + "项目章程");
    return docx;
}

// A contract of chapters, each a heading (style "1") followed by a page of terms.
inline RichDocx Contract(const std::vector<std::string>& chapters)
{
    RichDocx docx;
    docx.styles = ChineseStyles();
    docx.body = Para("合同协议书");
    for (const std::string& chapter : chapters)
        docx.body += Para(chapter, "1") + TermsPages(chapter, 1);
    return docx;
}

}  // namespace praxel::test
