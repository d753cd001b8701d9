#pragma once
// A formatting dialog over one format object of the engine (the selection's Font or
// ParagraphFormat, the page setup of its sections). It shows the object's members in its
// fields; OK writes what the user changed through the object's members, as one step of the
// document's undo list, and closes; a value the engine refuses takes that step back and
// keeps the dialog open with the reason; cancel writes nothing.

#include "wordproc/dialogs/FormatFields.h"
#include "wordproc/model/Document.h"

#include <QDialog>

#include <memory>
#include <vector>

class QFormLayout;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace praxel::wordproc::dialogs {

// The "确定" and "取消" buttons of a built-in dialog, wired to accept and reject.
QWidget* OkCancelButtons(QDialog& dialog);

class FormatDialog : public QDialog {
    Q_OBJECT
public:
    FormatDialog(const QString& title, std::shared_ptr<model::Document> document, AutomationValue format,
                 QWidget* parent);

    // A group of fields under a caption; fields are added to the last group. A group of
    // check boxes only may set them out in columns.
    void AddGroup(const QString& caption, int columns = 1);
    // Adds the field (shown with its label unless it carries its own) and shows its value.
    template <class Field, class... Args>
    Field& Add(Args&&... args)
    {
        auto field = std::make_unique<Field>(std::forward<Args>(args)...);
        Field& added = *field;
        Place(std::move(field));
        return added;
    }
    // The reason the last OK was refused (empty when none).
    QString Refusal() const;

    void accept() override;

private:
    void Place(std::unique_ptr<FormatField> field);
    void Apply();

    std::shared_ptr<model::Document> document_;
    AutomationValue format_;
    std::vector<std::unique_ptr<FormatField>> fields_;
    QVBoxLayout* groups_ = nullptr;
    QFormLayout* group_ = nullptr;
    QGridLayout* columns_ = nullptr;  // the last group's, when it has columns
    int columnCount_ = 1;
    int placed_ = 0;
    QLabel* refusal_ = nullptr;
};

}  // namespace praxel::wordproc::dialogs
