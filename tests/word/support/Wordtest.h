#pragma once
// A document container with engine documents written for the test, and the command
// layer's messages collected instead of shown.

#include "support/DocxFixture.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "word/Wordmessages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace praxel::test {

class WordTest : public ::testing::Test {
protected:
    WordTest();
    ~WordTest() override;

    // Writes a .docx of body (and styles) into the test's folder.
    QString Write(const std::string& body, const std::string& styles = {});
    // Loads a document into the container and shows it.
    void Show(const std::string& body, const std::string& styles = {});
    void ShowFile(const QString& path);

    AutomationValue Document() const { return container_->OleObject(); }
    QString Text() const;

    QTemporaryDir folder_;
    std::unique_ptr<TOleContainer> container_;
    TOleWordCommand command_;
    std::vector<word::TWordMessage> messages_;

private:
    word::TWordMessageSink previousSink_;
    int counter_ = 0;
};

}  // namespace praxel::test
