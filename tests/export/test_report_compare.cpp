// What the report says of a comparison with an earlier survey: the section's
// title with the base's date measured, the figures in the unit of the values,
// the pairs over the change limit (or why there are none), and nothing of it
// without a comparison.

#include "analysis/comparison.h"
#include "analysis/test_statistics_grid.h"
#include "export/report_content.h"

#include <QTest>

#include <cmath>

namespace {

// Record 1: 06,00 06,00 07,00 against 05,43 06,00 (one count left over);
// record 2: 12,34 against 12,34 01,00. Three pairs, two unpaired counts.
const QStringList Current = {"06,00", "06,00", "07,00", "", "12,34"};
const QStringList Base = {"05,43", "06,00", "", "12,34", "01,00"};

QString field(const QVector<QPair<QString, QString>>& fields, const QString& label)
{
  for (const auto& [l, v] : fields)
    if (l == label)
      return v;
  return QStringLiteral("<none>");
}

// Two grids filled from cell lists, and a law with zero offset and slope 10. For example, 5,43 mT
// maps to 54,3 MPa.
struct Surveys {
  MeasurementGrid base;
  MeasurementGrid current;
  StressLaw law;
  Surveys(const QStringList& baseCells, const QStringList& currentCells)
  {
    fillGrid(base, baseCells);
    fillGrid(current, currentCells);
    law.StressZeroBr = 0.0;
    law.StressSlope = 10.0;  // 1 mT is 10 MPa
  }
  // A NaN limit means no change limit is set and becomes nullopt. The comparison is computed here,
  // once, from the two grids.
  ReportInfo info(bool stress, double limit, const QString& measured) const
  {
    ReportInfo i;
    i.stressMode = stress;
    SurveyRecord survey;
    survey.setValue(SurveyKey::Measured, measured);
    const std::optional<double> changeLimit =
        std::isnan(limit) ? std::nullopt : std::optional<double>(limit);
    i.comparison =
        ReportInfo::Base{QStringLiteral("base.csv"), survey,
                         CompareSurveys(base, current, {false, stress, law}, changeLimit)};
    return i;
  }
};

}  // namespace

class TestReportCompare : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void comparisonSection_data();
  void comparisonSection();
  void longListOfPairsIsCut();
  void reportWithoutComparisonHasNoSection();
};

void TestReportCompare::comparisonSection_data()
{
  QTest::addColumn<QStringList>("baseCells");
  QTest::addColumn<QStringList>("currentCells");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<double>("limit");  // NaN: none set
  QTest::addColumn<QString>("measured");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("mean");
  QTest::addColumn<QString>("largest");
  QTest::addColumn<QString>("limitText");
  QTest::addColumn<QVector<QStringList>>("rows");
  QTest::addColumn<QString>("note");

  // NaN marks rows that set no change limit.
  const double none = std::nan("");
  const QString dated = QStringLiteral("Comparison with base.csv (measured 01.06.2026 9:30:00)");
  const QString undated = QStringLiteral("Comparison with base.csv (date measured not recorded)");
  // 6,00 - 5,43 agrees with the limit to 9 digits: it reaches it.
  QTest::newRow("limit, dated") << Base << Current << false << 0.57 << "2026-06-01T09:30:00"
                                << dated << "0,19 mT"
                                << "0,57 mT at record 1, count 1"
                                << QString::fromUtf8("|Δ| ≥ 0,57 mT; pairs reaching it: 1")
                                << QVector<QStringList>{{"1", "1", "5,43", "6,00", "0,57"}} << "";
  // The mean of the three changes is (0,57 + 0 + 0) / 3 = 0,19 mT. The largest change is the 0,57
  // of record 1, count 1.
  QTest::newRow("no limit, no date")
      << Base << Current << false << none << "" << undated << "0,19 mT"
      << "0,57 mT at record 1, count 1"
      << "No change limit set" << QVector<QStringList>{} << "No change limit set";
  // A date that is no date is not one.
  QTest::newRow("limit none reaches")
      << Base << Current << false << 0.6 << "sometime" << undated << "0,19 mT"
      << "0,57 mT at record 1, count 1" << QString::fromUtf8("|Δ| ≥ 0,6 mT; pairs reaching it: 0")
      << QVector<QStringList>{} << "No pair reaches the change limit";
  // The files swapped: a loss keeps its sign.
  QTest::newRow("a loss") << Current << Base << false << 0.5 << "2026-06-01T09:30:00" << dated
                          << "-0,19 mT"
                          << "-0,57 mT at record 1, count 1"
                          << QString::fromUtf8("|Δ| ≥ 0,5 mT; pairs reaching it: 1")
                          << QVector<QStringList>{{"1", "1", "6,00", "5,43", "-0,57"}} << "";
  // Through the slope of 10, 0,57 mT becomes 5,7 MPa and the mean becomes 1,9 MPa. The limit is
  // written as "5", without decimals.
  QTest::newRow("stress mode") << Base << Current << true << 5.0 << "2026-06-01T09:30:00" << dated
                               << "1,9 MPa"
                               << "5,7 MPa at record 1, count 1"
                               << QString::fromUtf8("|Δ| ≥ 5 MPa; pairs reaching it: 1")
                               << QVector<QStringList>{{"1", "1", "54,3", "60,0", "5,7"}} << "";
  // Record 1 of the base is empty: the one count of the current file has no partner.
  QTest::newRow("no pairs") << QStringList{"", "05,00"} << QStringList{"06,00"} << false << 0.5
                            << "" << undated << "none: no count has a partner in the base survey"
                            << "<none>" << QString::fromUtf8("|Δ| ≥ 0,5 mT; pairs reaching it: 0")
                            << QVector<QStringList>{} << "No pair reaches the change limit";
}

void TestReportCompare::comparisonSection()
{
  QFETCH(QStringList, baseCells);
  QFETCH(QStringList, currentCells);
  QFETCH(bool, stress);
  QFETCH(double, limit);
  QFETCH(QString, measured);
  QFETCH(QVector<QStringList>, rows);
  // The data rows may swap Base and Current, so the grids come from the row, not from the
  // constants.
  const Surveys s(baseCells, currentCells);
  const ReportInfo info = s.info(stress, limit, measured);
  const ReportText t = ComposeReport(info, s.current, s.law);

  QTEST(t.comparisonTitle, "title");
  const auto& f = t.comparisonFields;
  // The Pairs and Unpaired fields must agree with the counts from the comparison itself.
  QCOMPARE(field(f, "Pairs"), QString::number(info.comparison->result.pairs.size()));
  QCOMPARE(field(f, "Unpaired"), QStringLiteral("%1 counts of both surveys without a partner")
                                     .arg(info.comparison->result.unpaired));
  QTEST(field(f, "Mean change"), "mean");
  QTEST(field(f, "Largest"), "largest");
  QTEST(field(f, "Change limit"), "limitText");
  QVERIFY(field(f, "Change").contains(stress ? QStringLiteral("in MPa") : "in mT"));
  QCOMPARE(t.changeRows, rows);
  QTEST(t.changeNote, "note");
  // The change table has a header exactly when it has rows.
  QCOMPARE(t.changeHeader.isEmpty(), rows.isEmpty());
  if (!rows.isEmpty())
    QCOMPARE(t.changeHeader,
             (QStringList{"Record", "Count", "Base, " + QString(stress ? "MPa" : "mT"),
                          "Current, " + QString(stress ? "MPa" : "mT"),
                          QString::fromUtf8("Δ, ") + (stress ? "MPa" : "mT")}));
  // The rest of the report is the current file's, as without a comparison.
  ReportInfo plain = info;
  // The same report without the comparison must give the same general fields and table rows.
  plain.comparison.reset();
  const ReportText before = ComposeReport(plain, s.current, s.law);
  QCOMPARE(t.fields, before.fields);
  QCOMPARE(t.tableRows, before.tableRows);
}

// Every pair changes by 1,00 mT. The table stops at MaxChangeRows rows, the note counts the 2 left
// out, and the limit field still counts all n pairs.
void TestReportCompare::longListOfPairsIsCut()
{
  // Every count one millitesla up: all pairs reach a limit of 0,5 mT.
  const int n = MaxChangeRows + 2;
  const Surveys s(repeatedCells(n, "05,00"), repeatedCells(n, "06,00"));
  const ReportText t = ComposeReport(s.info(false, 0.5, ""), s.current, s.law);
  QCOMPARE(t.changeRows.size(), MaxChangeRows);
  // The last listed row is in record 1 at count MaxChangeRows, so the rows follow the count order.
  QCOMPARE(t.changeRows.last(),
           (QStringList{"1", QString::number(MaxChangeRows), "5,00", "6,00", "1,00"}));
  QCOMPARE(t.changeNote, QStringLiteral("2 more pairs over the change limit are not listed"));
  QCOMPARE(field(t.comparisonFields, "Change limit"),
           QString::fromUtf8("|Δ| ≥ 0,5 mT; pairs reaching it: %1").arg(n));
}

// The comparison is built and then removed, so every part of the section, from title to note, must
// be empty.
void TestReportCompare::reportWithoutComparisonHasNoSection()
{
  const Surveys s(Base, Current);
  ReportInfo info = s.info(false, 0.57, "");
  info.comparison.reset();
  const ReportText t = ComposeReport(info, s.current, s.law);
  QVERIFY(t.comparisonTitle.isEmpty());
  QVERIFY(t.comparisonFields.isEmpty());
  QVERIFY(t.changeHeader.isEmpty() && t.changeRows.isEmpty() && t.changeNote.isEmpty());
}

QTEST_APPLESS_MAIN(TestReportCompare)
#include "test_report_compare.moc"
