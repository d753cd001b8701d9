#include "ui/Editmode.h"

#include "ui/Doccontent.h"
#include "ui/dfmPraxelmain.h"

namespace praxel {

TEditMode::TEditMode(TPraxelmainfm& window) : QObject(&window), window_(window)
{
}

void TEditMode::BeginEditDoc()
{
}

void TEditMode::EndEditDoc()
{
}

void TEditMode::AskSaveModifiedDoc(TDocContent& /*content*/, QTreeView* /*view*/, TOleContainer& /*container*/)
{
}

void TEditMode::SaveCurrentDoc(TDocContent& /*content*/)
{
}

}  // namespace praxel
