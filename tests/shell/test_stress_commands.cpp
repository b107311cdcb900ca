// The Math options of the main window and the stress table at start.

#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "shell/stress_db_window.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include "support/test_files.h"

#include <cmath>
#include <memory>

namespace {

// Checks the size first; a failed QCOMPARE returns from this helper before the loop, so a short
// vector is never indexed past its end. Each dot then must match within an absolute 1e-9, and the
// message names the first dot that differs.
void compareValues(const QVector<double>& got, const QVector<double>& want)
{
  QCOMPARE(got.size(), want.size());
  for (int i = 0; i < got.size(); ++i)
    QVERIFY2(std::fabs(got[i] - want[i]) < 1e-9,
             qPrintable(QStringLiteral("dot %1: %2, expected %3").arg(i).arg(got[i]).arg(want[i])));
}

}  // namespace

// Each test gets a fresh program folder and a started main window from MainWindowFixture. The last
// three members are aliases into that fixture, so resetting m_form resets the fixture's own form.
class TestStressCommands : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();

  void convertWithoutDataSwitchesOnlyTheTitle();
  void stressTableAtStart_data();
  void stressTableAtStart();
  void optionsRedrawTheLoadedData();
  void stressModeRewritesTheStatisticsLabel();

 private:
  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 7), QTime(10, 0))};
  ScriptedPrompts* const m_prompts = &m_window.prompts;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
};

void TestStressCommands::init()
{
  m_window.startInNewFolder();
}

void TestStressCommands::cleanup()
{
  m_window.stop();
}

// With no file loaded, "Convert to stress" only swaps the chart title in each direction. N33 turns
// on and the grid keeps its file-list header. No measurements appear, and no message is shown.
void TestStressCommands::convertWithoutDataSwitchesOnlyTheTitle()
{
  WindowUnderTest& f = *m_form;
  f.Converttostress1->trigger();
  QVERIFY(f.Converttostress1->isChecked());
  QCOMPARE(f.Chart1->titleText(), QStringLiteral("         S, MPa"));
  f.Converttostress1->trigger();
  QVERIFY(!f.Converttostress1->isChecked());
  QCOMPARE(f.Chart1->titleText(), QStringLiteral("         Br, mT"));
  f.N33->trigger();
  QVERIFY(f.N33->isChecked());
  QVERIFY(f.Grid.isFileListHeader());
  QVERIFY(!f.document().hasMeasurements());
  QVERIFY(m_prompts->messages.isEmpty());
}

void TestStressCommands::stressTableAtStart_data()
{
  // "<unreadable>" tells the test to write no file. An empty QByteArray writes a file of zero
  // bytes.
  QTest::addColumn<QByteArray>("file");  // "<unreadable>": no file
  QTest::addColumn<int>("storedItem");
  QTest::addColumn<int>("items");
  QTest::addColumn<int>("applied");
  QTest::addColumn<QString>("note");  // part of the status bar text; "" for none

  // The shipped table holds 11 items, so this file holds 12. The table's row count is always one
  // more than its item count.
  const QByteArray withUserItem =
      fileBytes(RZ37M_BIN_DIR "/Stress_DB.csv") + "Pipe 12;0,80;300;2,30;\r\n";
  QTest::newRow("file with a user item") << withUserItem << 12 << 12 << 12 << QString();
  // With the file missing or empty, the 11 built-in items are used, item 1 is applied, and the
  // start note explains why.
  QTest::newRow("file missing") << QByteArray("<unreadable>") << 1 << 11 << 1
                                << "the built-in stress items are used";
  QTest::newRow("file empty") << QByteArray() << 1 << 11 << 1 << "holds no item";
  // Item 30 is past the 12 items, so the fallback is item 1 and the note names the stored item.
  QTest::newRow("stored item beyond the table")
      << withUserItem << 30 << 12 << 1 << "The stored stress item 30";
}

void TestStressCommands::stressTableAtStart()
{
  QFETCH(QByteArray, file);
  QFETCH(int, storedItem);
  QFETCH(int, items);
  QFETCH(int, applied);
  QFETCH(QString, note);
  const QString path = m_dir->filePath("Stress_DB.csv");
  if (file != "<unreadable>")
    putFile(path, file);
  // The stored item goes into the document before the windows are rebuilt, because the stress
  // database window applies it when it is constructed.
  StressLaw stored = m_form->Stress();
  stored.AppliedStressItem = storedItem;
  m_window.document->setStressLaw(stored);
  // The program's windows made now, as at start-up: the stress database
  // window reads the table and applies the stored item.
  m_form.reset();
  m_window.windows.reset();
  m_window.windows =
      std::make_unique<ProgramWindows>(*m_window.document, *m_prompts, m_window.clock);
  m_form = std::make_unique<WindowUnderTest>(*m_window.windows);
  m_form->show();
  WindowUnderTest& f = *m_form;
  TForm4& form4 = *f.Form4();
  QCOMPARE(form4.Table.RowCount(), items + 1);
  QCOMPARE(f.Stress().AppliedStressItem, applied);
  StressLaw expected;
  // The expected law comes from the same ApplyStressItem on the row that should be in force, so
  // this test does not depend on the exact figures in the table.
  QVERIFY(ApplyStressItem(form4.Table, applied, &expected, nullptr));
  QCOMPARE(f.Stress().StressSlope, expected.StressSlope);
  QCOMPARE(f.Stress().StressZeroBr, expected.StressZeroBr);
  if (note.isEmpty()) {
    QCOMPARE(form4.startNote(), QString());
  } else {
    QVERIFY2(form4.startNote().contains(note), qPrintable(form4.startNote()));
    QCOMPARE(f.StatusBar1->currentMessage(), form4.startNote());
  }
  // Nothing is written at start, whatever was found.
  QCOMPARE(fileBytes(path), file);
  QVERIFY(m_prompts->messages.isEmpty());
}

// The file holds two records separated by an empty line. Removing the trend (N33) flattens the
// first record's ramp to its level of 1.2 and leaves the three-count record as read. The options
// are toggled in the order flat, stress, trend off, stress off, to show each one redraws from the
// loaded data.
void TestStressCommands::optionsRedrawTheLoadedData()
{
  // A ramp and a record of three counts; St_3_flat gives 350 MPa per 1,38 mT.
  WindowUnderTest& f = *m_form;
  const QString path = m_dir->filePath("ramp.csv");
  putFile(path,
          "10:00:00;01,00\r\n10:00:01;01,10\r\n10:00:02;01,20\r\n10:00:03;01,30\r\n"
          "10:00:04;01,40\r\n\r\n10:00:06;01,00\r\n10:00:07;01,50\r\n10:00:08;01,20\r\n");
  f.openFile(path);
  QVERIFY(f.document().hasMeasurements());
  const QVector<double> raw = {1.0, 1.1, 1.2, 1.3, 1.4, 1.0, 1.5, 1.2};
  const QVector<double> flat = {1.2, 1.2, 1.2, 1.2, 1.2, 1.0, 1.5, 1.2};
  // St_3_flat maps 0.62 mT to 0 MPa and 2.00 mT to 350 MPa. For example, 1.2 mT gives 0.58 * 350 /
  // 1.38 ≈ 147.1 MPa.
  auto mpa = [](QVector<double> v) {
    for (double& x : v)
      x = (x - 0.62) * 350 / (2.00 - 0.62);
    return v;
  };
  compareValues(dots(f), raw);

  f.N33->trigger();
  compareValues(dots(f), flat);
  f.Converttostress1->trigger();
  compareValues(dots(f), mpa(flat));
  QCOMPARE(f.Chart1->titleText(), QStringLiteral("         S, MPa"));
  f.N33->trigger();
  compareValues(dots(f), mpa(raw));
  f.Converttostress1->trigger();
  compareValues(dots(f), raw);
  // Grid cell (3, 1) still shows the second count's text as read, after every option change.
  QCOMPARE(f.Grid.cell(3, 1), QStringLiteral("01,10"));  // the grid never changes
}

// Worked figures: the average 1.50 mT gives 0.88 * 350 / 1.38 ≈ 223.2 MPa, and the minimum 1.00 mT
// gives 0.38 * 350 / 1.38 ≈ 96.4 MPa. The maximum 2.00 mT maps to exactly 350.
void TestStressCommands::stressModeRewritesTheStatisticsLabel()
{
  // An MPa label over an mT chart (or the reverse) misreads every figure.
  WindowUnderTest& f = *m_form;
  const QString path = m_dir->filePath("two.csv");
  putFile(path, "10:00:00;01,00\r\n10:00:01;02,00\r\n");
  f.openFile(path);
  QCOMPARE(f.Label2->text(),
           QStringLiteral("Br max =2,00 mT \nBr avg =1,50 mT \nBr min =1,00 mT "));
  f.Converttostress1->trigger();
  // St_3_flat: (Br - 0,62) * 350 / 1,38.
  QCOMPARE(f.Label2->text(),
           QStringLiteral("S max =350,0 MPa \nS avg =223,2 MPa \nS min =96,4 MPa "));
  f.Converttostress1->trigger();
  QCOMPARE(f.Label2->text(),
           QStringLiteral("Br max =2,00 mT \nBr avg =1,50 mT \nBr min =1,00 mT "));
}

QTEST_MAIN(TestStressCommands)
#include "test_stress_commands.moc"
