// rz37m-tool table as scripts run it: the built tool on small files in a
// temporary folder, and what it writes read back by Python's csv module.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support/test_files.h"

// Runs the tool's table command once per data row in one shared folder and compares the written
// CSV byte for byte. One more test reads a written table with Python's csv module.
class TestToolTable : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void run_data();
  void run();
  void pythonReadsItWithoutOptions();

 private:
  // Exit code and raw standard error of one run. status stays -1 when the tool did not finish in
  // time or did not exit normally, which fails any status comparison.
  struct Result {
    int status = -1;
    QByteArray err;
  };
  Result tool(const QStringList& args);
  QTemporaryDir m_dir;
};

void TestToolTable::initTestCase()
{
  QVERIFY(m_dir.isValid());
  // Two records: 05,43 and 06,00, then 12,34.
  putFile(m_dir.filePath("two.csv"),
          "10:00:01;05,43\r\n10:00:02;06,00\r\n              \r\n10:00:04;12,34\r\n");
  putFile(m_dir.filePath("ramp.csv"),
          "10:00:01;01,00\r\n10:00:02;02,00\r\n10:00:03;03,00\r\n10:00:04;04,00\r\n"
          "10:00:05;05,00\r\n");
  putFile(m_dir.filePath("bad.csv"), "10:00:01;05,43\r\nnot a count\r\n");
  // Zero at 1 mT, 100 MPa per mT; its name holds the separator and quotes.
  putFile(m_dir.filePath("db.csv"), "Weld, \"HAZ\";1,00;100;2,00;\r\n");
}

// args carries the command name too, so one helper serves every command; the tool runs in the test
// folder.
TestToolTable::Result TestToolTable::tool(const QStringList& args)
{
  QProcess p;
  p.setWorkingDirectory(m_dir.path());
  p.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"), args);
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
    return {};
  return {p.exitCode(), p.readAllStandardError()};
}

void TestToolTable::run_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("written");  // out.csv afterwards; empty: not there
  QTest::addColumn<QString>("errHas");

  // The written table uses commas, a decimal point and LF line ends. The count column keeps the
  // file's own counts, so the separator at count 3 leaves a gap. Br_mT has two decimals.
  QTest::newRow("mT") << QStringList{"table", "two.csv", "out.csv"} << 0
                      << QByteArray(
                             "count,record,time,Br_mT\n1,1,10:00:01,5.43\n"
                             "2,1,10:00:02,6.00\n4,2,10:00:04,12.34\n")
                      << "";
  // Removing the trend turns the ramp 1..5 into its mean, 3.00, at every count.
  QTest::newRow("trend removed: the ramp is flat at its mean")
      << QStringList{"table", "--trend", "ramp.csv", "out.csv"} << 0
      << QByteArray(
             "count,record,time,Br_mT\n1,1,10:00:01,3.00\n2,1,10:00:02,3.00\n"
             "3,1,10:00:03,3.00\n4,1,10:00:04,3.00\n5,1,10:00:05,3.00\n")
      << "";
  // Stress is (mT − 1) × 100, printed with one decimal. A header holding a comma and quotes is
  // quoted whole, with each inner quote doubled.
  QTest::newRow("stress: the item's name in the fifth header")
      << QStringList{"table", "two.csv", "out.csv", "--stress", "1", "--db", "db.csv"} << 0
      << QByteArray(
             "count,record,time,Br_mT,\"S_MPa (Weld, \"\"HAZ\"\")\"\n"
             "1,1,10:00:01,5.43,443.0\n2,1,10:00:02,6.00,500.0\n"
             "4,2,10:00:04,12.34,1134.0\n")
      << "";
  // A failed run must leave no out.csv behind, not even a partial one.
  QTest::newRow("a bad line: exit 1, nothing written")
      << QStringList{"table", "bad.csv", "out.csv"} << 1 << QByteArray() << "line 2";
  // db.csv holds one item, so row 5 does not exist, and the message names the table file.
  QTest::newRow("a stress row the table lacks: exit 1")
      << QStringList{"table", "two.csv", "out.csv", "--stress", "5", "--db", "db.csv"} << 1
      << QByteArray() << "db.csv";
  QTest::newRow("a folder that is not there: exit 1 with the path")
      << QStringList{"table", "two.csv", "no/out.csv"} << 1 << QByteArray() << "no/out.csv";
  QTest::newRow("no output file: usage")
      << QStringList{"table", "two.csv"} << 2 << QByteArray() << "table needs FILE.csv and OUT.csv";
  QTest::newRow("an option of another command: usage")
      << QStringList{"table", "two.csv", "out.csv", "--grid", "3x12"} << 2 << QByteArray()
      << "unknown option --grid";
}

void TestToolTable::run()
{
  QFETCH(QStringList, args);
  QFETCH(int, status);
  QFETCH(QByteArray, written);
  QFETCH(QString, errHas);
  // All rows share the folder, so an out.csv left by an earlier row is removed first. Otherwise a
  // row that expects no file could find one.
  QFile::remove(m_dir.filePath("out.csv"));
  const Result r = tool(args);
  QCOMPARE(r.status, status);
  // An empty written column means the file must not exist.
  if (written.isEmpty())
    QVERIFY(!QFile::exists(m_dir.filePath("out.csv")));
  else
    QCOMPARE(fileBytes(m_dir.filePath("out.csv")), written);
  QVERIFY2(QString::fromLocal8Bit(r.err).contains(errHas), r.err.constData());
}

// The csv module with no dialect or options: every field as written, the
// quoted header whole, numbers that float() takes.
void TestToolTable::pythonReadsItWithoutOptions()
{
  // The test is skipped, not failed, when no python3 is found on PATH.
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty())
    QSKIP("python3 is not installed");
  // The name py.csv keeps this output apart from out.csv, which run() removes and checks.
  QCOMPARE(tool({"table", "two.csv", "py.csv", "--stress", "1", "--db", "db.csv"}).status, 0);
  QProcess p;
  p.setWorkingDirectory(m_dir.path());
  // The file is opened with newline='' so the csv module handles line ends itself. Each field is
  // then converted with int() or float(), so a number they refuse makes the script exit nonzero.
  p.start(python, {"-c",
                   "import csv\n"
                   "rows = list(csv.reader(open('py.csv', newline='', encoding='utf-8')))\n"
                   "print(rows[0])\n"
                   "print([[int(r[0]), int(r[1]), r[2], float(r[3]), float(r[4])] "
                   "for r in rows[1:]])\n"});
  QVERIFY(p.waitForFinished(20000));
  QCOMPARE(p.exitCode(), 0);
  // Python prints 6.00 back as 6.0. The header returns as a single field with plain quotes, so the
  // doubled quotes were read correctly.
  QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
           QStringLiteral("['count', 'record', 'time', 'Br_mT', 'S_MPa (Weld, \"HAZ\")']\n"
                          "[[1, 1, '10:00:01', 5.43, 443.0], [2, 1, '10:00:02', 6.0, 500.0], "
                          "[4, 2, '10:00:04', 12.34, 1134.0]]\n"));
}

QTEST_GUILESS_MAIN(TestToolTable)
#include "test_tool_table.moc"
