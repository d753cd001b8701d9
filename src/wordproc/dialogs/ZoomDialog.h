#pragma once
// The zoom dialog: a percentage (set ones or typed, 10 to 500), the page width or the
// whole page. OK writes the choice to the window's Zoom object, which the view follows.

#include "foundation/Kxautomation.h"

#include <QDialog>

class QButtonGroup;
class QSpinBox;

namespace praxel::wordproc::dialogs {

class ZoomDialog : public QDialog {
    Q_OBJECT
public:
    ZoomDialog(AutomationValue zoom, QWidget* parent);

    void accept() override;

private:
    AutomationValue zoom_;
    QButtonGroup* choices_ = nullptr;
    QSpinBox* percent_ = nullptr;
};

}  // namespace praxel::wordproc::dialogs
