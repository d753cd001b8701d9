/*
 * Runs one step and turns a std::exception from it into an error box and the answer false;
 * exceptions of other types pass on to the caller.
 */
#include "ui/Styledocstep.h"

#include "ui/services/Messagebox.h"

#include <QString>

#include <exception>

namespace praxel {

bool RunStyleDocumentStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        ShowBox(TBox::Application(QStringLiteral("样式文档操作失败：%1").arg(QString::fromUtf8(error.what())),
                                  QStringLiteral("错误"), QMessageBox::Critical));
    }
    return false;
}

}  // namespace praxel
