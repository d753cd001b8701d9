#include "support/Wordtest.h"

#include "support/Application.h"

namespace praxel::test {

WordTest::WordTest()
{
    TestApplication();
    container_ = std::make_unique<TOleContainer>();
}

QString WordTest::Write(const std::string& body, const std::string& styles)
{
    return WriteDocx(folder_.path(), "doc" + std::to_string(++counter_) + ".docx", DocxEntries(body, styles));
}

void WordTest::Show(const std::string& body, const std::string& styles)
{
    ShowFile(Write(body, styles));
}

void WordTest::ShowFile(const QString& path)
{
    ASSERT_EQ(command_.OpenDocument(path, *container_), 0);
    container_->DoVerb(word::kPrimaryVerb);
}

QString WordTest::Text() const
{
    return Document().Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText();
}

}  // namespace praxel::test
