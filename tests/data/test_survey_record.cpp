// The survey record beside a measurement file: values that read back exactly,
// keys kept that this version does not know, damaged and missing records, the
// whole-or-nothing write, and the record the document carries with its data.

#include "data/measurement_document.h"
#include "data/survey_record.h"
#include "support/test_files.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestSurveyRecord : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void valuesReadBackExactly_data();
  void valuesReadBackExactly();
  void fileTextIsTheSectionInKeyOrder();
  void unknownKeysAndOtherSectionsAreKept();
  void damagedRecordGivesWhatItCan_data();
  void damagedRecordGivesWhatItCan();
  void missingRecordIsEmpty();
  void failedWriteLeavesTheOldRecord();
  void recordPathBesideTheFile_data();
  void recordPathBesideTheFile();
  void appendFillsOnlyEmptyKeys();
  void documentCarriesTheRecord();

 private:
  QTemporaryDir m_dir;
};

void TestSurveyRecord::valuesReadBackExactly_data()
{
  QTest::addColumn<QString>("value");
  QTest::newRow("plain") << "Boiler drum 3";
  QTest::newRow("line breaks LF and CR LF") << "first line\nsecond\r\nthird";
  QTest::newRow("backslashes, a trailing one") << "C:\\data\\pipe\\";
  QTest::newRow("text that looks like an escape") << "\\n is not a line break";
  QTest::newRow("equals and semicolons") << "a=b; c=d;";
  QTest::newRow("a section header on its own line") << "x\n[Survey]\nobject=y";
  QTest::newRow("blanks and a tab at the ends") << "  weld 3\t ";
  QTest::newRow("non-Latin text") << QString::fromUtf8("Труба №7, шов 3 — 北側");
  QTest::newRow("a control character") << QStringLiteral("bell\u0007 end");
  QTest::newRow("only blanks") << "   ";
}

void TestSurveyRecord::valuesReadBackExactly()
{
  QFETCH(QString, value);
  const QString path = m_dir.filePath("round.survey");
  // Every key, so a value cannot leak into its neighbours.
  for (int i = 0; i < SurveyKeyCount; ++i) {
    const auto key = static_cast<SurveyKey>(i);
    if (SurveyRecord::isNumberKey(key) || key == SurveyKey::Measured)
      continue;
    SurveyRecord r;
    r.setValue(SurveyKey::Object, QStringLiteral("before"));
    r.setValue(key, value);
    r.setValue(SurveyKey::StressItem,
               key == SurveyKey::StressItem ? value : QStringLiteral("after"));
    QString reason;
    QVERIFY2(writeSurveyRecord(path, r, &reason), qPrintable(reason));
    QString note;
    const SurveyRecord back = readSurveyRecord(path, &note);
    QCOMPARE(note, QString());
    QCOMPARE(back.value(key), value);
    QVERIFY(back == r);
  }
}

void TestSurveyRecord::fileTextIsTheSectionInKeyOrder()
{
  SurveyRecord r;
  r.setValue(SurveyKey::Object, QString::fromUtf8("Труба"));
  r.setValue(SurveyKey::Notes, QStringLiteral("a\nb\\c"));
  r.setValue(SurveyKey::Step, QStringLiteral("2,5"));
  const QByteArray expected =
      "[Survey]\r\nobject=\xD0\xA2\xD1\x80\xD1\x83\xD0\xB1\xD0\xB0\r\n"
      "location=\r\noperator=\r\nnotes=a\\nb\\\\c\r\ninstrument=\r\n"
      "serial=\r\ninstrument_file=\r\nmeasured=\r\nstep=2,5\r\n"
      "step_across=\r\nstress_item=\r\nk_limit=\r\nupper=\r\nlower=\r\n"
      "change_limit=\r\n";
  QCOMPARE(surveyFileText(r), expected);
}

void TestSurveyRecord::unknownKeysAndOtherSectionsAreKept()
{
  const QString path = m_dir.filePath("later.survey");
  putFile(path,
          "[Survey]\r\nweather=rain\\nthen sun\r\nobject=Old\r\nprobe=P-2\r\n"
          "[Calibration]\r\ndone=2026-11-01\r\n");
  QString note;
  SurveyRecord r = readSurveyRecord(path, &note);
  QCOMPARE(note, QString());
  QCOMPARE(r.value(SurveyKey::Object), QStringLiteral("Old"));
  QCOMPARE(r.unknown.size(), 2);
  QCOMPARE(r.unknown[0].second, QStringLiteral("rain\nthen sun"));

  r.setValue(SurveyKey::Object, QStringLiteral("New"));
  QString reason;
  QVERIFY(writeSurveyRecord(path, r, &reason));
  const QByteArray text = fileBytes(path);
  QVERIFY2(text.contains("\r\nweather=rain\\nthen sun\r\nprobe=P-2\r\n"), text.constData());
  QVERIFY(text.contains("[Calibration]\r\ndone=2026-11-01\r\n"));
  QVERIFY(text.startsWith("[Survey]\r\nobject=New\r\n"));

  // Written beside another file, the record takes its unknown keys along.
  const QString copy = m_dir.filePath("copy.survey");
  QVERIFY(writeSurveyRecord(copy, r, &reason));
  QVERIFY(readSurveyRecord(copy, &note) == r);
}

void TestSurveyRecord::damagedRecordGivesWhatItCan_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("object");  // what is read all the same
  QTest::addColumn<QString>("step");
  QTest::addColumn<QString>("noteHas");

  QTest::newRow("a stray line") << QByteArray(
                                       "[Survey]\r\nobject=Drum\r\ngarbage here\r\nstep=3\r\n")
                                << "Drum"
                                << "3"
                                << "line 3 is not a key=value line";
  QTest::newRow("no section") << QByteArray("object=Drum\r\n") << ""
                              << ""
                              << "no [Survey] section";
  QTest::newRow("not UTF-8") << QByteArray("[Survey]\r\nobject=Dr\xFF\xFEum\r\nstep=1,5\r\n")
                             << QString::fromUtf8("Dr\xEF\xBF\xBD\xEF\xBF\xBDum") << "1,5"
                             << "not UTF-8";
  QTest::newRow("a step that is no number")
      << QByteArray("[Survey]\r\nobject=Drum\r\nstep=2.5\r\n") << "Drum"
      << ""
      << "step is not a number";
  QTest::newRow("a broken escape")
      << QByteArray("[Survey]\r\nobject=a\\qb\r\nstep=4\r\n") << "a\\qb"
      << "4"
      << "starts no escape";
  QTest::newRow("cut off in the middle")
      << QByteArray("[Survey]\r\nobject=Drum\r\nlocation=we") << "Drum"
      << ""
      << "";
}

void TestSurveyRecord::damagedRecordGivesWhatItCan()
{
  QFETCH(QByteArray, bytes);
  QFETCH(QString, object);
  QFETCH(QString, step);
  QFETCH(QString, noteHas);
  const QString path = m_dir.filePath("damaged.survey");
  putFile(path, bytes);
  QString note;
  const SurveyRecord r = readSurveyRecord(path, &note);
  QCOMPARE(r.value(SurveyKey::Object), object);
  QCOMPARE(r.value(SurveyKey::Step), step);
  if (noteHas.isEmpty()) {
    QCOMPARE(note, QString());
  } else {
    QVERIFY2(note.contains(noteHas), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("damaged.survey")), qPrintable(note));
  }
}

void TestSurveyRecord::missingRecordIsEmpty()
{
  QString note = QStringLiteral("stale");
  const SurveyRecord r = readSurveyRecord(m_dir.filePath("none.survey"), &note);
  QVERIFY(r.isEmpty());
  QCOMPARE(note, QString());
}

void TestSurveyRecord::failedWriteLeavesTheOldRecord()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("ro.survey");
  const QByteArray old("[Survey]\r\nobject=Kept\r\n");
  putFile(path, old);
  SurveyRecord r;
  r.setValue(SurveyKey::Object, QStringLiteral("Lost"));
  QString reason;
  bool written = true;
  if (geteuid() == 0) {
    // Permissions do not stop the superuser; a file-size limit does.
    const FileSizeLimit limit(64);
    written = writeSurveyRecord(path, r, &reason);
  } else {
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    written = writeSurveyRecord(path, r, &reason);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QVERIFY(!written);
  QVERIFY(!reason.isEmpty());
  QCOMPARE(fileBytes(path), old);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ro.survey"});
}

void TestSurveyRecord::recordPathBesideTheFile_data()
{
  QTest::addColumn<QString>("csv");
  QTest::addColumn<QString>("survey");
  QTest::newRow("csv") << "/d/pipe.csv"
                       << "/d/pipe.survey";
  QTest::newRow("upper case") << "/d/PIPE.CSV"
                              << "/d/PIPE.survey";
  QTest::newRow("dots in the name") << "/d/pipe.2026.12.csv"
                                    << "/d/pipe.2026.12.survey";
  QTest::newRow("no extension") << "/d/pipe"
                                << "/d/pipe.survey";
  QTest::newRow("a hidden file") << "/d/.csv"
                                 << "/d/.csv.survey";
}

void TestSurveyRecord::recordPathBesideTheFile()
{
  QFETCH(QString, csv);
  QFETCH(QString, survey);
  QCOMPARE(surveyPathFor(csv), survey);
}

void TestSurveyRecord::appendFillsOnlyEmptyKeys()
{
  SurveyRecord target;
  target.setValue(SurveyKey::Object, QStringLiteral("Drum"));
  target.unknown = {{QStringLiteral("probe"), QStringLiteral("P-1")}};
  SurveyRecord added;
  added.setValue(SurveyKey::Object, QStringLiteral("Pipe"));
  added.setValue(SurveyKey::Operator, QStringLiteral("I. Petrov"));
  added.unknown = {{QStringLiteral("PROBE"), QStringLiteral("P-9")},
                   {QStringLiteral("weather"), QStringLiteral("dry")}};
  target.fillEmptyFrom(added);
  QCOMPARE(target.value(SurveyKey::Object), QStringLiteral("Drum"));
  QCOMPARE(target.value(SurveyKey::Operator), QStringLiteral("I. Petrov"));
  QCOMPARE(target.unknown.size(), 2);
  QCOMPARE(target.unknown[0].second, QStringLiteral("P-1"));
}

void TestSurveyRecord::documentCarriesTheRecord()
{
  MeasurementDocument doc;
  QSignalSpy surveyed(&doc, &MeasurementDocument::surveyChanged);
  QVector<GridRow> rows{{QStringLiteral("1) 10:00:01"), QStringLiteral("05,43")}};
  const DataOrigin download = DataOrigin::fromInstrument(
      QStringLiteral(" RZ-37m  SN00417"), QStringLiteral("A        .csv"),
      QDateTime(QDate(2026, 12, 10), QTime(9, 30, 5)));
  doc.loadMeasurements(rows, download);
  QCOMPARE(doc.survey().value(SurveyKey::Instrument), QStringLiteral("RZ-37m"));
  QCOMPARE(doc.survey().value(SurveyKey::Serial), QStringLiteral("00417"));
  QCOMPARE(doc.survey().value(SurveyKey::InstrumentFile), QStringLiteral("A.csv"));
  QCOMPARE(doc.survey().value(SurveyKey::Measured), QStringLiteral("2026-12-10T09:30:05"));
  QCOMPARE(doc.surveyFile(), QString());  // written with the first save
  QCOMPARE(surveyed.size(), 1);

  SurveyRecord r = doc.survey();
  r.setValue(SurveyKey::Object, QStringLiteral("Drum"));
  doc.setSurvey(r);
  QVERIFY(!doc.changed());  // the details never mark the measurements changed
  QCOMPARE(surveyed.size(), 2);

  doc.loadMeasurements(rows, DataOrigin::fromFile(m_dir.filePath("x.csv")));
  QVERIFY(doc.survey().isEmpty());
  QCOMPARE(doc.surveyFile(), m_dir.filePath("x.csv"));
  doc.setSurvey(r);
  doc.showFileList();
  QVERIFY(doc.survey().isEmpty());
  QCOMPARE(doc.surveyFile(), QString());
}

QTEST_GUILESS_MAIN(TestSurveyRecord)
#include "test_survey_record.moc"
