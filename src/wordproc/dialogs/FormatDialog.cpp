/*
 * Builds a modal form from fields that show the members of a format object, and writes the edits
 * back on OK. AddGroup opens a captioned box, Place puts a field into the latest one and fills it
 * with the member's current value, and accept runs Apply, which collects the edits and puts them
 * inside one undo group. A refused edit leaves the dialog open with the reason shown above the
 * buttons.
 */
#include "wordproc/dialogs/FormatDialog.h"

#include "wordproc/model/UndoList.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace praxel::wordproc::dialogs {

QWidget* OkCancelButtons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // A pointer to a virtual function still calls the override, so a dialog's own accept runs on
    // OK, and the dialog closes only if that goes on to QDialog::accept.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

FormatDialog::FormatDialog(const QString& title, std::shared_ptr<model::Document> document, AutomationValue format,
                           QWidget* parent)
    : QDialog(parent), document_(std::move(document)), format_(std::move(format))
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The groups get a container of their own, so that ones added later still land above the
    // refusal line and the buttons.
    auto* groups = new QWidget(this);
    groups_ = new QVBoxLayout(groups);
    groups_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groups);
    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setStyleSheet(QStringLiteral("color: #a03000"));
    refusal_->setWordWrap(true);
    refusal_->hide();
    layout->addWidget(refusal_);
    layout->addWidget(OkCancelButtons(*this));
}

// Leaves just one of group_ and columns_ set; Place tells by that which layout a field goes into.
void FormatDialog::AddGroup(const QString& caption, int columns)
{
    auto* box = new QGroupBox(caption, this);
    groups_->addWidget(box);
    columnCount_ = columns;
    placed_ = 0;
    group_ = nullptr;
    columns_ = nullptr;
    if (columns > 1)
        columns_ = new QGridLayout(box);
    else
        group_ = new QFormLayout(box);
}

void FormatDialog::Place(std::unique_ptr<FormatField> field)
{
    if (!group_ && !columns_)
        AddGroup(QString());
    // A check box carries its label itself.
    if (columns_) {
        // Fills row by row: with 3 columns, the fifth field finds placed_ at 4 and goes to row 1,
        // column 1.
        columns_->addWidget(field->Widget(), placed_ / columnCount_, placed_ % columnCount_);
        ++placed_;
    } else if (qobject_cast<QCheckBox*>(field->Widget()))
        group_->addRow(field->Widget());
    else
        group_->addRow(field->Label() + QStringLiteral("："), field->Widget());
    field->Show(format_.Get(field->Member()));
    fields_.push_back(std::move(field));
}

QString FormatDialog::Refusal() const
{
    return refusal_->text();
}

void FormatDialog::accept()
{
    try {
        Apply();
    } catch (const FieldError& error) {
        refusal_->setText(error.Message());
        refusal_->show();
        return;
    } catch (const AutomationError& error) {
        refusal_->setText(QStringLiteral("格式没有设置：") + error.Message());
        refusal_->show();
        return;
    }
    QDialog::accept();
}

void FormatDialog::Apply()
{
    // Every field is read before anything is written, so bad input writes nothing.
    std::vector<std::pair<QString, AutomationValue>> edits;
    for (const std::unique_ptr<FormatField>& field : fields_)
        if (std::optional<AutomationValue> value = field->Edited())
            edits.emplace_back(field->Member(), *value);
    if (edits.empty())
        return;
    model::UndoList& undo = document_->Undo();
    // Tells the handler whether this attempt added a step. If the very first Put is refused and
    // nothing was recorded, an unconditional Undo would take back an earlier edit of the user's.
    const size_t stepsBefore = undo.UndoCount();
    try {
        const model::UndoGroup step(undo);
        for (const auto& [member, value] : edits)
            format_.Put(member, value);
    } catch (const AutomationError&) {
        // What was written before the refused value goes with it.
        if (undo.UndoCount() > stepsBefore)
            undo.Undo();
        throw;
    }
}

}  // namespace praxel::wordproc::dialogs
