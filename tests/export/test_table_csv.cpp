// The table for spreadsheets: what each line holds, checked by hand against a
// small grid of three records.

#include "analysis/test_statistics_grid.h"
#include "export/table_csv.h"

#include <QTemporaryDir>
#include <QtTest>

#include "support/test_files.h"

namespace {

// Row 2: 05,43  row 3: 06,00  row 4: separator  row 5: 12,34  row 6: separator
// row 7: separator (an empty record)  row 8: 01,00. Each count at its own time.
QVector<GridRow> threeRecords()
{
  const QStringList br{"05,43", "06,00", "", "12,34", "", "", "01,00"};
  QVector<GridRow> rows = gridRows(br);
  for (int row = 2; row < rows.size(); ++row)
    if (!rows[row].cell[1].isEmpty())
      rows[row].cell[0] = MeasurementGrid::countNumberCell(
          row, QStringLiteral("10:00:%1").arg(row, 2, 10, QLatin1Char('0')));
  return rows;
}

}  // namespace

Q_DECLARE_METATYPE(TableCsvOptions)

class TestTableCsv : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void text_data();
  void text();
  void writesTheFileOrSaysWhy();
};

void TestTableCsv::text_data()
{
  QTest::addColumn<TableCsvOptions>("options");
  QTest::addColumn<QString>("expected");

  const QString header = QStringLiteral("count,record,time,Br_mT\n");
  TableCsvOptions plain;
  QTest::newRow("every count, records counted over separators, two decimals, a point")
      << plain
      << header +
             "1,1,10:00:02,5.43\n2,1,10:00:03,6.00\n4,2,10:00:05,12.34\n"
             "7,4,10:00:08,1.00\n";

  TableCsvOptions part;
  part.firstRow = 3;
  part.lastRow = 5;
  QTest::newRow("the visible rows only; the record still counted from the top")
      << part << header + "2,1,10:00:03,6.00\n4,2,10:00:05,12.34\n";

  // 0 MPa at 1 mT, 100 MPa per mT; a name with a comma and quotes is quoted.
  TableCsvOptions stress;
  stress.stress = true;
  stress.law = hundredPerMilliTesla();
  stress.stressItemName = QStringLiteral("St, \"A\"");
  QTest::newRow("stress: the mT column stays, MPa with one decimal")
      << stress
      << QStringLiteral(
             "count,record,time,Br_mT,\"S_MPa (St, \"\"A\"\")\"\n"
             "1,1,10:00:02,5.43,443.0\n2,1,10:00:03,6.00,500.0\n"
             "4,2,10:00:05,12.34,1134.0\n7,4,10:00:08,1.00,0.0\n");

  // 1.0004 mT is zero: 1 mT gives -0.04 MPa, which is written 0.0, not -0.0.
  TableCsvOptions nearZero = stress;
  nearZero.stressItemName = QStringLiteral("Plain");
  nearZero.law.StressZeroBr = 1.0004;
  nearZero.firstRow = 8;
  QTest::newRow("a value that rounds to zero from below has no sign")
      << nearZero
      << QStringLiteral("count,record,time,Br_mT,S_MPa (Plain)\n7,4,10:00:08,1.00,0.0\n");
}

void TestTableCsv::text()
{
  QFETCH(TableCsvOptions, options);
  QFETCH(QString, expected);
  MeasurementGrid grid;
  grid.replaceRows(threeRecords());
  QCOMPARE(QString::fromUtf8(TableCsvText(grid, options)), expected);
}

// The trend removed: a ramp of five counts is flat at its mean, 3 mT.
void TestTableCsv::writesTheFileOrSaysWhy()
{
  QTemporaryDir dir;
  MeasurementGrid grid;
  fillGrid(grid, {"01,00", "02,00", "03,00", "04,00", "05,00"});
  TableCsvOptions o;
  o.removeTrend = true;
  const QString path = dir.filePath("ramp.csv");
  QString reason;
  QVERIFY(WriteTableCsv(path, grid, o, &reason));
  QCOMPARE(fileBytes(path), QByteArray("count,record,time,Br_mT\n"
                                       "1,1,10:00:00,3.00\n2,1,10:00:00,3.00\n3,1,10:00:00,3.00\n"
                                       "4,1,10:00:00,3.00\n5,1,10:00:00,3.00\n"));

  // A folder that is not there: the reason, and no file.
  const QString nowhere = dir.filePath("missing/ramp.csv");
  QVERIFY(!WriteTableCsv(nowhere, grid, o, &reason));
  QVERIFY(!reason.isEmpty());
  QVERIFY(!QFile::exists(nowhere));
}

QTEST_GUILESS_MAIN(TestTableCsv)
#include "test_table_csv.moc"
