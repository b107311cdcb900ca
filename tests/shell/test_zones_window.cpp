// Math > "Limits and zones..." and View > "Zones..." in the real window: the
// limits stored in the survey record and kept for new files, the zones and
// outside counts they give, the verdict in the statistics tip, and the table
// of zones that shows a zone's record when a row is double-clicked.

#include "charts/chart.h"
#include "common/profile.h"
#include "shell/limits_window.h"
#include "shell/survey_window.h"
#include "shell/zones_window.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/modal_watch.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Record 1 (counts 1..6) jumps up at count 4 and back: with a gradient limit
// of 1,5 a zone from count 3 to 5, K max 3,8 at count 3. Record 2 (counts
// 8..12) jumps at its end: a zone from count 11 to 12, K max 6,2. With an
// upper limit of 8,5 counts 4 (9,00) and 12 (12,50) are outside.
QByteArray weldFile()
{
  const char* first[] = {"05,00", "05,10", "05,20", "09,00", "05,30", "05,40"};
  const char* second[] = {"06,00", "06,10", "06,20", "06,30", "12,50"};
  QByteArray bytes;
  int i = 1;
  for (const char* br : first)
    bytes += countLine(i++, br);
  bytes += QByteArray(14, ' ') + "\r\n";
  ++i;
  for (const char* br : second)
    bytes += countLine(i++, br);
  return bytes;
}

// The limits window as the user meets it: found when it opens, filled by
// `fill`, then left by `leave` (a key, a button, the close box).
void inLimitsWindow(const std::function<void(LimitsWindow*)>& fill,
                    const std::function<void(LimitsWindow*)>& leave)
{
  whenModalOpens([fill, leave](QWidget* modal) {
    auto* w = qobject_cast<LimitsWindow*>(modal);
    if (w == nullptr) {
      modal->close();
      return;
    }
    fill(w);
    if (!QTest::currentTestFailed())
      leave(w);
    if (w->isVisible())
      w->reject();
  });
}

void typeInto(QLineEdit* e, const QString& text)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, text);
}

void pressOk(LimitsWindow* w)
{
  w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// A zone or outside count as its row of the Zones window's tables.
QStringList rowTexts(QTableView* t, int row)
{
  QStringList cells;
  for (int c = 0; c < t->model()->columnCount(); ++c)
    cells << t->model()->index(row, c).data().toString();
  return cells;
}

int rows(QTableView* t)
{
  return t->model()->rowCount();
}

QString heading(QTableView* t, int column)
{
  return t->model()->headerData(column, Qt::Horizontal).toString();
}

// A double-click as the mouse gives it: the first click, then the second.
void doubleClick(QTableView* t, int row)
{
  const QPoint at = t->visualRect(t->model()->index(row, 0)).center();
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
}

QString labelOf(QWidget* w, QLineEdit* field)
{
  auto* form = w->findChild<QFormLayout*>();
  auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
  return label ? label->text() : QString();
}

}  // namespace

class TestZonesWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void okStoresTheLimitsInTheRecordAndForNewFiles();
  void leavingWithoutOkChangesNothing_data();
  void leavingWithoutOkChangesNothing();
  void valueThatIsNoNumberKeepsTheWindowOpen_data();
  void valueThatIsNoNumberKeepsTheWindowOpen();
  void limitsAreKeptPerUnit();
  void newDataTakeTheLastLimitsUntilTheirOwnAreStored();
  void surveyDetailsChangeTheZones();
  void zonesSetInTheOptionsAreFoundAndDrawn();
  void statisticsTipGivesTheVerdict_data();
  void statisticsTipGivesTheVerdict();
  void zonesWindowListsAndFollowsTheAnalysis();
  void doubleClickShowsTheRecordWithTheZone();

 private:
  QString path(const QString& name) const { return m_window.dir->filePath(name); }
  void openWeld(const QByteArray& survey = {});
  void setLimits(const QString& kLimit, const QString& upper);
  Profile config() const { return Profile::read(path(QStringLiteral("Config.ini"))); }
  WindowUnderTest& f() { return m_window.f(); }
  ZonesWindow* zonesWindow() { return f().window().findChild<ZonesWindow*>(); }

  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
  ScriptedPrompts* const m_prompts = &m_window.prompts;
};

void TestZonesWindow::init()
{
  m_window.startInNewFolder();
}

void TestZonesWindow::cleanup()
{
  m_window.stop();
}

void TestZonesWindow::openWeld(const QByteArray& survey)
{
  putFile(path("weld.csv"), weldFile());
  if (!survey.isEmpty())
    putFile(path("weld.survey"), survey);
  f().openFile(path("weld.csv"));
  QVERIFY(f().document().hasMeasurements());
}

// Gradient and upper limit typed into the real window, OK by Enter.
void TestZonesWindow::setLimits(const QString& kLimit, const QString& upper)
{
  bool seen = false;
  inLimitsWindow(
      [&](LimitsWindow* w) {
        seen = true;
        typeInto(w->KLimitEdit, kLimit);
        typeInto(w->UpperEdit, upper);
        QTest::keyClick(w->UpperEdit, Qt::Key_Return);
      },
      [](LimitsWindow*) {});
  f().Limitsandzones1->trigger();
  QVERIFY(seen);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestZonesWindow::okStoresTheLimitsInTheRecordAndForNewFiles()
{
  openWeld("[Survey]\r\nobject=Drum\r\nweather=rain\r\n");
  QCOMPARE(f().Analysis().zones.verdict, ZoneVerdict::None);
  QStringList labels;
  inLimitsWindow(
      [&](LimitsWindow* w) {
        QCOMPARE(w->KLimitEdit->text(), QString());
        labels << labelOf(w, w->KLimitEdit) << labelOf(w, w->UpperEdit);
        typeInto(w->KLimitEdit, QStringLiteral("1,5"));
        typeInto(w->UpperEdit, QStringLiteral("8.5"));  // a point is read as the comma
        typeInto(w->ChangeEdit, QStringLiteral("0,4"));
        QTest::keyClick(w->ChangeEdit, Qt::Key_Return);
      },
      [](LimitsWindow*) {});
  f().Limitsandzones1->trigger();
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // No step in the record: K is per count.
  QCOMPARE(labels, (QStringList{"Gradient limit K, mT per count:", "Upper limit, mT:"}));

  const SurveyRecord& r = f().document().survey();
  QCOMPARE(r.value(SurveyKey::KLimit), QStringLiteral("1,5"));
  QCOMPARE(r.value(SurveyKey::Upper), QStringLiteral("8,5"));
  QCOMPARE(r.value(SurveyKey::ChangeLimit), QStringLiteral("0,4"));
  QCOMPARE(r.value(SurveyKey::Lower), QString());
  QCOMPARE(r.value(SurveyKey::Object), QStringLiteral("Drum"));
  QVERIFY(!f().document().changed());
  QString note;
  QVERIFY(readSurveyRecord(path("weld.survey"), &note) == r);
  QVERIFY(fileBytes(path("weld.survey")).contains("weather=rain\r\n"));
  QVERIFY2(f().StatusBar1->currentMessage().contains(QStringLiteral("weld.survey")),
           qPrintable(f().StatusBar1->currentMessage()));

  // The views found the zones with the new limits at once.
  const ZoneFindings& z = f().Analysis().zones;
  QCOMPARE(z.zones.size(), 2);
  QCOMPARE(z.outside.size(), 2);
  QCOMPARE(z.verdict, ZoneVerdict::Outside);

  const Profile ini = config();
  QCOMPARE(ini.value("Limits", "KLimit"), std::optional<QString>("1,5"));
  QCOMPARE(ini.value("Limits", "Upper"), std::optional<QString>("8,5"));
  QCOMPARE(ini.value("Limits", "Lower"), std::optional<QString>(""));
  QCOMPARE(ini.value("Limits", "ChangeLimit"), std::optional<QString>("0,4"));
  QCOMPARE(ini.value("Limits", "KLimitMPa"), std::nullopt);  // the other unit untouched
}

void TestZonesWindow::leavingWithoutOkChangesNothing_data()
{
  QTest::addColumn<QString>("how");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("the close box") << "close";
  QTest::newRow("Cancel") << "cancel";
}

void TestZonesWindow::leavingWithoutOkChangesNothing()
{
  QFETCH(QString, how);
  const QByteArray record = "[Survey]\r\nk_limit=1,5\r\n";
  openWeld(record);
  QCOMPARE(f().Analysis().zones.zones.size(), 2);
  bool seen = false;
  inLimitsWindow(
      [&](LimitsWindow* w) {
        seen = true;
        QCOMPARE(w->KLimitEdit->text(), QStringLiteral("1,5"));
        typeInto(w->KLimitEdit, QStringLiteral("5"));
        typeInto(w->LowerEdit, QStringLiteral("5,5"));
      },
      [how](LimitsWindow* w) {
        if (how == "escape")
          QTest::keyClick(w->LowerEdit, Qt::Key_Escape);
        else if (how == "close")
          w->close();  // as the window manager's close box does
        else
          w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      });
  f().Limitsandzones1->trigger();
  QVERIFY(seen);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(f().document().survey().value(SurveyKey::KLimit), QStringLiteral("1,5"));
  QCOMPARE(f().document().survey().value(SurveyKey::Lower), QString());
  QCOMPARE(fileBytes(path("weld.survey")), record);
  QCOMPARE(f().Analysis().zones.zones.size(), 2);
  QVERIFY(!config().value("Limits", "KLimit"));
}

void TestZonesWindow::valueThatIsNoNumberKeepsTheWindowOpen_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("problem");
  QTest::newRow("a word") << "upper"
                          << "high"
                          << "\"high\" is not a number";
  QTest::newRow("two commas") << "k_limit"
                              << "1,5,2"
                              << "\"1,5,2\" is not a number";
  QTest::newRow("a gradient limit of 0") << "k_limit"
                                         << "0"
                                         << "gradient limit must be above 0";
  QTest::newRow("lower above upper") << "lower"
                                     << "20"
                                     << "lower limit 20 is above the upper limit 8";
}

void TestZonesWindow::valueThatIsNoNumberKeepsTheWindowOpen()
{
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, problem);
  openWeld("[Survey]\r\nupper=8\r\n");
  QStringList problems;
  inLimitsWindow(
      [&](LimitsWindow* w) {
        auto* edit = w->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        typeInto(edit, typed);
        pressOk(w);
        problems << (w->isVisible() ? w->ProblemLabel->text() : QStringLiteral("closed"));
        QCOMPARE(w->focusWidget(), edit);
        typeInto(edit, QStringLiteral("1"));
      },
      pressOk);
  f().Limitsandzones1->trigger();
  QCOMPARE(problems.size(), 1);
  QVERIFY2(problems[0].contains(problem), qPrintable(problems[0]));
  QCOMPARE(f().document().survey().value(*SurveyRecord::keyOf(field)), QStringLiteral("1"));
}

void TestZonesWindow::limitsAreKeptPerUnit()
{
  openWeld(
      "[Survey]\r\nstep=2\r\nupper=8,5\r\n[Survey MPa]\r\nk_limit=40\r\nupper=4000\r\n"
      "lower=-4000\r\n");
  QCOMPARE(f().Analysis().zones.outside.size(), 2);  // mT: 9,00 and 12,50 above 8,5
  f().Converttostress1->trigger();
  QVERIFY(f().document().options().stress);
  // In MPa the record's own MPa limits judge, never the mT ones converted.
  const ZoneLimits& mpa = f().document().options().zones.inForce(true);
  QCOMPARE(mpa.upper, std::optional<double>(4000.0));
  QCOMPARE(f().Analysis().zones.outside.size(), 0);
  QVERIFY(!f().Analysis().zones.zones.isEmpty());
  QVERIFY2(f().Label2->toolTip().contains(QStringLiteral("\nStress concentration zones: ")),
           qPrintable(f().Label2->toolTip()));

  QStringList seen;
  inLimitsWindow(
      [&](LimitsWindow* w) {
        seen << w->KLimitEdit->text() << w->UpperEdit->text() << labelOf(w, w->KLimitEdit)
             << labelOf(w, w->LowerEdit);
        typeInto(w->UpperEdit, QStringLiteral("2000"));
      },
      pressOk);
  f().Limitsandzones1->trigger();
  QCOMPARE(seen, (QStringList{"40", "4000", "Gradient limit K, MPa/mm:", "Lower limit, MPa:"}));
  QString note;
  const SurveyRecord onDisk = readSurveyRecord(path("weld.survey"), &note);
  QCOMPARE(onDisk.mpaValue(SurveyKey::Upper), QStringLiteral("2000"));
  QCOMPARE(onDisk.value(SurveyKey::Upper), QStringLiteral("8,5"));
  // The counts of 9,00 and 12,50 mT are above 2000 MPa in the default item.
  QCOMPARE(f().Analysis().zones.outside.size(), 2);
  QCOMPARE(config().value("Limits", "UpperMPa"), std::optional<QString>("2000"));
  QVERIFY(!config().value("Limits", "Upper"));

  f().Converttostress1->trigger();
  QCOMPARE(f().Analysis().zones.outside.size(), 2);  // the mT limits as they were
}

void TestZonesWindow::newDataTakeTheLastLimitsUntilTheirOwnAreStored()
{
  // Without data OK keeps the limits for the next file, and the Zones window
  // says there is nothing to list.
  setLimits(QStringLiteral("1,5"), QStringLiteral("8,5"));
  QCOMPARE(config().value("Limits", "Upper"), std::optional<QString>("8,5"));
  f().Zones1->trigger();
  QVERIFY2(zonesWindow()->VerdictLabel->text().startsWith(QStringLiteral("No measurements")),
           qPrintable(zonesWindow()->VerdictLabel->text()));
  zonesWindow()->close();
  {
    Profile ini = config();
    ini.setValue("Limits", "UpperMPa", "3000");
    QString reason;
    QVERIFY(ini.save(path("Config.ini"), &reason));
  }
  // A file without limits of its own is judged by the last ones used, and
  // its record is left as it is until the user stores limits for it.
  putFile(path("other.csv"), weldFile());
  putFile(path("other.survey"), "[Survey]\r\nobject=Pipe\r\n");
  f().openFile(path("other.csv"));
  const ZoneLimits& inForce = f().document().options().zones.mT;
  QCOMPARE(inForce.gradient, std::optional<double>(1.5));
  QCOMPARE(inForce.upper, std::optional<double>(8.5));
  QCOMPARE(f().Analysis().zones.verdict, ZoneVerdict::Outside);
  QCOMPARE(fileBytes(path("other.survey")), QByteArray("[Survey]\r\nobject=Pipe\r\n"));
  // Stored for it, the limits in force of both units go into its record.
  setLimits(QStringLiteral("2"), QStringLiteral("8,5"));
  QString note;
  const SurveyRecord stored = readSurveyRecord(path("other.survey"), &note);
  QCOMPARE(stored.value(SurveyKey::KLimit), QStringLiteral("2"));
  QCOMPARE(stored.value(SurveyKey::Upper), QStringLiteral("8,5"));
  QCOMPARE(stored.mpaValue(SurveyKey::Upper), QStringLiteral("3000"));
  QCOMPARE(stored.value(SurveyKey::Object), QStringLiteral("Pipe"));

  // A download without a record takes them too.
  f().document().loadMeasurements(
      gridRows({QStringLiteral("05,43"), QStringLiteral("09,00")}),
      DataOrigin::fromInstrument(QStringLiteral(" RZ-37m  SN00417"),
                                 QStringLiteral("B        .csv"),
                                 QDateTime(QDate(2026, 12, 10), QTime(9, 30, 5))));
  m_window.windows->showLoadedMeasurements(QStringLiteral("received"));
  QCOMPARE(f().document().options().zones.mT.gradient, std::optional<double>(2.0));
  QCOMPARE(f().Analysis().zones.outside.size(), 1);

  // A record with limits of its own keeps them: no default fills its gaps.
  putFile(path("own.csv"), weldFile());
  putFile(path("own.survey"), "[Survey]\r\nlower=1\r\n");
  f().openFile(path("own.csv"));
  QCOMPARE(f().document().options().zones.mT.lower, std::optional<double>(1.0));
  QVERIFY(!f().document().options().zones.mT.upper);
  QCOMPARE(f().Analysis().zones.verdict, ZoneVerdict::Within);
}

void TestZonesWindow::surveyDetailsChangeTheZones()
{
  openWeld("[Survey]\r\nk_limit=1,5\r\n");
  QCOMPARE(f().Analysis().zones.zones.size(), 2);
  // A step of 3 mm divides every K by 3: only the jump of 6,2 still reaches 1,5.
  whenModalOpens([](QWidget* modal) {
    auto* w = qobject_cast<SurveyWindow*>(modal);
    if (w != nullptr) {
      w->field(SurveyKey::Step)->setText(QStringLiteral("3"));
      w->accept();
    }
    modal->close();
  });
  f().Surveydetails1->trigger();
  QCOMPARE(f().document().options().zones.step, 3.0);
  QCOMPARE(f().Analysis().zones.zones.size(), 1);
  QCOMPARE(f().Analysis().zones.zones[0].record, 2);
}

void TestZonesWindow::zonesSetInTheOptionsAreFoundAndDrawn()
{
  // Whatever sets the zone settings of the document, the views follow once
  // the command under way has ended.
  openWeld();
  f().N35->trigger();
  MeasurementOptions o = f().document().options();
  o.zones.mT.gradient = 1.5;
  f().document().setOptions(o);
  QTRY_COMPARE(f().Analysis().zones.zones.size(), 2);
  QVERIFY2(f().Label2->toolTip().contains(QStringLiteral("\nStress concentration zones: 2")),
           qPrintable(f().Label2->toolTip()));
  QCOMPARE(f().Panel22->caption(), QStringLiteral("1"));  // the record on display stays
}

void TestZonesWindow::statisticsTipGivesTheVerdict_data()
{
  QTest::addColumn<QByteArray>("survey");
  QTest::addColumn<QString>("verdict");
  QTest::newRow("no limits") << QByteArray() << "No limits set";
  QTest::newRow("outside") << QByteArray("[Survey]\r\nk_limit=1,5\r\nlower=5,1\r\n")
                           << "Outside the limits: 1 counts";
  QTest::newRow("zones") << QByteArray("[Survey]\r\nk_limit=1,5\r\nupper=20\r\n")
                         << "Stress concentration zones: 2";
  QTest::newRow("within, a limit equal to a value")
      << QByteArray("[Survey]\r\nupper=12,5\r\nlower=5\r\n") << "Within the limits";
}

void TestZonesWindow::statisticsTipGivesTheVerdict()
{
  QFETCH(QByteArray, survey);
  QFETCH(QString, verdict);
  openWeld(survey);
  const QStringList lines = f().Label2->toolTip().split(u'\n');
  QVERIFY2(lines.contains(verdict), qPrintable(f().Label2->toolTip()));
  QVERIFY(lines.value(0).startsWith(QStringLiteral("Counts: 11")));  // what it said before stays
}

void TestZonesWindow::zonesWindowListsAndFollowsTheAnalysis()
{
  openWeld("[Survey]\r\nk_limit=1,5\r\nupper=8,5\r\n");
  f().Zones1->trigger();
  ZonesWindow* w = zonesWindow();
  QVERIFY(w && w->isVisible());
  QCOMPARE(w->VerdictLabel->text(), QStringLiteral("Outside the limits: 2 counts"));
  QCOMPARE(rows(w->ZonesTable), 2);
  QCOMPARE(rowTexts(w->ZonesTable, 0), (QStringList{"1", "3", "5", "3,8", "3", "9,00"}));
  QCOMPARE(rowTexts(w->ZonesTable, 1), (QStringList{"2", "11", "12", "6,2", "11", "12,50"}));
  QCOMPARE(heading(w->ZonesTable, 3), QStringLiteral("K max, mT per count"));
  QCOMPARE(rows(w->OutsideTable), 2);
  QCOMPARE(rowTexts(w->OutsideTable, 0), (QStringList{"1", "4", "9,00"}));
  QCOMPARE(rowTexts(w->OutsideTable, 1), (QStringList{"2", "12", "12,50"}));

  // New limits, an edit and the stress mode each fill it again.
  setLimits(QStringLiteral("5"), QStringLiteral("10"));
  QCOMPARE(rows(w->ZonesTable), 1);
  QCOMPARE(rowTexts(w->OutsideTable, 0), (QStringList{"2", "12", "12,50"}));
  f().StringGrid1->selectGridRows(13, 13);
  f().MenuItem17->trigger();  // the count of 12,50 deleted
  QCOMPARE(f().Grid.RowCount(), 13);
  QCOMPARE(rows(w->ZonesTable), 0);
  QCOMPARE(rows(w->OutsideTable), 0);
  QCOMPARE(w->VerdictLabel->text(), QStringLiteral("Within the limits"));
  f().Converttostress1->trigger();
  QCOMPARE(w->VerdictLabel->text(), QStringLiteral("No limits set"));
  QCOMPARE(heading(w->OutsideTable, 2), QStringLiteral("Value, MPa"));
}

void TestZonesWindow::doubleClickShowsTheRecordWithTheZone()
{
  openWeld("[Survey]\r\nk_limit=1,5\r\nupper=8,5\r\n");
  f().viewAction(ViewKind::Contour3x12)->trigger();
  f().Zones1->trigger();
  ZonesWindow* w = zonesWindow();
  QVERIFY(w);
  QTableView* zones = w->ZonesTable;
  doubleClick(zones, 1);
  // Record 2 on the linear chart, as the navigator shows it, stretched to the
  // zone (counts 11 and 12) and the count before it: 12 ends the record.
  QCOMPARE(f().checkedView(), ViewKind::Linear);
  QVERIFY(f().N35->isChecked());
  QCOMPARE(f().ScrollBar7->value(), 2);
  QCOMPARE(f().Panel22->caption(), QStringLiteral("2"));
  QCOMPARE(f().Chart1->bottomAxis().minimum(), 10.0);
  QCOMPARE(f().Chart1->bottomAxis().maximum(), 12.0);
  QCOMPARE(f().StringGrid1->selectionTop(), 12);
  QCOMPARE(f().StringGrid1->selectionBottom(), 13);
  // Zone 1 (counts 3 to 5) with a count either side.
  doubleClick(zones, 0);
  QCOMPARE(f().ScrollBar7->value(), 1);
  QCOMPARE(f().Chart1->bottomAxis().minimum(), 2.0);
  QCOMPARE(f().Chart1->bottomAxis().maximum(), 6.0);

  // An outside count: its record, the count chosen in the grid.
  QTableView* outside = w->OutsideTable;
  doubleClick(outside, 0);
  QCOMPARE(f().ScrollBar7->value(), 1);
  QCOMPARE(f().Chart1->bottomAxis().minimum(), 1.0);
  QCOMPARE(f().Chart1->bottomAxis().maximum(), 6.0);
  QCOMPARE(f().StringGrid1->selectionTop(), 5);
  QCOMPARE(f().StringGrid1->selectionBottom(), 5);
}

QTEST_MAIN(TestZonesWindow)
#include "test_zones_window.moc"
