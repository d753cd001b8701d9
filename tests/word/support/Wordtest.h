#pragma once
// A document container with engine documents written for the test; the command
// layer's messages are read from the test services.

#include "support/DocxFixture.h"
#include "support/Testservices.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace praxel::test {

class WordTest : public ::testing::Test {
protected:
    WordTest();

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
    std::vector<TMessage>& messages_ = TestServices().messages;

private:
    int counter_ = 0;
};

}  // namespace praxel::test
