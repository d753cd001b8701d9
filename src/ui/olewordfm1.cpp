/*
 * Stacks a caption label above the document container and lets callers show or hide the label. The
 * container takes the height the label leaves, and all of it while the label is hidden.
 */
#include "ui/olewordfm1.h"

#include "word/Olecontainer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace praxel {

Tolewordfm::Tolewordfm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("olewordfm"));
    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(50);
    pnlTop->setAlignment(Qt::AlignCenter);
    QFont font = pnlTop->font();
    // Scales the inherited size, so 9 points become 13.5.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    pnlTop->setFont(font);
    pnlTop->setStyleSheet(QStringLiteral("color: red;"));
    // An explicit hide keeps the label hidden when the window itself is shown later.
    pnlTop->hide();
    container_ = new TOleContainer(this);
    container_->setObjectName(QStringLiteral("oleBookdoc"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(container_, 1);
}

void Tolewordfm::ShowCaption(const QString& text)
{
    pnlTop->setText(text);
    pnlTop->show();
}

// The text stays, so Caption still returns the last one.
void Tolewordfm::HideCaption()
{
    pnlTop->hide();
}

// Asks isHidden and not isVisible, so a shown caption counts even while the window itself is not
// on screen.
bool Tolewordfm::CaptionShown() const
{
    return !pnlTop->isHidden();
}

QString Tolewordfm::Caption() const
{
    return pnlTop->text();
}

}  // namespace praxel
