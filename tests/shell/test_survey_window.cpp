// File > "Survey details..." in the real window, and the survey record that
// "Open file" reads and "Save..." writes beside the measurement file; the
// report, the statistics tip and the pictures that name the survey.

#include "charts/chart.h"
#include "shell/qt_prompts.h"
#include "shell/report_dialog.h"
#include "shell/survey_window.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/modal_watch.h"
#include "support/pdf_reader.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray TwoRecords = countLine(1, "05,43") + countLine(2, "06,00") + QByteArray(14, ' ') +
                              "\r\n" + countLine(4, "12,34");

// The survey window as the user meets it: found when it opens, filled by
// `fill`, then left by `leave` (a key, a button, the close box).
void inSurveyWindow(const std::function<void(SurveyWindow*)>& fill,
                    const std::function<void(SurveyWindow*)>& leave)
{
  // The callback gets whichever modal opens next, so it must handle windows other than the survey
  // window.
  whenModalOpens([fill, leave](QWidget* modal) {
    auto* w = qobject_cast<SurveyWindow*>(modal);
    // Any other modal is closed at once, so the action that opened it returns instead of blocking
    // the test.
    if (w == nullptr) {
      modal->close();
      return;
    }
    // A failed check inside must not leave the window open for ever.
    fill(w);
    // After a failed check the chosen way out is skipped and the window is rejected instead.
    if (!QTest::currentTestFailed())
      leave(w);
    // If `leave` did not close the window, for example when OK was refused, rejecting it ends the
    // modal loop so the trigger returns.
    if (w->isVisible())
      w->reject();
  });
}

void typeInto(SurveyWindow* w, SurveyKey key, const QString& text)
{
  // Focus and select-all come first, so the typed text replaces what the field held.
  QLineEdit* e = w->field(key);
  e->setFocus();
  e->selectAll();
  // Key clicks carry ASCII only; other text arrives as an input method gives it.
  bool ascii = true;
  // One character of 128 or above sends the whole text through `insert` instead of key clicks.
  for (QChar c : text)
    ascii = ascii && c.unicode() < 128;
  if (ascii)
    QTest::keyClicks(e, text);
  else
    e->insert(text);
}

void pressOk(SurveyWindow* w)
{
  // The window's first button box is taken to be the one holding OK.
  w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

class TestSurveyWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void leavingWithoutOkChangesNothing_data();
  void leavingWithoutOkChangesNothing();
  void okWritesTheRecordOfAFileAtOnce();
  void numberWithADecimalPointKeepsTheWindowOpen();
  void downloadKeepsTheDetailsUntilItsFirstSave();
  void appendKeepsTheTargetsRecord();
  void openReadsTheRecordAndNotesDamage();
  void recordThatCannotBeWrittenIsSaidAndKept();
  void reportTakesWhatTheRecordHolds();
  void realReportDialogDoesNotAskForTheRecordsFields();
  void statisticsTipAndPictureTitleNameTheSurvey();

 private:
  QString path(const QString& name) const { return m_window.dir->filePath(name); }
  void openPipe(const QByteArray& survey = {});
  void loadDownload();
  WindowUnderTest& f() { return m_window.f(); }

  // The fixture runs on a fixed clock, so the report date in the PDF is known in advance.
  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 11), QTime(14, 0))};
  ScriptedPrompts* const m_prompts = &m_window.prompts;
};

void TestSurveyWindow::init()
{
  // Each test gets its own folder; the Data and Output subfolders hold the files that saves and
  // reports write.
  m_window.startInNewFolder();
  QDir(m_window.dir->path()).mkpath(QStringLiteral("Data"));
  QDir(m_window.dir->path()).mkpath(QStringLiteral("Output"));
}

void TestSurveyWindow::cleanup()
{
  m_window.stop();
}

void TestSurveyWindow::openPipe(const QByteArray& survey)
{
  // The record's name is the measurement file's with ".survey", so "Open file" finds it beside the
  // data.
  putFile(path("pipe.csv"), TwoRecords);
  if (!survey.isEmpty())
    putFile(path("pipe.survey"), survey);
  f().openFile(path("pipe.csv"));
  // A failed open stops the calling test here, before any survey step runs.
  QVERIFY(f().document().hasMeasurements());
}

void TestSurveyWindow::loadDownload()
{
  // Two counts arrive as if received, with no file of their own behind them yet.
  QVector<GridRow> rows{{QStringLiteral("1) 10:00:01"), QStringLiteral("05,43")},
                        {QStringLiteral("2) 10:00:02"), QStringLiteral("06,00")}};
  // The instrument text and file name are padded with spaces; later checks expect the record to
  // hold them trimmed, as "00417" and "B.csv".
  f().document().loadMeasurements(
      rows, DataOrigin::fromInstrument(QStringLiteral(" RZ-37m  SN00417"),
                                       QStringLiteral("B        .csv"),
                                       QDateTime(QDate(2026, 12, 10), QTime(9, 30, 5))));
  m_window.windows->showLoadedMeasurements(QStringLiteral("received"));
}

void TestSurveyWindow::leavingWithoutOkChangesNothing_data()
{
  QTest::addColumn<QString>("how");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("Escape from the notes") << "escape in notes";
  QTest::newRow("the close box") << "close";
  QTest::newRow("Cancel") << "cancel";
}

void TestSurveyWindow::leavingWithoutOkChangesNothing()
{
  QFETCH(QString, how);
  // The record starts with an object and no notes, so an edit that was kept would show in either
  // value.
  const QByteArray record = "[Survey]\r\nobject=Drum\r\n";
  openPipe(record);
  // `seen` proves the survey window really opened, since the checks after the trigger would also
  // pass if it never did.
  bool seen = false;
  inSurveyWindow(
      [&](SurveyWindow* w) {
        seen = true;
        QCOMPARE(w->field(SurveyKey::Object)->text(), QStringLiteral("Drum"));
        // Both a field and the notes are edited before leaving, so each way out must drop both
        // edits.
        typeInto(w, SurveyKey::Object, QStringLiteral("Changed"));
        w->NotesEdit->setFocus();
        QTest::keyClicks(w->NotesEdit, QStringLiteral("typed"));
      },
      [how](SurveyWindow* w) {
        // Escape is sent to the object field in one row and to the notes in another, because the
        // notes edit may take keys for itself.
        if (how == "escape")
          QTest::keyClick(w->field(SurveyKey::Object), Qt::Key_Escape);
        else if (how == "escape in notes")
          QTest::keyClick(w->NotesEdit, Qt::Key_Escape);
        else if (how == "close")
          w->close();  // as the window manager's close box does
        else
          w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      });
  f().Surveydetails1->trigger();
  QVERIFY(seen);
  // No modal may stay open after leaving, or later tests would block on it.
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(f().document().survey().value(SurveyKey::Object), QStringLiteral("Drum"));
  QCOMPARE(f().document().survey().value(SurveyKey::Notes), QString());
  // The file on disk must match byte for byte, not only in its parsed values.
  QCOMPARE(fileBytes(path("pipe.survey")), record);
}

void TestSurveyWindow::okWritesTheRecordOfAFileAtOnce()
{
  openPipe();
  // The data file's bytes are kept to show that OK writes only the record.
  const QByteArray csvBefore = fileBytes(path("pipe.csv"));
  inSurveyWindow(
      [](SurveyWindow* w) {
        // Cyrillic text goes through `insert`, since key clicks carry ASCII only.
        typeInto(w, SurveyKey::Object, QString::fromUtf8("Барабан котла"));
        typeInto(w, SurveyKey::Operator, QStringLiteral("I. Petrov"));
        w->NotesEdit->setFocus();
        QTest::keyClicks(w->NotesEdit, QStringLiteral("weld 3"));
        // Return in the notes must add a line, and the window stays open, as the next check shows.
        QTest::keyClick(w->NotesEdit, Qt::Key_Return);  // a line break, not OK
        QTest::keyClicks(w->NotesEdit, QStringLiteral("C:\\old"));
        QVERIFY(w->isVisible());
        typeInto(w, SurveyKey::Step, QStringLiteral("2,5"));
        // Return in a single-line field accepts the window like OK.
        QTest::keyClick(w->field(SurveyKey::Step), Qt::Key_Return);  // OK
      },
      [](SurveyWindow*) {});
  f().Surveydetails1->trigger();
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  const SurveyRecord& r = f().document().survey();
  // The two typed lines are joined by a plain newline in the stored value.
  QCOMPARE(r.value(SurveyKey::Notes), QStringLiteral("weld 3\nC:\\old"));
  // Writing the record does not mark the measurements as changed.
  QVERIFY(!f().document().changed());
  QString note;
  const SurveyRecord onDisk = readSurveyRecord(path("pipe.survey"), &note);
  QVERIFY(onDisk == r);
  QCOMPARE(onDisk.value(SurveyKey::Object), QString::fromUtf8("Барабан котла"));
  QCOMPARE(onDisk.value(SurveyKey::Step), QStringLiteral("2,5"));
  // In the file the newline becomes "\n" and the backslash is doubled, with CR LF ending each
  // line.
  QVERIFY(fileBytes(path("pipe.survey")).contains("notes=weld 3\\nC:\\\\old\r\n"));
  QCOMPARE(fileBytes(path("pipe.csv")), csvBefore);
  // The status bar names the record file that was written.
  QVERIFY2(f().StatusBar1->currentMessage().contains(QStringLiteral("pipe.survey")),
           qPrintable(f().StatusBar1->currentMessage()));
}

void TestSurveyWindow::numberWithADecimalPointKeepsTheWindowOpen()
{
  openPipe();
  QStringList problems;
  inSurveyWindow(
      [&](SurveyWindow* w) {
        // A decimal point is not the program's decimal sign, so OK must be refused.
        typeInto(w, SurveyKey::StepAcross, QStringLiteral("10.5"));
        pressOk(w);
        // The problem text is recorded, or "closed" if OK wrongly accepted the window.
        problems << (w->isVisible() ? w->ProblemLabel->text() : QStringLiteral("closed"));
        // The refused field gets focus back so it can be retyped.
        QCOMPARE(w->focusWidget(), w->field(SurveyKey::StepAcross));
        // The same value with a comma is then accepted when `leave` presses OK again.
        typeInto(w, SurveyKey::StepAcross, QStringLiteral("10,5"));
      },
      pressOk);
  f().Surveydetails1->trigger();
  // Exactly one refusal is expected: the first OK, not the second.
  QCOMPARE(problems.size(), 1);
  QVERIFY2(problems[0].contains(QStringLiteral("\"10.5\" is not a number")),
           qPrintable(problems[0]));
  QCOMPARE(f().document().survey().value(SurveyKey::StepAcross), QStringLiteral("10,5"));
}

void TestSurveyWindow::downloadKeepsTheDetailsUntilItsFirstSave()
{
  loadDownload();
  inSurveyWindow(
      [](SurveyWindow* w) {
        // The serial is taken from the instrument text without its prefix or padding.
        QCOMPARE(w->field(SurveyKey::Serial)->text(), QStringLiteral("00417"));
        typeInto(w, SurveyKey::Object, QStringLiteral("Drum"));
      },
      pressOk);
  f().Surveydetails1->trigger();
  QCOMPARE(f().document().survey().value(SurveyKey::Object), QStringLiteral("Drum"));
  // Received data has no file yet, so the details stay in memory and no record is written.
  QCOMPARE(QDir(m_window.dir->path()).entryList({"*.survey"}, QDir::Files, QDir::Name),
           QStringList());

  // The save answer has no extension; the record lands at Data/drum.survey, beside the saved data.
  m_prompts->saveAnswers.enqueue(path("Data/drum"));
  f().N131->trigger();
  // The save must not show any message.
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  QString note;
  SurveyRecord saved = readSurveyRecord(path("Data/drum.survey"), &note);
  QCOMPARE(saved.value(SurveyKey::Object), QStringLiteral("Drum"));
  QCOMPARE(saved.value(SurveyKey::Instrument), QStringLiteral("RZ-37m"));
  // Instrument and file name are stored trimmed of their padding, and the measured time is stored
  // as ISO text.
  QCOMPARE(saved.value(SurveyKey::InstrumentFile), QStringLiteral("B.csv"));
  QCOMPARE(saved.value(SurveyKey::Measured), QStringLiteral("2026-12-10T09:30:05"));

  // Saved whole, the data's record is now that file's: details go there at once.
  inSurveyWindow([](SurveyWindow* w) { typeInto(w, SurveyKey::Location, QStringLiteral("North")); },
                 pressOk);
  // After the first save the record belongs to that file, so OK writes the new field straight
  // away.
  f().Surveydetails1->trigger();
  saved = readSurveyRecord(path("Data/drum.survey"), &note);
  QCOMPARE(saved.value(SurveyKey::Location), QStringLiteral("North"));
}

void TestSurveyWindow::appendKeepsTheTargetsRecord()
{
  putFile(path("Data/target.csv"), countLine(1, "07,00"));
  // The target's record has an empty operator and a key the window does not know.
  putFile(path("Data/target.survey"), "[Survey]\r\nobject=Drum\r\noperator=\r\nweather=rain\r\n");
  openPipe("[Survey]\r\nobject=Pipe\r\noperator=I. Petrov\r\n");
  m_prompts->saveAnswers.enqueue(path("Data/target.csv"));
  // Yes to the scripted question appends to the existing file, as its comment says.
  m_prompts->questionAnswers.enqueue(Prompts::Answer::Yes);  // append
  f().N131->trigger();
  QString note;
  const SurveyRecord r = readSurveyRecord(path("Data/target.survey"), &note);
  // The target keeps its own object, and its empty operator is filled from the data's record.
  QCOMPARE(r.value(SurveyKey::Object), QStringLiteral("Drum"));
  QCOMPARE(r.value(SurveyKey::Operator), QStringLiteral("I. Petrov"));
  // The unknown key survives the merge and is written back unchanged.
  QVERIFY(fileBytes(path("Data/target.survey")).contains("weather=rain\r\n"));
  // The appended-to file is not the data's own: the details stay with pipe.csv.
  QCOMPARE(f().document().surveyFile(), QFileInfo(path("pipe.csv")).absoluteFilePath());

  // Replacing a file gives it the data's record, its unknown keys kept.
  m_prompts->saveAnswers.enqueue(path("Data/target.csv"));
  // No replaces the file: the data's own values overwrite the target's.
  m_prompts->questionAnswers.enqueue(Prompts::Answer::No);  // replace
  f().N131->trigger();
  const SurveyRecord replaced = readSurveyRecord(path("Data/target.survey"), &note);
  QCOMPARE(replaced.value(SurveyKey::Object), QStringLiteral("Pipe"));
  QVERIFY(fileBytes(path("Data/target.survey")).contains("weather=rain\r\n"));
  // After a replace, the data's record file is the target's.
  QCOMPARE(f().document().surveyFile(), path("Data/target.csv"));
}

void TestSurveyWindow::openReadsTheRecordAndNotesDamage()
{
  // The broken line is skipped; the keys before and after it still load.
  openPipe("[Survey]\r\nobject=Drum\r\nthis line is broken\r\nlocation=weld 3\r\n");
  QCOMPARE(f().document().survey().value(SurveyKey::Object), QStringLiteral("Drum"));
  QCOMPARE(f().document().survey().value(SurveyKey::Location), QStringLiteral("weld 3"));
  // The damage note may arrive after the open returns, hence the retry.
  QTRY_VERIFY2(f().StatusBar1->currentMessage().contains(QStringLiteral("is damaged")),
               qPrintable(f().StatusBar1->currentMessage()));
  // The load's own words stay in front of the note.
  QVERIFY(f().StatusBar1->currentMessage().startsWith(QStringLiteral("pipe.csv")));
  // A damaged record does not stop the counts from loading.
  QCOMPARE(f().Grid.cell(2, 1), QStringLiteral("05,43"));

  // A file without a record starts with an empty one, not the last file's.
  putFile(path("other.csv"), countLine(1, "07,00"));
  // Opening a file without a record must clear the details of the file opened before it.
  f().openFile(path("other.csv"));
  QVERIFY(f().document().survey().isEmpty());
}

void TestSurveyWindow::recordThatCannotBeWrittenIsSaidAndKept()
{
  openPipe();
  // A folder named like the record keeps the record from being written as a file.
  QDir(m_window.dir->path()).mkdir("pipe.survey");  // its name taken by a folder
  // A file inside keeps the folder from being empty.
  putFile(path("pipe.survey/x"), "x");
  inSurveyWindow([](SurveyWindow* w) { typeInto(w, SurveyKey::Object, QStringLiteral("Drum")); },
                 pressOk);
  f().Surveydetails1->trigger();
  // Exactly one message is shown, and it names the path in native separators.
  QCOMPARE(m_prompts->messages.size(), 1);
  QVERIFY2(m_prompts->messages[0].contains(QDir::toNativeSeparators(path("pipe.survey"))),
           qPrintable(m_prompts->messages[0]));
  // The edit stays in memory even though writing it failed.
  QCOMPARE(f().document().survey().value(SurveyKey::Object), QStringLiteral("Drum"));
}

void TestSurveyWindow::reportTakesWhatTheRecordHolds()
{
  // The record fills every field the report prints, including notes with an escaped line break.
  openPipe(
      "[Survey]\r\nobject=Drum\r\nlocation=North weld\r\noperator=I. Petrov\r\n"
      "notes=weld seam\\nsecond line\r\ninstrument=RZ-37m\r\nserial=00417\r\n"
      "measured=2026-12-10T09:30:05\r\nstep=2,5\r\nstep_across=10\r\n");
  QList<ReportPeople> asked;
  // The scripted dialog keeps what it was offered and answers with typed names, passing the
  // from-survey flags back as given.
  m_prompts->reportPeopleAnswer = [&asked](const ReportPeople& last) {
    asked << last;
    return ReportPeople{"Survey", "Typed object", "Typed operator", last.objectFromSurvey,
                        last.operatorFromSurvey};
  };
  m_prompts->saveAnswers.enqueue(path("Output/r.pdf"));
  f().Inspectionreport1->trigger();
  QCOMPARE(asked.size(), 1);
  // Both flags are set because the record holds an object and an operator.
  QVERIFY(asked[0].objectFromSurvey && asked[0].operatorFromSurvey);
  QCOMPARE(asked[0].object, QStringLiteral("Drum"));
  // Page 1's text is simplified, so the notes' line break reads as a space.
  const QString text = pdfText(path("Output/r.pdf"), 1).simplified();
  for (const char* has :
       {"Object Drum", "Location North weld", "Operator I. Petrov", "Measured 10.12.2026 9:30:05",
        "Report date 11.12.2026 14:00:00", "Instrument RZ-37m SN00417",
        "Step 2,5 mm along a record, 10 mm between records", "Notes weld seam second line"})
    QVERIFY2(text.contains(QString::fromUtf8(has)),
             qPrintable(QString::fromUtf8(has) + " not in: " + text));
  // Typed names must not reach the PDF where the record supplies a field.
  QVERIFY(!text.contains(QStringLiteral("Typed")));
  // What the record gave is not kept as the dialog's last answers.
  QVERIFY(!fileBytes(path("Config.ini")).contains("Drum"));
}

void TestSurveyWindow::realReportDialogDoesNotAskForTheRecordsFields()
{
  // The fixture's window is stopped so that a window with the real prompts can be built in a new
  // folder.
  m_window.stop();
  m_window.dir = std::make_unique<QTemporaryDir>();
  ProgramFolder::setOverride(m_window.dir->path());
  // QtPrompts shows the real dialogs, which are caught below as modals.
  QtPrompts prompts;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, m_window.clock);
  prompts.setOwner(&windows.mainWindow());
  WindowUnderTest real(windows);
  real.show();
  putFile(path("pipe.csv"), TwoRecords);
  putFile(path("pipe.survey"), "[Survey]\r\nobject=Drum\r\n");
  real.openFile(path("pipe.csv"));
  bool objectReadOnly = false;
  // Both flags start opposite to the expected result, so the checks fail if the dialog never
  // opened.
  bool operatorReadOnly = true;
  QString object;
  whenModalOpens([&](QWidget* modal) {
    if (auto* d = qobject_cast<ReportDialog*>(modal)) {
      objectReadOnly = d->ObjectEdit->isReadOnly();
      operatorReadOnly = d->OperatorEdit->isReadOnly();
      object = d->ObjectEdit->text();
    }
    // Every modal is closed, so the report action returns without writing a PDF.
    modal->close();
  });
  real.Inspectionreport1->trigger();
  QVERIFY(objectReadOnly);
  QVERIFY(!operatorReadOnly);  // the record has no operator: asked as before
  QCOMPARE(object, QStringLiteral("Drum"));
}

void TestSurveyWindow::statisticsTipAndPictureTitleNameTheSurvey()
{
  openPipe("[Survey]\r\nobject=Drum\r\nmeasured=2026-12-10T09:30:05\r\n");
  // The statistics label's tooltip lists the object and the measured time from the record.
  QVERIFY2(f().Label2->toolTip().contains(QStringLiteral("Object: Drum")),
           qPrintable(f().Label2->toolTip()));
  QVERIFY(f().Label2->toolTip().contains(QStringLiteral("Measured: 10.12.2026 9:30:05")));
  // The tip follows the details as they are edited.
  inSurveyWindow([](SurveyWindow* w) { typeInto(w, SurveyKey::Object, QStringLiteral("Boiler")); },
                 pressOk);
  // Accepting the edit updates the tooltip without reopening the file.
  f().Surveydetails1->trigger();
  QVERIFY2(f().Label2->toolTip().contains(QStringLiteral("Object: Boiler")),
           qPrintable(f().Label2->toolTip()));

  // The window chart's title is kept to show that the PDF export leaves it as it was.
  const QString title = f().Chart2->titleText();
  m_prompts->saveAnswers.enqueue(path("Output/circular.pdf"));
  // BitBtn8 exports the circular chart to the queued PDF path.
  f().BitBtn8->click();
  const QString text = pdfText(path("Output/circular.pdf"), 1);
  // The PDF title carries the edited object and the measured day.
  QVERIFY2(text.contains(QStringLiteral("Boiler, 10.12.2026")), qPrintable(text));
  QCOMPARE(f().Chart2->titleText(), title);  // the window's chart as it was
}

QTEST_MAIN(TestSurveyWindow)
#include "test_survey_window.moc"
