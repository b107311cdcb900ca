#pragma once
// The main window's controls as a test reaches them: found by their object
// names (the form's names), the way a user's accessibility tool would, so that
// tests drive the real window without reaching into it.

#include "analysis/view_options.h"
#include "charts/chart.h"
#include "common/memory_probe.h"
#include "data/measurement_document.h"
#include "device/device_probe.h"
#include "device/instrument_session.h"
#include "shell/about_window.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/main_window_controls.h"
#include "shell/panel.h"
#include "shell/program_windows.h"
#include "shell/stress_db_window.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

struct MainWindowUi {
  explicit MainWindowUi(QWidget& window) : Window(&window)
  {
#define FIND_CONTROL(Type, Name) Name = find<Type>(window, #Name);
    MAIN_WINDOW_CONTROLS(FIND_CONTROL)
#undef FIND_CONTROL
  }

  QWidget* Window;
#define DECLARE_CONTROL(Type, Name) Type* Name = nullptr;
  MAIN_WINDOW_CONTROLS(DECLARE_CONTROL)
#undef DECLARE_CONTROL

 private:
  // A control missing by its name is a broken test set-up, not a failed
  // check: stop at once with the name.
  template <class T>
  static T* find(QWidget& window, const char* name)
  {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control) {
      std::fprintf(stderr, "The main window has no control named %s\n", name);
      std::abort();
    }
    return control;
  }
};

// The program's windows as a test drives them: the main window's controls by
// name, and what a user sees through them (the document, the instrument
// session, the analysis the views show) and the other windows.
class WindowUnderTest : public MainWindowUi {
 public:
  explicit WindowUnderTest(ProgramWindows& windows)
      : MainWindowUi(windows.mainWindow()), Windows(windows), Grid(windows.document().grid())
  {
  }

  ProgramWindows& Windows;
  MeasurementGrid& Grid;  // the document's grid

  QMainWindow& window() { return Windows.mainWindow(); }
  MeasurementDocument& document() { return Windows.document(); }
  InstrumentSession& session() { return Windows.session(); }
  const MeasurementAnalysis& Analysis() const { return Windows.analysis(); }
  const StressLaw& Stress() { return document().options().law; }
  TForm2* About() { return &Windows.about(); }
  TForm3* Form3() { return &Windows.deviceDialog(); }
  TForm4* Form4() { return &Windows.stressDatabase(); }

  // The series of the linear chart (0 line, 1 dots, 2 selection markers, 3
  // average line) and of the circular chart (0 values, 1 mean).
  ChartSeries* LinearSeries(int index) { return Chart1->series(index); }
  ChartSeries* CircularSeries(int index) { return Chart2->series(index); }

  // A double-click (or Enter) on a row of the measurement grid.
  void activateGridRow(int row)
  {
    StringGrid1->selectGridRows(row, row);
    Q_EMIT StringGrid1->rowActivated(row);
  }
  void openFile(const QString& path) { Windows.openFile(path); }

  // The device dialog's first row: an RZ-37m on port, as the device list's
  // probe finds one (its clock read as clockText), ready for Connect.
  void listInstrument(const QString& port,
                      const QString& clockText = QStringLiteral("03.03.2024  09:05:07"))
  {
    PortProbeResult found;
    found.device = QStringLiteral(" RZ-37m  SN00417");
    found.port = port;
    found.clock = clockText;
    found.clockAnswered = true;
    Form3()->devices().setResult(0, found);
  }

  // The view of the checked View item (each item carries its view), and the
  // item of a view.
  ViewKind checkedView() const { return ViewGroup->checkedAction()->data().value<ViewKind>(); }
  QAction* viewAction(ViewKind view) const
  {
    for (QAction* a : ViewGroup->actions())
      if (a->data().value<ViewKind>() == view)
        return a;
    return nullptr;
  }
  void show() { window().show(); }
  bool close() { return window().close(); }

  // Opening a large file in the background (openFile waits for it).
  bool openingFile() const { return Windows.openingFile(); }
  void setMemoryProbe(std::unique_ptr<MemoryProbe> probe)
  {
    Windows.setMemoryProbe(std::move(probe));
  }
  void setOneStepOpenBytes(qint64 bytes) { Windows.setOneStepOpenBytes(bytes); }
  void setOpeningGate(std::function<void()> gate) { Windows.setOpeningGate(std::move(gate)); }
};
