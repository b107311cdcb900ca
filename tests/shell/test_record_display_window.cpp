/*
 * Tests the record display of the main window: moving through records with the navigator scroll
 * bar, turning "Arrange by record" on and off, switching series, picking colours, the stress and
 * trend options, how the navigator texts are laid out, and whether the window and rz37m-tool give
 * the same results. Each test uses the window held by MainWindowFixture, started in init and
 * stopped in cleanup. The program folder points at one temporary directory for the whole run. Data
 * comes in as grid cells through load, or as a file written out and then opened. Colour answers
 * come from the ScriptedPrompts queue.
 */
#include "analysis/test_statistics_grid.h"
#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "shell/panel.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/shown_text.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Record 1: 24 counts from 05,00 to 07,30 in rows 2..25; separator in row 26;
// record 2: twelve counts 10,00 .. 15,50 in rows 27..38; record 3: one count.
QStringList threeRecords()
{
  QStringList cells;
  // Each value is 5 + i × 0,10, zero-padded to two digits on each side: i=13 gives 5 + 1 and 3 ×
  // 10, so "06,30".
  for (int i = 0; i < 24; ++i)
    cells << QStringLiteral("%1,%2")
                 .arg(5 + i / 10, 2, 10, QLatin1Char('0'))
                 .arg(i % 10 * 10, 2, 10, QLatin1Char('0'));
  cells << QString();
  // Counts rise by 0,50: i=5 gives 10 + 2 and 50, so "12,50".
  for (int i = 0; i < 12; ++i)
    cells << QStringLiteral("%1,%2")
                 .arg(10 + i / 2, 2, 10, QLatin1Char('0'))
                 .arg(i % 2 ? 50 : 0, 2, 10, QLatin1Char('0'));
  // An empty cell closes record 2, and the single count forms record 3 with no separator after it.
  cells << QString() << QStringLiteral("05,43");
  return cells;
}

// What rz37m-tool prints for `args`, line by line.
QStringList toolLines(const QStringList& args)
{
  // Runs the tool from the build's bin directory and waits up to 30 s. A timeout or a nonzero exit
  // gives an empty list, so a caller's value(0) is empty and its comparison fails instead of
  // crashing. Blank lines, including the one after the final newline, are dropped.
  QProcess tool;
  tool.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"), args);
  if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
    return {};
  return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Expected labels in this file use \r between lines, and Label2 is compared with each \r turned
// into \n.
QString shownLabel(const QString& label)
{
  return QString(label).replace(u'\r', u'\n');
}

}  // namespace

// m_form refers to the fixture's unique_ptr, not to a window, so *m_form reaches whatever form the
// fixture holds at the time.
class TestRecordDisplayWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void browseRecords_data();
  void browseRecords();
  void arrangeOffRestoresTheFile_data();
  void arrangeOffRestoresTheFile();
  void hiddenNavigatorDoesNotNarrow();
  void dotsAndAverageSwitchTheirSeries();
  void colourChoices();
  void stressAndTrendWhileFilling();
  void navigatorTextsNeverOverlap_data();
  void navigatorTextsNeverOverlap();
  void toolAndWindowAgree();

 private:
  void load(const QStringList& cells);
  void arrange(bool on);

  // Lives for the whole test case: initTestCase points the program folder at it, and
  // toolAndWindowAgree writes its file there.
  QTemporaryDir m_dir;
  MainWindowFixture m_window;
  ScriptedPrompts& m_prompts = m_window.prompts;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
};

// Rows push widths to the limit with six-digit numbers and a 14-point font. The "empty" row still
// uses 1 as the record count.
void TestRecordDisplayWindow::navigatorTextsNeverOverlap_data()
{
  QTest::addColumn<int>("records");
  QTest::addColumn<QString>("range");
  QTest::addColumn<int>("points");
  QTest::newRow("empty") << 1 << "Range [0000..0000]  L=0000" << 8;
  QTest::newRow("100 records") << 100 << "Range [1002..2001]  L=1000" << 8;
  QTest::newRow("100 000 records") << 100000 << "Range [199999..199999]  L=1" << 8;
  QTest::newRow("one record of 100 000 counts") << 1 << "Range [2..100001]  L=100000" << 8;
  QTest::newRow("large font") << 100000 << "Range [99001..100000]  L=1000" << 14;
}

void TestRecordDisplayWindow::navigatorTextsNeverOverlap()
{
  QFETCH(int, records);
  QFETCH(QString, range);
  QFETCH(int, points);
  WindowUnderTest& f = *m_form;
  QFont font = f.window().font();
  font.setPointSize(points);
  f.window().setFont(font);
  f.ScrollBar7->setEnabled(false);  // no data: the texts alone are laid out
  f.ScrollBar7->setMaximum(records);
  f.Panel21->setCaption(QStringLiteral(" Record                    of ") +
                        QString::number(records));
  f.Panel22->setCaption(QString::number(records));
  f.Panel23->setCaption(range);
  arrange(true);

  // Each text's box holds the text in the font in use, inside the panel, and
  // no two boxes share a pixel.
  const QFontMetrics fm(f.Panel21->font());
  // The scroll bar takes part with an empty text, so only its containment and overlap count, and
  // its width check becomes width ≥ 2.
  struct Part {
    QString text;
    QRect box;
  };
  const auto* word = f.Panel21->findChild<QLabel*>(QStringLiteral("RecordWord"));
  const auto* count = f.Panel21->findChild<QLabel*>(QStringLiteral("RecordCount"));
  QVERIFY(word && count);
  QCOMPARE(shownText(word->text()), QStringLiteral("Record"));
  QCOMPARE(count->text(), QStringLiteral("of ") + QString::number(records));
  const QList<Part> parts = {{shownText(word->text()), word->geometry()},
                             {QString(), f.ScrollBar7->geometry()},
                             {count->text(), count->geometry()},
                             {range, f.Panel23->geometry()}};
  for (int i = 0; i < parts.size(); ++i) {
    QVERIFY2(f.Panel21->rect().contains(parts[i].box), qPrintable(parts[i].text));
    // Each box must be at least 2 px wider than its text's advance in Panel21's font.
    QVERIFY2(parts[i].box.width() >= fm.horizontalAdvance(parts[i].text) + 2,
             qPrintable(parts[i].text));
    for (int j = i + 1; j < parts.size(); ++j)
      QVERIFY2(!parts[i].box.intersects(parts[j].box),
               qPrintable(parts[i].text + QStringLiteral(" / ") + parts[j].text));
  }
  // The record number fits its box, and the box leaves the bar's arrows free.
  const QRect box = f.Panel22->geometry();
  QVERIFY(box.width() >= fm.horizontalAdvance(QString::number(records)) + 4);
  QVERIFY(f.ScrollBar7->geometry().contains(box));
  QVERIFY(box.left() - f.ScrollBar7->x() >= 12);
  QVERIFY(f.ScrollBar7->geometry().right() - box.right() >= 12);
  QVERIFY(f.Panel21->geometry().right() < f.Chart1->width());
}

void TestRecordDisplayWindow::initTestCase()
{
  QVERIFY(m_dir.isValid());
  ProgramFolder::setOverride(m_dir.path());
}

void TestRecordDisplayWindow::init()
{
  m_window.start();
}

void TestRecordDisplayWindow::cleanup()
{
  m_window.stop();
}

void TestRecordDisplayWindow::load(const QStringList& cells)
{
  m_window.load(cells);
}

// Triggering N35 toggles it, so triggering only when the state differs makes arrange(on) give the
// same result however often it is called. A failed QCOMPARE here returns from arrange alone, and
// the calling test keeps running but is marked failed.
void TestRecordDisplayWindow::arrange(bool on)
{
  if (m_form->N35->isChecked() != on)
    m_form->N35->trigger();
  QCOMPARE(m_form->N35->isChecked(), on);
}

// Range numbers count cells from 1 with separators included: 24 counts, a gap at 25, then 26..37,
// a gap at 38, and the lone count at 39. The expected left axes run from floor(min) − 1 to
// ceil(max): 5,00..7,30 gives 4..8, 10,00..15,50 gives 9..16, and 5,43 gives 4..6. Record 1's
// average is (5,00 + 7,30) / 2 = 6,15.
void TestRecordDisplayWindow::browseRecords_data()
{
  QTest::addColumn<int>("record");
  QTest::addColumn<QString>("range");
  QTest::addColumn<double>("bottomMin");
  QTest::addColumn<double>("bottomMax");
  QTest::addColumn<double>("leftMin");
  QTest::addColumn<double>("leftMax");
  QTest::addColumn<QString>("label");
  QTest::addColumn<int>("circularPoints");

  QTest::newRow("record 1") << 1 << "Range [1..24]  L=24" << 1.0 << 24.0 << 4.0 << 8.0
                            << "Br max =7,30 mT \rBr avg =6,15 mT \rBr min =5,00 mT " << 24;
  QTest::newRow("record 2") << 2 << "Range [26..37]  L=12" << 26.0 << 37.0 << 9.0 << 16.0
                            << "Br max =15,50 mT \rBr avg =12,80 mT \rBr min =10,00 mT " << 12;
  QTest::newRow("one count") << 3 << "Range [39..39]  L=1" << 39.0 << 39.0 << 4.0 << 6.0
                             << "Br max =5,43 mT \rBr avg =5,43 mT \rBr min =5,43 mT " << 1;
}

void TestRecordDisplayWindow::browseRecords()
{
  QFETCH(int, record);
  QFETCH(QString, range);
  QFETCH(double, bottomMin);
  QFETCH(double, bottomMax);
  QFETCH(double, leftMin);
  QFETCH(double, leftMax);
  QFETCH(QString, label);
  QFETCH(int, circularPoints);
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  arrange(true);
  QVERIFY(f.Panel21->isVisible());
  QCOMPARE(f.Panel21->caption(), QStringLiteral(" Record                    of 3"));

  f.ScrollBar7->setValue(record);
  QCOMPARE(f.Panel22->caption(), QString::number(record));
  QCOMPARE(f.Panel23->caption(), range);
  QCOMPARE(f.Chart1->bottomAxis().minimum(), bottomMin);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), bottomMax);
  QCOMPARE(f.Chart1->leftAxis().minimum(), leftMin);
  QCOMPARE(f.Chart1->leftAxis().maximum(), leftMax);
  QCOMPARE(f.Label2->text(), shownLabel(label));
  // The analysis's current mean and the statistics it shows must agree for the chosen record.
  QCOMPARE(f.Analysis().currentMean(), f.Analysis().shownStatistics().mean);
  // The linear chart keeps the whole file; the circular chart gets the record.
  QCOMPARE(f.LinearSeries(0)->count(), f.Grid.RowCount() - 1);
  QCOMPARE(f.CircularSeries(0)->count(), circularPoints);
  QCOMPARE(f.CircularSeries(1)->count(), circularPoints);
  // The first circular point is labelled with the Br cell of the record's first grid row.
  QCOMPARE(f.CircularSeries(0)->label(0), f.Grid.cell(f.Grid.findRecord(record).first, 1));
  // Circular series 1 is checked at the record mean, the same value the statistics report.
  QCOMPARE(f.CircularSeries(1)->y(0), f.Analysis().shownStatistics().mean);
}

// 40 counts become 20 + separator + 20 = 41 cells, and the bottom axis stays at 0..100. 150 counts
// become 151 cells and give 152.
void TestRecordDisplayWindow::arrangeOffRestoresTheFile_data()
{
  QTest::addColumn<int>("counts");
  QTest::addColumn<double>("bottomMax");
  QTest::newRow("short file") << 40 << 100.0;
  QTest::newRow("file past 101 rows") << 150 << 152.0;
}

void TestRecordDisplayWindow::arrangeOffRestoresTheFile()
{
  QFETCH(int, counts);
  QFETCH(double, bottomMax);
  WindowUnderTest& f = *m_form;
  // The first half is all 04,00 and the second all 08,00, so record 2's label differs from the
  // whole file's. With arrange off, the whole file's min and max are back to 4 and 8.
  QStringList cells = repeatedCells(counts / 2, QStringLiteral("04,00"));
  cells << QString() << repeatedCells(counts - counts / 2, QStringLiteral("08,00"));
  load(cells);
  const QString wholeFile = f.Label2->text();
  arrange(true);
  f.ScrollBar7->setValue(2);
  QVERIFY(f.Label2->text() != wholeFile);

  arrange(false);
  QVERIFY(!f.Panel21->isVisible());
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), bottomMax);
  QCOMPARE(f.Chart1->leftAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->leftAxis().maximum(), 20.0);
  QCOMPARE(f.Label2->text(), wholeFile);
  QCOMPARE(f.Analysis().shownStatistics().min, 4.0);
  QCOMPARE(f.Analysis().shownStatistics().max, 8.0);
}

void TestRecordDisplayWindow::hiddenNavigatorDoesNotNarrow()
{
  // Left on record 2, then "Arrange by record" off: a new load brings the
  // navigator back to 1, which must leave the whole-file view as it is.
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  arrange(true);
  f.ScrollBar7->setValue(2);
  arrange(false);
  load(threeRecords());
  // The new load resets the navigator to record 1 even though arrange is off.
  QCOMPARE(f.ScrollBar7->value(), 1);
  QCOMPARE(f.Chart1->bottomAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->bottomAxis().maximum(), 100.0);
  // The whole file's mean is (24 × 6,15 + 12 × 12,75 + 5,43) / 37 = 306,03 / 37 ≈ 8,27.
  QCOMPARE(f.Label2->text(),
           shownLabel(QStringLiteral("Br max =15,50 mT \rBr avg =8,27 mT \rBr min =5,00 mT ")));
}

// N31 (dots) starts checked and N32 (average) unchecked. N31 switches linear series 1 and 2 and
// the circular pointer, leaving line series 0 active. N32 switches linear series 3, circular
// series 1 and Label2 together.
void TestRecordDisplayWindow::dotsAndAverageSwitchTheirSeries()
{
  WindowUnderTest& f = *m_form;
  load(threeRecords());
  QVERIFY(f.N31->isChecked());
  QVERIFY(f.LinearSeries(1)->isActive());
  QVERIFY(!f.LinearSeries(3)->isActive());
  QVERIFY(!f.CircularSeries(1)->isActive());
  QVERIFY(!f.Label2->isVisible());

  f.N31->trigger();
  QVERIFY(!f.LinearSeries(1)->isActive());
  QVERIFY(!f.LinearSeries(2)->isActive());
  QVERIFY(!f.CircularSeries(0)->pointerVisible());
  QVERIFY(f.LinearSeries(0)->isActive());
  f.N31->trigger();
  QVERIFY(f.LinearSeries(1)->isActive());
  QVERIFY(f.LinearSeries(2)->isActive());
  QVERIFY(f.CircularSeries(0)->pointerVisible());

  f.N32->trigger();
  QVERIFY(f.LinearSeries(3)->isActive());
  QVERIFY(f.CircularSeries(1)->isActive());
  QVERIFY(f.Label2->isVisible());
  f.N32->trigger();
  QVERIFY(!f.LinearSeries(3)->isActive());
  QVERIFY(!f.CircularSeries(1)->isActive());
  QVERIFY(!f.Label2->isVisible());
}

void TestRecordDisplayWindow::colourChoices()
{
  WindowUnderTest& f = *m_form;
  const unsigned graph = 0x2080F0;  // 0x00BBGGRR
  // Each channel of graph halved: 0x20 → 0x10, 0x80 → 0x40, 0xF0 → 0x78. The outlines and lines
  // are expected in this darker shade.
  const unsigned half = 0x104078;
  m_prompts.colorAnswers.enqueue(graph);
  m_prompts.colorAnswers.enqueue(std::nullopt);  // cancelled: nothing changes
  m_prompts.colorAnswers.enqueue(0x00FF00u);
  // Answers are taken in queue order: graph for Panel8, then the cancel and 0x00FF00 for the two
  // clicks on Panel9.
  QTest::mouseClick(f.Panel8, Qt::LeftButton);
  QCOMPARE(f.Panel8->color(), graph);
  QCOMPARE(f.LinearSeries(1)->pointerFill(), colorFromBgr(graph));
  QCOMPARE(f.LinearSeries(1)->pointerOutline(), colorFromBgr(half));
  QCOMPARE(f.LinearSeries(0)->color(), colorFromBgr(half));
  QCOMPARE(f.CircularSeries(0)->pointerFill(), colorFromBgr(graph));
  QCOMPARE(f.CircularSeries(0)->pointerOutline(), colorFromBgr(half));
  QCOMPARE(f.CircularSeries(0)->color(), colorFromBgr(half));
  QTest::mouseClick(f.Panel9, Qt::LeftButton);
  // After the cancelled pick, Panel9 keeps the 0x0000FF it had before the click.
  QCOMPARE(f.Panel9->color(), 0x0000FFu);
  QTest::mouseClick(f.Panel9, Qt::LeftButton);
  QCOMPARE(f.Panel9->color(), 0x00FF00u);
  QCOMPARE(f.LinearSeries(3)->color(), colorFromBgr(0x00FF00u));
  QCOMPARE(f.CircularSeries(1)->color(), colorFromBgr(0x00FF00u));
}

void TestRecordDisplayWindow::stressAndTrendWhileFilling()
{
  // The options change only what the series hold, never the grid; the record
  // display's circular values follow the line series.
  WindowUnderTest& f = *m_form;
  // With zero at 5,00 mT and slope 100, stress is (Br − 5) × 100 MPa.
  StressLaw law = f.Stress();
  law.StressZeroBr = 5.0;
  law.StressSlope = 100.0;
  f.document().setStressLaw(law);
  load(threeRecords());
  // The grid is captured as time|Br strings so the test can show at the end that neither option
  // rewrote any cell.
  QStringList before;
  for (int r = 0; r < f.Grid.RowCount(); ++r)
    before << f.Grid.cell(r, 0) + u'|' + f.Grid.cell(r, 1);
  f.Converttostress1->trigger();
  f.N33->trigger();
  QVERIFY(f.document().options().stress && f.document().options().removeTrend);
  QCOMPARE(f.Chart1->leftAxis().minimum(), 0.0);
  QCOMPARE(f.Chart1->leftAxis().maximum(), 1000.0);
  QCOMPARE(f.LinearSeries(0)->y(39), 43.0);  // the one count: (5,43 - 5) * 100, no trend
  arrange(true);
  f.ScrollBar7->setValue(2);
  ChartSeries* line = f.LinearSeries(0);
  for (int i = 0; i < 12; ++i)
    QCOMPARE(f.CircularSeries(0)->y(i), line->y(26 + i));
  // Record 2's largest count gives (15,50 − 5) × 100 = 1050,0 MPa.
  QVERIFY(f.Label2->text().startsWith(QStringLiteral("S max =1050,0 MPa")));

  f.Converttostress1->trigger();
  f.N33->trigger();
  QVERIFY(!f.document().options().stress && !f.document().options().removeTrend);
  // Record 2 is shown again in mT, then the whole file on the Br scale.
  QCOMPARE(f.Chart1->leftAxis().minimum(), 9.0);
  QCOMPARE(f.Chart1->leftAxis().maximum(), 16.0);
  QVERIFY(f.Label2->text().startsWith(QStringLiteral("Br max =15,50 mT")));
  arrange(false);
  QCOMPARE(f.Chart1->leftAxis().maximum(), 20.0);
  // The first count of record 2 reads 10,00 mT again once stress is off.
  QCOMPARE(f.LinearSeries(0)->y(26), 10.0);
  for (int r = 0; r < f.Grid.RowCount(); ++r)
    QCOMPARE(f.Grid.cell(r, 0) + u'|' + f.Grid.cell(r, 1), before[r]);
}

void TestRecordDisplayWindow::toolAndWindowAgree()
{
  // One file, opened in the window as a user opens it and given to the tool:
  // the same statistics, record count, record range and circular points.
  const QString path = m_dir.filePath(QStringLiteral("three.csv"));
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Seconds wrap at 60, and separators become 14 spaces. Every line ends in CRLF and is written
    // as Latin-1.
    int second = 0;
    for (const QString& br : threeRecords()) {
      const QString time = QStringLiteral("10:00:%1").arg(second++ % 60, 2, 10, QLatin1Char('0'));
      file.write((br.isEmpty() ? QString(14, u' ') : time + u';' + br).toLatin1() + "\r\n");
    }
  }
  WindowUnderTest& f = *m_form;
  f.openFile(path);
  QVERIFY(f.document().hasMeasurements());

  const QStringList stats = toolLines({QStringLiteral("stats"), path});
  // The tool's first stats line is "records=N", and the rest must match Label2's text line for
  // line.
  QCOMPARE(stats.value(0), QStringLiteral("records=") + QString::number(f.Analysis().records));
  QCOMPARE(f.Analysis().records, 3);
  QCOMPARE(stats.mid(1).join(u'\n'), f.Label2->text());

  f.N33->trigger();  // "Remove the trend": the circle takes the line's values
  QVERIFY(f.N33->isChecked());
  const QStringList circular =
      toolLines({QStringLiteral("circular"), path, QStringLiteral("--trend")});
  const ChartSeries* values = f.CircularSeries(0);
  // The tool prints one line before the points, then one "x;y" line per circular point with a
  // decimal comma in y.
  QCOMPARE(circular.size(), values->count() + 1);
  for (int i = 0; i < values->count(); ++i) {
    const QStringList point = circular[i + 1].split(u';');
    QCOMPARE(point.value(0).toDouble(), values->x(i));
    QCOMPARE(point.value(1).replace(u',', u'.').toDouble(), values->y(i));
  }

  arrange(true);
  f.ScrollBar7->setValue(2);
  const QStringList record = toolLines({QStringLiteral("record"), path, QStringLiteral("2")});
  // The tool's first line for record 2 must match the Range caption the window shows.
  QCOMPARE(record.value(0), f.Panel23->caption());
}

QTEST_MAIN(TestRecordDisplayWindow)
#include "test_record_display_window.moc"
