// File > "Compare with..." and "End comparison" in the real window: the base
// read aside while the current file stays the document, the comparison's line
// in the status bar and the statistics tip, recomputed as the current file is
// edited or shown otherwise; the real open dialog, Escape on it, and a base
// that cannot be read.

#include "common/formats.h"
#include "shell/qt_prompts.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/modal_watch.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

namespace {

// The current survey: records 06,00 06,00 07,00 and 12,34; the base has
// 05,43 06,00 in its first record and 12,34 01,00 in its second, so three
// counts pair and one of each file is left over.
const QStringList Current = {"06,00", "06,00", "07,00", "", "12,34"};
const QByteArray Base = countLine(1, "05,43") + countLine(2, "06,00") + QByteArray(14, ' ') +
                        "\r\n" + countLine(4, "12,34") + countLine(5, "01,00");
const QByteArray BaseSurvey = "[Survey]\r\nmeasured=2026-06-01T09:30:00\r\n";

QStringList cellsOf(const MeasurementGrid& grid)
{
  QStringList cells;
  for (int r = 0; r < grid.RowCount(); ++r)
    cells << grid.cell(r, 0) << grid.cell(r, 1);
  return cells;
}

}  // namespace

class TestCompareWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();
  void comparesWhileTheCurrentFileStaysTheDocument();
  void followsEditsAndOptionsOfTheCurrentFile();
  void changeLimitCountsThePairsOverIt();
  void anotherFileOpenedIsComparedWithTheSameBase();
  void baseThatCannotBeRead_data();
  void baseThatCannotBeRead();
  void nothingToCompareWithoutMeasurements();
  void realDialogChoosesTheBase();
  void escapeOnTheRealDialogChangesNothing();

 private:
  QString path(const QString& name) const { return m_window.dir->filePath(name); }
  WindowUnderTest& f() { return m_window.f(); }
  // The base chosen in the (scripted) open dialog.
  void compareWith(const QString& file)
  {
    m_prompts->openAnswers.enqueue(file);
    f().Comparewith1->trigger();
  }
  MainWindowFixture m_window;
  ScriptedPrompts* const m_prompts = &m_window.prompts;
};

void TestCompareWindow::init()
{
  m_window.startInNewFolder();
  QDir(m_window.dir->path()).mkpath(QStringLiteral("Data"));
  putFile(path("base.csv"), Base);
  putFile(path("base.survey"), BaseSurvey);
}

void TestCompareWindow::cleanup()
{
  m_window.stop();
}

void TestCompareWindow::comparesWhileTheCurrentFileStaysTheDocument()
{
  m_window.load(Current);
  const QStringList before = cellsOf(f().Grid);
  QVERIFY(!f().Endcomparison1->isEnabled());
  QVERIFY(f().ComparisonLabel->isHidden());

  compareWith(path("base.csv"));
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  QCOMPARE(f().ComparisonLabel->toolTip(),
           QStringLiteral("Compared with base.csv (measured 01.06.2026): 3 pairs, 2 unpaired, "
                          "mean change 0,19 mT, largest 0,57 mT at record 1, count 1"));
  QVERIFY(f().ComparisonLabel->isVisible());
  QVERIFY(f().Endcomparison1->isEnabled());
  // The line leaves the left of the bar to the messages of other commands.
  QVERIFY(f().StatusBar1->currentMessage().startsWith(QStringLiteral("Comparing with")));
  QTRY_VERIFY(f().ComparisonLabel->x() >= f().StatusBar1->width() * 2 / 5 - 8);
  QVERIFY(f().ComparisonLabel->text().startsWith(QStringLiteral("Compared")));
  const QString tip = f().Label2->toolTip();
  QVERIFY2(tip.contains(QStringLiteral("Compared with base.csv, measured 01.06.2026\n"
                                       "Pairs: 3, unpaired counts: 2\nMean change: 0,19 mT\n"
                                       "Largest change: 0,57 mT at record 1, count 1")),
           qPrintable(tip));
  // The current file is still the document, unchanged and unmarked.
  QCOMPARE(cellsOf(f().Grid), before);
  QVERIFY(!f().document().changed());
  QCOMPARE(f().Analysis().records, 2);

  f().Endcomparison1->trigger();
  QVERIFY(!f().Endcomparison1->isEnabled());
  QVERIFY(f().ComparisonLabel->isHidden());
  QVERIFY(!f().Label2->toolTip().contains(QStringLiteral("Compared")));
  QVERIFY(f().StatusBar1->currentMessage().contains(QStringLiteral("base.csv has ended")));
}

void TestCompareWindow::followsEditsAndOptionsOfTheCurrentFile()
{
  m_window.load(Current);
  compareWith(path("base.csv"));
  // In MPa: 0,57 mT at the law of the item in force.
  f().Converttostress1->trigger();
  const double slope = f().Stress().StressSlope;
  QVERIFY2(f().ComparisonLabel->toolTip().contains(
               QStringLiteral("largest %1 MPa").arg(numfmt::decimals(0.57 * slope, 1))),
           qPrintable(f().ComparisonLabel->toolTip()));
  f().Converttostress1->trigger();
  // Deleting the first count of the current file shifts its first record:
  // 06,00 07,00 now meet 05,43 06,00.
  f().StringGrid1->selectGridRows(2, 2);
  f().MenuItem17->trigger();
  QVERIFY2(f().ComparisonLabel->toolTip().contains(
               QStringLiteral("3 pairs, 1 unpaired, mean change 0,52 mT, largest 1,00 mT at "
                              "record 1, count 2")),
           qPrintable(f().ComparisonLabel->toolTip()));
  QVERIFY(f().Label2->toolTip().contains(QStringLiteral("Largest change: 1,00 mT at record 1")));
  // Undo brings the first comparison back.
  f().Undo1->trigger();
  QVERIFY2(f().ComparisonLabel->toolTip().contains(QStringLiteral("largest 0,57 mT")),
           qPrintable(f().ComparisonLabel->toolTip()));
}

void TestCompareWindow::changeLimitCountsThePairsOverIt()
{
  m_window.load(Current);
  MeasurementOptions o = f().document().options();
  o.zones.mT.change = 0.57;  // 6,00 - 5,43 agrees with it to 9 digits
  f().document().setOptions(o);
  compareWith(path("base.csv"));
  QVERIFY2(f().ComparisonLabel->toolTip().endsWith(QStringLiteral(", 1 over the change limit")),
           qPrintable(f().ComparisonLabel->toolTip()));
  QVERIFY(f().Label2->toolTip().contains(QStringLiteral("Changes of 0,57 mT or more: 1")));
}

void TestCompareWindow::anotherFileOpenedIsComparedWithTheSameBase()
{
  m_window.load(Current);
  putFile(path("plain.csv"), Base);  // no survey record beside it
  compareWith(path("plain.csv"));
  QVERIFY2(f().ComparisonLabel->toolTip().startsWith(
               QStringLiteral("Compared with plain.csv (date measured not recorded): 3 pairs")),
           qPrintable(f().ComparisonLabel->toolTip()));
  f().openFile(path("base.csv"));
  QVERIFY2(f().ComparisonLabel->toolTip().startsWith(
               QStringLiteral("Compared with plain.csv (date measured not recorded): 4 pairs, "
                              "0 unpaired, mean change 0,00 mT")),
           qPrintable(f().ComparisonLabel->toolTip()));
  QCOMPARE(f().document().origin().path, path("base.csv"));
}

void TestCompareWindow::baseThatCannotBeRead_data()
{
  QTest::addColumn<bool>("comparing");  // a comparison on before
  QTest::addColumn<QString>("says");
  QTest::newRow("first base") << false << "No comparison was started";
  QTest::newRow("while comparing") << true << "The comparison with base.csv goes on";
}

void TestCompareWindow::baseThatCannotBeRead()
{
  QFETCH(bool, comparing);
  QFETCH(QString, says);
  m_window.load(Current);
  if (comparing)
    compareWith(path("base.csv"));
  const QString shown = f().ComparisonLabel->toolTip();
  putFile(path("bad.csv"), countLine(1, "05,43") + "not a count\r\n");
  compareWith(path("bad.csv"));
  QCOMPARE(m_prompts->messages.size(), 1);
  const QString m = m_prompts->messages[0];
  QVERIFY2(m.contains(QStringLiteral("bad.csv")) && m.contains(QStringLiteral("line 2")) &&
               m.contains(says) && !m.contains(QStringLiteral("Nothing was changed")),
           qPrintable(m));
  QCOMPARE(f().Endcomparison1->isEnabled(), comparing);
  QCOMPARE(f().ComparisonLabel->isVisible(), comparing);
  QCOMPARE(f().ComparisonLabel->toolTip(), shown);
  QVERIFY(!f().document().changed());
}

void TestCompareWindow::nothingToCompareWithoutMeasurements()
{
  f().Comparewith1->trigger();
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY(m_prompts->messages[0].startsWith(QStringLiteral("There are no measurements")));
  QVERIFY(f().ComparisonLabel->isHidden());
}

void TestCompareWindow::realDialogChoosesTheBase()
{
  m_window.stop();
  m_window.dir = std::make_unique<QTemporaryDir>();
  ProgramFolder::setOverride(m_window.dir->path());
  QDir(m_window.dir->path()).mkpath(QStringLiteral("Data"));
  putFile(path("Data/base.csv"), Base);
  putFile(path("Data/base.survey"), BaseSurvey);
  QtPrompts prompts;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, m_window.clock);
  prompts.setOwner(&windows.mainWindow());
  WindowUnderTest real(windows);
  real.show();
  document.loadMeasurements(gridRows(Current), DataOrigin());
  windows.showLoadedMeasurements(QStringLiteral("loaded"));
  QString folder;
  whenModalOpens([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      modal->close();
      return;
    }
    folder = dialog->directory().absolutePath();
    dialog->selectFile(path("Data/base.csv"));
    static_cast<QDialog*>(dialog)->accept();
  });
  real.Comparewith1->trigger();
  QCOMPARE(folder, QDir(path("Data")).absolutePath());
  QVERIFY2(real.ComparisonLabel->toolTip().startsWith(
               QStringLiteral("Compared with base.csv (measured 01.06.2026): 3 pairs")),
           qPrintable(real.ComparisonLabel->toolTip()));
  QVERIFY(real.Endcomparison1->isEnabled());
}

void TestCompareWindow::escapeOnTheRealDialogChangesNothing()
{
  m_window.stop();
  m_window.dir = std::make_unique<QTemporaryDir>();
  ProgramFolder::setOverride(m_window.dir->path());
  QtPrompts prompts;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, m_window.clock);
  prompts.setOwner(&windows.mainWindow());
  WindowUnderTest real(windows);
  real.show();
  document.loadMeasurements(gridRows(Current), DataOrigin());
  windows.showLoadedMeasurements(QStringLiteral("loaded"));
  const QString status = real.StatusBar1->currentMessage();
  bool sawDialog = false;
  whenModalOpens([&](QWidget* modal) {
    sawDialog = qobject_cast<QFileDialog*>(modal) != nullptr;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  real.Comparewith1->trigger();
  QVERIFY(sawDialog);
  QVERIFY(real.ComparisonLabel->isHidden());
  QVERIFY(!real.Endcomparison1->isEnabled());
  QCOMPARE(real.StatusBar1->currentMessage(), status);
  QVERIFY(!real.Label2->toolTip().contains(QStringLiteral("Compared")));
}

QTEST_MAIN(TestCompareWindow)
#include "test_compare_window.moc"
