#pragma once

// The Word host window: the single document container of the program, with a
// caption panel above it ("模板文档" while a template library's document is
// shown). It shows the start document when idle, the document being viewed
// or edited, or the generated document until that is closed.

#include <QWidget>

class QLabel;

namespace praxel {

class TOleContainer;

class Tolewordfm : public QWidget {
    Q_OBJECT

public:
    explicit Tolewordfm(QWidget* parent = nullptr);

    TOleContainer& oleBookdoc() { return *container_; }
    // The caption panel above the document; hidden unless a Part shows it.
    void ShowCaption(const QString& text);
    void HideCaption();
    bool CaptionShown() const;
    QString Caption() const;

private:
    QLabel* pnlTop = nullptr;
    TOleContainer* container_ = nullptr;
};

}  // namespace praxel
