// rz37m-tool zones as scripts run it: the built tool on small files in a
// temporary folder, its output and exit status.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/test_files.h"

namespace {

// Record 1: counts 1-5 with a peak of 9,40 at count 3; a separator (count 6);
// record 2: counts 7-11 with a plateau of 12,50 at counts 9 and 10.
const QByteArray Weld =
    "10:00:01;05,00\r\n10:00:02;05,20\r\n10:00:03;09,40\r\n10:00:04;05,20\r\n10:00:05;05,10\r\n"
    "              \r\n"
    "10:00:07;04,10\r\n10:00:08;04,10\r\n10:00:09;12,50\r\n10:00:10;12,50\r\n10:00:11;04,10\r\n";

// Joins the lines with LF and ends with one more LF, the form the tool's output takes.
QString lines(const QStringList& l)
{
  return l.join(u'\n') + u'\n';
}

}  // namespace

// Runs the tool's zones command once per data row in one shared folder. Each row checks the exact
// standard output, the exit code and standard error.
class TestToolZones : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void run_data();
  void run();

 private:
  QTemporaryDir m_dir;
};

void TestToolZones::initTestCase()
{
  QVERIFY(m_dir.isValid());
  // Neighbouring counts differ by 0,2, 4,2, −4,2 and −0,1 in record 1, and by 0, 8,4, 0 and −8,4
  // in record 2.
  putFile(m_dir.filePath("weld.csv"), Weld);
  putFile(m_dir.filePath("ramp.csv"),
          "10:00:01;01,00\r\n10:00:02;02,00\r\n10:00:03;03,00\r\n10:00:04;04,00\r\n"
          "10:00:05;05,00\r\n");
  // Zero at 1 mT, 100 MPa per mT.
  putFile(m_dir.filePath("db.csv"), "Weld;1,00;100;2,00;\r\n");
  // The same weld measured 2,5 mm apart, and once with a step that is no distance.
  putFile(m_dir.filePath("spaced.csv"), Weld);
  // A copy of the weld whose survey record gives a step of 2,5.
  putFile(m_dir.filePath("spaced.survey"), "[Survey]\r\nobject=Pipe 7\r\nstep=2,5\r\n");
  putFile(m_dir.filePath("nostep.csv"), Weld);
  // Two more copies: one whose record has a step of 0, and one whose step is written with a
  // decimal point.
  putFile(m_dir.filePath("nostep.survey"), "[Survey]\r\nstep=0\r\n");
  putFile(m_dir.filePath("pointed.csv"), Weld);
  putFile(m_dir.filePath("pointed.survey"), "[Survey]\r\nstep=2.5\r\n");
  putFile(m_dir.filePath("bad.csv"), "10:00:01;05,43\r\nnot a count\r\n");
}

void TestToolZones::run_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("errHas");

  // none when no limit is given; within when limits are given and nothing lies outside them.
  const QString none = lines({"zones=0", "outside=0", "verdict=none"});
  const QString within = lines({"zones=0", "outside=0", "verdict=within"});
  // Zone lines read record;first count;last count;K max;count of K max. In record 1, both 4,2 and
  // −4,2 pass 4, giving one zone 2..4 whose max sits at the first step, count 2. In record 2, the
  // steps 8,4 at 8→9 and −8,4 at 10→11 have 0 between them, so they form two zones.
  const QString threeZones = lines({"zones=3", "1;2;4;4,2;2", "2;8;9;8,4;8", "2;10;11;8,4;10",
                                    "outside=0", "verdict=indications"});
  // 8,4 / 2,5 is 3.3600000000000003: the text reads back as that number.
  const QString spaced =
      lines({"zones=2", "2;8;9;3,3600000000000003;8", "2;10;11;3,3600000000000003;10", "outside=0",
             "verdict=indications"});

  QTest::newRow("no limit: none") << QStringList{"zones", "weld.csv"} << 0 << none << "";
  QTest::newRow("zones in record order; a tie of K max goes to the first step")
      << QStringList{"zones", "weld.csv", "--k-limit", "4"} << 0 << threeZones << "";
  // K is the difference divided by the step. 4,2 / 2 = 2,1 falls below 4, while 8,4 / 2 = 4,2
  // stays above it.
  QTest::newRow("a step of 2 mm halves K")
      << QStringList{"zones", "weld.csv", "--k-limit", "4", "--step", "2"} << 0
      << lines({"zones=2", "2;8;9;4,2;8", "2;10;11;4,2;10", "outside=0", "verdict=indications"})
      << "";
  // Outside lines read record;count;value. In record 2, 4,1 lies below 4,5 and 12,5 above 12,
  // which makes five counts. The verdict names outside even though zones were found too.
  QTest::newRow("outside counts in position order, outside before indications")
      << QStringList{"zones", "weld.csv", "--k-limit", "4", "--upper", "12", "--lower", "4,5"} << 0
      << lines({"zones=3", "1;2;4;4,2;2", "2;8;9;8,4;8", "2;10;11;8,4;10", "outside=5", "2;7;4,1",
                "2;8;4,1", "2;9;12,5", "2;10;12,5", "2;11;4,1", "verdict=outside"})
      << "";
  // The lower limit is given with a decimal point and is still read. Values of exactly 12,5 and
  // 4,1 count as inside.
  QTest::newRow("a value equal to a limit is inside")
      << QStringList{"zones", "weld.csv", "--upper", "12,5", "--lower", "4.1"} << 0 << within << "";
  QTest::newRow("trend removed: the ramp lies flat at 3")
      << QStringList{"zones", "ramp.csv", "--upper", "4", "--trend"} << 0 << within << "";
  // Only the 5 at count 5 lies above 4.
  QTest::newRow("the ramp as it was measured")
      << QStringList{"zones", "ramp.csv", "--upper", "4"} << 0
      << lines({"zones=0", "outside=1", "1;5;5", "verdict=outside"}) << "";
  // In MPa the ramp reads 0..400 in steps of 100. Each step equals the K limit of 100 and still
  // counts, giving one zone over counts 1-5 with its max at count 1. 400 is above 350.
  QTest::newRow("stress: values and limits in MPa")
      << QStringList{"zones",  "ramp.csv",  "--stress", "1",       "--db",
                     "db.csv", "--k-limit", "100",      "--upper", "350"}
      << 0 << lines({"zones=1", "1;1;5;100;1", "outside=1", "1;5;400", "verdict=outside"}) << "";
  // The step of 2,5 comes from spaced.survey: 8,4 / 2,5 passes 3, but 4,2 / 2,5 = 1,68 does not.
  QTest::newRow("the survey record's step when --step is absent")
      << QStringList{"zones", "spaced.csv", "--k-limit", "3"} << 0 << spaced << "";
  QTest::newRow("a decimal point in --step")
      << QStringList{"zones", "weld.csv", "--k-limit", "3", "--step", "2.5"} << 0 << spaced << "";
  // --step 1 overrides the record's 2,5 and gives the per-count result.
  QTest::newRow("--step stands over the survey record's")
      << QStringList{"zones", "spaced.csv", "--k-limit", "4", "--step", "1"} << 0 << threeZones
      << "";
  // The record keeps numbers with the decimal comma; the window would not read 2.5 either.
  QTest::newRow("a survey step with a point: the damage is said, per count")
      << QStringList{"zones", "pointed.csv", "--k-limit", "4"} << 0 << threeZones
      << "pointed.survey is damaged (step is not a number)";
  // A step of 0 in the record falls back to per-count K, with a note on standard error and exit
  // code 0.
  QTest::newRow("a survey step of 0: per count, and said")
      << QStringList{"zones", "nostep.csv", "--k-limit", "4"} << 0 << threeZones
      << "K is taken per count";

  // Each of these is refused as a step: zero, negative, not a number, mixed separators and
  // infinite.
  for (const char* step : {"0", "-1", "abc", "1,5.0", "inf"})
    QTest::addRow("step %s: usage", step)
        << QStringList{"zones", "weld.csv", "--step", step} << 2 << ""
        << "--step needs";
  QTest::newRow("a limit that is no number: usage")
      << QStringList{"zones", "weld.csv", "--upper", "x"} << 2 << ""
      << "--upper needs a number";
  // Any number is accepted as an upper or lower limit, but the K limit must not be negative.
  QTest::newRow("a negative K limit: usage")
      << QStringList{"zones", "weld.csv", "--k-limit", "-1"} << 2 << ""
      << "--k-limit needs a gradient of 0 or more";
  QTest::newRow("a limit without its value: usage")
      << QStringList{"zones", "weld.csv", "--lower"} << 2 << ""
      << "--lower needs a value";
  QTest::newRow("an option of another command: usage")
      << QStringList{"zones", "weld.csv", "--grid", "3x12"} << 2 << ""
      << "unknown option --grid";
  QTest::newRow("no file: usage") << QStringList{"zones", "--k-limit", "1"} << 2 << ""
                                  << "zones needs the measurement file";
  QTest::newRow("a missing file: exit 1")
      << QStringList{"zones", "missing.csv", "--k-limit", "1"} << 1 << ""
      << "missing.csv";
  QTest::newRow("a bad line: exit 1") << QStringList{"zones", "bad.csv"} << 1 << ""
                                      << "line 2";
  // db.csv holds one item, so row 5 fails and the message names the table file.
  QTest::newRow("a stress row the table lacks: exit 1")
      << QStringList{"zones", "ramp.csv", "--stress", "5", "--db", "db.csv"} << 1 << ""
      << "db.csv";
}

void TestToolZones::run()
{
  QFETCH(QStringList, args);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, errHas);
  QProcess p;
  p.setWorkingDirectory(m_dir.path());
  p.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"), args);
  QVERIFY(p.waitForFinished(20000));
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  // Standard error is read before the checks so it can be shown when one of them fails.
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()), out);
  QCOMPARE(p.exitCode(), status);
  QVERIFY2(err.contains(errHas), qPrintable(err));
  // Rows that expect no message also require standard error to be empty, so a stray note such as
  // the per-count warning fails them.
  if (errHas.isEmpty())
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// No application object is created; each test only starts processes and waits for them.
QTEST_APPLESS_MAIN(TestToolZones)
#include "test_tool_zones.moc"
