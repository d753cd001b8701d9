#pragma once
// What the office tests share: the office under test and the offices this program runs
// (PDF pages, their text and LibreOffice's converter: support/Office.h).

#include "office/LayoutBridge.h"
#include "support/Office.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace praxel::test {

// The settings of the installed office, with a time limit fit for tests.
office::OfficeSettings InstalledOffice();
// The processes whose command line names an office pipe of the program with process id
// owner (this program by default).
QList<pid_t> OfficeProcessesOf(pid_t owner = 0);

}  // namespace praxel::test
