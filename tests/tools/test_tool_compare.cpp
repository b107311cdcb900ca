// rz37m-tool compare as scripts run it: the built tool on small files in a
// temporary folder, its whole output and its exit codes.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/test_files.h"

// Runs the built tool's compare command once per data row, in one folder shared by all rows. Each
// row checks the exit code, the whole standard output and a piece of standard error.
class TestToolCompare : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void run_data();
  void run();

 private:
  // Made once for the whole test case; every row reads the files written into it.
  QTemporaryDir m_dir;
};

void TestToolCompare::initTestCase()
{
  QVERIFY(m_dir.isValid());
  // The base: records 05,43 06,00 and 12,34 01,00. The current file: a
  // longer first record, a shorter second one.
  putFile(m_dir.filePath("base.csv"),
          "10:00:01;05,43\r\n10:00:02;06,00\r\n              \r\n10:00:04;12,34\r\n"
          "10:00:05;01,00\r\n");
  // The current file's first record runs to count 3, so its count 3 has no partner. Its separator
  // is count 4, which leaves one count in record 2 against the base's two. That gives 2 + 1 = 3
  // pairs and 1 + 1 = 2 unpaired.
  putFile(m_dir.filePath("current.csv"),
          "10:00:01;06,00\r\n10:00:02;06,00\r\n10:00:03;07,00\r\n              \r\n"
          "10:00:05;12,34\r\n");
  putFile(m_dir.filePath("ramp.csv"),
          "10:00:01;01,00\r\n10:00:02;02,00\r\n10:00:03;03,00\r\n10:00:04;04,00\r\n"
          "10:00:05;05,00\r\n");
  putFile(m_dir.filePath("flat.csv"),
          "10:00:01;03,00\r\n10:00:02;03,00\r\n10:00:03;03,00\r\n10:00:04;03,00\r\n"
          "10:00:05;03,00\r\n");
  // A file holding only a separator line has no record, so nothing can be paired with it.
  putFile(m_dir.filePath("separator.csv"), "              \r\n");
  putFile(m_dir.filePath("bad.csv"), "10:00:01;05,43\r\nnot a count\r\n");
  // Zero at 1 mT, 100 MPa per mT.
  putFile(m_dir.filePath("db.csv"), "Weld;1,00;100;2,00;\r\n");
}

void TestToolCompare::run_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("errHas");

  // 6,00 - 5,43 is 0.5700000000000003 in binary; the tool writes what it holds.
  QTest::newRow("unequal records: the rest of either file unpaired")
      << QStringList{"compare", "base.csv", "current.csv"} << 0
      << "pairs=3\nunpaired=2\nmean=0,19000000000000009\nmax=0,5700000000000003;1;1\n"
         "1;1;5,43;6;0,5700000000000003\n1;2;6;6;0\n2;5;12,34;12,34;0\n"
      << "";
  // Stress is (mT − 1) × 100: 5,43 → 443, 6,00 → 500 and 12,34 → 1134. The first pair therefore
  // changes by 57, exactly the limit, and still counts as over.
  QTest::newRow("stress with a change limit in MPa: a change equal to it is over")
      << QStringList{"compare", "base.csv", "current.csv",    "--stress", "1",
                     "--db",    "db.csv",   "--change-limit", "57"}
      << 0
      << "pairs=3\nunpaired=2\nmean=19\nmax=57;1;1\nover=1\n"
         "1;1;443;500;57\n1;2;500;500;0\n2;5;1134;1134;0\n"
      << "";
  // Swapping the files flips the sign of every change. The count column follows the second file,
  // so record 2 now shows count 4, its count in base.csv. A change of −0,57 meets the limit 0,57,
  // so over=1.
  QTest::newRow("a change limit with a decimal point; a fall counts as a rise")
      << QStringList{"compare", "current.csv", "base.csv", "--change-limit", "0.57"} << 0
      << "pairs=3\nunpaired=2\nmean=-0,19000000000000009\nmax=-0,5700000000000003;1;1\nover=1\n"
         "1;1;6;5,43;-0,5700000000000003\n1;2;6;6;0\n2;4;12,34;12,34;0\n"
      << "";
  // The changes are 2, 1, 0, −1 and −2. Both ends meet the limit 2, and max keeps the first of the
  // two equal sizes: 2 at record 1, count 1.
  QTest::newRow("raw: a ramp against a flat line")
      << QStringList{"compare", "ramp.csv", "flat.csv", "--change-limit", "2,0"} << 0
      << "pairs=5\nunpaired=0\nmean=0\nmax=2;1;1\nover=2\n"
         "1;1;1;3;2\n1;2;2;3;1\n1;3;3;3;0\n1;4;4;3;-1\n1;5;5;3;-2\n"
      << "";
  // Removing the trend turns the ramp 1..5 into its mean, 3, at every count, so every change is 0.
  QTest::newRow("trend removed from each file: the ramp is flat at its mean")
      << QStringList{"compare", "ramp.csv", "flat.csv", "--trend", "--change-limit", "2"} << 0
      << "pairs=5\nunpaired=0\nmean=0\nmax=0;1;1\nover=0\n"
         "1;1;3;3;0\n1;2;3;3;0\n1;3;3;3;0\n1;4;3;3;0\n1;5;3;3;0\n"
      << "";
  // There is no over line either: it appears only in rows that give --change-limit.
  QTest::newRow("no pair: mean 0 and no max line")
      << QStringList{"compare", "separator.csv", "ramp.csv"} << 0 << "pairs=0\nunpaired=5\nmean=0\n"
      << "";
  // Data errors exit with 1 and usage errors with 2; in both cases standard output stays empty.
  QTest::newRow("a base that is not a measurement: exit 1 with its line")
      << QStringList{"compare", "bad.csv", "ramp.csv"} << 1 << ""
      << "bad.csv: line 2";
  QTest::newRow("a current file that is not there: exit 1 with its name")
      << QStringList{"compare", "ramp.csv", "none.csv"} << 1 << ""
      << "none.csv";
  QTest::newRow("one file only: usage") << QStringList{"compare", "ramp.csv"} << 2 << ""
                                        << "compare needs BASE.csv and CURRENT.csv";
  QTest::newRow("a change limit that is no number: usage")
      << QStringList{"compare", "ramp.csv", "flat.csv", "--change-limit", "-1"} << 2 << ""
      << "--change-limit needs a number of 0 or more";
  QTest::newRow("an option of another command: usage")
      << QStringList{"compare", "ramp.csv", "flat.csv", "--grid", "3x12"} << 2 << ""
      << "unknown option --grid";
}

// Standard error is read before the checks so that a failing check can print it. An empty errHas
// is contained in any text, so such rows put no demand on standard error.
void TestToolCompare::run()
{
  QFETCH(QStringList, args);
  QFETCH(QString, errHas);
  QProcess p;
  p.setWorkingDirectory(m_dir.path());
  p.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"), args);
  // A tool that hangs fails this check after 20 seconds instead of blocking the run.
  QVERIFY(p.waitForFinished(20000));
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  // QTEST reads the row's column by name, so status and out need no QFETCH.
  QTEST(p.exitCode(), "status");
  QTEST(QString::fromLocal8Bit(p.readAllStandardOutput()), "out");
  QVERIFY2(err.contains(errHas), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestToolCompare)
#include "test_tool_compare.moc"
