// rz37m-tool xls, picture and report run as scripts run them: the built
// program on small files in a temporary folder.

#include "support/biff_reader.h"
#include "support/test_files.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <cerrno>
#include <cstring>

namespace {

struct Run {
  int status = -1;
  QString out;
  QString err;
};

}  // namespace

class TestToolExport : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void worksheets_data();
  void worksheets();
  void linearWorksheetTakesTheSurveysLimits();
  void failures_data();
  void failures();
  void pictures_data();
  void pictures();
  void report();
  void pictureByRecord();
  void fullDiskKeepsTheOldFile_data();
  void fullDiskKeepsTheOldFile();

 private:
  Run run(QStringList args, rlim_t fileSizeLimit = RLIM_INFINITY);
  QString path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

void TestToolExport::initTestCase()
{
  QVERIFY(m_dir.isValid());
  QByteArray pipe;
  for (int i = 0; i < 36; ++i)
    pipe += countLine(i, "0" + QByteArray::number(5 + i % 3) + ",25");
  putFile(path("pipe.csv"), pipe);
  putFile(path("two.csv"),
          "10:00:01;05,43\r\n10:00:02;06,00\r\n              \r\n10:00:04;12,34\r\n");
  putFile(path("bad.csv"), "10:00:01;05,43\r\nnot a count\r\n");
  putFile(path("db.csv"), "Test;1,00;100;2,00;\r\n");
}

Run TestToolExport::run(QStringList args, rlim_t fileSizeLimit)
{
  for (QString& a : args) {
    if (a.endsWith(".csv") || a.contains('.') || a.contains('/'))
      a = a.startsWith('/') ? a : path(a);
  }
  QProcess p;
  p.setWorkingDirectory(m_dir.path());
  p.setChildProcessModifier([fileSizeLimit] {
    const rlimit lim{fileSizeLimit, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &lim);
  });
  p.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"), args);
  if (!p.waitForFinished(30000))
    return {};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

void TestToolExport::worksheets_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("out");
  QTest::addColumn<int>("lastRow");
  QTest::addColumn<QList<double>>("lastCells");

  QTest::newRow("linear: count numbers and values")
      << QStringList{"xls", "two.csv", "l.xls", "--chart", "linear"} << "rows=3 columns=2\n"
      << 2 << QList<double>{4, 12.34};
  QTest::newRow("linear in MPa, options first")
      << QStringList{"xls",     "--stress", "1",       "--db", "db.csv",
                     "--chart", "linear",   "two.csv", "l.xls"}
      << "rows=3 columns=2\n"
      << 2 << QList<double>{4, 1134};
  QTest::newRow("circular: angles and values")
      << QStringList{"xls", "pipe.csv", "c.xls", "--chart", "circular"} << "rows=36 columns=2\n"
      << 35 << QList<double>{350, 7.25};
  QTest::newRow("map 3x12: x, value, z of every node")
      << QStringList{"xls", "pipe.csv", "m.xls", "--chart", "map"} << "rows=52 columns=3\n"
      << 51 << QList<double>{12, 5.25, 3};
}

void TestToolExport::worksheets()
{
  QFETCH(QStringList, args);
  QFETCH(QString, out);
  QFETCH(int, lastRow);
  QFETCH(QList<double>, lastCells);
  const QString file = path(args[args.indexOf(QRegularExpression(".*\\.xls"))]);
  const Run r = run(args);
  QCOMPARE(r.status, 0);
  QCOMPARE(r.out, out);
  const auto sheet = readBiff(fileBytes(file));
  QVERIFY(sheet);
  QCOMPARE(sheet->rows, lastRow + 1);
  for (int c = 0; c < lastCells.size(); ++c)
    QCOMPARE(sheet->cell(lastRow, c)->number, lastCells[c]);
}

void TestToolExport::linearWorksheetTakesTheSurveysLimits()
{
  // Counts 1, 2 and 4 (5,43; 6,00 | 12,34): a gradient limit of 0,5 per count
  // makes the step 1-2 a zone, the upper limit leaves count 4 outside.
  putFile(path("zoned.csv"), fileBytes(path("two.csv")));
  putFile(path("zoned.survey"), "[Survey]\r\nk_limit=0,5\r\nupper=10\r\n");
  const Run r = run({"xls", "zoned.csv", "z.xls", "--chart", "linear"});
  QCOMPARE(r.status, 0);
  QCOMPARE(r.out, QStringLiteral("rows=3 columns=3\n"));
  const auto sheet = readBiff(fileBytes(path("z.xls")));
  QVERIFY(sheet);
  const QList<QByteArray> notes{"zone 1", "zone 1", "outside"};
  for (int row = 0; row < notes.size(); ++row) {
    QVERIFY(sheet->cell(row, 2));
    QCOMPARE(sheet->cell(row, 2)->label, notes[row]);
  }
  // Without a record the sheet is as it always was.
  const Run plain = run({"xls", "two.csv", "l.xls", "--chart", "linear"});
  QCOMPARE(plain.out, QStringLiteral("rows=3 columns=2\n"));
}

void TestToolExport::failures_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("errHas");
  QTest::addColumn<QString>("notWritten");
  QTest::newRow("no chart") << QStringList{"xls", "two.csv", "u1.xls"} << 2 << "--chart"
                            << "u1.xls";
  QTest::newRow("bad chart") << QStringList{"xls", "two.csv", "u2.xls", "--chart", "bar"} << 2
                             << "linear|circular|map"
                             << "u2.xls";
  QTest::newRow("grid too small") << QStringList{"xls", "two.csv", "u3.xls", "--chart",
                                                 "map", "--grid",  "1x12"}
                                  << 2 << "outside"
                                  << "u3.xls";
  QTest::newRow("missing output") << QStringList{"xls", "two.csv", "--chart", "map"} << 2
                                  << "missing"
                                  << "";
  QTest::newRow("picture of unknown kind")
      << QStringList{"picture", "two.csv", "u4.gif", "--view", "linear"} << 2 << ".bmp"
      << "u4.gif";
  QTest::newRow("surface without OpenGL")
      << QStringList{"picture", "pipe.csv", "d5.png", "--view", "surface"} << 1 << "xvfb-run"
      << "d5.png";
  QTest::newRow("bad line") << QStringList{"xls", "bad.csv", "d1.xls", "--chart", "linear"} << 1
                            << "line 2"
                            << "d1.xls";
  QTest::newRow("no such file") << QStringList{"report", "none.csv", "d2.pdf"} << 1 << "none.csv"
                                << "d2.pdf";
  QTest::newRow("folder missing") << QStringList{"xls", "two.csv", "no/d3.xls", "--chart", "linear"}
                                  << 1 << "no/d3.xls"
                                  << "no/d3.xls";
  QTest::newRow("picture folder missing")
      << QStringList{"picture", "two.csv", "no/d4.jpg", "--view", "linear"} << 1 << "no/d4.jpg"
      << "no/d4.jpg";
}

void TestToolExport::failures()
{
  QFETCH(QStringList, args);
  QFETCH(int, status);
  QFETCH(QString, errHas);
  QFETCH(QString, notWritten);
  const Run r = run(args);
  QCOMPARE(r.status, status);
  QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
  QCOMPARE(r.out, QString());
  if (!notWritten.isEmpty())
    QVERIFY(!QFileInfo::exists(path(notWritten)));
}

void TestToolExport::pictures_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<QSize>("size");
  QTest::newRow("linear JPEG at the window's size")
      << QStringList{"picture", "pipe.csv", "p.jpg", "--view", "linear"} << QByteArray("jpeg")
      << QSize(646, 353);
  QTest::newRow("linear BMP at a size given")
      << QStringList{"picture", "--size", "500x300", "pipe.csv", "p.bmp", "--view", "linear"}
      << QByteArray("bmp") << QSize(500, 300);
  QTest::newRow("contour 6x12 with its level labels")
      << QStringList{"picture", "pipe.csv", "p.png", "--view", "contour", "--grid", "6x12"}
      << QByteArray("png") << QSize(646, 353);
  QTest::newRow("circular PNG") << QStringList{"picture",  "pipe.csv", "p.png",  "--view",
                                               "circular", "--size",   "400x400"}
                                << QByteArray("png") << QSize(400, 400);
}

void TestToolExport::pictures()
{
  QFETCH(QStringList, args);
  QFETCH(QByteArray, format);
  QFETCH(QSize, size);
  const QString file = path(args[args.indexOf(QRegularExpression("p\\..*"))]);
  const Run r = run(args);
  QCOMPARE(r.status, 0);
  QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
  QImageReader reader(file);
  QCOMPARE(reader.format(), format);
  QCOMPARE(reader.size(), size);
}

void TestToolExport::report()
{
  const Run r = run({"report", "two.csv", "r.pdf", "--title", "Pipe 7", "--operator", "I. Petrov"});
  QCOMPARE(r.status, 0);
  QVERIFY(fileBytes(path("r.pdf")).startsWith("%PDF-1.4"));
  const Run pdf = run({"picture", "pipe.csv", "p.pdf", "--view", "linear"});
  QCOMPARE(pdf.status, 0);
  QVERIFY(fileBytes(path("p.pdf")).startsWith("%PDF-1.4"));
}

void TestToolExport::pictureByRecord()
{
  // The same pipe, as 36 counts in a row and as 3 records of 12 (the natural
  // way to measure it), under the same name: by record, the contour of the
  // records is the contour of the plain pattern; without, the separators shift it.
  QByteArray plain;
  QByteArray rings;
  for (int i = 0; i < 36; ++i) {
    const QByteArray line = countLine(i, "0" + QByteArray::number(3 + i % 12 / 2) + ",50");
    plain += line;
    rings += (i > 0 && i % 12 == 0 ? QByteArray("              \r\n") : QByteArray()) + line;
  }
  QVERIFY(QDir(m_dir.path()).mkpath("plain") && QDir(m_dir.path()).mkpath("rings"));
  putFile(path("plain/pipe.csv"), plain);
  putFile(path("rings/pipe.csv"), rings);
  const QStringList contour{"--view", "contour", "--transpose", "--size", "400x300"};
  QCOMPARE(run(QStringList{"picture", "plain/pipe.csv", "plain.png"} + contour).status, 0);
  QCOMPARE(run(QStringList{"picture", "rings/pipe.csv", "shifted.png"} + contour).status, 0);
  const Run r = run(QStringList{"picture", "rings/pipe.csv", "by.png", "--by-record"} + contour);
  QCOMPARE(r.status, 0);
  QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
  const QImage expected(path("plain.png"));
  QVERIFY(!expected.isNull());
  QCOMPARE(QImage(path("by.png")), expected);
  QVERIFY(QImage(path("shifted.png")) != expected);
}

// Every writer on a disk that fills up while it writes (the file-size limit)
// and on a full one (/dev/full behind a name of the right kind): exit 1 with
// the system's reason, the old file as it was, no temporary file left.
void TestToolExport::fullDiskKeepsTheOldFile_data()
{
  QTest::addColumn<QStringList>("args");  // OUT is the output's name
  QTest::addColumn<QString>("name");
  const QStringList pipe{"pipe.csv", "OUT"};
  const QStringList xls = QStringList{"xls"} + pipe + QStringList{"--chart", "linear"};
  const QStringList picture = QStringList{"picture"} + pipe + QStringList{"--view", "linear"};
  const QStringList report = QStringList{"report"} + pipe;
  const QStringList csv{"edit", "pipe.csv", "insert:3", "--out", "OUT"};
  for (const char* kind : {"limit", "full"}) {
    const QByteArray k(kind);
    QTest::newRow(k + ": xls") << xls << "old.xls";
    QTest::newRow(k + ": bmp") << picture << "old.bmp";
    QTest::newRow(k + ": jpeg") << picture << "old.jpg";
    QTest::newRow(k + ": png") << picture << "old.png";
    QTest::newRow(k + ": pdf picture") << picture << "old.pdf";
    QTest::newRow(k + ": report") << report << "old.pdf";
    QTest::newRow(k + ": csv") << csv << "old.csv";
  }
}

void TestToolExport::fullDiskKeepsTheOldFile()
{
  QFETCH(QStringList, args);
  QFETCH(QString, name);
  const bool full = QByteArray(QTest::currentDataTag()).startsWith("full");
  if (full && !QFileInfo::exists("/dev/full"))
    QSKIP("no /dev/full");
  QTemporaryDir dir;
  const QString out = dir.filePath(name);
  const QByteArray old = "the previous export";
  if (full)
    QVERIFY(QFile::link("/dev/full", out));
  else
    putFile(out, old);
  args.replace(args.indexOf("OUT"), out);

  const Run r = run(args, full ? RLIM_INFINITY : 512);
  QCOMPARE(r.status, 1);
  const QString reason = QString::fromLocal8Bit(std::strerror(full ? ENOSPC : EFBIG));
  QVERIFY2(r.err.contains(reason), qPrintable(r.err));
  QVERIFY2(r.err.contains(out), qPrintable(r.err));
  if (full) {
    // The link and the device stay: a writer that replaced the link's target by
    // a file would, run as root, have made /dev/full a plain file.
    QVERIFY(QFileInfo(out).isSymLink());
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
  } else {
    QCOMPARE(fileBytes(out), old);
  }
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
           QStringList{name});
}

QTEST_GUILESS_MAIN(TestToolExport)
#include "test_tool_export.moc"
