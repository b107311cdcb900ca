// The survey record beside a measurement file: values that read back exactly,
// keys kept that this version does not know, damaged and missing records, the
// whole-or-nothing write, and the record the document carries with its data.

#include "analysis/survey_zones.h"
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
  void mpaLimitsKeptInTheirOwnSection();
  void mpaLimitsClearedAreGoneFromTheFile();
  void mpaLimitThatIsNoNumberIsNoted();
  void zoneSettingsOfTheRecord_data();
  void zoneSettingsOfTheRecord();
  void documentTellsAChangeOfZoneSettings();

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

void TestSurveyRecord::mpaLimitsKeptInTheirOwnSection()
{
  SurveyRecord r;
  r.setValue(SurveyKey::KLimit, QStringLiteral("0,5"));
  r.setValue(SurveyKey::Upper, QStringLiteral("12"));
  r.setMpaValue(SurveyKey::KLimit, QStringLiteral("40"));
  r.setMpaValue(SurveyKey::Lower, QStringLiteral("-150,5"));
  r.setMpaValue(SurveyKey::Object, QStringLiteral("not a limit"));  // sets nothing
  QCOMPARE(r.mpaValue(SurveyKey::Object), QString());
  QVERIFY(!r.isEmpty());

  const QString path = m_dir.filePath("mpa.survey");
  putFile(path, "[Survey MPa]\r\nprobe_factor=1,1\r\nupper=999\r\n[Other]\r\nx=1\r\n");
  QString reason;
  QVERIFY2(writeSurveyRecord(path, r, &reason), qPrintable(reason));
  const QByteArray text = fileBytes(path);
  QVERIFY2(text.contains("k_limit=0,5\r\nupper=12\r\n"), text.constData());
  // The MPa section after [Survey], its limits in order, the file's own keys kept.
  QVERIFY2(text.contains("change_limit=\r\n[Survey MPa]\r\nk_limit=40\r\nupper=\r\n"
                         "lower=-150,5\r\nchange_limit=\r\nprobe_factor=1,1\r\n"),
           text.constData());
  QVERIFY(text.contains("[Other]\r\nx=1\r\n"));
  QString note;
  const SurveyRecord back = readSurveyRecord(path, &note);
  QCOMPARE(note, QString());
  QVERIFY(back == r);
  QCOMPARE(back.mpaValue(SurveyKey::Upper), QString());  // the old 999 is replaced
  QCOMPARE(back.value(SurveyKey::Lower), QString());     // the units never mix

  // Only the limits' own unit: a record without MPa limits has no such section.
  SurveyRecord mT;
  mT.setValue(SurveyKey::KLimit, QStringLiteral("1"));
  QVERIFY(!surveyFileText(mT).contains("MPa"));

  // An append fills the MPa limits the target lacks, and only those.
  SurveyRecord target;
  target.setMpaValue(SurveyKey::KLimit, QStringLiteral("7"));
  target.fillEmptyFrom(r);
  QCOMPARE(target.mpaValue(SurveyKey::KLimit), QStringLiteral("7"));
  QCOMPARE(target.mpaValue(SurveyKey::Lower), QStringLiteral("-150,5"));
}

void TestSurveyRecord::mpaLimitsClearedAreGoneFromTheFile()
{
  const QString path = m_dir.filePath("cleared.survey");
  putFile(path,
          "[Survey]\r\nobject=Drum\r\n[Survey MPa]\r\nk_limit=40\r\nupper=300\r\n"
          "probe_factor=1,1\r\n");
  QString note;
  SurveyRecord r = readSurveyRecord(path, &note);
  QCOMPARE(r.mpaValue(SurveyKey::Upper), QStringLiteral("300"));
  r.setMpaValue(SurveyKey::KLimit, QString());
  r.setMpaValue(SurveyKey::Upper, QString());
  QString reason;
  QVERIFY(writeSurveyRecord(path, r, &reason));
  const QByteArray text = fileBytes(path);
  QVERIFY2(!text.contains("=40") && !text.contains("=300"), text.constData());
  QVERIFY(text.contains("probe_factor=1,1\r\n"));
  QVERIFY(readSurveyRecord(path, &note) == r);
}

void TestSurveyRecord::mpaLimitThatIsNoNumberIsNoted()
{
  const QString path = m_dir.filePath("badmpa.survey");
  putFile(path, "[Survey]\r\nobject=Drum\r\n[Survey MPa]\r\nupper=high\r\nlower=-5\r\n");
  QString note;
  const SurveyRecord r = readSurveyRecord(path, &note);
  QVERIFY2(note.contains(QStringLiteral("upper in [Survey MPa] is not a number")),
           qPrintable(note));
  QCOMPARE(r.mpaValue(SurveyKey::Upper), QString());
  QCOMPARE(r.mpaValue(SurveyKey::Lower), QStringLiteral("-5"));
  QCOMPARE(r.value(SurveyKey::Object), QStringLiteral("Drum"));
}

void TestSurveyRecord::zoneSettingsOfTheRecord_data()
{
  // Keys as "key=value" lines of [Survey], "mpa:key=value" of [Survey MPa].
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<double>("step");
  QTest::addColumn<double>("stepAcross");
  QTest::addColumn<QString>("mT");  // gradient;upper;lower;change, "-" not set
  QTest::addColumn<QString>("MPa");
  QTest::newRow("empty record") << QStringList{} << 1.0 << 1.0 << "-;-;-;-"
                                << "-;-;-;-";
  QTest::newRow("comma and point")
      << QStringList{"step=2,5", "step_across=10.5", "k_limit=0.25", "upper=12,5"} << 2.5 << 10.5
      << "0.25;12.5;-;-"
      << "-;-;-;-";
  QTest::newRow("steps not above 0 count as 1")
      << QStringList{"step=0", "step_across=-3"} << 1.0 << 1.0 << "-;-;-;-"
      << "-;-;-;-";
  QTest::newRow("a step that is no number")
      << QStringList{"step=abc", "step_across=1,2,3"} << 1.0 << 1.0 << "-;-;-;-"
      << "-;-;-;-";
  QTest::newRow("bad and empty limits are not set")
      << QStringList{"k_limit=x", "upper=", "lower=-1", "change_limit=inf"} << 1.0 << 1.0
      << "-;-;-1;-"
      << "-;-;-;-";
  QTest::newRow("units apart") << QStringList{"upper=14", "mpa:upper=250", "mpa:k_limit=3,5",
                                              "mpa:change_limit=20"}
                               << 1.0 << 1.0 << "-;14;-;-"
                               << "3.5;250;-;20";
}

void TestSurveyRecord::zoneSettingsOfTheRecord()
{
  QFETCH(QStringList, keys);
  QFETCH(double, step);
  QFETCH(double, stepAcross);
  QFETCH(QString, mT);
  QFETCH(QString, MPa);
  SurveyRecord r;
  for (const QString& k : keys) {
    const bool mpa = k.startsWith(QStringLiteral("mpa:"));
    const QStringList kv = k.mid(mpa ? 4 : 0).split(u'=');
    const auto key = SurveyRecord::keyOf(kv[0]);
    QVERIFY(key);
    if (mpa)
      r.setMpaValue(*key, kv[1]);
    else
      r.setValue(*key, kv[1]);
  }
  const ZoneSettings s = SurveyZoneSettings(r);
  QCOMPARE(s.step, step);
  QCOMPARE(s.stepAcross, stepAcross);
  auto text = [](const ZoneLimits& l) {
    QStringList parts;
    for (const auto& v : {l.gradient, l.upper, l.lower, l.change})
      parts << (v ? QString::number(*v) : QStringLiteral("-"));
    return parts.join(u';');
  };
  QCOMPARE(text(s.mT), mT);
  QCOMPARE(text(s.MPa), MPa);
  QCOMPARE(SurveyHasLimits(r), mT != "-;-;-;-" || MPa != "-;-;-;-");
}

void TestSurveyRecord::documentTellsAChangeOfZoneSettings()
{
  // The window keeps the survey's limits in the options: a change of them
  // alone must reach the views.
  MeasurementDocument doc;
  QSignalSpy changed(&doc, &MeasurementDocument::optionsChanged);
  MeasurementOptions o = doc.options();
  o.zones.mT.upper = 12.0;
  doc.setOptions(o);
  QCOMPARE(changed.size(), 1);
  QCOMPARE(doc.options().zones.mT.upper, std::optional<double>(12.0));
  doc.setOptions(o);
  QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestSurveyRecord)
#include "test_survey_record.moc"
