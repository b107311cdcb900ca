// The main window's side of the device link: opening the device dialog and
// clearing the views before an exchange with an instrument.

#include "charts/chart.h"
#include "common/prompts.h"
#include "device/instrument_session.h"
#include "shell/device_dialog.h"
#include "shell/main_window.h"
#include "shell/panel.h"

#include <QMenu>
#include <QScrollBar>
#include <QTimer>

void TForm1::N11Click()
{
  Form3->showAtMainWindowCentre();
  Form3->RefreshDeviceList(0);
  // The probe left the port closed and named after the last port it asked.
  const QString failure = m_session->reopen();
  if (!failure.isEmpty())
    prompts().message(failure, QStringLiteral("Connect to device"), Prompts::Icon::Error);
  Form3->Timer1->start();
}

void TForm1::ClearViews()
{
  // The record shown goes with the records: never "Record 4 of 1".
  ShowNoRecords();

  Chart1->undoZoom();
  for (int i = 0; i <= 3; ++i)
    LinearSeries(i)->clear();
  Chart2->undoZoom();
  CircularSeries(0)->clear();
  CircularSeries(1)->clear();
  // One point far outside the axis keeps the empty circular chart drawn.
  CircularSeries(0)->add(0, 999);

  Chart1->leftAxis().setRange(0, 20);
  Chart2->leftAxis().setRange(0, 20);
  Chart1->bottomAxis().setRange(0, 100);
}
