/*
 * Drives the main window built by hand rather than through the fixture: each test gets a new
 * MeasurementDocument, a ProgramWindows over it with scripted prompts and a fixed clock, and a
 * shown WindowUnderTest over those windows. The checks read the menus' captions and the state
 * before any data, load rows straight into the document and show them as an opened file would,
 * switch views against a user's zoom, send a status tip as a menu hover does, download from a
 * simulated instrument after opening a file, and open the About window twice. The windows hold the
 * document by reference, so init, cleanup and the member order all destroy them before it.
 */
#include "charts/chart.h"
#include "common/clock.h"
#include "device/com_port.h"
#include "device/device_probe.h"
#include "device/instrument_session.h"
#include "shell/about_window.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/panel.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/shown_text.h"
#include "support/sim_process.h"
#include "support/test_files.h"

#include <qcustomplot.h>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Captions as shown, separators skipped, so the lists below compare only the items a user sees.
QStringList captionsOf(const QList<QAction*>& actions)
{
  QStringList out;
  for (QAction* a : actions)
    if (!a->isSeparator())
      out << shownText(a->text());
  return out;
}

// n counts in rows 2..n+1, no separators.
QVector<GridRow> countRows(int n)
{
  // Row 0 gets the time and Br headers, row 1 stays empty where a Return row would be, and rows
  // 2..n+1 hold counts numbered by countNumberCell at 10:00:00, each reading 05,43; countRows(99)
  // has 101 rows.
  QVector<GridRow> rows(n + 2);
  rows[0].cell = {TimeHeader, BrHeader};
  for (int r = 2; r < n + 2; ++r)
    rows[r].cell = {MeasurementGrid::countNumberCell(r, QStringLiteral("10:00:00")),
                    QStringLiteral("05,43")};
  return rows;
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init()
  {
    // Form first, then windows, then the document is replaced: the form uses the windows and the
    // windows the document, so replacing the document earlier would leave them holding a destroyed
    // one.
    m_form.reset();
    m_windows.reset();
    m_document = std::make_unique<MeasurementDocument>();
    m_windows = std::make_unique<ProgramWindows>(*m_document, m_prompts, m_clock);
    m_form = std::make_unique<WindowUnderTest>(*m_windows);
    m_form->show();
  }
  void cleanup()
  {
    // The document stays until the next init or the test object's end, where the member order
    // destroys it last.
    m_form.reset();
    m_windows.reset();
  }

  void captionAndMenus()
  {
    QCOMPARE(m_form->window().windowTitle(), QStringLiteral("RZ-37m connect"));
    QCOMPARE(captionsOf(m_form->window().menuBar()->actions()),
             (QStringList{"File", "Edit", "View", "Linear", "3D", "Math", "Help"}));
    QCOMPARE(
        captionsOf(m_form->MainFile->actions()),
        (QStringList{"Receive data", "Open file", "Save...", "Recent files", "Survey details...",
                     "Compare with...", "End comparison", "Inspection report...", "Exit"}));
    QCOMPARE(captionsOf(m_form->N13->actions()), (QStringList{"All data", "Only visible data"}));
    QCOMPARE(captionsOf(m_form->MainEdit->actions()), (QStringList{"Undo", "Redo"}));
    QCOMPARE(captionsOf(m_form->ViewGroup->actions()),
             (QStringList{"Linear chart", "Circular chart", "Contour plot 3x12",
                          "Contour plot 6x12", "3D surface 3x12", "3D surface 6x12",
                          "Contour (custom)", "Surface (custom)"}));
    QCOMPARE(shownText(m_form->N33->text()), QStringLiteral("Remove the trend"));
    QCOMPARE(shownText(m_form->Converttostress1->text()),
             QStringLiteral("Convert to stress (MPa)"));
    QCOMPARE(shownText(m_form->Openstressdatabase1->text()),
             QStringLiteral("Open the stress database"));
    QCOMPARE(captionsOf(m_form->PopupMenu2->actions()),
             (QStringList{"Load file", "Delete file", "Delete all"}));
  }

  void initialState()
  {
    WindowUnderTest& f = *m_form;
    QVERIFY(!f.N13->isEnabled());
    QVERIFY(f.N21->isChecked());
    QVERIFY(f.N31->isChecked());
    for (QAction* a :
         {f.N32, f.N35, f.N3D1, f.G1, f.N8, f.N34, f.Linesbyrecord1, f.N33, f.Converttostress1})
      QVERIFY2(!a->isChecked(), qPrintable(a->text()));
    QVERIFY(!f.StringGrid1->isEnabled());
    QCOMPARE(f.Grid.cell(0, 0), QStringLiteral(" File name"));
    QVERIFY(!f.document().hasMeasurements());
    QCOMPARE(f.Analysis().records, 0);
    // With no records the navigator's maximum is still 1.
    QCOMPARE(f.ScrollBar7->maximum(), 1);
    QCOMPARE(f.session().selectedPort(), QStringLiteral("No port selected"));
    QCOMPARE(f.session().dialogueState(), 2);
    QCOMPARE(f.Chart1->titleText(), QStringLiteral("         Br, mT"));
    QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
    QCOMPARE(f.Chart1->bottomAxis().maximum(), 100.0);
    QCOMPARE(f.Chart1->leftAxis().maximum(), 20.0);
    QVERIFY(f.Chart2->isHidden());
    QVERIFY(f.Chart3->isHidden());
    QVERIFY(f.Panel21->isHidden());
  }

  void enterMeasurementMode_data()
  {
    QTest::addColumn<int>("counts");
    QTest::addColumn<double>("xMax");
    // 99 counts give an axis of 0..100 and 100 counts give 0..101, one past the last count in both
    // rows.
    QTest::newRow("99 counts") << 99 << 100.0;
    QTest::newRow("100 counts") << 100 << 101.0;
  }
  void enterMeasurementMode()
  {
    QFETCH(int, counts);
    QFETCH(double, xMax);
    WindowUnderTest& f = *m_form;
    // An unrelated range set first, so the checks below show that loading resets the axis.
    f.Chart1->bottomAxis().setRange(300, 400);
    f.document().loadMeasurements(countRows(counts), DataOrigin());
    f.Windows.showLoadedMeasurements(QStringLiteral("data.csv    Records count: 1"));
    QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
    QCOMPARE(f.Chart1->bottomAxis().maximum(), xMax);
    QCOMPARE(f.Analysis().records, 1);
    QVERIFY(f.document().hasMeasurements());
    QVERIFY(f.N13->isEnabled());
    QVERIFY(f.Grid.rangeSelect());
    // Loaded rows have no Return row, so row 1 is hidden.
    QVERIFY(f.Grid.isRowHidden(1));
    QCOMPARE(f.StringGrid1->popupMenu(), f.PopupMenu1);
    QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("data.csv    Records count: 1"));
    QVERIFY(f.ScrollBar7->isEnabled());
    QCOMPARE(f.ScrollBar7->maximum(), 1);
    QCOMPARE(f.ScrollBar7->value(), 1);
  }

  void clickingTheShownViewKeepsTheZoom()
  {
    WindowUnderTest& f = *m_form;
    f.Chart1->bottomAxis().setRange(0, 100);
    // The plot's own axis is changed, not the chart's, so only a layout applied again can restore
    // it.
    f.Chart1->plot()->xAxis->setRange(10, 20);  // as a user's rectangle leaves it
    // Choosing the view already shown must leave the zoom as it is.
    f.N21->trigger();
    QVERIFY(f.N21->isChecked());
    QCOMPARE(f.Chart1->plot()->xAxis->range().upper, 20.0);
    f.N22->trigger();
    f.N21->trigger();  // back to the linear view: its layout undoes the zoom
    QVERIFY(f.N21->isChecked());
    QCOMPARE(f.Chart1->plot()->xAxis->range().upper, 100.0);
  }

  void menuHoverKeepsTheStatusText()
  {
    WindowUnderTest& f = *m_form;
    f.StatusBar1->showMessage(QStringLiteral("data.csv    Records count: 3"));
    // Qt's main window puts a status tip's text on its status bar, so this empty tip would clear
    // the message unless the window keeps it.
    QStatusTipEvent tip{QString()};  // what a menu item under the mouse sends
    QApplication::sendEvent(&f.window(), &tip);
    QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("data.csv    Records count: 3"));
  }

  // A file opened before hides the grid's "Return" row; the file downloaded
  // after it from the simulated instrument keeps the row to go back by.
  void downloadKeepsReturnRowVisible()
  {
    WindowUnderTest& f = *m_form;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString opened = folder.filePath(QStringLiteral("opened.csv"));
    // Two counts in an opened file, which hides row 1.
    putFile(opened, countLine(0, "05,43") + countLine(1, "05,50"));
    f.openFile(opened);
    QVERIFY(f.document().hasMeasurements());
    QVERIFY(f.Grid.isRowHidden(1));

    const QString memory = folder.filePath(QStringLiteral("instrument"));
    QVERIFY(QDir().mkpath(memory));
    putFile(memory + QStringLiteral("/A.csv"), countLine(0, "05,43") + countLine(1, "03,30"));
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--files"), memory}));
    f.session().port().setBaudRate(br115200);  // as the device list's probe leaves it
    // Lists the simulator's path as the instrument, with a date and time string.
    f.listInstrument(sim.path(), QStringLiteral("10.12.2026  10:00:00"));
    f.Form3()->StringGrid1->setCurrentCell(0, 0);
    f.Form3()->StringGrid1SelectCell(1);
    f.Form3()->Button1->click();  // Connect
    // Connecting lists the instrument's one file under its padded name and drops the measurements
    // opened before.
    QTRY_COMPARE(f.Grid.cell(1, 0), QStringLiteral("A        .csv"));
    QVERIFY(!f.document().hasMeasurements());

    f.activateGridRow(1);  // download A
    QTRY_VERIFY(f.document().hasMeasurements());
    QCOMPARE(f.Grid.cell(1, 0), QStringLiteral("Return"));
    QVERIFY(!f.Grid.isRowHidden(1));
    // Disconnected here, before sim is destroyed at the end of the test.
    f.session().disconnectInstrument();
  }

  void aboutActsAsModalAndIsKept()
  {
    WindowUnderTest& f = *m_form;
    TForm2& about = *f.About();
    about.restyleAsAbout();  // as the start-up leaves its splash
    f.N44->trigger();
    QVERIFY(about.isVisible());
    // While About is shown the main window is disabled, which is how it acts as modal.
    QVERIFY(!f.window().isEnabled());
    QVERIFY(about.Label1->text().startsWith(QStringLiteral("Stressed state of steel\n")));
    // A fixed dialog: its caption alone, a close box, nothing to minimise or maximise.
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    about.close();
    QVERIFY(!about.isVisible());
    // Closing it gives the main window back; the same object is shown again below.
    QVERIFY(f.window().isEnabled());
    f.N44->trigger();  // shown again from the same window
    QVERIFY(about.isVisible());
    about.close();
  }

 private:
  ScriptedPrompts m_prompts;
  // A fixed time, so every test reads the same clock.
  FixedClock m_clock{QDateTime(QDate(2026, 12, 10), QTime(10, 0))};
  std::unique_ptr<MeasurementDocument> m_document;  // outlives the windows
  std::unique_ptr<ProgramWindows> m_windows;
  std::unique_ptr<WindowUnderTest> m_form;
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
