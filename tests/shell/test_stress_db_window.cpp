// The stress database window: its table and line, the applied-item marker,
// Add/Remove/Apply/Save DB/Reload DB, and the main window held while it is open.

#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "shell/qt_prompts.h"
#include "shell/stress_db_window.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// The shipped table, read once when the program starts. It holds 11 items, so appended items begin
// at row 12.
const QByteArray DefaultFile = fileBytes(RZ37M_BIN_DIR "/Stress_DB.csv");

// The default items and user items in rows 12, 13 and 14.
QByteArray withUserItems()
{
  // Each row has the fields object, Br at S=0, Smax and Br at Smax, with decimal commas and a
  // closing ";". For example, Pipe A gives 300 / (2.30 - 0.80) = 200 MPa per mT from 0.80 mT.
  return DefaultFile +
         "Pipe A;0,80;300;2,30;\r\nPipe B;0,90;320;2,40;\r\nPipe C;1,00;340;2,50;\r\n";
}

// Collects column 0 of each item row and skips row 0, so list index 11 is table row 12.
QStringList objects(const StressTable& t)
{
  QStringList out;
  for (int r = 1; r < t.RowCount(); ++r)
    out << t.cell(r, 0);
  return out;
}

}  // namespace

class TestStressDbWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();

  void mainWindowHeldWhileOpen_data();
  void mainWindowHeldWhileOpen();
  void selectingShowsTheItemAndItsLine_data();
  void selectingShowsTheItemAndItsLine();
  void applyChangesTheLawAndTheMarker();
  void applyThatFailsChangesNothing_data();
  void applyThatFailsChangesNothing();
  void applyRebuildsTheViewsInTheNewUnit();
  void applyKeepsTheRecordOnDisplay();
  void addItem_data();
  void addItem();
  void addRefusesWhatCannotBeStored_data();
  void addRefusesWhatCannotBeStored();
  void removeItem_data();
  void removeItem();
  void withoutCurrentRowTheCommandsDoNothing();
  void saveWritesTheTable();
  void saveFailureKeepsTheOldFile();
  void reloadDiscardsEditsOrKeepsTheTable();
  void markerIsPaintedInItsRowAndScrollsWithIt();
  void failedApplyShowsTheRealMessageBox();

 private:
  WindowUnderTest& f() { return *m_form; }
  TForm4& w() { return *f().Form4(); }
  void start(const QByteArray& file, int applied);

  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 10), QTime(10, 0))};
  ScriptedPrompts* const m_prompts = &m_window.prompts;
  FixedClock* const m_clock = &m_window.clock;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
};

void TestStressDbWindow::init()
{
  m_window.startInNewFolder();
}

void TestStressDbWindow::cleanup()
{
  m_window.stop();
}

// Writes the table, stores the applied item in the document, and rebuilds the windows so the
// stress database window reads the file as at start-up. The last check fails if the stored item
// was not usable in that table.
void TestStressDbWindow::start(const QByteArray& file, int applied)
{
  putFile(m_dir->filePath("Stress_DB.csv"), file);
  StressLaw stored = f().Stress();
  stored.AppliedStressItem = applied;
  f().document().setStressLaw(stored);
  // The stress database window reads the file and applies the stored item
  // when the program's windows are made, as at start-up.
  m_window.form.reset();
  m_window.windows.reset();
  m_window.windows = std::make_unique<ProgramWindows>(*m_window.document, *m_prompts, *m_clock);
  m_window.form = std::make_unique<WindowUnderTest>(*m_window.windows);
  f().show();
  QCOMPARE(f().Stress().AppliedStressItem, applied);
}

void TestStressDbWindow::mainWindowHeldWhileOpen_data()
{
  QTest::addColumn<QString>("how");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close box") << "close";
  QTest::newRow("window manager") << "wm";
}

// Each of three ways of closing (Escape in the grid, close(), and a close event from the window
// manager) must hide the database window and enable the main window again.
void TestStressDbWindow::mainWindowHeldWhileOpen()
{
  QFETCH(QString, how);
  start(DefaultFile, 3);
  f().Openstressdatabase1->trigger();
  QVERIFY(w().isVisible());
  QVERIFY(!f().window().isEnabled());
  QVERIFY(w().isEnabled());
  QVERIFY(w().Button1->isEnabled());
  QCOMPARE(w().windowTitle(), QStringLiteral("RZ-37m connect stress DB"));
  QCOMPARE(w().CurrentRow(), 3);  // opens on the item in force
  if (how == "escape") {
    QTest::keyClick(w().StringGrid1, Qt::Key_Escape);
  } else if (how == "close") {
    w().close();
  } else {
    // The event is sent to the native window handle rather than through QWidget::close, as the
    // window manager would deliver it.
    QCloseEvent byTheWindowManager;
    QApplication::sendEvent(w().windowHandle(), &byTheWindowManager);
  }
  QVERIFY(!w().isVisible());
  QVERIFY(f().window().isEnabled());
  // Shown again, it is still usable and holds the main window again.
  f().Openstressdatabase1->trigger();
  QVERIFY(w().isVisible() && w().isEnabled() && !f().window().isEnabled());
  w().close();
}

void TestStressDbWindow::selectingShowsTheItemAndItsLine_data()
{
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<int>("points");
  QTest::newRow("an item") << QByteArray("Pipe A;0,80;300;2,30;") << 2;
  QTest::newRow("Smax not whole") << QByteArray("Pipe A;0,80;300,5;2,30;") << 0;
  QTest::newRow("Br(Smax) missing") << QByteArray("Pipe A;0,80;300;2,30") << 0;
}

// Row 12 is the appended line, and its four fields appear in the edits as ParseStressLine splits
// them. The line runs from (0, Br at S=0) to (Smax, Br at Smax). It is not drawn when Smax is not
// whole or the last field is missing.
void TestStressDbWindow::selectingShowsTheItemAndItsLine()
{
  QFETCH(QByteArray, line);
  QFETCH(int, points);
  start(DefaultFile + line + "\r\n", 1);
  w().SelectRow(12);
  const StressItemRow item = ParseStressLine(QString::fromLatin1(line));
  QCOMPARE(w().LabeledEdit1->text(), item[0]);
  QCOMPARE(w().LabeledEdit2->text(), item[1]);
  QCOMPARE(w().LabeledEdit3->text(), item[2]);
  QCOMPARE(w().LabeledEdit4->text(), item[3]);
  QCOMPARE(w().Series1->count(), points);
  if (points == 2) {
    QCOMPARE(w().Series1->x(0), 0.0);
    QCOMPARE(w().Series1->y(0), 0.8);
    QCOMPARE(w().Series1->x(1), 300.0);
    QCOMPARE(w().Series1->y(1), 2.3);
    // Both axes start at zero and reach at least the line's far end.
    QCOMPARE(w().Chart1->bottomAxis().minimum(), 0.0);
    QCOMPARE(w().Chart1->leftAxis().minimum(), 0.0);
    QVERIFY(w().Chart1->bottomAxis().maximum() >= 300.0);
    QVERIFY(w().Chart1->leftAxis().maximum() >= 2.3);
  }
}

// Row 13 is Pipe B, so the zero point is 0.90 mT and the slope is 320 / 1.50 ≈ 213.3 MPa per mT.
void TestStressDbWindow::applyChangesTheLawAndTheMarker()
{
  start(withUserItems(), 1);
  w().SelectRow(13);
  w().Button1->click();
  QCOMPARE(f().Stress().AppliedStressItem, 13);
  QCOMPARE(f().Stress().StressZeroBr, 0.9);
  QCOMPARE(f().Stress().StressSlope, 320 / (2.4 - 0.9));
  QVERIFY(m_prompts->messages.isEmpty());
}

void TestStressDbWindow::applyThatFailsChangesNothing_data()
{
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QString>("reason");
  // "0.80" uses a point, not a comma. Equal Br values divide by zero. A difference of 1E-320 makes
  // 300 / 1E-320 overflow to infinity. A row of empty fields parses as nothing.
  QTest::newRow("not a number") << QByteArray("Bad;0.80;300;2,30;") << "is not a number";
  QTest::newRow("equal Br") << QByteArray("Flat;1,50;300;1,50;") << "gives no slope";
  QTest::newRow("infinite slope") << QByteArray("Tiny;0;300;1E-320;") << "too close together";
  QTest::newRow("empty row") << QByteArray(";;;;") << "is not a number";
}

void TestStressDbWindow::applyThatFailsChangesNothing()
{
  QFETCH(QByteArray, line);
  QFETCH(QString, reason);
  // The failing line lands in row 15, after the three user rows. Item 13 is applied, so any change
  // to the law would show.
  start(withUserItems() + line + "\r\n", 13);
  const StressLaw before = f().Stress();
  w().SelectRow(15);
  w().Button1->click();
  // Exactly one message, and it gives the reason. The applied item, zero point and slope all stay
  // as they were.
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY2(m_prompts->messages[0].contains(reason), qPrintable(m_prompts->messages[0]));
  QCOMPARE(f().Stress().AppliedStressItem, before.AppliedStressItem);
  QCOMPARE(f().Stress().StressZeroBr, before.StressZeroBr);
  QCOMPARE(f().Stress().StressSlope, before.StressSlope);
}

// Pipe A gives (Br - 0.80) * 200, so 1.00, 2.00 and 3.00 mT become 40, 240 and 440 MPa. The chart
// and the label both show the new figures.
void TestStressDbWindow::applyRebuildsTheViewsInTheNewUnit()
{
  start(withUserItems(), 1);
  const QString path = m_dir->filePath("ramp.csv");
  putFile(path, "10:00:00;01,00\r\n10:00:01;02,00\r\n10:00:02;03,00\r\n");
  f().openFile(path);
  f().Converttostress1->trigger();
  w().SelectRow(12);  // Pipe A: 0,80 mT is 0 MPa, 300 MPa per 1,50 mT
  w().Button1->click();
  const QVector<double> got = dots(f());
  const QVector<double> want = {40.0, 240.0, 440.0};
  QCOMPARE(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i)
    QVERIFY(std::fabs(got[i] - want[i]) < 1e-9);
  const QString label = f().Label2->text();
  QVERIFY2(label.startsWith(QStringLiteral("S max =440")), qPrintable(label));
  QVERIFY2(label.contains(QStringLiteral("S min =40")), qPrintable(label));
}

// The first record has four counts at 03,00. A line of 14 spaces ends it, and the second record
// has six counts. At 200 MPa per mT from 0.80 mT, 07,00 gives 1240 MPa and 13,40 gives 2520 MPa.
void TestStressDbWindow::applyKeepsTheRecordOnDisplay()
{
  // Two records, the second (6 counts, 07,00..13,40) on display: with Pipe A
  // (200 MPa per mT from 0,80 mT) its values lie at 1240..2520 MPa, above the
  // whole file's 0..1000 MPa scale.
  start(withUserItems(), 1);
  QByteArray lines;
  for (int i = 0; i < 4; ++i)
    lines += countLine(i, "03,00");
  lines += QByteArray(14, ' ') + "\r\n";
  for (const char* br : {"07,00", "09,50", "13,40", "12,00", "08,25", "10,00"})
    lines += countLine(5, br);
  const QString path = m_dir->filePath("two.csv");
  putFile(path, lines);
  f().show();
  f().openFile(path);
  f().N35->trigger();  // "Arrange by record"
  f().Converttostress1->trigger();
  // Setting the record bar to 2 puts the second record on display before the new law is applied.
  f().ScrollBar7->setValue(2);
  f().Openstressdatabase1->trigger();  // holds the main window disabled
  QVERIFY(!f().window().isEnabled());
  w().SelectRow(12);
  w().Button1->click();
  QCOMPARE(f().Stress().AppliedStressItem, 12);

  const ChartAxis& values = f().Chart1->leftAxis();
  QVERIFY2(values.minimum() <= 1240.0 && values.maximum() >= 2520.0,
           qPrintable(QStringLiteral("%1..%2").arg(values.minimum()).arg(values.maximum())));
  const ChartAxis& counts = f().Chart1->bottomAxis();
  // The count axis must still cover the displayed record's counts, 6 to 11.
  QVERIFY(counts.minimum() <= 6.0 && counts.maximum() >= 11.0);
  const ChartSeries* circle = f().Chart2->series(0);
  QCOMPARE(circle->count(), 6);  // the record's counts, not the file's ten
  for (int i = 0; i < circle->count(); ++i)
    QVERIFY2(circle->y(i) >= 1240.0 - 1e-9 && circle->y(i) <= 2520.0 + 1e-9,
             qPrintable(QString::number(circle->y(i))));
  QVERIFY2(f().Label2->text().startsWith(QStringLiteral("S max =2520")),
           qPrintable(f().Label2->text()));
  w().close();
}

// Cases run with user rows 12 to 15 (Pipe D added). On a built-in row the new item is appended as
// row 16. On a user row it is inserted at that row. The applied index moves down by one when the
// applied row is at or after the insertion row (13 to 14, 15 to 16) and stays put when it is
// before it (12).
void TestStressDbWindow::addItem_data()
{
  QTest::addColumn<int>("selected");
  QTest::addColumn<int>("applied");
  QTest::addColumn<int>("newRow");
  QTest::addColumn<int>("appliedAfter");
  QTest::newRow("built-in row: appended") << 3 << 1 << 16 << 1;
  QTest::newRow("row 14, applied 15") << 14 << 15 << 14 << 16;
  QTest::newRow("row 13, applied 13 moves with it") << 13 << 13 << 13 << 14;
  QTest::newRow("row 14, applied 12 stays") << 14 << 12 << 14 << 12;
}

void TestStressDbWindow::addItem()
{
  QFETCH(int, selected);
  QFETCH(int, applied);
  QFETCH(int, newRow);
  QFETCH(int, appliedAfter);
  start(withUserItems() + "Pipe D;1,10;360;2,60;\r\n", applied);
  const QString appliedObject = w().Table.cell(applied, 0);
  w().SelectRow(selected);
  w().LabeledEdit1->setText(QStringLiteral("New pipe"));
  // The fields are normalised as they are stored: " 0,500 " becomes "0,5" and "+250" becomes
  // "250", and the edit shows the stored form.
  w().LabeledEdit2->setText(QStringLiteral(" 0,500 "));
  w().LabeledEdit3->setText(QStringLiteral("+250"));
  w().LabeledEdit4->setText(QStringLiteral("2,25"));
  w().Button2->click();
  // 16 items plus row 0.
  QCOMPARE(w().Table.RowCount(), 17);
  const StressItemRow want = {"New pipe", "0,5", "250", "2,25"};
  for (int c = 0; c < 4; ++c)
    QCOMPARE(w().Table.cell(newRow, c), want[static_cast<size_t>(c)]);
  QCOMPARE(w().LabeledEdit2->text(), QStringLiteral("0,5"));
  QCOMPARE(w().Series1->count(), 2);
  QCOMPARE(w().CurrentRow(), selected);  // the grid's own selection does not move
  QCOMPARE(f().Stress().AppliedStressItem, appliedAfter);
  // The applied index follows its object, so the same law stays in force.
  QCOMPARE(w().Table.cell(appliedAfter, 0), appliedObject);
}

// Each case holds one field that cannot be stored: a point decimal, a non-whole Smax, an empty Br
// at Smax, or a name containing the row separator ";" or a line break.
void TestStressDbWindow::addRefusesWhatCannotBeStored_data()
{
  QTest::addColumn<QString>("object");
  QTest::addColumn<QString>("zeroBr");
  QTest::addColumn<QString>("smax");
  QTest::addColumn<QString>("smaxBr");
  QTest::newRow("Br(S=0) with a point") << "P"
                                        << "0.5"
                                        << "250"
                                        << "2,25";
  QTest::newRow("Smax not whole") << "P"
                                  << "0,5"
                                  << "250,5"
                                  << "2,25";
  QTest::newRow("Br(Smax) empty") << "P"
                                  << "0,5"
                                  << "250"
                                  << "";
  QTest::newRow("name with ;") << "P;1"
                               << "0,5"
                               << "250"
                               << "2,25";
  QTest::newRow("name with a line break") << "P\n1"
                                          << "0,5"
                                          << "250"
                                          << "2,25";
  QTest::newRow("name with a carriage return") << "P\r1"
                                               << "0,5"
                                               << "250"
                                               << "2,25";
}

void TestStressDbWindow::addRefusesWhatCannotBeStored()
{
  QFETCH(QString, object);
  QFETCH(QString, zeroBr);
  QFETCH(QString, smax);
  QFETCH(QString, smaxBr);
  start(withUserItems(), 13);
  w().SelectRow(12);
  w().LabeledEdit1->setText(object);
  w().LabeledEdit2->setText(zeroBr);
  w().LabeledEdit3->setText(smax);
  w().LabeledEdit4->setText(smaxBr);
  w().Button2->click();
  // The table keeps its 14 items, and Save DB (Button4) writes the file exactly as it was read.
  QCOMPARE(w().Table.RowCount(), 15);
  QCOMPARE(f().Stress().AppliedStressItem, 13);
  w().Button4->click();
  QCOMPARE(fileBytes(m_dir->filePath("Stress_DB.csv")), withUserItems());
}

// Built-in rows cannot be removed. Removing a row before the applied one shifts it up (14 to 13).
// Removing a row after it leaves it as it is. Removing the applied row itself falls back to row 1
// (St_3_flat). The law in force is then checked against its own row.
void TestStressDbWindow::removeItem_data()
{
  QTest::addColumn<int>("selected");
  QTest::addColumn<int>("applied");
  QTest::addColumn<int>("rowsAfter");
  QTest::addColumn<int>("appliedAfter");
  QTest::addColumn<QString>("lawOf");  // the object whose law is in force after
  QTest::newRow("built-in row: nothing") << 5 << 5 << 15 << 5 << "Steel_20_flat";
  QTest::newRow("below the applied row") << 12 << 14 << 14 << 13 << "Pipe C";
  QTest::newRow("after the applied row") << 14 << 12 << 14 << 12 << "Pipe A";
  QTest::newRow("the applied row: row 1 applied") << 13 << 13 << 14 << 1 << "St_3_flat";
}

void TestStressDbWindow::removeItem()
{
  QFETCH(int, selected);
  QFETCH(int, applied);
  QFETCH(int, rowsAfter);
  QFETCH(int, appliedAfter);
  QFETCH(QString, lawOf);
  start(withUserItems(), applied);
  w().SelectRow(selected);
  w().Button3->click();
  QCOMPARE(w().Table.RowCount(), rowsAfter);
  QCOMPARE(f().Stress().AppliedStressItem, appliedAfter);
  QCOMPARE(w().Table.cell(appliedAfter, 0), lawOf);
  StressLaw want;
  QVERIFY(ApplyStressItem(w().Table, appliedAfter, &want, nullptr));
  QCOMPARE(f().Stress().StressZeroBr, want.StressZeroBr);
  QCOMPARE(f().Stress().StressSlope, want.StressSlope);
  QVERIFY(m_prompts->messages.isEmpty());
}

// Reload (Button5) clears the current row. Apply, Add and Remove then change nothing and show no
// message, even with all four edits filled.
void TestStressDbWindow::withoutCurrentRowTheCommandsDoNothing()
{
  start(withUserItems(), 13);
  w().Button5->click();  // a reload leaves no current row
  QCOMPARE(w().CurrentRow(), -1);
  w().LabeledEdit1->setText(QStringLiteral("P"));
  w().LabeledEdit2->setText(QStringLiteral("0,5"));
  w().LabeledEdit3->setText(QStringLiteral("250"));
  w().LabeledEdit4->setText(QStringLiteral("2,25"));
  const StressLaw before = f().Stress();
  for (QPushButton* b : {w().Button1, w().Button2, w().Button3})
    b->click();
  QCOMPARE(w().Table.RowCount(), 15);
  QCOMPARE(f().Stress().AppliedStressItem, 13);
  QCOMPARE(f().Stress().StressSlope, before.StressSlope);
  QVERIFY(m_prompts->messages.isEmpty());
}

// Row 11 is built-in, so Add appends the item. The expected bytes show 1200 without a group
// separator and "3" rather than "3,00".
void TestStressDbWindow::saveWritesTheTable()
{
  start(DefaultFile, 1);
  w().SelectRow(11);
  w().LabeledEdit1->setText(QStringLiteral("Rail"));
  w().LabeledEdit2->setText(QStringLiteral("1,25"));
  w().LabeledEdit3->setText(QStringLiteral("1200"));
  w().LabeledEdit4->setText(QStringLiteral("3"));
  w().Button2->click();
  w().Button4->click();
  QVERIFY(m_prompts->messages.isEmpty());
  // No digit-group separator in Smax, the reals in their shortest form.
  QCOMPARE(fileBytes(m_dir->filePath("Stress_DB.csv")), DefaultFile + "Rail;1,25;1200;3;\r\n");
}

// Forty Adds grow the table well past what the size limit allows. The limit applies only inside
// the block, so only Save DB is hit by it.
void TestStressDbWindow::saveFailureKeepsTheOldFile()
{
  start(withUserItems(), 1);
  for (int i = 0; i < 40; ++i) {
    w().SelectRow(12);
    w().LabeledEdit1->setText(QStringLiteral("A rather long object name %1").arg(i));
    w().Button2->click();
  }
  {
    const FileSizeLimit limit(withUserItems().size() + 16);
    w().Button4->click();
  }
  // The old file is kept, and one message names the path and says so. The folder still holds a
  // single file.
  QCOMPARE(fileBytes(m_dir->filePath("Stress_DB.csv")), withUserItems());
  QCOMPARE(m_prompts->messages.size(), 1);
  const QString& text = m_prompts->messages[0];
  QVERIFY2(text.contains(m_dir->filePath("Stress_DB.csv")), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("keeps its previous content")), qPrintable(text));
  QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).size() == 1);  // no temporary left
}

// After Remove, Reload brings the file's rows back.
void TestStressDbWindow::reloadDiscardsEditsOrKeepsTheTable()
{
  const QString path = m_dir->filePath("Stress_DB.csv");
  start(withUserItems(), 1);
  w().SelectRow(14);
  w().Button3->click();
  QCOMPARE(w().Table.RowCount(), 14);
  w().Button5->click();
  QCOMPARE(objects(w().Table).mid(11), (QStringList{"Pipe A", "Pipe B", "Pipe C"}));

  // A file that cannot be read whole leaves the table as it was.
  w().SelectRow(14);
  w().Button3->click();
  QFile::remove(path);
  // A folder at the table's path makes the read fail. The table keeps its edited state (Pipe C
  // still gone), and the message names the path.
  QVERIFY(QDir().mkdir(path));  // reading a folder fails after it opened
  w().Button5->click();
  QCOMPARE(objects(w().Table).mid(11), (QStringList{"Pipe A", "Pipe B"}));
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY2(m_prompts->messages[0].contains(path), qPrintable(m_prompts->messages[0]));
  QVERIFY(QDir().rmdir(path));

  // An empty file is refused with "holds no item", and the 14 rows of the table are kept.
  putFile(path, QByteArray());
  w().Button5->click();
  QCOMPARE(w().Table.RowCount(), 14);
  QCOMPARE(m_prompts->messages.size(), 2);
  QVERIFY(m_prompts->messages[1].contains(QStringLiteral("holds no item")));
}

void TestStressDbWindow::markerIsPaintedInItsRowAndScrollsWithIt()
{
  // Items 12 to 60 are appended, so applied item 40 lies well below the top of the grid.
  QByteArray file = DefaultFile;
  for (int i = 12; i <= 60; ++i)
    file += QStringLiteral("Item %1;0,50;100;1,50;\r\n").arg(i).toLatin1();
  start(file, 40);
  f().Openstressdatabase1->trigger();
  QTableView* grid = w().StringGrid1;
  const QColor green(0, 255, 0);
  auto markerRows = [&] {
    // Rows whose first pixel column is the marker's green, in view order.
    QList<int> rows;
    const QImage shot = grid->viewport()->grab().toImage();
    for (int r = 1; r < w().Table.RowCount(); ++r) {
      // Rows outside the viewport are skipped. The pixel one column inside the cell's left edge,
      // at its vertical centre, is sampled for the marker's green.
      const QRect cell = grid->visualRect(grid->model()->index(r, 0));
      if (cell.isValid() && cell.top() >= 0 && cell.bottom() < shot.height() &&
          QColor(shot.pixel(cell.left() + 1, cell.center().y())) == green)
        rows << r;
    }
    return rows;
  };
  QCOMPARE(markerRows(), QList<int>{40});  // opened on the applied item
  grid->scrollToTop();
  QCOMPARE(markerRows(), QList<int>{});  // gone with its row, not left at a fixed place
  grid->scrollTo(grid->model()->index(40, 0));
  QCOMPARE(markerRows(), QList<int>{40});
  w().SelectRow(20);
  // Row 20 is a user row, so the copy is inserted there and the applied item moves from 40 to 41.
  // The marker must follow it.
  w().Button2->click();  // a copy of row 20 inserted above the applied item
  QCOMPARE(f().Stress().AppliedStressItem, 41);
  grid->scrollTo(grid->model()->index(41, 0));
  QCOMPARE(markerRows(), QList<int>{41});
  w().close();
}

// Uses the real QtPrompts, owned by the main window, instead of scripted answers. The document,
// windows and form live on the stack and are destroyed in reverse order.
void TestStressDbWindow::failedApplyShowsTheRealMessageBox()
{
  QtPrompts real;
  MeasurementDocument document;
  putFile(m_dir->filePath("Stress_DB.csv"), DefaultFile + "Flat;1,50;300;1,50;\r\n");
  ProgramWindows windows(document, real, *m_clock);
  WindowUnderTest form(windows);
  real.setOwner(&form.window());
  form.show();
  TForm4& form4 = *form.Form4();
  form.Openstressdatabase1->trigger();
  // Row 12 is "Flat", whose equal Br values make Apply fail.
  form4.SelectRow(12);
  QString shown;
  bool boxEnabled = false;
  // The zero timer fires inside the message box's modal event loop. It records the text and
  // enabled state, then presses Ok so the loop returns. If no modal box is active, "shown" stays
  // empty and the check below fails.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    shown = box->text();
    boxEnabled = box->isEnabled();
    box->button(QMessageBox::Ok)->click();
  });
  form4.Button1->click();
  QVERIFY2(shown.contains(QStringLiteral("gives no slope")), qPrintable(shown));
  QVERIFY(boxEnabled);  // usable although the main window is held disabled
  QCOMPARE(form.Stress().AppliedStressItem, 1);
  QVERIFY(form4.isVisible() && form4.isEnabled());
  form4.close();
  // Closing the database window releases the hold on the main window, even after the failed Apply.
  QVERIFY(form.window().isEnabled());
}

QTEST_MAIN(TestStressDbWindow)
#include "test_stress_db_window.moc"
