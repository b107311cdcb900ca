// The inspection report's figures and text, and the section of Config.ini that
// remembers its title, object and operator.

#include "analysis/test_statistics_grid.h"
#include "export/report_content.h"
#include "export/report_settings.h"
#include "support/test_files.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Tests the report's figures and text without widgets: row and record summaries, the statistics
// tip, ComposeReport's fields and table, and the reading and writing of the report's people in
// Config.ini.
class TestReportContent : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void summaryOfRows_data();
  void summaryOfRows();
  void stressWithFallingLawSwapsEnds();
  void oneSummaryPerRecord();
  void tipSaysCountsSpreadAndWhere();
  void reportFields_data();
  void reportFields();
  void surveyRecordFields_data();
  void surveyRecordFields();
  void tableRowsWholeFileThenRecords();
  void tableFiguresAreTheDataOwn_data();
  void tableFiguresAreTheDataOwn();
  void peopleRemembered();
  void otherSettingsKept();
  void unwritableSettingsSayWhy();
};

// Each row gives the cells in file order, with a decimal comma and empty cells as separators, and
// the summary expected from them. Count numbers are positions among all cells. In "spread" the
// mean is 40 / 8 = 5, the squared deviations sum to 32, and the spread divides by n − 1 = 7,
// giving √(32/7).
void TestReportContent::summaryOfRows_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<int>("counts");
  QTest::addColumn<double>("min");
  QTest::addColumn<int>("minCount");
  QTest::addColumn<double>("max");
  QTest::addColumn<int>("maxCount");
  QTest::addColumn<double>("mean");
  QTest::addColumn<double>("stdDev");

  QTest::newRow("spread") << QStringList{"02,00", "04,00", "04,00", "04,00",
                                         "05,00", "05,00", "07,00", "09,00"}
                          << 8 << 2.0 << 1 << 9.0 << 8 << 5.0 << std::sqrt(32.0 / 7.0);
  // Values 5, 3, 7, 3, 7: each extreme occurs twice, and the first occurrence gives its count (3
  // at count 2, 7 at count 3). The squared deviations sum to 16, and 16 / 4 = 4, so the spread is
  // 2.
  QTest::newRow("first of equal extremes")
      << QStringList{"05,00", "03,00", "07,00", "03,00", "07,00"} << 5 << 3.0 << 2 << 7.0 << 3
      << 5.0 << 2.0;
  // The empty cell and "x" add no value but still take counts 2 and 3, so the 8 sits at count 4.
  // The mean is 7 and the spread is √((1 + 1) / 1).
  QTest::newRow("separators and text left out") << QStringList{"06,00", "", "x", "08,00"} << 2
                                                << 6.0 << 1 << 8.0 << 4 << 7.0 << std::sqrt(2.0);
  // With one value n − 1 is zero, and the spread expected is 0.
  QTest::newRow("one count has no spread")
      << QStringList{"25,00"} << 1 << 25.0 << 1 << 25.0 << 1 << 25.0 << 0.0;
  // With no values every figure is expected to stay zero.
  QTest::newRow("no counts") << QStringList{"", ""} << 0 << 0.0 << 0 << 0.0 << 0 << 0.0 << 0.0;
}

// fillGrid places the cells from row 2 onwards, so rows 2 .. RowCount() − 1 cover every cell.
// false asks for Br, so the empty stress law plays no part.
void TestReportContent::summaryOfRows()
{
  QFETCH(QStringList, cells);
  MeasurementGrid grid;
  fillGrid(grid, cells);
  const RecordSummary s = SummariseRows(grid, 2, grid.RowCount() - 1, false, {});
  QTEST(s.counts, "counts");
  QTEST(s.min, "min");
  QTEST(s.minCount, "minCount");
  QTEST(s.max, "max");
  QTEST(s.maxCount, "maxCount");
  QTEST(s.mean, "mean");
  QFETCH(double, stdDev);
  // The spread comes from a square root, so it is compared within 1e-12 rather than exactly, and
  // the message shows the value obtained.
  QVERIFY2(std::abs(s.stdDev - stdDev) < 1e-12, qPrintable(QString::number(s.stdDev)));
}

void TestReportContent::stressWithFallingLawSwapsEnds()
{
  MeasurementGrid grid;
  fillGrid(grid, {"04,00", "10,00", "06,00"});
  StressLaw law;
  law.StressZeroBr = 12.0;
  law.StressSlope = -50.0;  // more Br, less stress
  // S = (Br − 12) × (−50). 4 mT gives 400 MPa at count 1, 10 mT gives 100 MPa at count 2, and 6 mT
  // gives 300 MPa, so the stress maximum sits where Br is least.
  const RecordSummary s = SummariseRows(grid, 2, 4, true, law);
  QCOMPARE(s.max, 400.0);
  QCOMPARE(s.maxCount, 1);
  QCOMPARE(s.min, 100.0);
  QCOMPARE(s.minCount, 2);
  // Summarising the same rows as Br gives a spread that the stress spread must equal times |slope|
  // = 50, not times −50.
  const double brSpread = SummariseRows(grid, 2, 4, false, law).stdDev;
  QVERIFY(std::abs(s.stdDev - 50.0 * brSpread) < 1e-9);  // spread is never negative
}

// The cells are 5, 6, sep, sep, 9, sep. Each separator closes a record, so two in a row leave an
// empty record between them.
void TestReportContent::oneSummaryPerRecord()
{
  MeasurementGrid grid;
  fillGrid(grid, {"05,00", "06,00", "", "", "09,00", ""});
  const QVector<RecordSummary> r = SummariseRecords(grid, false, {});
  // SummariseRecords must give one summary for each record that countRecords sees.
  QCOMPARE(r.size(), grid.countRecords());
  QCOMPARE(r.size(), 4);
  QCOMPARE(r[0].counts, 2);
  QCOMPARE(r[1].counts, 0);  // two separators in a row
  QCOMPARE(r[2].counts, 1);
  QCOMPARE(r[2].maxCount, 5);  // count numbers run through the whole file
  // The separator at the end still closes a fourth record, one with no counts.
  QCOMPARE(r[3].counts, 0);
}

// Values 5, 7, 3 have mean 5 and spread √((0 + 4 + 4) / 2) = 2, printed as "2,00 mT". The minimum
// 3 is at count 3 and the maximum 7 at count 2.
void TestReportContent::tipSaysCountsSpreadAndWhere()
{
  MeasurementGrid grid;
  fillGrid(grid, {"05,00", "07,00", "03,00"});
  const QString tip = StatisticsToolTip(SummariseRows(grid, 2, 4, false, {}), false);
  QCOMPARE(tip, QStringLiteral("Counts: 3\nStandard deviation: 2,00 mT\n"
                               "Minimum at count 3, maximum at count 2"));
  // An empty summary gives only "No counts", with no spread or positions.
  QCOMPARE(StatisticsToolTip(RecordSummary{}, false), QStringLiteral("No counts"));
}

// Each label list is the exact order of the report's fields. Instrument appears only when an
// instrument is named, and Stress law only in stress mode.
void TestReportContent::reportFields_data()
{
  QTest::addColumn<QString>("instrument");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<bool>("trend");
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QString>("values");
  QTest::addColumn<QString>("trendText");
  QTest::newRow("from a file, Br")
      << QString() << false << false << QStringList{"Object",  "Operator", "Report date", "File",
                                                    "Program", "Values",   "Trend",       "Limits"}
      << "Br, mT"
      << "not removed";
  // In stress mode Values names MPa and recites the four stressItem strings with their units.
  QTest::newRow("from the instrument, stress, trend removed")
      << "RZ-37m 01234" << true << true
      << QStringList{"Object",  "Operator", "Report date", "File",  "Instrument",
                     "Program", "Values",   "Stress law",  "Trend", "Limits"}
      << "S, MPa: St3, Br(S=0) = 3,5 mT, Smax = 260 MPa, Br(Smax) = 9,1 mT"
      << "removed";
}

void TestReportContent::reportFields()
{
  QFETCH(QString, instrument);
  QFETCH(bool, stress);
  QFETCH(bool, trend);
  QFETCH(QStringList, labels);
  QFETCH(QString, values);
  QFETCH(QString, trendText);
  MeasurementGrid grid;
  fillGrid(grid, {"05,00"});
  ReportInfo info;
  info.object = QStringLiteral("Boiler drum");
  info.operatorName = QStringLiteral("A. Smith");
  info.fileName = QStringLiteral("drum.csv");
  info.instrument = instrument;
  info.version = QStringLiteral("1.0");
  // The hour 9 is printed without a leading zero and the seconds are kept, as the Report date
  // check below expects.
  info.created = QDateTime(QDate(2026, 12, 7), QTime(9, 5, 3));
  info.stressMode = stress;
  info.trendRemoved = trend;
  info.stressItem = {"St3", "3,5", "260", "9,1"};
  StressLaw law;
  law.StressZeroBr = 3.5;
  // The slope is 260 / (9,1 − 3,5) = 260 / 5,6 ≈ 46,42857, which the Stress law field prints to
  // four decimals as 46,4286.
  law.StressSlope = 260 / (9.1 - 3.5);
  const ReportText t = ComposeReport(info, grid, law);
  QCOMPARE(t.title, DefaultReportTitle);  // none given
  QStringList gotLabels;
  QMap<QString, QString> field;
  // Fields are ordered label/value pairs. gotLabels keeps their order, and the map lets values be
  // looked up by label.
  for (const auto& f : t.fields) {
    gotLabels << f.first;
    field[f.first] = f.second;
  }
  QCOMPARE(gotLabels, labels);
  QCOMPARE(field["Report date"], QStringLiteral("07.12.2026 9:05:03"));
  QCOMPARE(field["Values"], values);
  // Only the start is compared, so text after "removed" or "not removed" may differ.
  QVERIFY2(field["Trend"].startsWith(trendText), qPrintable(field["Trend"]));
  if (stress)
    QCOMPARE(field["Stress law"], QStringLiteral("S = (Br \u2212 3,5 mT) \u00D7 46,4286 MPa/mT"));
  // Column 2 of the table header is Min, and its unit follows the mode.
  QCOMPARE(t.tableHeader[2], stress ? QStringLiteral("Min, MPa") : QStringLiteral("Min, mT"));
}

void TestReportContent::surveyRecordFields_data()
{
  // The record as "key=value;key=value"; the fields the report then has
  // between Object and Program, label=value.
  QTest::addColumn<QString>("record");
  QTest::addColumn<QStringList>("fields");
  // With no record, object, operator and instrument come from ReportInfo as set in the test.
  QTest::newRow("no record: the dialog's answers, the origin's instrument")
      << ""
      << QStringList{"Object=Boiler drum", "Operator=A. Smith", "Report date=07.12.2026 9:05:03",
                     "File=drum.csv", "Instrument=RZ-37m  SN01234"};
  // The record's values replace the dialog's object and operator.
  QTest::newRow("the record's object and operator stand over the dialog's")
      << "object=Pipe 7;operator=I. Petrov"
      << QStringList{"Object=Pipe 7", "Operator=I. Petrov", "Report date=07.12.2026 9:05:03",
                     "File=drum.csv", "Instrument=RZ-37m  SN01234"};
  // Location follows Object and Measured follows Operator. The ISO time is printed day first.
  // Instrument and serial are joined by two spaces and "SN". step and step_across merge into one
  // Step field. The escaped \n in notes becomes a real line break.
  QTest::newRow("everything the record holds, in its places")
      << "location=North weld;measured=2026-12-01T08:04:09;instrument=RZ-48;serial=7;"
         "step=2,5;step_across=10;notes=two\\nlines"
      << QStringList{"Object=Boiler drum",
                     "Location=North weld",
                     "Operator=A. Smith",
                     "Measured=01.12.2026 8:04:09",
                     "Report date=07.12.2026 9:05:03",
                     "File=drum.csv",
                     "Instrument=RZ-48  SN7",
                     "Step=2,5 mm along a record, 10 mm between records",
                     "Notes=two\nlines"};
  // With only step_across, the Step field drops the along-a-record part.
  QTest::newRow("a step across only")
      << "step_across=12"
      << QStringList{
             "Object=Boiler drum", "Operator=A. Smith",          "Report date=07.12.2026 9:05:03",
             "File=drum.csv",      "Instrument=RZ-37m  SN01234", "Step=12 mm between records"};
}

void TestReportContent::surveyRecordFields()
{
  QFETCH(QString, record);
  QFETCH(QStringList, fields);
  MeasurementGrid grid;
  fillGrid(grid, {"05,00"});
  ReportInfo info;
  info.object = QStringLiteral("Boiler drum");
  info.operatorName = QStringLiteral("A. Smith");
  info.fileName = QStringLiteral("drum.csv");
  info.instrument = QStringLiteral("RZ-37m  SN01234");
  info.created = QDateTime(QDate(2026, 12, 7), QTime(9, 5, 3));
  // Empty parts are skipped, so the empty record sets nothing. section(u'=', 1) keeps everything
  // after the first '=' as the value, and unescapeSurveyValue then decodes it.
  for (const QString& kv : record.split(u';', Qt::SkipEmptyParts)) {
    QString v;
    unescapeSurveyValue(kv.section(u'=', 1), &v);
    info.survey.setValue(*SurveyRecord::keyOf(kv.section(u'=', 0, 0)), v);
  }
  const ReportText t = ComposeReport(info, grid, {});
  QStringList got;
  // Only fields before Program are gathered, since the fields this test concerns come before it.
  for (const auto& [label, value] : t.fields) {
    if (label == QStringLiteral("Program"))
      break;
    got << label + u'=' + value;
  }
  QCOMPARE(got, fields);
}

// The cells 5, 7, sep, sep, 4 make three records: [5, 7], an empty one, and [4].
void TestReportContent::tableRowsWholeFileThenRecords()
{
  MeasurementGrid grid;
  fillGrid(grid, {"05,00", "07,00", "", "", "04,00"});
  ReportInfo info;
  // The title's surrounding blanks are expected to be trimmed.
  info.title = QStringLiteral("  Pipe 7 ");
  const ReportText t = ComposeReport(info, grid, {});
  QCOMPARE(t.title, QStringLiteral("Pipe 7"));
  QCOMPARE(t.tableRows.size(), 4);
  // Columns are label, counts, min, its count, max, its count, mean and spread. For the whole file
  // the mean is 16 / 3 = 5,33, the squared deviations sum to 4,667, and √(4,667 / 2) = 1,53.
  QCOMPARE(t.tableRows[0], (QStringList{"All", "3", "4,00", "5", "7,00", "2", "5,33", "1,53"}));
  // Record 1 holds 5 and 7, so its mean is 6 and its spread is √2 ≈ 1,41.
  QCOMPARE(t.tableRows[1], (QStringList{"1", "2", "5,00", "1", "7,00", "2", "6,00", "1,41"}));
  // An empty record keeps its row, with count 0 and blank figures.
  QCOMPARE(t.tableRows[2], (QStringList{"2", "0", "", "", "", "", "", ""}));
  QCOMPARE(t.tableRows[3][0], QStringLiteral("3"));
}

// Each row holds one record, so the whole-file row and the record row must agree.
void TestReportContent::tableFiguresAreTheDataOwn_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<bool>("trend");
  QTest::addColumn<QStringList>("all");  // Min, Max, Mean, Std. dev. of the whole file

  const QStringList spread{"10,31", "11,83", "15,99"};
  // Counts on a parabola: with the trend removed every one is the mean, 11 mT.
  const QStringList parabola{"01,00", "04,00", "09,00", "16,00", "25,00"};
  QTest::newRow("mT as the file holds it")
      << spread << false << false << QStringList{"10,31", "15,99", "12,71", "2,94"};
  // The values 15,99 and 15,97 keep two decimals: the mean is 15,98 and the spread is √0,0002 ≈
  // 0,014, printed as 0,01.
  QTest::newRow("largest count of the scale") << QStringList{"15,99", "15,97"} << false << false
                                              << QStringList{"15,97", "15,99", "15,98", "0,01"};
  // The slope is 350 / 1,38 ≈ 253,62 MPa/mT, so (10,31 − 0,62) × 253,62 = 2457,6 and (15,99 −
  // 0,62) × 253,62 = 3898,2. Stress figures carry one decimal.
  QTest::newRow("MPa, one decimal")
      << spread << true << false << QStringList{"2457,6", "3898,2", "3066,3", "745,8"};
  QTest::newRow("trend removed") << parabola << false << true
                                 << QStringList{"11,00", "11,00", "11,00", "0,00"};
  // Every count maps to (11 − 0,62) × 253,62 = 2632,6.
  QTest::newRow("trend removed, MPa")
      << parabola << true << true << QStringList{"2632,6", "2632,6", "2632,6", "0,0"};
  // For 1, 4, 9, 16, 25 the mean is 11 and the squared deviations sum to 374; 374 / 4 = 93,5,
  // whose root is 9,67.
  QTest::newRow("trend kept") << parabola << false << false
                              << QStringList{"1,00", "25,00", "11,00", "9,67"};
}

void TestReportContent::tableFiguresAreTheDataOwn()
{
  QFETCH(QStringList, cells);
  QFETCH(bool, stress);
  QFETCH(bool, trend);
  QFETCH(QStringList, all);
  MeasurementGrid grid;
  fillGrid(grid, cells);
  ReportInfo info;
  info.stressMode = stress;
  info.trendRemoved = trend;
  StressLaw law;  // St_3_flat: 0 MPa at 0,62 mT, 350 MPa at 2,00 mT
  law.StressZeroBr = 0.62;
  law.StressSlope = 350 / (2.00 - 0.62);
  const ReportText t = ComposeReport(info, grid, law);
  QCOMPARE(t.tableRows.size(), 2);
  const QStringList& row = t.tableRows[0];
  // Columns 2, 4, 6 and 7 are Min, Max, Mean and Std. dev. The count positions between them are
  // not checked here.
  QCOMPARE((QStringList{row[2], row[4], row[6], row[7]}), all);
  QCOMPARE(t.tableRows[1].mid(1), row.mid(1));  // one record: the same figures
}

// Stores the three answers in a temporary Config.ini and reads them back. The braced order is
// title, object, operator.
void TestReportContent::peopleRemembered()
{
  QTemporaryDir dir;
  const QString ini = dir.filePath("Config.ini");
  QCOMPARE(LoadReportPeople(ini).object, QString());  // no file yet
  QString reason;
  QVERIFY(StoreReportPeople(ini, {"Survey", "Pipe\n7", "I. Petrov"}, &reason));
  const ReportPeople p = LoadReportPeople(ini);
  QCOMPARE(p.title, QStringLiteral("Survey"));
  QCOMPARE(p.object, QStringLiteral("Pipe 7"));  // a line break cannot live in the file
  QCOMPARE(p.operatorName, QStringLiteral("I. Petrov"));
}

// The section is found although its header is lower case and its key has blanks around '='. On
// storing, the known key is rewritten in place without blanks. The unknown key and the comment
// stay, Title and Operator are appended at the end of the section, and the CRLF line ends and the
// other sections are kept byte for byte.
void TestReportContent::otherSettingsKept()
{
  QTemporaryDir dir;
  const QString ini = dir.filePath("Config.ini");
  putFile(ini,
          "[Graph]\r\nColor=255\r\n; a note\r\n[report]\r\nobject = Old\r\nExtra=1\r\n"
          "[Paths]\r\nDB=/data\r\n");
  QCOMPARE(LoadReportPeople(ini).object, QStringLiteral("Old"));  // any case, blanks around
  QString reason;
  QVERIFY(StoreReportPeople(ini, {"T", "New", "Op"}, &reason));
  // The section stays where it was, with the keys the program does not know.
  QCOMPARE(fileBytes(ini),
           QByteArray("[Graph]\r\nColor=255\r\n; a note\r\n[report]\r\nobject=New\r\nExtra=1\r\n"
                      "Title=T\r\nOperator=Op\r\n[Paths]\r\nDB=/data\r\n"));
}

// The folder "gone" does not exist, so the store fails, returns false and fills reason.
void TestReportContent::unwritableSettingsSayWhy()
{
  QTemporaryDir dir;
  QString reason;
  QVERIFY(!StoreReportPeople(dir.filePath("gone/Config.ini"), {"T", "O", "P"}, &reason));
  QVERIFY(!reason.isEmpty());
}

// No widgets are built, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestReportContent)
#include "test_report_content.moc"
