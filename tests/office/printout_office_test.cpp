// Printing without a printer: a clear message, and nothing printed. The office is made to
// see no print server at all, so that no real printer of the machine is ever used.

#include "support/DocxFixture.h"
#include "support/OfficeTestSupport.h"
#include "wordproc/automation/Objects.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace praxel;
using namespace praxel::test;

namespace {

TEST(PrintOutOffice, WithoutADefaultPrinterSaysSoAndPrintsNothing)
{
    // Read by the office when it starts; this program's first office starts below.
    setenv("CUPS_SERVER", "/nonexistent/praxel-test-cups.sock", 1);
    office::LayoutBridge::Instance().SetSettings(InstalledOffice());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const AutomationValue document =
        wordproc::automation::OpenDocument(WriteDocx(folder.path(), "print.docx", DocxEntries(Para("打印测试"))));
    const AutomationValue application = document.Get(QStringLiteral("Application"));
    try {
        application.Call(QStringLiteral("PrintOut"));
        FAIL() << "printing reported success without a printer";
    } catch (const AutomationError& error) {
        EXPECT_TRUE(error.Message().endsWith(QStringLiteral("没有设置默认打印机，不能打印。"))) << error.Message().toStdString();
    }
}

}  // namespace
