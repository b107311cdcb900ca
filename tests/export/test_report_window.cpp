// File > "Inspection report..." in the window: the small dialog and what it
// remembers, the PDF written, and the statistics label's tip.

#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "shell/qt_prompts.h"
#include "shell/report_dialog.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/pdf_reader.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Builds measurement file text: count records of countsEach lines, each made by countLine. Values
// cycle through 05,50, 06,50, 07,50 and 08,50, shifted by one per record, so record 0 starts at
// 05,50 and record 1 at 06,50. The count index restarts at 0 in each record. A line of 14 blanks
// separates records.
QByteArray records(int count, int countsEach)
{
  QByteArray out;
  for (int r = 0; r < count; ++r) {
    if (r > 0)
      out += QByteArray(14, ' ') + "\r\n";
    for (int i = 0; i < countsEach; ++i)
      out += countLine(i, "0" + QByteArray::number(5 + (i + r) % 4) + ",50");
  }
  return out;
}

// Finds the page tree's "/Count N" in the raw PDF bytes. [^>]* keeps the match inside one
// dictionary, and −1 means none was found. Latin-1 maps every byte, so binary streams cannot break
// the conversion.
int pdfPages(const QByteArray& pdf)
{
  const auto m = QRegularExpression(QStringLiteral("/Type /Pages[^>]*/Count (\\d+)"))
                     .match(QString::fromLatin1(pdf));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// Drives the report through the main window's File menu. The report dialog answers from m_answer,
// save paths come from saveAnswers, and messages gather in m_prompts->messages.
class TestReportWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each test starts in a fresh program folder, with nothing asked yet and the dialog scripted to
  // accept the default people.
  void init();
  void cleanup();

  void nothingToReportWithoutData();
  void cancelledDialogWritesNothing();
  void writesTheReportAndRemembersThePeople();
  void longFilesGetMorePages_data();
  void longFilesGetMorePages();
  void failedWriteSaysWhereAndWhy();
  void realDialogStartsWithTheLastAnswers();
  void statisticsLabelTip();
  void reportDrawsTheWholeFileWhateverTheWindowShows();
  void reportScaleHoldsEveryValue();
  void reportStatesTheOptionsAndFollowsThem_data();
  void reportStatesTheOptionsAndFollowsThem();
  void reportWhileComparing_data();
  void reportWhileComparing();

 private:
  void load(const QByteArray& lines);
  // The scripted dialog appends what it was offered (the last remembered answers) to m_asked and
  // returns m_answer. An empty m_answer acts as a cancelled dialog.
  void scriptReportDialog();
  // The windows made anew in the same program folder, as a start of the
  // program with the files put there since.
  void restart();
  WindowUnderTest& f() { return m_window.f(); }
  // Reports go under the folder's Output, which is also where the save request is expected to
  // start.
  QString output(const QString& name) const { return m_dir->filePath("Output/" + name); }

  // The fixture is built with a set time, and its clock is the one the program windows receive.
  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 7), QTime(10, 0))};
  ScriptedPrompts* const m_prompts = &m_window.prompts;
  // This is a reference to the fixture's own pointer, so assigning to m_dir replaces the fixture's
  // folder.
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
  QList<ReportPeople> m_asked;
  // An empty value makes the scripted dialog act as cancelled.
  std::optional<ReportPeople> m_answer;
};

void TestReportWindow::init()
{
  m_window.startInNewFolder();
  m_asked.clear();
  m_answer = ReportPeople{"Survey", "Pipe 7", "I. Petrov"};
  scriptReportDialog();
}

void TestReportWindow::scriptReportDialog()
{
  m_prompts->reportPeopleAnswer = [this](const ReportPeople& last) {
    m_asked << last;
    return m_answer;
  };
}

void TestReportWindow::restart()
{
  m_window.start();
  // The script is set again after the windows are made anew, so m_asked and m_answer keep driving
  // the dialog.
  scriptReportDialog();
}

void TestReportWindow::cleanup()
{
  m_window.stop();
}

void TestReportWindow::load(const QByteArray& lines)
{
  // The data file is always pipe.csv, so the proposed report name is pipe_report.pdf.
  const QString path = m_dir->filePath("pipe.csv");
  putFile(path, lines);
  f().openFile(path);
  QVERIFY(f().document().hasMeasurements());
}

// With no file open, the report stops before the dialog and shows one message asking for a
// measurement file.
void TestReportWindow::nothingToReportWithoutData()
{
  f().Inspectionreport1->trigger();
  QCOMPARE(m_asked.size(), 0);
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY(m_prompts->messages[0].contains("Open a measurement file"));
}

void TestReportWindow::cancelledDialogWritesNothing()
{
  load(records(2, 10));
  // A cancelled dialog stops before the file dialog and leaves Config.ini unwritten.
  m_answer.reset();
  f().Inspectionreport1->trigger();
  QCOMPARE(m_asked.size(), 1);
  QCOMPARE(m_prompts->saveRequests.size(), 0);
  QVERIFY(!QFileInfo::exists(m_dir->filePath("Config.ini")));

  // The answers are given, but no save path is queued, so the file dialog yields nothing and
  // Output must stay free of files.
  m_answer = ReportPeople{"T", "O", "P"};
  f().Inspectionreport1->trigger();  // the file dialog cancelled
  QCOMPARE(m_prompts->saveRequests.size(), 1);
  QCOMPARE(QDir(m_dir->filePath("Output")).entryList(QDir::Files), QStringList());
}

void TestReportWindow::writesTheReportAndRemembersThePeople()
{
  // Three records of 36 counts. The save answer has no extension, yet the report is expected at
  // survey.pdf.
  load(records(3, 36));
  m_prompts->saveAnswers.enqueue(output("survey"));
  f().Inspectionreport1->trigger();

  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  // The file dialog starts in Output and proposes the data file's base name with "_report.pdf".
  QCOMPARE(m_prompts->saveRequests[0].folder, m_dir->filePath("Output"));
  QCOMPARE(m_prompts->saveRequests[0].proposedName, QStringLiteral("pipe_report.pdf"));
  const QByteArray pdf = fileBytes(output("survey.pdf"));
  QVERIFY(pdf.startsWith("%PDF-1.4"));
  QCOMPARE(pdfPages(pdf), 3);       // heading, linear chart, circular chart
  QVERIFY(f().Chart1->gradient());  // the charts look as before

  f().Inspectionreport1->trigger();  // the next report starts with these answers
  // The second dialog was offered the first report's answers, read back. No save path is queued,
  // so this second report writes nothing.
  QCOMPARE(m_asked.size(), 2);
  QCOMPARE(m_asked[1].title, QStringLiteral("Survey"));
  QCOMPARE(m_asked[1].object, QStringLiteral("Pipe 7"));
  QCOMPARE(m_asked[1].operatorName, QStringLiteral("I. Petrov"));
}

// Sixty records give the table a whole-file row plus 60 record rows, which is expected to raise
// the page count from 3 to 4.
void TestReportWindow::longFilesGetMorePages_data()
{
  QTest::addColumn<int>("recordCount");
  QTest::addColumn<int>("pages");
  QTest::newRow("one record") << 1 << 3;
  QTest::newRow("a table over two pages") << 60 << 4;
}

void TestReportWindow::longFilesGetMorePages()
{
  QFETCH(int, recordCount);
  QFETCH(int, pages);
  load(records(recordCount, 3));
  m_prompts->saveAnswers.enqueue(output("r.pdf"));
  f().Inspectionreport1->trigger();
  QCOMPARE(pdfPages(fileBytes(output("r.pdf"))), pages);
}

// The folder "missing" does not exist, so writing fails. The single message names the path with
// the platform's separators, and no file is left behind.
void TestReportWindow::failedWriteSaysWhereAndWhy()
{
  load(records(1, 10));
  const QString path = m_dir->filePath("Output/missing/r.pdf");
  m_prompts->saveAnswers.enqueue(path);
  f().Inspectionreport1->trigger();
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY2(m_prompts->messages[0].contains(QDir::toNativeSeparators(path)),
           qPrintable(m_prompts->messages[0]));
  QVERIFY(!QFileInfo::exists(path));
}

void TestReportWindow::realDialogStartsWithTheLastAnswers()
{
  // The real dialogs, owned by the main window, as the program starts them.
  m_window.stop();
  m_dir = std::make_unique<QTemporaryDir>();
  // The program folder is pointed at the temporary folder, so Config.ini is read and written
  // there.
  ProgramFolder::setOverride(m_dir->path());
  QtPrompts prompts;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, m_window.clock);
  prompts.setOwner(&windows.mainWindow());
  WindowUnderTest real(windows);
  real.show();
  putFile(m_dir->filePath("pipe.csv"), records(1, 10));
  real.openFile(m_dir->filePath("pipe.csv"));
  QVERIFY(real.document().hasMeasurements());
  // Config.ini is written after the file opens but before the report, with no Operator key, so the
  // dialog should start with an empty operator field.
  putFile(m_dir->filePath("Config.ini"), "[Report]\r\nTitle=Survey\r\nObject=Pipe 7\r\n");
  QStringList seen;
  QWidget* parent = nullptr;
  bool fileDialogShown = false;
  // trigger() blocks inside the modal dialogs' event loops, and this 5 ms timer runs within them.
  // It reads the report dialog's fields, enters an operator padded with blanks, and accepts. It
  // then rejects the file dialog.
  QTimer poll;
  poll.setInterval(5);
  connect(&poll, &QTimer::timeout, this, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<ReportDialog*>(modal); dialog && dialog->isVisible()) {
      parent = dialog->parentWidget();
      seen << dialog->TitleEdit->text() << dialog->ObjectEdit->text()
           << dialog->OperatorEdit->text();
      dialog->OperatorEdit->setText(QStringLiteral("  A. Smith "));
      dialog->accept();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && files->isVisible()) {
      poll.stop();
      fileDialogShown = true;
      files->reject();  // where to write it: not now
    }
  });
  poll.start();
  real.Inspectionreport1->trigger();
  // The poll also stops here in case no file dialog ever appeared.
  poll.stop();
  // The dialog's parent must be the main window that setOwner named.
  QCOMPARE(parent, &real.window());
  QVERIFY(fileDialogShown);
  QCOMPARE(seen, (QStringList{"Survey", "Pipe 7", ""}));
  // The operator is stored trimmed, with a CRLF ending, although no report was written.
  QVERIFY(fileBytes(m_dir->filePath("Config.ini")).contains("Operator=A. Smith\r\n"));
}

void TestReportWindow::statisticsLabelTip()
{
  load(records(1, 4));  // 05,50 06,50 07,50 08,50
  // For 5,5, 6,5, 7,5 and 8,5 the mean is 7 and the spread is √((2,25 + 0,25 + 0,25 + 2,25) / 3) =
  // √(5/3) ≈ 1,29. The window's tip adds a line about the limits.
  QCOMPARE(f().Label2->toolTip(), QStringLiteral("Counts: 4\nStandard deviation: 1,29 mT\n"
                                                 "Minimum at count 1, maximum at count 4\n"
                                                 "No limits set"));
  // The tip follows the unit as the label does, with no new count of the rows.
  f().Converttostress1->trigger();
  QVERIFY2(f().Label2->toolTip().contains(QStringLiteral(" MPa\n")),
           qPrintable(f().Label2->toolTip()));
  // A second trigger turns stress off again, and the tip returns to mT.
  f().Converttostress1->trigger();
  QVERIFY(f().Label2->toolTip().contains(QStringLiteral(" mT\n")));
}

// One report is made with the usual view and one with a single record on screen. Pages 2 and 3
// must carry identical pictures, so the report draws the whole file, not the window's axes.
void TestReportWindow::reportDrawsTheWholeFileWhateverTheWindowShows()
{
  load(records(3, 36));
  m_prompts->saveAnswers.enqueue(output("whole.pdf"));
  f().Inspectionreport1->trigger();

  // "Arrange by record" with the second record on screen.
  f().N35->trigger();
  // With the second record on screen, the count axis must lie between 30 and 80.
  f().ScrollBar7->setValue(2);
  const ChartAxis& counts = f().Chart1->bottomAxis();
  const double shownMin = counts.minimum();
  const double shownMax = counts.maximum();
  QVERIFY(shownMin > 30 && shownMax < 80);
  m_prompts->saveAnswers.enqueue(output("arranged.pdf"));
  f().Inspectionreport1->trigger();
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));

  for (int page : {2, 3}) {  // the linear and the circular chart
    const QByteArray whole = pdfPicture(output("whole.pdf"), page);
    // A picture must be found on the page, its bytes starting with "P5", before the two reports
    // are compared.
    QVERIFY2(whole.startsWith("P5"), whole.constData());
    QVERIFY2(pdfPicture(output("arranged.pdf"), page) == whole, qPrintable(QString::number(page)));
  }
  // The window goes on showing the record.
  QCOMPARE(counts.minimum(), shownMin);
  QCOMPARE(counts.maximum(), shownMax);
  // The circular chart still holds the shown record's 36 counts.
  QCOMPARE(f().Chart2->series(0)->count(), 36);
}

void TestReportWindow::reportScaleHoldsEveryValue()
{
  // The stress table is copied in and the windows restarted so it is read. With 0 MPa at 0,62 mT
  // and 350 MPa at 2,00 mT, 12,00 mT gives (12 − 0,62) × 253,62 ≈ 2886 MPa.
  putFile(m_dir->filePath("Stress_DB.csv"), fileBytes(RZ37M_BIN_DIR "/Stress_DB.csv"));
  restart();  // St_3_flat: 12,00 mT is 2886 MPa
  load(countLine(0, "05,00") + countLine(1, "12,00") + countLine(2, "08,00"));
  f().Converttostress1->trigger();
  m_prompts->saveAnswers.enqueue(output("r.pdf"));
  f().Inspectionreport1->trigger();
  // The value axis of the linear page and the radius axis of the circular page
  // reach the largest value, beyond the window's fixed 0..1000 MPa.
  for (int page : {2, 3}) {
    const QString text = pdfText(output("r.pdf"), page);
    // Every word on the page is read as a number. Words that are not numbers read as 0, so they
    // never raise top.
    double top = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+"))))
      top = std::max(top, word.toDouble());
    // The top label lies within one label step (a few hundred MPa) of 2886.
    QVERIFY2(top >= 2600, qPrintable(QString::number(page) + ": " + text));
  }
  QCOMPARE(f().Chart1->leftAxis().maximum(), 1000.0);  // the window keeps its scale
}

void TestReportWindow::reportStatesTheOptionsAndFollowsThem_data()
{
  QTest::addColumn<bool>("trend");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QStringList>("notShown");
  // A parabola: with the trend removed every count is the mean, 11 mT.
  QTest::newRow("raw Br") << false << false << QStringList{"Br, mT", "not removed", "25,00"}
                          << QStringList{"Stress law"};
  // With the trend removed every count becomes 11,00, so 25,00 must not appear.
  QTest::newRow("trend removed") << true << false
                                 << QStringList{"Br, mT", "removed: cubic trend", "11,00"}
                                 << QStringList{"25,00"};
  // Stress with the trend removed gives (11 − 0,62) × 253,62 = 2632,6 MPa for every count, and
  // "Br, mT" must not appear.
  QTest::newRow("stress, trend removed")
      << true << true << QStringList{"Stress law", "St_3_", "removed: cubic trend", "2632,6"}
      << QStringList{"Br, mT"};
}

void TestReportWindow::reportStatesTheOptionsAndFollowsThem()
{
  QFETCH(bool, trend);
  QFETCH(bool, stress);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, notShown);
  putFile(m_dir->filePath("Stress_DB.csv"), fileBytes(RZ37M_BIN_DIR "/Stress_DB.csv"));
  restart();  // St_3_flat in force
  load(countLine(0, "01,00") + countLine(1, "04,00") + countLine(2, "09,00") +
       countLine(3, "16,00") + countLine(4, "25,00"));
  // N33 is triggered for the trend rows and Converttostress1 for the stress rows, both before the
  // report is made.
  if (trend)
    f().N33->trigger();
  if (stress)
    f().Converttostress1->trigger();
  m_prompts->saveAnswers.enqueue(output("r.pdf"));
  f().Inspectionreport1->trigger();
  // Page 1 is the heading, where the options are stated.
  const QString text = pdfText(output("r.pdf"), 1);
  for (const QString& t : shown)
    QVERIFY2(text.contains(t), qPrintable(t + " not in:\n" + text));
  for (const QString& t : notShown)
    QVERIFY2(!text.contains(t), qPrintable(t + " in:\n" + text));
}

void TestReportWindow::reportWhileComparing_data()
{
  QTest::addColumn<bool>("showingChange");  // the window's "Show change" before the report
  QTest::newRow("values on screen") << false;
  QTest::newRow("changes on screen") << true;
}

void TestReportWindow::reportWhileComparing()
{
  QFETCH(bool, showingChange);
  // Every count of the base survey 05,00: the changes are 0,50 .. 3,50 mT, and
  // those of the counts now at 08,50 reach the limit of 3 mT.
  QByteArray base;
  for (int r = 0; r < 2; ++r) {
    if (r > 0)
      base += QByteArray(14, ' ') + "\r\n";
    for (int i = 0; i < 36; ++i)
      base += countLine(i, "05,00");
  }
  putFile(m_dir->filePath("base.csv"), base);
  // The base survey's measured time is expected in the comparison heading.
  putFile(m_dir->filePath("base.survey"), "[Survey]\r\nmeasured=2026-06-01T09:30:00\r\n");
  load(records(2, 36));
  MeasurementOptions o = f().document().options();
  // With a change limit of 3 mT only counts now at 08,50 (a change of 3,50) reach it. That is 9
  // per record over 2 records, giving the 18 pairs.
  o.zones.mT.change = 3.0;
  f().document().setOptions(o);
  // Compare with opens base.csv through the scripted open prompt.
  m_prompts->openAnswers.enqueue(m_dir->filePath("base.csv"));
  f().Comparewith1->trigger();
  if (showingChange)
    f().Showchange1->trigger();
  QCOMPARE(f().Showchange1->isChecked(), showingChange);
  // The window's title, axes and first dots are saved so the test can check afterwards that the
  // report left them as they were.
  const QString title = f().Chart1->titleText();
  const double low = f().Chart1->leftAxis().minimum();
  const double high = f().Chart1->leftAxis().maximum();
  const int dots = f().LinearSeries(1)->count();
  const double firstDot = f().LinearSeries(1)->y(0);
  const double firstRadius = f().Chart2->series(0)->y(0);

  m_prompts->saveAnswers.enqueue(output("compared.pdf"));
  f().Inspectionreport1->trigger();
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  const QString path = output("compared.pdf");
  // Heading, comparison, the two usual charts, the two change charts.
  QCOMPARE(pdfPages(fileBytes(path)), 6);
  // On page 2 the four cycling values average 7,00 mT, which is 2,00 above the base. The largest
  // change, 3,50, first occurs at record 1, count 4.
  const QString section = pdfText(path, 2);
  for (const QString& t :
       {QStringLiteral("Comparison with base.csv (measured 01.06.2026 9:30:00)"),
        QStringLiteral("Mean change"), QStringLiteral("2,00 mT"),
        QStringLiteral("3,50 mT at record 1, count 4"), QStringLiteral("pairs reaching it: 18"),
        QStringLiteral("Pairs over the change limit")})
    QVERIFY2(section.contains(t), qPrintable(t + " not in:\n" + section));
  // A table row must read record 1, count 4, base 5,00, now 8,50, change 3,50.
  QVERIFY2(
      section.contains(QRegularExpression(QStringLiteral("\\b1\\s+4\\s+5,00\\s+8,50\\s+3,50"))),
      qPrintable(section));  // record 1, count 4: 05,00 -> 08,50
  // The usual pages show the values, whatever the window showed.
  const QString values = pdfText(path, 3);
  // Page 3 is the usual linear chart, in Br without ΔBr, whichever view the window had.
  QVERIFY2(values.contains(QStringLiteral("Linear chart (grey: the base survey)")) &&
               values.contains(QStringLiteral("Br, mT")) &&
               !values.contains(QStringLiteral("\u0394Br")),
           qPrintable(values));
  const QString change = pdfText(path, 5);
  QVERIFY2(change.contains(QStringLiteral("Linear chart: change since the base survey")) &&
               change.contains(QStringLiteral("\u0394Br, mT")),
           qPrintable(change));
  const QString circular = pdfText(path, 6);
  QVERIFY(circular.contains(QStringLiteral("Circular chart: change since the base survey")));
  // Rings labelled a few at a time, not one every 0,02 mT (the circular chart
  // was never on screen to fit its labels).
  QVERIFY2(
      circular.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 80,
      qPrintable(circular));

  // The window shows what it showed before.
  QCOMPARE(f().Showchange1->isChecked(), showingChange);
  QCOMPARE(f().Chart1->titleText(), title);
  QCOMPARE(f().Chart1->leftAxis().minimum(), low);
  QCOMPARE(f().Chart1->leftAxis().maximum(), high);
  QCOMPARE(f().LinearSeries(1)->count(), dots);
  QCOMPARE(f().LinearSeries(1)->y(0), firstDot);
  QCOMPARE(f().Chart2->series(0)->y(0), firstRadius);
}

// The windows and dialogs are widgets, so a full QApplication is created.
QTEST_MAIN(TestReportWindow)
#include "test_report_window.moc"
