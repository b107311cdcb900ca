#include "analysis/test_statistics_grid.h"
#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "device/file_exchange.h"
#include "shell/grid_view.h"
#include "shell/panel.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Markers = 2;  // Chart1's selection series

// Record 1: rows 2..6 (04,00 .. 08,00); separator in row 7; record 2: rows
// 8..10 (10,00 11,00 12,00); separator in row 11; record 3: row 12 (05,43).
QStringList threeRecords()
{
  return {"04,00", "05,00", "06,00", "07,00", "08,00", "", "10,00", "11,00", "12,00", "", "05,43"};
}

QString caption(int records)
{
  return QStringLiteral(" Record                    of ") + QString::number(records);
}

QList<double> xsOf(const ChartSeries* s)
{
  QList<double> xs;
  for (int i = 0; i < s->count(); ++i)
    xs << s->x(i);
  return xs;
}

}  // namespace

class TestCountEditingWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void insertAndDelete_data();
  void insertAndDelete();
  void deleteBringsTheNavigatorDownOnce();
  void emptyRecordAfterInsertHasAValidAxis();
  void deleteBelowTheStretchedMinimum();
  void nothingOutsideMeasurements_data();
  void nothingOutsideMeasurements();
  void selectOnGraph();
  void stretchOverTheSelection();
  void stretchOverSeparatorsOnly();
  void averageLineFollowsTheStretch();
  void statusBarFollowsTheRecordCount_data();
  void statusBarFollowsTheRecordCount();
  void stretchOnlyInLinearAndCircularViews();
  void displayAllCounts();
  void realPopupMenu();
  void mouseSelectsWholeRowRanges();
  void hiddenCircularChartDrawsTheEditWhenShown();

 private:
  void load(const QStringList& cells);
  void select(int top, int bottom) { m_form->StringGrid1->selectGridRows(top, bottom); }

  QTemporaryDir m_dir;
  MainWindowFixture m_window;
  ScriptedPrompts& m_prompts = m_window.prompts;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
};

void TestCountEditingWindow::initTestCase()
{
  QVERIFY(m_dir.isValid());
  ProgramFolder::setOverride(m_dir.path());
}

void TestCountEditingWindow::init()
{
  m_window.start();
}

void TestCountEditingWindow::cleanup()
{
  m_window.stop();
}

void TestCountEditingWindow::load(const QStringList& cells)
{
  m_form->StringGrid1->setEnabled(true);
  m_window.load(cells);
}

void TestCountEditingWindow::insertAndDelete_data()
{
  QTest::addColumn<int>("counts");  // counts of one record before
  QTest::addColumn<bool>("insert");
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("bottom");
  QTest::addColumn<int>("records");
  QTest::addColumn<double>("bottomMax");

  QTest::newRow("insert at the second count") << 24 << true << 3 << 3 << 2 << 100.0;
  QTest::newRow("insert from the return row") << 24 << true << 1 << 5 << 2 << 100.0;
  QTest::newRow("insert in a long file") << 150 << true << 60 << 70 << 2 << 151.0;
  QTest::newRow("delete five counts") << 24 << false << 5 << 9 << 1 << 100.0;
  QTest::newRow("delete in a long file") << 150 << false << 2 << 2 << 1 << 149.0;
  QTest::newRow("delete past the end") << 24 << false << 20 << 25 << 1 << 100.0;
}

void TestCountEditingWindow::insertAndDelete()
{
  QFETCH(int, counts);
  QFETCH(bool, insert);
  QFETCH(int, top);
  QFETCH(int, bottom);
  QFETCH(int, records);
  WindowUnderTest& f = *m_form;
  load(repeatedCells(counts, QStringLiteral("05,00")));
  select(top, bottom);
  (insert ? f.MenuItem16 : f.MenuItem17)->trigger();

  QCOMPARE(f.Analysis().records, records);
  QCOMPARE(f.Grid.countRecords(), records);
  QCOMPARE(f.ScrollBar7->maximum(), records);
  QCOMPARE(f.Panel21->caption(), caption(records));
  QTEST(f.Chart1->bottomAxis().maximum(), "bottomMax");
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
  // Every count numbered by its row; the linear chart rebuilt from the grid.
  for (int r = 2; r < f.Grid.RowCount(); ++r)
    if (!f.Grid.cell(r, 1).isEmpty())
      QCOMPARE(f.Grid.cell(r, 0), MeasurementGrid::countNumberCell(r, QStringLiteral("10:00:00")));
  QCOMPARE(f.LinearSeries(0)->count(), f.Grid.RowCount() - 1);
  QCOMPARE(f.Grid.RowCount(),
           counts + 2 + (insert ? 1 : -(std::min(bottom, counts + 1) - top + 1)));
}

void TestCountEditingWindow::deleteBringsTheNavigatorDownOnce()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.N35->trigger();
  f.ScrollBar7->setValue(3);
  QCOMPARE(f.Panel23->caption(), QStringLiteral("Range [11..11]  L=1"));
  QSignalSpy moved(f.ScrollBar7, &QScrollBar::valueChanged);

  select(10, 11);  // the last count of record 2 and the separator after it
  f.MenuItem17->trigger();

  // The position came down with the maximum without a display of its own; the
  // one display at the end shows the joined last record.
  QCOMPARE(moved.count(), 0);
  QCOMPARE(f.ScrollBar7->maximum(), 2);
  QCOMPARE(f.ScrollBar7->value(), 2);
  QCOMPARE(f.Panel22->caption(), QStringLiteral("2"));
  QCOMPARE(f.Panel21->caption(), caption(2));
  QCOMPARE(f.Panel23->caption(), QStringLiteral("Range [7..9]  L=3"));
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 7.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), 9.0);
}

void TestCountEditingWindow::emptyRecordAfterInsertHasAValidAxis()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.N35->trigger();
  select(7, 7);  // on the separator: two in a row, an empty record 2
  f.MenuItem16->trigger();
  QCOMPARE(f.Analysis().records, 4);
  f.ScrollBar7->setValue(2);
  QCOMPARE(f.Panel23->caption(), QStringLiteral("Range [7..7]  L=0"));
  QVERIFY(f.Chart1->bottomAxis().minimum() <= f.Chart1->bottomAxis().maximum());
  QVERIFY(f.Chart1->leftAxis().minimum() < f.Chart1->leftAxis().maximum());
}

void TestCountEditingWindow::deleteBelowTheStretchedMinimum()
{
  WindowUnderTest& f = *m_form;
  load(repeatedCells(300, QStringLiteral("05,00")));
  select(250, 290);
  f.MenuItem11->trigger();
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 249.0);
  select(100, 301);
  f.MenuItem17->trigger();
  QCOMPARE(f.Grid.RowCount(), 100);
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), 100.0);
}

void TestCountEditingWindow::nothingOutsideMeasurements_data()
{
  QTest::addColumn<QString>("state");
  QTest::newRow("file list") << "file list";
  QTest::newRow("download under way") << "download";
}

void TestCountEditingWindow::nothingOutsideMeasurements()
{
  QFETCH(QString, state);
  WindowUnderTest& f = *m_form;
  if (state == QStringLiteral("file list")) {
    QVector<GridRow> rows(4);
    rows[0].cell = {FileNameHeader, SizeHeader};
    rows[1].cell = {QStringLiteral("FILE00001.csv"), QStringLiteral("120")};
    rows[2].cell = {QStringLiteral("FILE00002.csv"), QStringLiteral("")};
    f.Grid.replaceRows(rows);
  } else {
    // A file was asked for: the popup and the flag are those of measurements,
    // the grid still holds the directory.
    load(threeRecords());
    f.Grid.setCell(0, 0, FileNameHeader);
    f.session().exchange().begin(FileExchange::Request::Content, [] {});
  }
  const QVector<GridRow> before = f.Grid.rows();
  const int records = f.Analysis().records;
  for (QAction* a : {f.MenuItem11, f.MenuItem13, f.MenuItem16, f.MenuItem17}) {
    select(2, 3);
    a->trigger();
  }
  QCOMPARE(f.Grid.RowCount(), before.size());
  for (int r = 0; r < before.size(); ++r)
    QCOMPARE(f.Grid.cell(r, 0), before[r].cell[0]);
  QCOMPARE(f.Analysis().records, records);
  // No markers drawn: the chart has no marker series yet, or an empty one.
  const ChartSeries* marks = f.LinearSeries(Markers);
  QVERIFY(marks == nullptr || marks->count() == 0);
  if (f.session().exchange().underWay())
    f.session().exchange().finish();
}

void TestCountEditingWindow::selectOnGraph()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.N31->trigger();  // dots off: marking shows the markers all the same
  ChartSeries* marks = f.LinearSeries(Markers);
  QVERIFY(!marks->isActive());

  select(4, 8);  // three counts, the separator in row 7, one count
  f.MenuItem13->trigger();
  select(1, 5);  // overlaps: rows 2..5, of which 4 and 5 are marked
  f.MenuItem13->trigger();
  QVERIFY(marks->isActive());
  QList<double> xs = xsOf(marks);
  std::sort(xs.begin(), xs.end());
  QCOMPARE(xs, (QList<double>{1, 2, 3, 4, 5, 7}));
  for (int i = 0; i < marks->count(); ++i)
    QCOMPARE(marks->y(i), f.LinearSeries(0)->y(static_cast<int>(marks->x(i))));

  select(5, 8);
  f.MenuItem14->trigger();
  xs = xsOf(marks);
  std::sort(xs.begin(), xs.end());
  QCOMPARE(xs, (QList<double>{1, 2, 3}));

  f.MenuItem15->trigger();
  QCOMPARE(marks->count(), 0);
}

void TestCountEditingWindow::stretchOverTheSelection()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.N35->trigger();
  QVERIFY(f.Panel21->isVisible());
  select(5, 9);  // 07,00 08,00, separator, 10,00 11,00
  f.MenuItem11->trigger();

  QVERIFY(!f.N35->isChecked());
  QVERIFY(!f.Panel21->isVisible());
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 4.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), 8.0);
  QCOMPARE(f.Chart1->leftAxis().minimum(), 6.0);
  QCOMPARE(f.Chart1->leftAxis().maximum(), 12.0);
  QCOMPARE(f.Analysis().shownStatistics().mean, 9.0);
  QCOMPARE(f.Label2->text(),
           QStringLiteral("Br max =11,00 mT \nBr avg =9,00 mT \nBr min =7,00 mT "));
  // The line keeps one point per row, no extra null points for the separator.
  QCOMPARE(f.LinearSeries(0)->count(), f.Grid.RowCount() - 1);
  // Four counts in five rows: the separator leaves its share of the circle empty.
  const ChartSeries* values = f.CircularSeries(0);
  QCOMPARE(values->count(), 4);
  QCOMPARE((QList<double>{values->x(0), values->x(1), values->x(2), values->x(3)}),
           (QList<double>{0, 72, 216, 288}));
  QCOMPARE(values->label(3), QStringLiteral("11,00"));
  QCOMPARE(f.CircularSeries(1)->count(), 4);
  QCOMPARE(f.CircularSeries(1)->y(0), 9.0);
}

void TestCountEditingWindow::stretchOverSeparatorsOnly()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  select(7, 7);
  f.MenuItem11->trigger();
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 6.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), 6.0);
  QVERIFY(f.Chart1->leftAxis().minimum() < f.Chart1->leftAxis().maximum());
  QCOMPARE(f.CircularSeries(0)->count(), 0);
}

// The dotted average line, the statistics label and the mean circle tell the
// same mean: the selection's after a stretch, each record's again once the
// records are arranged.
void TestCountEditingWindow::averageLineFollowsTheStretch()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.N32->trigger();  // "Show average"
  const ChartSeries* average = f.LinearSeries(3);
  select(5, 9);  // 07,00 08,00, separator, 10,00 11,00: mean 9,00
  f.MenuItem11->trigger();
  QVERIFY(f.Label2->text().contains(QStringLiteral("avg =9,00")));
  QList<double> drawn;
  for (int i = 0; i < average->count(); ++i) {
    const double x = average->x(i);
    if (x < f.Chart1->bottomAxis().minimum() || x > f.Chart1->bottomAxis().maximum() ||
        average->isNull(i))
      continue;
    drawn << x;
    QCOMPARE(average->y(i), 9.0);
  }
  QCOMPARE(drawn, (QList<double>{4, 5, 7, 8}));  // the separator's x is a gap

  f.N35->trigger();  // back to record 1 of 04,00 .. 08,00: mean 6,00
  QVERIFY(f.Label2->text().contains(QStringLiteral("avg =6,00")));
  for (int i = 0; i < average->count(); ++i)
    if (average->x(i) >= 1 && average->x(i) <= 5)
      QCOMPARE(average->y(i), 6.0);
  QCOMPARE(average->count(), f.Grid.RowCount() - 1);
}

// The status bar's "Records count" is the navigator's "of N" after an edit.
void TestCountEditingWindow::statusBarFollowsTheRecordCount_data()
{
  QTest::addColumn<bool>("insert");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("records");
  QTest::newRow("separator inserted") << true << 3 << 4;
  QTest::newRow("separator deleted") << false << 7 << 2;
}

void TestCountEditingWindow::statusBarFollowsTheRecordCount()
{
  QFETCH(bool, insert);
  QFETCH(int, row);
  QFETCH(int, records);
  WindowUnderTest& f = *m_form;
  const QString path = m_dir.filePath(QStringLiteral("three.csv"));
  QByteArray bytes;
  const QStringList cells = threeRecords();
  for (int i = 0; i < cells.size(); ++i)
    bytes +=
        cells[i].isEmpty() ? QByteArray("              \r\n") : countLine(i, cells[i].toUtf8());
  putFile(path, bytes);
  f.openFile(path);
  QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("three.csv    Records count: 3"));

  select(row, row);
  (insert ? f.MenuItem16 : f.MenuItem17)->trigger();
  QCOMPARE(f.Panel21->caption(), caption(records));
  QCOMPARE(f.StatusBar1->currentMessage(),
           QStringLiteral("three.csv    Records count: ") + QString::number(records));
}

void TestCountEditingWindow::stretchOnlyInLinearAndCircularViews()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.N35->trigger();
  f.N23->trigger();  // a contour view
  const double bottomMax = f.Chart1->bottomAxis().maximum();
  const QString label = f.Label2->text();
  select(2, 4);
  f.MenuItem11->trigger();
  QVERIFY(!f.N35->isChecked());
  QCOMPARE(f.Chart1->bottomAxis().maximum(), bottomMax);
  QCOMPARE(f.Label2->text(), label);
}

void TestCountEditingWindow::displayAllCounts()
{
  WindowUnderTest& f = *m_form;
  load(repeatedCells(150, QStringLiteral("05,00")));
  select(10, 20);
  f.MenuItem11->trigger();
  f.MenuItem12->trigger();
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), 151.0);
  QCOMPARE(f.Chart1->leftAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->leftAxis().maximum(), 20.0);
  QCOMPARE(f.Chart2->leftAxis().maximum(), 20.0);
  QCOMPARE(f.Analysis().shownStatistics().mean, 5.0);
}

void TestCountEditingWindow::realPopupMenu()
{
  // The user's way: a right click on the grid opens PopupMenu1, a click on
  // "Insert separator" in it inserts.
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  select(3, 3);
  QWidget* viewport = f.StringGrid1->viewport();
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 10),
                          viewport->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(viewport, &right);
  QTRY_VERIFY(f.PopupMenu1->isVisible());
  QTest::mouseClick(f.PopupMenu1, Qt::LeftButton, {},
                    f.PopupMenu1->actionGeometry(f.MenuItem16).center());
  QTRY_COMPARE(f.Analysis().records, 4);
  QCOMPARE(f.Grid.cell(3, 1), QString());
  QCOMPARE(f.Grid.cell(4, 1), QStringLiteral("05,00"));
  QVERIFY(!f.PopupMenu1->isVisible());
}

void TestCountEditingWindow::mouseSelectsWholeRowRanges()
{
  // A click and a shift-click select the rows between, whole; the delete then
  // takes exactly those rows.
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  QWidget* viewport = f.StringGrid1->viewport();
  auto rowCentre = [&f](int gridRow, int column) {
    return f.StringGrid1->visualRect(f.StringGrid1->model()->index(gridRow - 1, column)).center();
  };
  QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(4, 1));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowCentre(8, 0));
  QCOMPARE(f.StringGrid1->selectionTop(), 4);
  QCOMPARE(f.StringGrid1->selectionBottom(), 8);
  QCOMPARE(f.StringGrid1->selectionModel()->selectedRows().size(), 5);
  f.MenuItem17->trigger();
  QCOMPARE(f.Analysis().records, 2);
  QCOMPARE(f.Grid.cell(3, 1), QStringLiteral("05,00"));
  QCOMPARE(f.Grid.cell(4, 1), QStringLiteral("11,00"));
  QCOMPARE(f.Grid.cell(4, 0), QStringLiteral("3) 10:00:00"));
}

QTEST_MAIN(TestCountEditingWindow)
// The circular chart hidden by the linear view is not redrawn by an edit there;
// the circular view then shows the edited data, drawn once.
void TestCountEditingWindow::hiddenCircularChartDrawsTheEditWhenShown()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  f.viewAction(ViewKind::Circular)->trigger();
  QCoreApplication::processEvents();
  const QImage unedited = f.Chart2->grab().toImage();
  f.viewAction(ViewKind::Linear)->trigger();
  QCoreApplication::processEvents();
  QVERIFY(!f.Chart2->isVisible());
  const int drawn = f.Chart2->drawCount();

  select(3, 3);  // 05,00 of record 1
  f.MenuItem17->trigger();
  QCoreApplication::processEvents();
  QCOMPARE(f.Chart2->drawCount(), drawn);
  QVERIFY(f.Chart2->needsReplot());

  f.viewAction(ViewKind::Circular)->trigger();
  QCoreApplication::processEvents();
  QVERIFY(f.Chart2->isVisible());
  QVERIFY(!f.Chart2->needsReplot());
  QCOMPARE(f.Chart2->drawCount(), drawn + 1);
  const QImage edited = f.Chart2->grab().toImage();
  QVERIFY(edited != unedited);
  // What is on screen is the chart of the data as it now is: drawing it
  // afresh changes nothing.
  f.Chart2->replot();
  QCOMPARE(f.Chart2->grab().toImage(), edited);
}

#include "test_count_editing_window.moc"
