// "Open file" and "Save..." of the main window, with scripted dialogs.

#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "data/measurement_file.h"
#include "device/instrument_session.h"
#include "shell/grid_view.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include "support/test_files.h"

#include <memory>

using Answer = Prompts::Answer;
using Answers = QList<Answer>;
// Registers the list of scripted question answers as a meta-type, so that
// `QTest::addColumn<Answers>` and `QFETCH` can carry it in data rows.
Q_DECLARE_METATYPE(Answers)

namespace {

// Folder of fixture files, fixed at build time by `RZ37M_FIXTURES`. The two hand-made inputs,
// `hand_written.csv` and `bad_line.csv`, are read from here rather than from the per-test folder.
const QString Fixtures = QStringLiteral(RZ37M_FIXTURES);

// Joins n lines from `countLine(0..n-1)`, all with the same value br. `existingFileAsksFirst`
// passes 4 and "01,00" to build an old file it can recognise byte for byte.
QByteArray countLines(int n, const char* br = "05,43")
{
  QByteArray out;
  for (int i = 0; i < n; ++i)
    out += countLine(i, br);
  return out;
}

// Collects column col of every row, header and blank separator rows included, so one comparison
// checks the grid's whole layout.
QStringList column(const MeasurementGrid& g, int col)
{
  QStringList out;
  for (int r = 0; r < g.RowCount(); ++r)
    out << g.cell(r, col);
  return out;
}

}  // namespace

// QtTest runs each slot between `init` and `cleanup`. Data slots feed their rows one at a time to
// the slot of the same name without `_data`.
class TestFileCommands : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();

  void opensAFileWrittenByHand();
  void cancelledOrMissingFileChangesNothing_data();
  void cancelledOrMissingFileChangesNothing();
  void badFileKeepsWhatTheUserHad_data();
  void badFileKeepsWhatTheUserHad();
  void savesAllDataUnderTheProposedName();
  void existingFileAsksFirst_data();
  void existingFileAsksFirst();
  void savesOnlyVisibleData_data();
  void savesOnlyVisibleData();
  void savesTheRecordOnDisplay();
  void failedSaveSaysWhereAndWhy();
  void statusBarTellsWhereTheSaveWent_data();
  void statusBarTellsWhereTheSaveWent();

 private:
  // Queues path as the answer of the next open dialog, then triggers `N12`. The queue has to be
  // filled first, or the dialog would find no answer.
  void open(const QString& path);
  // Path inside the per-test folder's `Data` subfolder, the folder both dialogs are expected to
  // propose.
  QString dataFile(const QString& name) const { return m_dir->filePath("Data/" + name); }

  // The fixture's fixed time drives derived values: the save dialog's proposed name "07122026" is
  // this date's day, month and year.
  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 7), QTime(10, 0))};
  // References into the fixture. `m_form` and `m_dir` alias the `unique_ptr` members themselves,
  // so they follow the objects `init` recreates for every test.
  ScriptedPrompts* const m_prompts = &m_window.prompts;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
};

void TestFileCommands::init()
{
  // A new folder per test keeps files written to `Data` by one test out of the next.
  m_window.startInNewFolder();
}

void TestFileCommands::cleanup()
{
  m_window.stop();
}

void TestFileCommands::open(const QString& path)
{
  m_prompts->openAnswers.enqueue(path);
  m_form->N12->trigger();
}

void TestFileCommands::opensAFileWrittenByHand()
{
  // Line feeds only, a dated line, a decimal point, both kinds of separator
  // and no line end after the last count: as a text editor leaves it.
  WindowUnderTest& f = *m_form;
  // The number 1 in each count label below is the row index minus one, and blank rows also take a
  // number: row 5 is blank, so row 6 reads "5)".
  open(Fixtures + "/hand_written.csv");

  QCOMPARE(m_prompts->openRequests.size(), 1);
  // The open dialog proposes the `Data` folder, and the next check shows that folder exists
  // afterwards.
  QCOMPARE(m_prompts->openRequests[0].folder, m_dir->path() + "/Data");
  QVERIFY(QDir(m_dir->path() + "/Data").exists());
  QCOMPARE(m_prompts->openRequests[0].filter, QStringLiteral("Comma Separated Values Files|*.csv"));
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));

  QCOMPARE(column(f.Grid, 0),
           (QStringList{" Time", "", "1) 10:42:05", "2) 10:42:06", "3) 10:42:07", "", "5) 10:50:00",
                        "6) 10:50:01", "", "8) 11:02:30", "9) 11:02:31", "10) 11:02:32"}));
  // The file is written with decimal points, but the grid shows decimal commas.
  QCOMPARE(column(f.Grid, 1), (QStringList{" Br, mT", "", "05,43", "05,61", "05,80", "", "06,12",
                                           "06,20", "", "04,98", "05,02", "05,07"}));
  QCOMPARE(f.Analysis().records, 3);
  // The status bar shows the file name, four spaces, then the number of records.
  QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("hand_written.csv    Records count: 3"));
  QVERIFY(f.document().hasMeasurements());
  QVERIFY(f.N13->isEnabled());
  QVERIFY(f.StringGrid1->isEnabled());
  // Row 1 is hidden for an opened file.
  QVERIFY(f.Grid.isRowHidden(1));
  QCOMPARE(f.StringGrid1->popupMenu(), f.PopupMenu1);
  // Opening a file leaves no port selected.
  QCOMPARE(f.session().selectedPort(), QStringLiteral("No port selected"));
}

void TestFileCommands::cancelledOrMissingFileChangesNothing_data()
{
  QTest::addColumn<bool>("cancel");
  QTest::newRow("dialog cancelled") << true;
  QTest::newRow("file does not exist") << false;
}

void TestFileCommands::cancelledOrMissingFileChangesNothing()
{
  QFETCH(bool, cancel);
  WindowUnderTest& f = *m_form;
  // A port is adopted first, so the test can show that a cancelled or missing open does not drop
  // it.
  f.session().adopt(QStringLiteral("/dev/ttyUSB0"));
  // `std::nullopt` as the answer stands for the user cancelling the dialog.
  if (cancel)
    m_prompts->openAnswers.enqueue(std::nullopt);
  else
    m_prompts->openAnswers.enqueue(m_dir->filePath("nowhere.csv"));
  f.N12->trigger();
  // A missing file is passed over as silently as a cancel.
  QVERIFY(m_prompts->messages.isEmpty());
  QVERIFY(f.Grid.isFileListHeader());
  QVERIFY(!f.document().hasMeasurements());
  QVERIFY(!f.N13->isEnabled());
  QCOMPARE(f.session().selectedPort(), QStringLiteral("/dev/ttyUSB0"));
}

void TestFileCommands::badFileKeepsWhatTheUserHad_data()
{
  QTest::addColumn<QString>("path");
  QTest::addColumn<QStringList>("named");  // what the message must name
  QTest::newRow("bad line") << Fixtures + "/bad_line.csv"
                            << QStringList{"bad_line.csv", "line 4", "\"10:50:00;6,12\""};
  // "DIR" is a marker. The per-test folder is made in `init`, so the row cannot hold its path; the
  // test replaces the marker with a real directory.
  QTest::newRow("unreadable") << QStringLiteral("DIR")
                              << QStringList{"folder.csv could not be read", "directory"};
}

void TestFileCommands::badFileKeepsWhatTheUserHad()
{
  QFETCH(QString, path);
  QFETCH(QStringList, named);
  if (path == "DIR") {  // exists, but cannot be read as a file
    path = m_dir->filePath("folder.csv");
    QVERIFY(QDir().mkpath(path));
  }
  WindowUnderTest& f = *m_form;
  // A good file is loaded first, so there is something the failed open must leave untouched.
  open(Fixtures + "/hand_written.csv");
  const QStringList before0 = column(f.Grid, 0);
  const QStringList before1 = column(f.Grid, 1);
  const QString status = f.StatusBar1->currentMessage();
  f.session().adopt(QStringLiteral("/dev/ttyUSB0"));  // an instrument link to keep

  open(path);
  // Exactly one message, naming everything listed in the row's second column.
  QCOMPARE(m_prompts->messages.size(), 1);
  for (const QString& n : named)
    QVERIFY2(m_prompts->messages[0].contains(n), qPrintable(m_prompts->messages[0]));
  QCOMPARE(column(f.Grid, 0), before0);
  QCOMPARE(column(f.Grid, 1), before1);
  QCOMPARE(f.StatusBar1->currentMessage(), status);
  QCOMPARE(f.Analysis().records, 3);
  QVERIFY(f.document().hasMeasurements());
  QCOMPARE(f.session().selectedPort(), QStringLiteral("/dev/ttyUSB0"));
}

void TestFileCommands::savesAllDataUnderTheProposedName()
{
  WindowUnderTest& f = *m_form;
  open(Fixtures + "/hand_written.csv");
  // The answer ends in ".txt"; the checks below show ".csv" is appended rather than replacing it,
  // giving "data.txt.csv".
  m_prompts->saveAnswers.enqueue(dataFile("data.txt"));
  f.N131->trigger();

  QCOMPARE(m_prompts->saveRequests.size(), 1);
  QCOMPARE(m_prompts->saveRequests[0].proposedName, QStringLiteral("07122026"));
  QCOMPARE(m_prompts->saveRequests[0].folder, m_dir->path() + "/Data");
  QCOMPARE(m_prompts->saveRequests[0].filter,
           QStringLiteral("Comma Separated Values Files|*.csv|"
                          "Table with header (spreadsheets)|*.csv"));
  QVERIFY(!QFile::exists(dataFile("data.txt")));
  // A full save writes CRLF lines of time, ";" and value. The header, the hidden row and the count
  // numbers are left out, and each blank separator row becomes a line of spaces.
  QCOMPARE(fileBytes(dataFile("data.txt.csv")),
           QByteArray("10:42:05;05,43\r\n10:42:06;05,61\r\n10:42:07;05,80\r\n              \r\n"
                      "10:50:00;06,12\r\n10:50:01;06,20\r\n              \r\n"
                      "11:02:30;04,98\r\n11:02:31;05,02\r\n11:02:32;05,07\r\n"));
  // A new file raises no question.
  QVERIFY(m_prompts->questions.isEmpty());
  QVERIFY(m_prompts->messages.isEmpty());
}

void TestFileCommands::existingFileAsksFirst_data()
{
  QTest::addColumn<Answers>("answers");
  QTest::addColumn<int>("recordsInOld");   // records of old.csv afterwards; 0: unchanged
  QTest::addColumn<bool>("savedToOther");  // written to other.csv instead
  QTest::addColumn<QString>("message");
  // `recordsInOld`: with Yes the old file keeps its own record and gains the three saved ones,
  // giving 4; with No it holds only the saved 3.
  QTest::newRow("Yes appends") << Answers{Answer::Yes} << 4 << false << QString();
  QTest::newRow("No rewrites") << Answers{Answer::No} << 3 << false << QString();
  QTest::newRow("Retry asks again") << Answers{Answer::Retry} << 0 << true << QString();
  QTest::newRow("closed saves nothing")
      << Answers{Answer::Closed} << 0 << false << "File old.csv did not saved";
}

void TestFileCommands::existingFileAsksFirst()
{
  QFETCH(Answers, answers);
  QFETCH(int, recordsInOld);
  QFETCH(bool, savedToOther);
  QFETCH(QString, message);
  WindowUnderTest& f = *m_form;
  open(Fixtures + "/hand_written.csv");
  const QByteArray old = countLines(4, "01,00");
  putFile(dataFile("old.csv"), old);
  // The answer has no extension; ".csv" is added, and that name already exists, so the question is
  // asked.
  m_prompts->saveAnswers.enqueue(dataFile("old"));  // ".csv" is added, then it exists
  if (savedToOther)
    m_prompts->saveAnswers.enqueue(dataFile("other.csv"));
  m_prompts->questionAnswers.append(answers);
  f.N131->trigger();

  QCOMPARE(m_prompts->questions.size(), 1);
  const ScriptedPrompts::Question& q = m_prompts->questions[0];
  QCOMPARE(q.caption, QStringLiteral("Saving..."));
  QCOMPARE(q.text, appendQuestionText(QStringLiteral("old.csv")));
  QCOMPARE(q.buttons, (Answers{Answer::Yes, Answer::No, Answer::Retry}));
  QCOMPARE(q.defaultButton, Answer::Yes);
  // The expected height of the question dialog.
  QCOMPARE(q.height, 210);
  QCOMPARE(m_prompts->messages, message.isEmpty() ? QStringList() : QStringList{message});

  // Rows 2 to `RowCount-1` are every count, which is what a full save writes.
  const QByteArray saved = measurementLines(f.Grid, 2, f.Grid.RowCount() - 1);
  if (recordsInOld == 0) {
    QCOMPARE(fileBytes(dataFile("old.csv")), old);
  } else {
    MeasurementGrid back;
    auto rows = readMeasurementFile(dataFile("old.csv"), nullptr);
    QVERIFY(rows.has_value());
    back.replaceRows(*rows);
    QCOMPARE(back.countRecords(), recordsInOld);
    // Appending and rewriting both leave the saved bytes at the end; the record count tells the
    // two apart.
    QVERIFY(fileBytes(dataFile("old.csv")).endsWith(saved));
  }
  if (savedToOther) {
    QCOMPARE(m_prompts->saveRequests.size(), 2);
    // After Retry the second save dialog proposes the existing name again.
    QCOMPARE(m_prompts->saveRequests[1].proposedName, QStringLiteral("old.csv"));
    QCOMPARE(m_prompts->saveRequests[1].folder, m_dir->path() + "/Data");
    QCOMPARE(fileBytes(dataFile("other.csv")), saved);
  }
}

void TestFileCommands::savesOnlyVisibleData_data()
{
  QTest::addColumn<double>("axisMin");
  QTest::addColumn<double>("axisMax");
  QTest::addColumn<bool>("mapView");
  QTest::addColumn<int>("firstCount");
  QTest::addColumn<int>("lastCount");
  // 39 counts: RowCount 41, count numbers 1..39.
  QTest::newRow("whole axis 0..100") << 0.0 << 100.0 << false << 1 << 39;
  QTest::newRow("stretched 10..20") << 10.0 << 20.0 << false << 10 << 20;
  QTest::newRow("halves to even") << 10.5 << 20.5 << false << 10 << 20;
  // With map view checked (`N23`), the axis range is ignored and all counts are saved.
  QTest::newRow("in a map view, all") << 10.0 << 20.0 << true << 1 << 39;
}

void TestFileCommands::savesOnlyVisibleData()
{
  QFETCH(double, axisMin);
  QFETCH(double, axisMax);
  QFETCH(bool, mapView);
  QFETCH(int, firstCount);
  QFETCH(int, lastCount);
  WindowUnderTest& f = *m_form;
  // Called so the `Data` folder exists before `putFile` writes into it; the other tests write
  // there only after an open.
  ProgramFolder::dataFolder();
  putFile(dataFile("counts.csv"), countLines(39));
  open(dataFile("counts.csv"));
  QCOMPARE(f.Grid.RowCount(), 41);
  f.Chart1->bottomAxis().setRange(axisMin, axisMax);
  if (mapView)
    f.N23->setChecked(true);
  m_prompts->saveAnswers.enqueue(dataFile("visible.csv"));
  f.N132->trigger();
  // Counts first..last sit in rows first+1..last+1.
  QCOMPARE(fileBytes(dataFile("visible.csv")),
           measurementLines(f.Grid, firstCount + 1, lastCount + 1));
  // One line per saved count: 10..20 gives 11.
  QCOMPARE(fileBytes(dataFile("visible.csv")).count('\n'), lastCount - firstCount + 1);
}

// With "Arrange by record" on, the visible data are the rows of the record shown.
void TestFileCommands::savesTheRecordOnDisplay()
{
  WindowUnderTest& f = *m_form;
  open(Fixtures + "/hand_written.csv");
  f.N35->trigger();
  // Scroll bar value 2 shows the second record; only its two counts are saved, with no separator
  // line.
  f.ScrollBar7->setValue(2);
  m_prompts->saveAnswers.enqueue(dataFile("record2.csv"));
  f.N132->trigger();
  QCOMPARE(fileBytes(dataFile("record2.csv")), QByteArray("10:50:00;06,12\r\n10:50:01;06,20\r\n"));
}

void TestFileCommands::failedSaveSaysWhereAndWhy()
{
  WindowUnderTest& f = *m_form;
  open(Fixtures + "/hand_written.csv");
  // The folder "gone" does not exist, so the write fails; the message must carry both the path and
  // the system's error text.
  const QString path = m_dir->filePath("gone/away.csv");
  m_prompts->saveAnswers.enqueue(path);
  f.N131->trigger();
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY2(m_prompts->messages[0].contains(path), qPrintable(m_prompts->messages[0]));
  QVERIFY2(m_prompts->messages[0].contains("No such file or directory"),
           qPrintable(m_prompts->messages[0]));
  QVERIFY(!QFile::exists(path));
  // A failed save keeps the measurements shown.
  QVERIFY(f.document().hasMeasurements());
}

void TestFileCommands::statusBarTellsWhereTheSaveWent_data()
{
  QTest::addColumn<QString>("file");
  QTest::addColumn<Answers>("answers");
  QTest::addColumn<QString>("status");  // %1: the file's path
  // %1 is filled with the answered path. Rows with an empty answer list get no question, because
  // their file is new or cannot be written.
  QTest::newRow("new file") << "new.csv" << Answers{} << "Saved %1";
  QTest::newRow("appended") << "old.csv" << Answers{Answer::Yes}
                            << "Saved %1 (added to the end of the file)";
  QTest::newRow("rewritten") << "old.csv" << Answers{Answer::No} << "Saved %1";
  // When nothing is written, the status bar keeps the opened file's text.
  QTest::newRow("not saved") << "old.csv" << Answers{Answer::Closed}
                             << "hand_written.csv    Records count: 3";
  QTest::newRow("failed") << "gone/away.csv" << Answers{} << "hand_written.csv    Records count: 3";
}

void TestFileCommands::statusBarTellsWhereTheSaveWent()
{
  QFETCH(QString, file);
  QFETCH(Answers, answers);
  QFETCH(QString, status);
  WindowUnderTest& f = *m_form;
  open(Fixtures + "/hand_written.csv");
  // `old.csv` is made for every row; only the rows that name it meet an existing file.
  putFile(dataFile("old.csv"), countLines(2));
  m_prompts->saveAnswers.enqueue(dataFile(file));
  m_prompts->questionAnswers.append(answers);
  f.N131->trigger();
  // For rows whose status has no %1, `QString::arg` returns the text unchanged.
  QCOMPARE(f.StatusBar1->currentMessage(), status.arg(dataFile(file)));
}

// `QTEST_MAIN` builds the application object and runs the slots. The moc include supplies
// `Q_OBJECT` code for a class declared in a .cpp file.
QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
