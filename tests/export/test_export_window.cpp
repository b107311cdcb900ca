// The export buttons of the main window with scripted dialogs: which chart and
// series each button writes, the dialogs' folders and filters, file names, and
// the state the charts and the save dialog are left in.

#include "charts/chart.h"
#include "charts/contour_chart.h"
#include "charts/map_chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "export/export_names.h"
#include "shell/qt_prompts.h"
#include "support/biff_reader.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/shown_text.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// "Save..."'s formats: the instrument's, then the table for spreadsheets.
const QString CsvFilterText =
    QStringLiteral("Comma Separated Values Files|*.csv|Table with header (spreadsheets)|*.csv");

// Scripted prompts that also run a check at the moment a save dialog opens,
// to see the chart's look while the export is under way.
class WatchingPrompts : public ScriptedPrompts {
 public:
  // Optional hook that runs each time a save dialog would open. It stays empty unless a test sets
  // it, so the other tests see plain scripted prompts.
  std::function<void()> onSave;
  // Runs the hook before the scripted answer is taken, so the check sees the window as it is while
  // the export waits for a file name. It then hands over to the base class, which records the
  // request and returns the queued answer.
  std::optional<QString> saveFile(const FileRequest& request) override
  {
    if (onSave)
      onSave();
    return ScriptedPrompts::saveFile(request);
  }
};

// Builds n count lines whose values step by 0,01 from first and wrap every 1000 counts. Both parts
// are padded to two digits with a comma between. For example, first 5.0 and i 3 give cents 503 and
// the value "05,03"; i 1000 gives cents 500 and "05,00" again.
QByteArray counts(int n, double first = 5.0)
{
  QByteArray out;
  for (int i = 0; i < n; ++i) {
    // int() truncates first * 100, so the start value is exact only when that product is a whole
    // number, as 500 is for the default.
    const int cents = int(first * 100) + i % 1000;
    out += countLine(i, QByteArray::number(cents / 100).rightJustified(2, '0') + ',' +
                            QByteArray::number(cents % 100).rightJustified(2, '0'));
  }
  return out;
}

// The three properties a picture export may change. The defaulted == lets a test compare a
// snapshot taken before the export with one taken during it or after it.
struct ChartLook {
  bool gradient;
  bool titleVisible;
  QMargins margins;
  bool operator==(const ChartLook&) const = default;
};

ChartLook lookOf(const Chart& c)
{
  return {c.gradient(), c.titleVisible(), c.chartMargins()};
}

}  // namespace

class TestExportWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each test starts in a fresh folder and waits until the window is exposed, so the clicks go to
  // a window that is shown.
  void init();
  void cleanup();

  void buttonsShowTheirTextAsHint();
  void linearChartToXls();
  void circularChartToXls();
  void tooManyCountsAreRefusedBeforeTheDialog();
  void namesGetTheExactExtension_data();
  void namesGetTheExactExtension();
  void restingStateAfterCancelOrFailure_data();
  void restingStateAfterCancelOrFailure();
  void lookDuringPictureExport_data();
  void lookDuringPictureExport();
  void picturesAtOnScreenSize_data();
  void picturesAtOnScreenSize();
  void existingPictureIsReplacedOnlyWhenConfirmed();
  void fullDiskKeepsTheOldFileAndSaysWhy_data();
  void fullDiskKeepsTheOldFileAndSaysWhy();
  void statusBarSetExportsTheMapOutsideTheLinearView();
  void realDialogsBelongToTheWindow_data();
  void realDialogsBelongToTheWindow();

 private:
  // Writes the lines to input.csv in the test folder and opens that file. It fails the test at
  // once if the document has no measurements afterwards.
  void load(const QByteArray& lines);
  // Path inside the Output subfolder, which is the folder every export dialog is expected to open
  // in.
  QString output(const QString& name) const { return m_dir->filePath("Output/" + name); }
  // Maps 1 to 12 onto BitBtn1 to BitBtn12. Any other number indexes past the array, so callers
  // keep to that range.
  QPushButton* button(int n);

  // The fixture's clock is fixed at one date and time, so anything the window derives from the
  // clock is the same on every run.
  BasicMainWindowFixture<WatchingPrompts> m_window{QDateTime(QDate(2026, 12, 7), QTime(10, 0))};
  WatchingPrompts* const m_prompts = &m_window.prompts;
  FixedClock* const m_clock = &m_window.clock;
  WindowUnderTest& f() { return m_window.f(); }
  // Held by reference, so each new temporary folder the fixture makes is seen here.
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
};

void TestExportWindow::init()
{
  m_window.startInNewFolder();
  QVERIFY(QTest::qWaitForWindowExposed(&f().window()));
}

void TestExportWindow::cleanup()
{
  m_window.stop();
}

void TestExportWindow::load(const QByteArray& lines)
{
  const QString path = m_dir->filePath("input.csv");
  putFile(path, lines);
  f().openFile(path);
  QVERIFY(f().document().hasMeasurements());
}

QPushButton* TestExportWindow::button(int n)
{
  WindowUnderTest& f = this->f();
  QPushButton* all[] = {f.BitBtn1, f.BitBtn2, f.BitBtn3, f.BitBtn4,  f.BitBtn5,  f.BitBtn6,
                        f.BitBtn7, f.BitBtn8, f.BitBtn9, f.BitBtn10, f.BitBtn11, f.BitBtn12};
  return all[n - 1];
}

void TestExportWindow::buttonsShowTheirTextAsHint()
{
  const QStringList hints = {"Export to Excel file (XLS)", "Export to BMP image",
                             "Export to JPEG image", "Export to PDF file"};
  // The four hints repeat every four buttons. For example, n = 7 gives (7 - 1) % 4 = 2, the JPEG
  // hint, and n = 12 gives 3, the PDF hint.
  for (int n = 1; n <= 12; ++n)
    QCOMPARE(button(n)->toolTip(), hints[(n - 1) % 4]);
  QCOMPARE(shownText(f().Inspectionreport1->text()), QStringLiteral("Inspection report..."));
}

void TestExportWindow::linearChartToXls()
{
  WindowUnderTest& f = this->f();
  load(counts(36));
  // The axis now shows only 10 to 12, yet the sheet must still hold all 36 rows.
  f.Chart1->bottomAxis().setRange(10, 12);  // the export ignores what the axes show
  // The answer has no extension, and the file is expected as linear.xls.
  m_prompts->saveAnswers.enqueue(output("linear"));
  f.BitBtn1->click();

  // When messages were shown, they are printed in the failure output.
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  QCOMPARE(m_prompts->saveRequests.size(), 1);
  QCOMPARE(m_prompts->saveRequests[0].folder, m_dir->filePath("Output"));
  QCOMPARE(m_prompts->saveRequests[0].filter, QStringLiteral("MS Excel Workbooks|*.xls"));
  const auto sheet = readBiff(fileBytes(output("linear.xls")));
  // readBiff's result is checked before it is dereferenced below.
  QVERIFY(sheet);
  QCOMPARE(sheet->rows, 36);
  QCOMPARE(sheet->columns, 2);
  QCOMPARE(sheet->cellCount(), 72);
  for (int r = 0; r < 36; ++r) {
    // Row r holds the count number r + 1 and the value counts(36) gave it. For example, r = 35
    // gives 36 and 5.35.
    QCOMPARE(sheet->cell(r, 0)->number, double(r + 1));
    QCOMPARE(sheet->cell(r, 1)->number, 5.0 + 0.01 * r);
  }

  // The next CSV save starts where it always does.
  f.N131->trigger();
  QCOMPARE(m_prompts->saveRequests.size(), 2);
  // The CSV save opens in Data with the CSV filters, so the export's Output folder and XLS filter
  // did not stay on the shared dialog.
  QCOMPARE(m_prompts->saveRequests[1].folder, m_dir->filePath("Data"));
  QCOMPARE(m_prompts->saveRequests[1].filter, CsvFilterText);
}

void TestExportWindow::circularChartToXls()
{
  WindowUnderTest& f = this->f();
  load(counts(36));
  // Triggered before BitBtn5; the circular-chart tests below pair N22 with buttons 5 to 8 in the
  // same way.
  f.N22->trigger();
  m_prompts->saveAnswers.enqueue(output("polar.xls"));
  f.BitBtn5->click();

  const auto sheet = readBiff(fileBytes(output("polar.xls")));
  QVERIFY(sheet);
  QCOMPARE(sheet->rows, 36);
  QCOMPARE(sheet->columns, 2);  // angle and value; the Br labels are not written
  for (int i = 0; i < 36; ++i) {
    // The 36 counts are spaced 10 degrees apart, from 0 for i = 0 to 350 for i = 35.
    QCOMPARE(sheet->cell(i, 0)->number, 10.0 * i);
    QCOMPARE(sheet->cell(i, 1)->number, 5.0 + 0.01 * i);
  }
}

void TestExportWindow::tooManyCountsAreRefusedBeforeTheDialog()
{
  WindowUnderTest& f = this->f();
  // 65536 counts are one more than the sheet export accepts. The click shows one message that
  // points to "Save..." and opens no dialog.
  load(counts(65536));
  f.BitBtn1->click();
  QCOMPARE(m_prompts->saveRequests.size(), 0);
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY2(m_prompts->messages[0].contains("\"Save...\""), qPrintable(m_prompts->messages[0]));
  // No file is written. entryList also gives an empty list when Output was never created.
  QCOMPARE(QDir(m_dir->filePath("Output")).entryList(QDir::Files), QStringList());

  // 65535 counts, the largest accepted number, export normally.
  load(counts(65535));
  m_prompts->saveAnswers.enqueue(output("full.xls"));
  f.BitBtn1->click();
  // Still one message: the accepted export adds none.
  QCOMPARE(m_prompts->messages.size(), 1);
  QCOMPARE(readBiff(fileBytes(output("full.xls")))->rows, 65535);
}

void TestExportWindow::namesGetTheExactExtension_data()
{
  QTest::addColumn<int>("buttonNumber");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("written");
  QTest::newRow("xls none") << 1 << "a"
                            << "a.xls";
  QTest::newRow("xls exact") << 1 << "a.xls"
                             << "a.xls";
  // The extension check is case sensitive for XLS and BMP, so ".XLS" gets ".xls" appended. The PDF
  // row below keeps "d.PDF" unchanged.
  QTest::newRow("xls upper") << 1 << "a.XLS"
                             << "a.XLS.xls";
  QTest::newRow("bmp none") << 2 << "b"
                            << "b.bmp";
  QTest::newRow("bmp upper") << 2 << "b.BMP"
                             << "b.BMP.bmp";
  QTest::newRow("jpeg default extension") << 3 << "c"
                                          << "c.jpg";
  QTest::newRow("pdf default extension") << 4 << "d"
                                         << "d.pdf";
  QTest::newRow("pdf other extension kept") << 4 << "d.PDF"
                                            << "d.PDF";
}

void TestExportWindow::namesGetTheExactExtension()
{
  QFETCH(int, buttonNumber);
  QFETCH(QString, chosen);
  QFETCH(QString, written);
  load(counts(20));
  m_prompts->saveAnswers.enqueue(output(chosen));
  button(buttonNumber)->click();
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  // Exactly one file appears in Output, under the expected name, with nothing else beside it.
  QCOMPARE(QDir(m_dir->filePath("Output")).entryList(QDir::Files), QStringList{written});
  QVERIFY(QFileInfo(output(written)).size() > 0);
}

void TestExportWindow::restingStateAfterCancelOrFailure_data()
{
  QTest::addColumn<int>("buttonNumber");
  QTest::addColumn<bool>("fail");
  // Each of buttons 1 to 8 gets two rows: one where the dialog is cancelled and one where the
  // write fails.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8}) {
    const QByteArray name = "BitBtn" + QByteArray::number(n);
    QTest::newRow(name + " cancelled") << n << false;
    QTest::newRow(name + " failed") << n << true;
  }
}

void TestExportWindow::restingStateAfterCancelOrFailure()
{
  QFETCH(int, buttonNumber);
  QFETCH(bool, fail);
  WindowUnderTest& f = this->f();
  load(counts(36));
  // Buttons 5 to 8 work on the circular chart, which N22 shows.
  if (buttonNumber >= 5)
    f.N22->trigger();
  const ChartLook linear = lookOf(*f.Chart1);
  const ChartLook circular = lookOf(*f.Chart2);
  // The linear chart starts with its gradient and title on, so an export that turned them off and
  // did not turn them back on would be caught.
  QVERIFY(linear.gradient && linear.titleVisible);
  const QString missing = m_dir->filePath("Output/no such folder/x");
  // nullopt acts as Cancel. The path inside a folder that does not exist makes the write fail.
  m_prompts->saveAnswers.enqueue(fail ? std::optional<QString>(missing) : std::nullopt);

  button(buttonNumber)->click();

  QCOMPARE(m_prompts->saveRequests.size(), 1);
  QCOMPARE(m_prompts->saveRequests[0].folder, m_dir->filePath("Output"));
  if (fail) {
    QCOMPARE(m_prompts->messages.size(), 1);
    // The failure message quotes the path with the platform's native separators.
    QVERIFY2(m_prompts->messages[0].contains(QDir::toNativeSeparators(missing)),
             qPrintable(m_prompts->messages[0]));
  } else {
    QCOMPARE(m_prompts->messages.size(), 0);
  }
  // Hidden files are listed too, so a leftover temporary file would also fail the check.
  QCOMPARE(QDir(m_dir->filePath("Output")).entryList(QDir::Files | QDir::Hidden), QStringList());
  QVERIFY(lookOf(*f.Chart1) == linear);
  QVERIFY(lookOf(*f.Chart2) == circular);
  // The clicked button must not keep the keyboard focus afterwards.
  QVERIFY(!button(buttonNumber)->hasFocus());
  f.N131->trigger();  // the CSV save finds the dialog at rest
  QCOMPARE(m_prompts->saveRequests.size(), 2);
  QCOMPARE(m_prompts->saveRequests[1].folder, m_dir->filePath("Data"));
  QCOMPARE(m_prompts->saveRequests[1].filter, CsvFilterText);
}

void TestExportWindow::lookDuringPictureExport_data()
{
  QTest::addColumn<int>("buttonNumber");
  QTest::addColumn<bool>("titleHidden");
  // marginsEven means the left margin during the export equals the right margin from before it.
  QTest::addColumn<bool>("marginsEven");
  QTest::newRow("linear JPEG keeps its title") << 3 << false << false;
  QTest::newRow("linear PDF without title") << 4 << true << false;
  QTest::newRow("circular JPEG with even margins") << 7 << false << true;
  QTest::newRow("circular PDF with even margins") << 8 << false << true;
}

void TestExportWindow::lookDuringPictureExport()
{
  QFETCH(int, buttonNumber);
  QFETCH(bool, titleHidden);
  QFETCH(bool, marginsEven);
  WindowUnderTest& f = this->f();
  load(counts(36));
  // Cast to the common Chart base, because the two operands of ?: are different chart types.
  Chart* chart = buttonNumber <= 4 ? static_cast<Chart*>(f.Chart1) : f.Chart2;
  if (buttonNumber > 4)
    f.N22->trigger();
  const ChartLook before = lookOf(*chart);
  std::optional<ChartLook> during;
  // The hook captures the chart's look at the moment the dialog opens, which is while the export
  // is under way.
  m_prompts->onSave = [&] { during = lookOf(*chart); };
  m_prompts->saveAnswers.enqueue(output("pic"));
  button(buttonNumber)->click();

  QVERIFY(during);
  // Every row expects the gradient to be off while a picture is exported.
  QVERIFY(!during->gradient);
  // Only the linear PDF row expects the title to be hidden; the other rows keep whatever the chart
  // showed before.
  QCOMPARE(during->titleVisible, before.titleVisible && !titleHidden);
  const QMargins m = during->margins;
  // Only the left margin is checked. With even margins it takes the value of the old right margin.
  QCOMPARE(m.left(), marginsEven ? before.margins.right() : before.margins.left());
  // After the click, all three properties are back to what they were.
  QVERIFY(lookOf(*chart) == before);
  QCOMPARE(m_prompts->messages.size(), 0);
}

void TestExportWindow::picturesAtOnScreenSize_data()
{
  QTest::addColumn<int>("buttonNumber");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("format");
  QTest::newRow("linear BMP") << 2 << "l.bmp" << QByteArray("bmp");
  QTest::newRow("linear JPEG") << 3 << "l.jpg" << QByteArray("jpeg");
  QTest::newRow("circular BMP") << 6 << "c.bmp" << QByteArray("bmp");
  QTest::newRow("circular JPEG") << 7 << "c.jpg" << QByteArray("jpeg");
}

void TestExportWindow::picturesAtOnScreenSize()
{
  QFETCH(int, buttonNumber);
  QFETCH(QString, name);
  QFETCH(QByteArray, format);
  WindowUnderTest& f = this->f();
  load(counts(36));
  if (buttonNumber > 4)
    f.N22->trigger();
  // Cast to QWidget for the same ?: reason as above; only the size is needed.
  const QWidget* chart = buttonNumber <= 4 ? static_cast<QWidget*>(f.Chart1) : f.Chart2;
  m_prompts->saveAnswers.enqueue(output(name));
  button(buttonNumber)->click();
  QImageReader reader(output(name));
  QCOMPARE(reader.format(), format);
  const QImage image = reader.read();
  // The picture has the chart widget's size on screen.
  QCOMPARE(image.size(), chart->size());
  if (buttonNumber <= 4)
    QVERIFY(!image.isGrayscale());  // the navy line is there: a colour picture
}

void TestExportWindow::existingPictureIsReplacedOnlyWhenConfirmed()
{
  WindowUnderTest& f = this->f();
  load(counts(36));
  QVERIFY(QDir().mkpath(m_dir->filePath("Output")));
  putFile(output("old.pdf"), "keep me");
  // The first answer "old" resolves to the existing old.pdf, and "No" reopens the dialog. The
  // second answer, nullopt, then cancels.
  m_prompts->saveAnswers << output("old") << std::nullopt;
  m_prompts->questionAnswers << Prompts::Answer::No;
  f.BitBtn4->click();
  QCOMPARE(m_prompts->questions.size(), 1);
  QVERIFY(m_prompts->questions[0].text.contains("old.pdf already exists"));
  // Two requests, one question, and the old bytes are kept.
  QCOMPARE(m_prompts->saveRequests.size(), 2);  // "No" goes back to the dialog
  QCOMPARE(fileBytes(output("old.pdf")), QByteArray("keep me"));

  // This time the answer already has the extension, and "Yes" lets the export replace the file
  // with a PDF.
  m_prompts->saveAnswers << output("old.pdf");
  m_prompts->questionAnswers << Prompts::Answer::Yes;
  f.BitBtn4->click();
  QVERIFY(fileBytes(output("old.pdf")).startsWith("%PDF-1.4"));
}

void TestExportWindow::fullDiskKeepsTheOldFileAndSaysWhy_data()
{
  QTest::addColumn<int>("buttonNumber");
  QTest::addColumn<QString>("name");
  QTest::newRow("linear XLS") << 1 << "old.xls";
  QTest::newRow("linear BMP") << 2 << "old.bmp";
  QTest::newRow("linear JPEG") << 3 << "old.jpg";
  QTest::newRow("linear PDF") << 4 << "old.pdf";
  QTest::newRow("circular XLS") << 5 << "old.xls";
  QTest::newRow("circular PDF") << 8 << "old.pdf";
}

// The disk fills up while the export is written (the file-size limit stands
// in for it): the message gives the system's reason and the old file stays.
void TestExportWindow::fullDiskKeepsTheOldFileAndSaysWhy()
{
  // A mix of linear and circular buttons, each overwriting a file of the same type.
  QFETCH(int, buttonNumber);
  QFETCH(QString, name);
  WindowUnderTest& f = this->f();
  load(counts(36));
  if (buttonNumber > 4)
    f.N22->trigger();
  QVERIFY(QDir().mkpath(m_dir->filePath("Output")));
  putFile(output(name), "the previous export");
  m_prompts->saveAnswers << output(name);
  m_prompts->questionAnswers << Prompts::Answer::Yes;  // JPEG and PDF ask first
  {
    // The size limit holds only inside this block, so the checks below run without it.
    const FileSizeLimit limit(512);
    button(buttonNumber)->click();
  }
  QCOMPARE(m_prompts->messages.size(), 1);
  // The expected reason is the system's text for EFBIG, decoded from the local 8-bit encoding.
  const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
  QVERIFY2(m_prompts->messages[0].contains(reason), qPrintable(m_prompts->messages[0]));
  QCOMPARE(fileBytes(output(name)), QByteArray("the previous export"));
  // Only the old file remains, with no partial or temporary copy beside it.
  QCOMPARE(QDir(m_dir->filePath("Output")).entryList(QDir::Files | QDir::Hidden),
           QStringList{name});
}

void TestExportWindow::statusBarSetExportsTheMapOutsideTheLinearView()
{
  WindowUnderTest& f = this->f();
  load(counts(36));
  f.N23->trigger();  // the contour plot 3 x 12
  m_prompts->saveAnswers << output("map.xls") << output("map.bmp") << output("map.jpg")
                         << output("map.pdf");
  // In the map view each button n forwards to button n + 8 exactly once, so 1 goes to 9 and 4 goes
  // to 12. The four answers are used in click order.
  for (int n = 1; n <= 4; ++n) {
    QSignalSpy mapClicked(button(n + 8), &QPushButton::clicked);
    button(n)->click();
    QCOMPARE(mapClicked.size(), 1);
  }
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));

  // Series6: every node of the map in the order the map series add them.
  const auto sheet = readBiff(fileBytes(output("map.xls")));
  QVERIFY(sheet);
  QCOMPARE(sheet->rows, int(f.Analysis().map.nodes.size()));
  // A 3 x 12 plot closed on both sides gives 3 + 1 = 4 lines by 12 + 1 = 13 columns, so 52 nodes.
  QCOMPARE(sheet->rows, 4 * 13);  // the closed grid's lines and columns
  QCOMPARE(sheet->columns, 3);
  for (int i = 0; i < sheet->rows; ++i) {
    QCOMPARE(sheet->cell(i, 0)->number, double(f.Analysis().map.nodes[i].x));
    QCOMPARE(sheet->cell(i, 1)->number, f.Analysis().map.nodes[i].y);
    QCOMPARE(sheet->cell(i, 2)->number, double(f.Analysis().map.nodes[i].z));
  }
  // The BMP has the size of the contour widget.
  QCOMPARE(QImage(output("map.bmp")).size(), f.Chart3->contour()->size());
  QCOMPARE(QImageReader(output("map.jpg")).format(), QByteArray("jpeg"));
  QVERIFY(fileBytes(output("map.pdf")).startsWith("%PDF-1.4"));
  // The contour's gradient is on again after all four exports.
  QVERIFY(f.Chart3->contour()->gradient());

  // Back in the linear view, BitBtn1 exports on its own: BitBtn9 is not clicked and the sheet has
  // only two columns.
  f.N21->trigger();
  QSignalSpy mapClicked(f.BitBtn9, &QPushButton::clicked);
  m_prompts->saveAnswers << output("linear.xls");
  f.BitBtn1->click();
  QCOMPARE(mapClicked.size(), 0);
  QCOMPARE(readBiff(fileBytes(output("linear.xls")))->columns, 2);
}

void TestExportWindow::realDialogsBelongToTheWindow_data()
{
  QTest::addColumn<int>("buttonNumber");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("written");
  QTest::newRow("XLS") << 1 << "MS Excel Workbooks (*.xls)"
                       << "real.xls";
  QTest::newRow("JPEG") << 3 << "JPEG files (*.jpg)"
                        << "real.jpg";
  QTest::newRow("PDF") << 4 << "PDF files (*.pdf)"
                       << "real.pdf";
}

void TestExportWindow::realDialogsBelongToTheWindow()
{
  QFETCH(int, buttonNumber);
  QFETCH(QString, filter);
  QFETCH(QString, written);
  // Real Qt prompts on a second window with its own document. Only the fixture's clock is shared.
  QtPrompts prompts;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, *m_clock);
  prompts.setOwner(&windows.mainWindow());
  WindowUnderTest form(windows);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form.window()));
  const QString path = m_dir->filePath("input.csv");
  putFile(path, counts(36));
  form.openFile(path);

  struct Seen {
    QWidget* parent = nullptr;
    bool modal = false;
    QString folder;
    QString filter;
  } seen;
  // The real dialog blocks inside click(), so a timer polls every 5 ms for the active modal file
  // dialog. It records what it sees, types a name and accepts the dialog.
  QTimer poll;
  poll.setInterval(5);
  connect(&poll, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    poll.stop();
    seen = {dialog->parentWidget(), dialog->isModal(), dialog->directory().absolutePath(),
            dialog->selectedNameFilter()};
    // The name has no extension; each row expects the file with the extension added.
    dialog->selectFile(QStringLiteral("real"));
    // Queued so the accept runs after this slot returns, from the dialog's own event loop.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  poll.start();
  // Index 1 is null because no row uses the BMP button; only buttons 1, 3 and 4 are clicked.
  QPushButton* buttons[] = {form.BitBtn1, nullptr, form.BitBtn3, form.BitBtn4};
  buttons[buttonNumber - 1]->click();

  // The dialog belongs to the form's window and is modal to it.
  QCOMPARE(seen.parent, &form.window());
  QVERIFY(seen.modal);
  QCOMPARE(seen.folder, m_dir->filePath("Output"));
  QCOMPARE(seen.filter, filter);
  QVERIFY(QFileInfo(output(written)).size() > 0);
}

QTEST_MAIN(TestExportWindow)
#include "test_export_window.moc"
