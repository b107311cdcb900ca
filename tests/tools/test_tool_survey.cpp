// rz37m-tool survey run as scripts run it: the record printed in key order
// with its escapes, --set taken literally and written whole, and the exit
// codes for a record that cannot be written and for usage errors.

#include "support/test_files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Exit code and both output streams of one survey run, decoded as UTF-8 so non-Latin notes compare
// as text.
struct Run {
  int status = -1;
  QString out;
  QString err;
};

// The survey command is put in front of args, and the tool runs in folder so relative file names
// resolve there.
Run runTool(const QStringList& args, const QString& folder)
{
  QProcess tool;
  tool.setWorkingDirectory(folder);
  tool.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"), QStringList{"survey"} + args);
  tool.waitForFinished(30000);
  return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
          QString::fromUtf8(tool.readAllStandardError())};
}

// The output for a file with no record: each of the 15 keys in print order, one per line, with an
// LF after each. Rows build their expected output by replacing single key lines in this text.
const QString EmptyKeys = QStringLiteral(
    "object=\nlocation=\noperator=\nnotes=\ninstrument=\nserial=\ninstrument_file=\n"
    "measured=\nstep=\nstep_across=\nstress_item=\nk_limit=\nupper=\nlower=\nchange_limit=\n");

}  // namespace

class TestToolSurvey : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void command_data();
  void command();
  void setValueIsTakenLiterally();
  void recordThatCannotBeWritten();

 private:
  // Held by pointer so that init() can give every test function a fresh folder. Replacing the
  // pointer deletes the previous folder along with its files.
  std::unique_ptr<QTemporaryDir> m_dir;
};

void TestToolSurvey::init()
{
  // Qt calls init() before each test function, so a kept.survey rewritten by one test never
  // reaches the next.
  m_dir = std::make_unique<QTemporaryDir>();
  putFile(m_dir->filePath("pipe.csv"), "10:00:01;05,43\r\n");
  putFile(m_dir->filePath("kept.csv"), "10:00:01;05,43\r\n");
  putFile(m_dir->filePath("dir.csv"), "10:00:01;05,43\r\n");
  // kept.survey holds escaped text (\n and \\) and weather, a key the tool does not know. This
  // shows how each of them is printed and kept.
  putFile(m_dir->filePath("kept.survey"),
          "[Survey]\r\nobject=Drum\r\nnotes=a\\nb\\\\c\r\nweather=rain\r\nstep=2,5\r\n");
}

void TestToolSurvey::command_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");         // the whole standard output
  QTest::addColumn<QString>("errHas");      // what standard error must hold
  QTest::addColumn<QByteArray>("fileHas");  // what pipe.survey holds afterwards ("-": none)

  // pipe.csv has no survey record, and a run without --set must not create one.
  QTest::newRow("no record: every key, empty")
      << QStringList{"pipe.csv"} << 0 << EmptyKeys << "" << QByteArray("-");
  QTest::newRow("a record: escapes printed, unknown keys not")
      << QStringList{"kept.csv"} << 0
      << QString(EmptyKeys)
             .replace("object=\n", "object=Drum\n")
             .replace("notes=\n", "notes=a\\nb\\\\c\n")
             .replace("step=\n", "step=2,5\n")
      << "" << QByteArray("-");
  // The file is written whole: keys that were not set are present but empty, in key order, with
  // CRLF line ends. The empty location line right after object shows this.
  QTest::newRow("set two keys") << QStringList{"pipe.csv", "--set", "object=Pipe 7", "--set",
                                               "step_across=10"}
                                << 0
                                << QString(EmptyKeys)
                                       .replace("object=\n", "object=Pipe 7\n")
                                       .replace("step_across=\n", "step_across=10\n")
                                << "" << QByteArray("object=Pipe 7\r\nlocation=\r\n");
  // Only the first = splits the key from the value; a ; and any further = stay in the value.
  QTest::newRow("an equals sign in the value")
      << QStringList{"pipe.csv", "--set", "location=a=b;c"} << 0
      << QString(EmptyKeys).replace("location=\n", "location=a=b;c\n") << ""
      << QByteArray("location=a=b;c\r\n");
  // One bad --set stops the run before anything is written, even though object=X was valid.
  QTest::newRow("unknown key: usage error, nothing written")
      << QStringList{"pipe.csv", "--set", "object=X", "--set", "colour=red"} << 2 << ""
      << "unknown key \"colour\"" << QByteArray("-");
  QTest::newRow("a key in capitals is unknown")
      << QStringList{"pipe.csv", "--set", "Object=X"} << 2 << ""
      << "unknown key" << QByteArray("-");
  // Numbers in the record take a decimal comma; a point is refused as a usage error rather than
  // converted.
  QTest::newRow("a step with a decimal point")
      << QStringList{"pipe.csv", "--set", "step=2.5"} << 2 << ""
      << "decimal comma" << QByteArray("-");
  QTest::newRow("--set without a value") << QStringList{"pipe.csv", "--set"} << 2 << ""
                                         << "--set needs KEY=VALUE" << QByteArray("-");
  QTest::newRow("no file") << QStringList{} << 2 << ""
                           << "needs the measurement file" << QByteArray("-");
  // A missing measurement file is a data error (exit 1), not a usage error.
  QTest::newRow("a measurement file that is not there")
      << QStringList{"pipe2.csv", "--set", "object=X"} << 1 << ""
      << "pipe2.csv: no such measurement file" << QByteArray("-");
}

void TestToolSurvey::command()
{
  QFETCH(QStringList, args);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, errHas);
  QFETCH(QByteArray, fileHas);
  const Run r = runTool(args, m_dir->path());
  QCOMPARE(r.status, status);
  QCOMPARE(r.out, out);
  QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
  const QString record = m_dir->filePath("pipe.survey");
  // "-" marks rows after which pipe.survey must not exist. Otherwise the file only has to contain
  // the fileHas bytes.
  if (fileHas == "-")
    QVERIFY(!QFileInfo::exists(record));
  else
    QVERIFY2(fileBytes(record).contains(fileHas), fileBytes(record).constData());
}

void TestToolSurvey::setValueIsTakenLiterally()
{
  // A real line break and a single backslash, non-Latin text: the printed
  // form escapes them, the file reads back as given.
  const QString notes = QString::fromUtf8("шов 3\nC:\\data\\n");
  // The value arrives as one argument holding a real newline and backslashes, and the tool must
  // not unescape it.
  Run r = runTool({"kept.csv", "--set", "notes=" + notes}, m_dir->path());
  QCOMPARE(r.status, 0);
  // In the printed form the newline becomes \n and each backslash becomes \\. The \n before and
  // after the expected text pins it to a whole line.
  QVERIFY2(r.out.contains(QString::fromUtf8("\nnotes=шов 3\\nC:\\\\data\\\\n\n")),
           qPrintable(r.out));
  QVERIFY(r.out.startsWith("object=Drum\n"));  // the rest as it was
  // weather is never printed, yet it survives in the rewritten file.
  QVERIFY(fileBytes(m_dir->filePath("kept.survey")).contains("weather=rain\r\n"));
  // Reading the file back prints the same escaped line, so what was written equals what was set.
  r = runTool({"kept.csv"}, m_dir->path());
  QVERIFY(r.out.contains(QString::fromUtf8("\nnotes=шов 3\\nC:\\\\data\\\\n\n")));
}

void TestToolSurvey::recordThatCannotBeWritten()
{
  const QString path = m_dir->filePath("kept.survey");
  const QByteArray before = fileBytes(path);
  // The record's name taken by a folder: it cannot be replaced, whoever runs this.
  QDir(m_dir->path()).mkdir("dir.survey");
  putFile(m_dir->filePath("dir.survey/x"), "x");
  Run r = runTool({"dir.csv", "--set", "object=X"}, m_dir->path());
  // A record that cannot be written is a data error (exit 1), and the message names the record
  // file.
  QCOMPARE(r.status, 1);
  QVERIFY2(r.err.contains(QStringLiteral("dir.survey")), qPrintable(r.err));
  QVERIFY2(r.err.contains(QStringLiteral("cannot be written")), qPrintable(r.err));
  QCOMPARE(r.out, QString());
  // Root ignores folder permissions, so the read-only check runs only for other users.
  if (geteuid() != 0) {
    // The folder loses its write permission while kept.survey itself stays writable. The run must
    // still fail and leave the file's bytes as they were.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
    r = runTool({"kept.csv", "--set", "object=X"}, m_dir->path());
    // Permissions are restored before the checks. A failing QCOMPARE then cannot leave behind a
    // folder that the temporary directory is unable to delete.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.status, 1);
    QCOMPARE(fileBytes(path), before);
  }
}

QTEST_GUILESS_MAIN(TestToolSurvey)
#include "test_tool_survey.moc"
