/*
 * Offers the zoom as one exclusive set of radio buttons and writes the chosen one back on OK. A
 * button's id says what it stands for, so the constructor finds the button to tick by its id, and
 * accept turns the checked id back into a value. Just one of PageFit and Percentage is written,
 * whichever the choice calls for.
 */
#include "wordproc/dialogs/ZoomDialog.h"

#include "wordproc/dialogs/FormatDialog.h"
#include "wordproc/model/WindowState.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace praxel::wordproc::dialogs {

namespace {

using model::WindowState;

// Button ids: a set percentage, the typed one, or a page fit above kFitIds.
constexpr int kOwnPercent = 0;
// The set percentages serve as their own ids, so the fits start well above the largest percentage
// and the two kinds cannot meet.
constexpr int kFitIds = 1000;

int FitId(int pageFit)
{
    return kFitIds + pageFit;
}

}  // namespace

ZoomDialog::ZoomDialog(AutomationValue zoom, QWidget* parent) : QDialog(parent), zoom_(std::move(zoom))
{
    setWindowTitle(QStringLiteral("显示比例"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("显示比例"), this);
    auto* grid = new QGridLayout(box);
    choices_ = new QButtonGroup(this);
    // Joining choices_ makes the buttons exclusive and ties each to its id; the group does not own
    // them, their parent box does.
    const auto add = [&](const QString& text, int id, const QString& name, int row, int column) {
        auto* button = new QRadioButton(text, box);
        button->setObjectName(name);
        choices_->addButton(button, id);
        grid->addWidget(button, row, column);
    };
    add(QStringLiteral("200%"), 200, QStringLiteral("percent200"), 0, 0);
    add(QStringLiteral("100%"), 100, QStringLiteral("percent100"), 1, 0);
    add(QStringLiteral("75%"), 75, QStringLiteral("percent75"), 2, 0);
    add(QStringLiteral("页宽"), FitId(WindowState::kPageFitBestFit), QStringLiteral("pageWidth"), 0, 1);
    add(QStringLiteral("整页"), FitId(WindowState::kPageFitFullPage), QStringLiteral("wholePage"), 1, 1);
    add(QStringLiteral("百分比："), kOwnPercent, QStringLiteral("ownPercent"), 2, 1);
    percent_ = new QSpinBox(box);
    percent_->setObjectName(QStringLiteral("Percentage"));
    percent_->setRange(WindowState::kSmallestZoom, WindowState::kLargestZoom);
    percent_->setSuffix(QStringLiteral("%"));
    grid->addWidget(percent_, 2, 2);
    layout->addWidget(box);
    layout->addWidget(OkCancelButtons(*this));

    // Shows the zoom as it is: a page fit, one of the set percentages, or its own.
    const int percent = zoom_.Get(QStringLiteral("Percentage")).ToInt();
    const int fit = zoom_.Get(QStringLiteral("PageFit")).ToInt();
    percent_->setValue(percent);
    // An id that no button has gives null: 120 without a page fit finds none, so the typed
    // percentage is ticked, with 120 already in its box, while 75 ticks the 75% button.
    QAbstractButton* current = fit != WindowState::kPageFitNone ? choices_->button(FitId(fit)) : choices_->button(percent);
    (current ? current : choices_->button(kOwnPercent))->setChecked(true);
    // Typing a percentage chooses it.
    connect(percent_, qOverload<int>(&QSpinBox::valueChanged), this,
            [this]() { choices_->button(kOwnPercent)->setChecked(true); });
}

void ZoomDialog::accept()
{
    const int id = choices_->checkedId();
    // Subtracting kFitIds undoes FitId. Below it, 0 stands for the number in the spin box and the
    // other ids are the percentages themselves, so the 75% button writes 75.
    if (id >= kFitIds)
        zoom_.Put(QStringLiteral("PageFit"), static_cast<int32_t>(id - kFitIds));
    else
        zoom_.Put(QStringLiteral("Percentage"), static_cast<int32_t>(id == kOwnPercent ? percent_->value() : id));
    QDialog::accept();
}

}  // namespace praxel::wordproc::dialogs
