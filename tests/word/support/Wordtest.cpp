#include "support/Wordtest.h"

#include <QApplication>

namespace praxel::test {

namespace {
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "word_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
}  // namespace

WordTest::WordTest()
{
    EnsureApplication();
    container_ = std::make_unique<TOleContainer>();
    previousSink_ = word::SetWordMessageSink([this](const word::TWordMessage& message) { messages_.push_back(message); });
}

WordTest::~WordTest()
{
    word::SetWordMessageSink(previousSink_);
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
