// Opening a large measurement file in the real window: the file is read in the
// background with its progress in the status bar, Escape cancels it, the
// commands that change the data wait, closing the window stops it, and a file
// too large for the memory left is refused before anything changes.

#include "common/memory_probe.h"
#include "data/measurement_file.h"
#include "shell/grid_view.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/test_files.h"

#include <QAction>
#include <QMenu>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// Counts in records of 100, Br wandering between 00,40 and 19,80.
QByteArray countsFile(int counts)
{
  // Builds the file text in memory: each count is one line from countLine, and a separator line
  // goes before every hundredth count except the first, so 140000 counts give 1400 records split
  // by 1399 separators. The reserve is only a size hint so the buffer need not grow again and
  // again.
  QByteArray out;
  out.reserve(qsizetype{counts} * 17);
  for (int i = 0; i < counts; ++i) {
    if (i > 0 && i % 100 == 0)
      out += SeparatorLine + "\r\n";
    // h runs from 40 to 1980 and is written as two digits, a comma and two digits: i = 0 gives h =
    // 40 and "00,40"; i = 1 gives 40 + 7919 % 1941 = 40 + 155 = 195 and "01,95".
    const int h = 40 + (i * 7919) % 1941;
    out += countLine(i, QByteArray::number(h / 100).rightJustified(2, '0') + ',' +
                            QByteArray::number(h % 100).rightJustified(2, '0'));
  }
  return out;
}

// A memory probe with a fixed answer, so a test can choose the memory the window believes is left;
// an empty optional plays a system that cannot tell.
class FixedMemory : public MemoryProbe {
 public:
  explicit FixedMemory(std::optional<qint64> bytes) : m_bytes(bytes) {}
  std::optional<qint64> availableBytes() const override { return m_bytes; }

 private:
  std::optional<qint64> m_bytes;
};

// What a user sees of the measurements: every cell, the caption, the records,
// the charts' points and the file the data came from.
struct Shown {
  QStringList cells;
  QString caption;
  int records = 0;
  int linePoints = 0;
  int circularPoints = 0;
  QString origin;
  // The defaulted comparison checks every field at once, so one QVERIFY catches a change in any of
  // them.
  bool operator==(const Shown&) const = default;
};

// Reads both columns of every grid row, the rows that are not counts included, so any change
// anywhere in the grid shows up.
QStringList allCells(const MeasurementGrid& grid)
{
  QStringList out;
  for (int r = 0; r < grid.RowCount(); ++r)
    out << grid.cell(r, 0) << grid.cell(r, 1);
  return out;
}

// Only the first series of each chart is counted.
Shown shown(WindowUnderTest& f)
{
  return {
      allCells(f.Grid),           f.window().windowTitle(),     f.Analysis().records,
      f.LinearSeries(0)->count(), f.CircularSeries(0)->count(), f.document().origin().fileName()};
}

// Takes the text between the last colon and the first percent sign, so " Opening large.csv: 42%
// Esc cancels" gives 42; it gives -1 when either sign is missing or the percent sign comes first.
int percentOf(const QString& status)
{
  const int colon = status.lastIndexOf(u':');
  const int sign = status.indexOf(u'%');
  return colon >= 0 && sign > colon ? status.mid(colon + 1, sign - colon - 1).trimmed().toInt()
                                    : -1;
}

}  // namespace

// Each test slot runs between init and cleanup, so each starts with a fresh window in a new folder
// and ends with the background reader released.
class TestFileLoading : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();

  void largeFileOpensInTheBackgroundWithProgress();
  void escapeLeavesTheOldMeasurementsAsTheyWere_data();
  void escapeLeavesTheOldMeasurementsAsTheyWere();
  void commandsWaitWhileAFileOpens();
  void closingTheWindowStopsTheOpening_data();
  void closingTheWindowStopsTheOpening();
  void badLargeFileSaysWhyAndKeepsTheData();
  void fileTooLargeForTheMemoryLeftIsRefused_data();
  void fileTooLargeForTheMemoryLeftIsRefused();
  void memoryProbeReadsThisSystem();
  void memAvailableIsReadFromItsLine_data();
  void memAvailableIsReadFromItsLine();
  void readerReportsProgressAndStopsWhenAsked();

 private:
  QString writeCounts(const QString& name, int counts);
  // File > Open file of path, returning at once when it is read in the background.
  void startOpening(const QString& path);
  void waitForTheOpening();
  void openSmallFile();

  MainWindowFixture m_window;
  WindowUnderTest& f() { return m_window.f(); }
  // Where a test holds the background read after a progress report.
  QSemaphore m_readHeld;
  // Far more permits than any file here has progress reports, so once released every later acquire
  // in the gate returns at once.
  static constexpr int ReadsLetGo = 1 << 20;
};

void TestFileLoading::init()
{
  // Drains permits left over from an earlier test; otherwise the gate would pass its first acquire
  // without waiting.
  m_readHeld.tryAcquire(m_readHeld.available());
  m_window.startInNewFolder();
}

void TestFileLoading::cleanup()
{
  m_readHeld.release(ReadsLetGo);  // a failed test must not leave the reader waiting
  m_window.stop();
}

QString TestFileLoading::writeCounts(const QString& name, int counts)
{
  const QString path = m_window.dir->filePath(name);
  putFile(path, countsFile(counts));
  return path;
}

void TestFileLoading::startOpening(const QString& path)
{
  // The path is queued before the action fires, because the Open command asks the scripted prompts
  // for it.
  m_window.prompts.openAnswers.enqueue(path);
  f().N12->trigger();
}

void TestFileLoading::waitForTheOpening()
{
  // Keeps processing events for up to 60 seconds, so the status updates and the final result
  // posted by the reader are handled while waiting.
  QTRY_VERIFY_WITH_TIMEOUT(!f().openingFile(), 60000);
}

void TestFileLoading::openSmallFile()
{
  // The hand-written fixture holds three records, which later tests use as the data that must
  // survive.
  f().openFile(QStringLiteral(RZ37M_FIXTURES "/hand_written.csv"));
  QCOMPARE(f().Analysis().records, 3);
}

void TestFileLoading::largeFileOpensInTheBackgroundWithProgress()
{
  // About 2.2 MB: a progress report for each megabyte read, and the last.
  const QString path = writeCounts(QStringLiteral("large.csv"), 140000);
  // One megabyte here, against a file of about 2.2 MB.
  f().setOneStepOpenBytes(qint64{1} << 20);
  QStringList statuses;
  // Every message is recorded as it appears, because each progress text is replaced by the next
  // one and by the final status.
  connect(f().StatusBar1, &QStatusBar::messageChanged, this,
          [&](const QString& text) { statuses << text; });

  startOpening(path);
  QVERIFY(f().openingFile());
  // Nothing is in the window yet, and the window answers meanwhile.
  QVERIFY(!f().document().hasMeasurements());
  QCOMPARE(f().StatusBar1->currentMessage(),
           QStringLiteral(" Opening large.csv: 0%    Esc cancels"));
  // While the file opens, these actions, the grid and the N13 menu are all disabled.
  for (QObject* held : std::initializer_list<QObject*>{f().N11, f().N12, f().Undo1})
    QVERIFY(!qobject_cast<QAction*>(held)->isEnabled());
  QVERIFY(!f().StringGrid1->isEnabled());
  QVERIFY(!f().N13->menuAction()->isEnabled());
  waitForTheOpening();

  // Only the opening messages count: at least three reports, never going back, at least one
  // strictly between 0 and 100, and the last at 100.
  QList<int> percents;
  for (const QString& s : statuses)
    if (s.startsWith(QStringLiteral(" Opening large.csv: ")) && s.endsWith("Esc cancels"))
      percents << percentOf(s);
  QVERIFY2(percents.size() >= 3, qPrintable(statuses.join(u'|')));
  QVERIFY(std::is_sorted(percents.begin(), percents.end()));
  QVERIFY2(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }),
           qPrintable(statuses.join(u'|')));
  QCOMPARE(percents.last(), 100);

  QCOMPARE(f().StatusBar1->currentMessage(), QStringLiteral("large.csv    Records count: 1400"));
  // The two rows that are not data plus 140000 counts plus 1399 separators: 141401 rows.
  QCOMPARE(f().Grid.RowCount(), 2 + 140000 + 1399);
  QCOMPARE(f().Grid.cell(2, 0), QStringLiteral("1) 10:00:00"));
  QCOMPARE(f().Analysis().records, 1400);
  QCOMPARE(f().document().origin().fileName(), QStringLiteral("large.csv"));
  QVERIFY(f().N12->isEnabled());
  QVERIFY(f().N13->menuAction()->isEnabled());
  QVERIFY(f().StringGrid1->isEnabled());
  QVERIFY(m_window.prompts.messages.isEmpty());
}

void TestFileLoading::escapeLeavesTheOldMeasurementsAsTheyWere_data()
{
  QTest::addColumn<QString>("where");
  QTest::addColumn<bool>("afterProgress");
  QTest::newRow("Escape in the grid at once") << "grid" << false;
  QTest::newRow("Escape on the window at once") << "window" << false;
  QTest::newRow("Escape in the grid after the first report") << "grid" << true;
}

void TestFileLoading::escapeLeavesTheOldMeasurementsAsTheyWere()
{
  QFETCH(QString, where);
  QFETCH(bool, afterProgress);
  openSmallFile();
  // Deleting the second count leaves an unsaved change, so the Open command asks about it and the
  // Discard queued below answers.
  f().StringGrid1->selectGridRows(3, 3);
  f().MenuItem17->trigger();  // an unsaved edit: the second count deleted
  QVERIFY(f().document().changed());
  const Shown before = shown(f());
  const QString path = writeCounts(QStringLiteral("other.csv"), 140000);
  f().setOneStepOpenBytes(0);
  m_window.prompts.questionAnswers.enqueue(Prompts::Answer::Discard);

  // The read waits after its first report until Escape was pressed: a fast
  // reader must not end the file before the key arrives.
  if (afterProgress)
    f().setOpeningGate([this] { m_readHeld.acquire(); });
  startOpening(path);
  QVERIFY(f().openingFile());
  if (afterProgress)
    QTRY_VERIFY(percentOf(f().StatusBar1->currentMessage()) > 0);
  QWidget* target = where == "grid" ? static_cast<QWidget*>(f().StringGrid1) : &f().window();
  QTest::keyClick(target, Qt::Key_Escape);
  // Released after the key press, so the held reader can go on, see the cancel and end.
  m_readHeld.release(ReadsLetGo);
  waitForTheOpening();

  QVERIFY(shown(f()) == before);
  QCOMPARE(f().Grid.cell(3, 1), QStringLiteral("05,80"));
  QVERIFY(f().document().changed());
  // The undo history of the earlier edit survives the cancelled opening.
  QCOMPARE(f().Undo1->isEnabled(), true);
  QCOMPARE(f().StatusBar1->currentMessage(),
           QStringLiteral(" The opening of other.csv was cancelled; nothing was changed"));
  QVERIFY(f().N12->isEnabled());
  QVERIFY(f().StringGrid1->isEnabled());
  QVERIFY(m_window.prompts.messages.isEmpty());
  // Escape goes back to the window's own keys once the opening has ended.
  QTest::keyClick(f().StringGrid1, Qt::Key_Escape);
  QVERIFY(shown(f()) == before);
}

void TestFileLoading::commandsWaitWhileAFileOpens()
{
  openSmallFile();
  const Shown before = shown(f());
  const QString path = writeCounts(QStringLiteral("other.csv"), 140000);
  f().setOneStepOpenBytes(0);
  startOpening(path);
  QVERIFY(f().openingFile());

  // What would change the data, open another file or reach the instrument.
  f().StringGrid1->selectGridRows(2, 3);
  // Each of these would change the data, open another file or reach the instrument; while the file
  // opens each of them must do nothing.
  f().MenuItem17->trigger();  // Delete count(s)
  f().MenuItem16->trigger();  // Insert separator
  f().N12->trigger();         // Open file again
  QTest::keyClick(&f().window(), Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(&f().window(), Qt::Key_Z, Qt::ControlModifier);
  f().N11->trigger();  // Receive data
  f().N33->trigger();  // Remove the trend
  // Only the first Open asked for a path, so the second trigger and Ctrl+O did nothing.
  QCOMPARE(m_window.prompts.openRequests.size(), 1);
  // Receive data did not show its form.
  QVERIFY(!f().Form3()->isVisible());
  QVERIFY(!f().N33->isChecked());
  QVERIFY(shown(f()) == before);

  waitForTheOpening();
  QCOMPARE(f().document().origin().fileName(), QStringLiteral("other.csv"));
  QCOMPARE(f().Analysis().records, 1400);
  // Row 2 is the first count of the new file, whose value is h = 40, written as "00,40".
  QCOMPARE(f().Grid.cell(2, 1), QStringLiteral("00,40"));
  // The edits tried during the opening did not run after it ended either, so the new file is not
  // marked as changed.
  QVERIFY(!f().document().changed());
  QVERIFY(f().N12->isEnabled() && f().N11->isEnabled() && f().N33->isEnabled());
}

void TestFileLoading::closingTheWindowStopsTheOpening_data()
{
  QTest::addColumn<QString>("how");
  QTest::newRow("File > Exit") << "exit";
  QTest::newRow("close box, unsaved edits discarded") << "discard";
  QTest::newRow("close box, question cancelled") << "cancel";
  QTest::newRow("window torn down without a close") << "teardown";
}

void TestFileLoading::closingTheWindowStopsTheOpening()
{
  QFETCH(QString, how);
  openSmallFile();
  f().StringGrid1->selectGridRows(3, 3);
  f().MenuItem17->trigger();
  const Shown before = shown(f());
  ScriptedPrompts& prompts = m_window.prompts;
  // This Discard answers the question the Open command asks about the deleted count.
  prompts.questionAnswers.enqueue(Prompts::Answer::Discard);  // File > Open file
  const QString path = writeCounts(QStringLiteral("large.csv"), 140000);
  f().setOneStepOpenBytes(0);
  startOpening(path);
  QVERIFY(f().openingFile());

  if (how == "exit" || how == "discard") {
    // The second Discard answers the question asked when the window closes with unsaved edits.
    prompts.questionAnswers.enqueue(Prompts::Answer::Discard);
    if (how == "exit")
      f().N14->trigger();
    else
      QVERIFY(f().close());
    QVERIFY(!f().window().isVisible());
  } else if (how == "cancel") {
    prompts.questionAnswers.enqueue(Prompts::Answer::Cancel);
    QVERIFY(!f().close());
    QVERIFY(f().window().isVisible());
  }
  if (how != "teardown") {
    // The read stopped before the question about the data shown was asked,
    // so those are still the data it asked about.
    QVERIFY(!f().openingFile());
    // Two questions: one from Open and one from closing; the cancelled close still stopped the
    // read.
    QCOMPARE(prompts.questions.size(), 2);
    QVERIFY(shown(f()) == before);
    QCOMPARE(f().StatusBar1->currentMessage(),
             QStringLiteral(" The opening of large.csv was cancelled; nothing was changed"));
    // Waits a little and looks again, so a result the reader posts late still cannot replace the
    // data.
    QTest::qWait(50);
    QVERIFY(shown(f()) == before);
  }
  if (how == "cancel") {
    QVERIFY(f().N12->isEnabled());
    QVERIFY(f().StringGrid1->isEnabled());
  }
  // Whatever the reader still posts must not reach a window that is gone.
  m_window.stop();
  QTest::qWait(50);
  // A new window in a new folder must still open a file after the old one was stopped mid-read.
  m_window.startInNewFolder();
  openSmallFile();
}

void TestFileLoading::badLargeFileSaysWhyAndKeepsTheData()
{
  openSmallFile();
  const Shown before = shown(f());
  QByteArray bytes = countsFile(140000);
  bytes += "10:00:00;xx,yy\r\n";
  const QString path = m_window.dir->filePath(QStringLiteral("bad.csv"));
  putFile(path, bytes);
  f().setOneStepOpenBytes(0);
  // Kept so the test can show the failed opening left the status text as it was.
  const QString status = f().StatusBar1->currentMessage();
  f().openFile(path);

  QCOMPARE(m_window.prompts.messages.size(), 1);
  QVERIFY(m_window.prompts.messages[0].contains(QStringLiteral("line 141400")));
  QVERIFY(m_window.prompts.messages[0].contains(QStringLiteral("Nothing was changed.")));
  QVERIFY(shown(f()) == before);
  QCOMPARE(f().StatusBar1->currentMessage(), status);
  QVERIFY(f().N12->isEnabled());
}

void TestFileLoading::fileTooLargeForTheMemoryLeftIsRefused_data()
{
  QTest::addColumn<std::optional<qint64>>("available");
  QTest::addColumn<bool>("refused");
  // The memory the window needs for this file; the rows below place the available memory around
  // it.
  const qint64 needed = memoryToOpen(countsFile(60000).size());
  QTest::newRow("a megabyte short") << std::optional<qint64>(needed - (1 << 20)) << true;
  QTest::newRow("ten megabytes left") << std::optional<qint64>(qint64{10} << 20) << true;
  // Exactly the needed amount is accepted, so only less than the need is refused, and an unknown
  // amount never refuses.
  QTest::newRow("just enough") << std::optional<qint64>(needed) << false;
  QTest::newRow("the system cannot tell") << std::optional<qint64>() << false;
}

void TestFileLoading::fileTooLargeForTheMemoryLeftIsRefused()
{
  QFETCH(std::optional<qint64>, available);
  QFETCH(bool, refused);
  openSmallFile();
  const Shown before = shown(f());
  const QString path = writeCounts(QStringLiteral("huge.csv"), 60000);
  // Replaces the system's reading, so the refusal depends only on the chosen figure.
  f().setMemoryProbe(std::make_unique<FixedMemory>(available));
  f().openFile(path);

  if (!refused) {
    QVERIFY(m_window.prompts.messages.isEmpty());
    QCOMPARE(f().document().origin().fileName(), QStringLiteral("huge.csv"));
    return;
  }
  QCOMPARE(m_window.prompts.messages.size(), 1);
  const QString text = m_window.prompts.messages[0];
  QCOMPARE(m_window.prompts.messageCaptions[0], QStringLiteral("Open file"));
  // The message names the file, the memory in megabytes, what the user can do and that nothing
  // changed.
  for (const char* part : {"huge.csv is too large to open", "MB of memory", "Close other programs",
                           "split the file", "Nothing was changed."})
    QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
  QVERIFY(!f().openingFile());
  QVERIFY(shown(f()) == before);
  // The status still describes the small file that stayed open.
  QCOMPARE(f().StatusBar1->currentMessage(),
           QStringLiteral("hand_written.csv    Records count: 3"));
}

void TestFileLoading::memoryProbeReadsThisSystem()
{
  const std::optional<qint64> available = systemMemoryProbe()->availableBytes();
  QVERIFY(available.has_value());
  // The MemTotal line of the real /proc/meminfo is relabelled so the same parser can be pointed at
  // the total memory, an upper bound for what is available.
  const std::optional<qint64> total = memAvailableOf(
      fileBytes(QStringLiteral("/proc/meminfo")).replace("MemTotal:", "MemAvailable:"));
  QVERIFY(total.has_value());
  QVERIFY(*available > 0);
  QVERIFY(*available <= *total);
  // The window asks it: a file of the usual size opens.
  f().openFile(writeCounts(QStringLiteral("usual.csv"), 5000));
  QCOMPARE(f().document().origin().fileName(), QStringLiteral("usual.csv"));
}

void TestFileLoading::memAvailableIsReadFromItsLine_data()
{
  QTest::addColumn<QByteArray>("meminfo");
  QTest::addColumn<std::optional<qint64>>("bytes");
  // The value is in kB, so the expected bytes are 22854536 × 1024.
  QTest::newRow("kB") << QByteArray(
                             "MemTotal:       24683608 kB\nMemFree:  1 kB\n"
                             "MemAvailable:   22854536 kB\nBuffers: 5 kB\n")
                      << std::optional<qint64>(qint64{22854536} * 1024);
  // A missing line, a value that is not a number or a unit other than kB each give no value.
  QTest::newRow("no line") << QByteArray("MemTotal: 1 kB\nMemFree: 1 kB\n")
                           << std::optional<qint64>();
  QTest::newRow("not a number") << QByteArray("MemAvailable: lots kB\n") << std::optional<qint64>();
  QTest::newRow("unknown unit") << QByteArray("MemAvailable: 5 MB\n") << std::optional<qint64>();
}

void TestFileLoading::memAvailableIsReadFromItsLine()
{
  QFETCH(QByteArray, meminfo);
  QFETCH(std::optional<qint64>, bytes);
  QCOMPARE(memAvailableOf(meminfo), bytes);
}

void TestFileLoading::readerReportsProgressAndStopsWhenAsked()
{
  const QString path = writeCounts(QStringLiteral("large.csv"), 140000);
  const qint64 size = QFileInfo(path).size();
  QList<qint64> done;
  MeasurementFileError error;
  // The callback gets the bytes read so far and the file size; returning true lets the read go on,
  // and here it goes on only while the total matches the file's size.
  auto rows = readMeasurementFile(path, &error, [&](qint64 bytes, qint64 total) {
    done << bytes;
    return total == size;
  });
  QVERIFY(rows.has_value());
  QVERIFY(done.size() >= 3);
  QVERIFY(std::is_sorted(done.begin(), done.end()));
  // The last report covers the whole file.
  QCOMPARE(done.last(), size);

  // Stopped at the first report: nothing read, and no message to show.
  int calls = 0;
  // Returns false on the first call, which stops the read right after its first report.
  rows = readMeasurementFile(path, &error, [&](qint64, qint64) { return ++calls > 1; });
  QVERIFY(!rows.has_value());
  QCOMPARE(calls, 1);
  // Cancelling is its own kind of error with an empty message, so the window has nothing to show
  // for it.
  QCOMPARE(error.kind, MeasurementFileError::Kind::Cancelled);
  QVERIFY(error.message().isEmpty());
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFileLoading)
#include "test_file_loading.moc"
