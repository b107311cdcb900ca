// The Math menu's options, "Remove the trend" and "Convert to stress (MPa)",
// and how the window shows the document's options. A click sets the option on
// the document (the menu has already inverted the check mark); the document's
// signal puts every check mark and bar where its options are.

#include "charts/chart.h"
#include "shell/main_window.h"
#include "shell/view_rebuild.h"

#include <QAction>
#include <QActionGroup>
#include <QScrollBar>

namespace {
const QString StressTitle = QStringLiteral("         S, MPa");
const QString BrTitle = QStringLiteral("         Br, mT");
const QString StressChangeTitle = QStringLiteral("         \u0394S, MPa");
const QString BrChangeTitle = QStringLiteral("         \u0394Br, mT");
}  // namespace

void TForm1::N33Click()
{
  // The grid is never changed: the trend is taken out while the views fill.
  document().setRemoveTrend(N33->isChecked());
  rebuild().afterTrendOption();
}

void TForm1::Converttostress1Click()
{
  document().setStress(Converttostress1->isChecked());
  rebuild().afterStressOption();
}

void TForm1::ShowLinearTitle()
{
  const bool stress = document().options().stress;
  if (ShowingChange())
    Chart1->setTitleText(stress ? StressChangeTitle : BrChangeTitle);
  else
    Chart1->setTitleText(stress ? StressTitle : BrTitle);
}

void TForm1::ShowOptions()
{
  const MeasurementOptions& o = document().options();
  N33->setChecked(o.removeTrend);
  Converttostress1->setChecked(o.stress);
  ShowLinearTitle();
  N34->setChecked(o.transpose);
  Linesbyrecord1->setChecked(o.linesByRecord);
  N35->setChecked(o.arrangeByRecord);
  if (QAction* item = viewAction(o.view))
    item->setChecked(true);
  // A bar that moves runs its handler, as a user's move would; ScrollBar5 and
  // ScrollBar9 count from their far end.
  ScrollBar6->setValue(o.grid.x);
  ScrollBar5->setValue(101 - o.grid.y);
  ScrollBar8->setValue(o.grid.dx);
  ScrollBar9->setValue(100 - o.grid.dy);
}
