// What the report, the XLS export and the circular chart take from the zones:
// the report's limits, step, verdict and zone table; the zone column's texts;
// the zone column in the worksheet only when asked for; the counts drawn red.

#include "analysis/linear_fill.h"
#include "analysis/test_statistics_grid.h"
#include "analysis/zone_views.h"
#include "export/report_content.h"
#include "export/xls_writer.h"
#include "support/biff_reader.h"

#include <QTest>

namespace {

// Record 1 jumps from 5 to 13 mT over counts 3..5; record 2 is quiet.
const QStringList WeldCells = {"05,00", "05,10", "05,00", "09,00", "13,00", "13,10",
                               "13,00", "",      "06,00", "06,00", "06,10"};

QString field(const ReportText& t, const QString& label)
{
  for (const auto& [l, v] : t.fields)
    if (l == label)
      return v;
  return QStringLiteral("<none>");
}

GradientZone zone(int record, int first, int last)
{
  GradientZone z;
  z.record = record;
  z.firstRow = first;
  z.lastRow = last;
  return z;
}

}  // namespace

class TestReportZones : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void reportStatesLimitsStepVerdictAndZones_data();
  void reportStatesLimitsStepVerdictAndZones();
  void zoneColumnTexts();
  void flaggedRowsAreEachCountOnce();
  void worksheetGetsTheZoneColumnOnlyWhenAsked();
};

void TestReportZones::reportStatesLimitsStepVerdictAndZones_data()
{
  QTest::addColumn<bool>("stress");
  QTest::addColumn<ZoneLimits>("limits");
  QTest::addColumn<QString>("limitsText");
  QTest::addColumn<QString>("verdict");
  QTest::addColumn<QVector<QStringList>>("zones");
  QTest::addColumn<double>("step");  // 0: the survey gives none

  ZoneLimits none;
  QTest::newRow("no limits") << false << none << "No limits set"
                             << "<none>" << QVector<QStringList>{} << 2.0;
  ZoneLimits gradient;
  gradient.gradient = 1.5;
  gradient.upper = 14.0;
  // Step 2 mm: K = 4 / 2 = 2 on both steps of the jump, at count 3 (the first).
  QTest::newRow("a zone, within") << false << gradient
                                  << QString::fromUtf8("gradient K ≥ 1,5 mT/mm; upper 14 mT")
                                  << "Stress concentration zones: 1"
                                  << QVector<QStringList>{{"1", "1", "3", "5", "2", "3", "13,00"}}
                                  << 2.0;
  ZoneLimits bounds;
  bounds.upper = 12.0;
  bounds.lower = 5.05;
  QTest::newRow("outside") << false << bounds << "upper 12 mT; lower 5,05 mT"
                           << "Outside the limits: 5 counts" << QVector<QStringList>{} << 2.0;
  ZoneLimits quiet;
  quiet.gradient = 5.0;
  QTest::newRow("within") << false << quiet << "gradient K \u2265 5 mT/mm"
                          << "Within the limits" << QVector<QStringList>{} << 2.0;
  // Stress law 0 MPa at 0 mT, 10 MPa per mT: K = 20 MPa/mm, values in MPa.
  ZoneLimits mpa;
  mpa.gradient = 20.0;
  QTest::newRow("stress mode") << true << mpa << "gradient K \u2265 20 MPa/mm"
                               << "Stress concentration zones: 1"
                               << QVector<QStringList>{{"1", "1", "3", "5", "20", "3", "130,0"}}
                               << 2.0;
  // No step in the survey: K is per count, and the report says so.
  QTest::newRow("no step recorded")
      << false << gradient << QString::fromUtf8("gradient K ≥ 1,5 mT per count; upper 14 mT")
      << "Stress concentration zones: 1"
      << QVector<QStringList>{{"1", "1", "3", "5", "4", "3", "13,00"}} << 0.0;
}

void TestReportZones::reportStatesLimitsStepVerdictAndZones()
{
  QFETCH(bool, stress);
  QFETCH(ZoneLimits, limits);
  QFETCH(QString, limitsText);
  QFETCH(QString, verdict);
  QFETCH(QVector<QStringList>, zones);
  QFETCH(double, step);
  MeasurementGrid grid;
  fillGrid(grid, WeldCells);
  StressLaw law;
  law.StressZeroBr = 0.0;
  law.StressSlope = 10.0;
  const LinearFill fill = ComputeLinearFill(grid, {false, stress, law}, 0.0);
  ReportInfo info;
  info.stressMode = stress;
  info.limits = limits;
  if (step > 0)
    info.step = step;
  info.zones = FindZones(grid, fill.line, info.step.value_or(1.0), limits);
  const ReportText t = ComposeReport(info, grid, law);

  QCOMPARE(field(t, "Limits"), limitsText);
  QCOMPARE(field(t, "Verdict"), verdict);
  const QString stepText = step > 0 ? QStringLiteral("2 mm between counts")
                                    : "not recorded: K is the change from one count to the next";
  QCOMPARE(field(t, "Gradient step"), limits.anySet() ? stepText : QStringLiteral("<none>"));
  QCOMPARE(t.zoneRows, zones);
  QCOMPARE(t.zoneHeader.isEmpty(), zones.isEmpty());
  if (!zones.isEmpty())
    QCOMPARE(t.zoneHeader[4], stress     ? QStringLiteral("K max, MPa/mm")
                              : step > 0 ? "K max, mT/mm"
                                         : "K max, mT per count");
}

void TestReportZones::zoneColumnTexts()
{
  ZoneFindings f;
  f.limitsSet = true;
  f.zones = {zone(1, 3, 5), zone(2, 9, 10)};  // counts 2..4 and 8..9
  f.outside = {{1, 5, 20.0}, {1, 6, 21.0}, {2, 11, -1.0}};
  // Count 5 (row 6) is not a dot: a separator stands there in this file.
  const QVector<double> dots = {1, 2, 3, 4, 6, 7, 8, 9, 10};
  const QStringList expected = {"", "zone 1", "zone 1", "zone 1, outside", "",
                                "", "zone 2", "zone 2", "outside"};
  QCOMPARE(ZoneColumnTexts(dots, f), expected);
}

void TestReportZones::flaggedRowsAreEachCountOnce()
{
  ZoneFindings f;
  f.zones = {zone(1, 3, 5), zone(1, 8, 9)};
  f.outside = {{1, 2, 0.0}, {1, 4, 0.0}, {1, 5, 0.0}, {1, 7, 0.0}, {2, 12, 0.0}};
  QCOMPARE(FlaggedRows(f), (QVector<int>{2, 3, 4, 5, 7, 8, 9, 12}));
  f.outside.clear();
  QCOMPARE(FlaggedRows(f), (QVector<int>{3, 4, 5, 8, 9}));
}

void TestReportZones::worksheetGetsTheZoneColumnOnlyWhenAsked()
{
  XlsSeries s;
  s.xs = {1, 2, 3};
  s.ys = {5.0, 9.0, 13.0};
  s.notes = {"", "zone 1", "zone 1, outside"};
  const auto plain = xlsWorksheet(s, false);
  s.hasNotes = true;
  const auto zoned = xlsWorksheet(s, false);
  QVERIFY(plain && zoned);

  XlsSeries bare = s;
  bare.notes.clear();
  bare.hasNotes = false;
  QCOMPARE(*plain, *xlsWorksheet(bare, false));  // the notes alone change nothing

  const auto sheet = readBiff(*zoned);
  QVERIFY(sheet);
  QCOMPARE(sheet->columns, 3);
  QCOMPARE(sheet->cellCount(), 3 * 2 + 2);  // no cell where a count has no text
  QVERIFY(sheet->cell(0, 2) == nullptr);
  QCOMPARE(sheet->cell(1, 2)->label, QByteArray("zone 1"));
  QCOMPARE(sheet->cell(2, 2)->label, QByteArray("zone 1, outside"));
  QCOMPARE(sheet->cell(2, 1)->number, 13.0);
}

QTEST_APPLESS_MAIN(TestReportZones)
#include "test_report_zones.moc"
