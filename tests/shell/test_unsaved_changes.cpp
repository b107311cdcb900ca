// Edited counts are never lost without a question: the caption marks unsaved
// edits, and every command that empties or replaces the measurements asks
// first. The instrument is a pseudo-terminal, so Connect, Disconnect, the
// "Return" row and the clock setting run as they do for a user.

#include "charts/chart.h"
#include "common/program_folder.h"
#include "data/measurement_file.h"
#include "device/file_exchange.h"
#include "device/port_enumeration.h"
#include "device/test_device_probe_instrument.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Answer = Prompts::Answer;
Q_DECLARE_METATYPE(Prompts::Answer)

namespace {

const QByteArray Identity = QByteArrayLiteral("7\r\nRZ-37m #12345\r\n");
const QByteArray ClockAnswer = QByteArrayLiteral("1\r\nDate:03.03.2024\r\nTime:09:05:07\r\n");
const QString Caption = QStringLiteral("RZ-37m connect");
const QString MarkedCaption = QStringLiteral("RZ-37m connect - PIPE_3.csv *");
// The edited download as "Save..." > "All data" writes it: count 2 deleted.
const QByteArray EditedLines = "10:00:01;05,43\r\n10:00:03;06,10\r\n";

// The main window and its device dialog in a program folder of their own,
// with one instrument on a pseudo-terminal.
struct Bench {
  QTemporaryDir dir;
  ScriptedPrompts prompts;
  InstrumentClock clock{QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7))};
  MeasurementDocument document;  // outlives the windows
  std::unique_ptr<ProgramWindows> windows;
  std::unique_ptr<WindowUnderTest> form;
  TForm3* dialog = nullptr;
  std::unique_ptr<PtyInstrument> device = PtyInstrument::create(Identity, ClockAnswer);

  Bench()
  {
    ProgramFolder::setOverride(dir.path());
    windows = std::make_unique<ProgramWindows>(document, prompts, clock);
    form = std::make_unique<WindowUnderTest>(*windows);
    dialog = &windows->deviceDialog();
    auto* ports = new FakePortEnumeration;
    ports->next.candidates << device->path();
    ports->next.serialPortCount = 2;
    dialog->setPortEnumeration(std::unique_ptr<PortEnumeration>(ports));
    clock.instruments << device.get();
    clock.attach(form->session().port());
    device->settable = true;
    form->show();
  }
  ~Bench()
  {
    form.reset();
    windows.reset();
    ProgramFolder::setOverride({});
  }
  // "Receive data" with the instrument's row selected.
  void openDeviceDialog()
  {
    form->N11->trigger();
    dialog->StringGrid1->setCurrentCell(0, 0);
  }
  void connect()
  {
    openDeviceDialog();
    dialog->Button1->click();
    QVERIFY(form->session().port().Connected());
    // The file list this instrument would send is not needed here.
    form->session().endExchange();
  }
  // Three counts of PIPE_3.csv as a download leaves them, the "Return" row on top.
  void download()
  {
    QVector<GridRow> rows(5);
    rows[0].cell = {TimeHeader, BrHeader};
    rows[1].cell = {ReturnText, QString()};
    const QStringList br{"05,43", "05,90", "06,10"};
    for (int r = 2; r <= 4; ++r)
      rows[r].cell = {MeasurementGrid::countNumberCell(r, QStringLiteral("10:00:0%1").arg(r - 1)),
                      br[r - 2]};
    document.loadMeasurements(
        std::move(rows), DataOrigin::fromInstrument(QStringLiteral(" RZ-37m  SN12345"),
                                                    QStringLiteral("PIPE_3  .csv"), clock.now()));
    form->StringGrid1->setEnabled(true);
    windows->showLoadedMeasurements(QStringLiteral("downloaded"));
    // A download, unlike a file, keeps its "Return" row in sight.
    document.grid().setRowHidden(1, false);
  }
  // "Delete count(s)" on the second count.
  void deleteSecondCount()
  {
    form->StringGrid1->selectGridRows(3, 3);
    form->MenuItem17->trigger();
  }
  QString file(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

class TestUnsavedChanges : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void captionMarksUnsavedEdits();
  void onlyAWholeSaveClearsTheMark_data();
  void onlyAWholeSaveClearsTheMark();
  void asksBeforeMeasurementsLeave_data();
  void asksBeforeMeasurementsLeave();
  void noQuestionWithoutEdits();
  void undoFollowsTheSavedData_data();
  void undoFollowsTheSavedData();
};

void TestUnsavedChanges::captionMarksUnsavedEdits()
{
  Bench b;
  WindowUnderTest& f = *b.form;
  QCOMPARE(f.window().windowTitle(), Caption);
  b.download();
  QCOMPARE(f.window().windowTitle(), Caption);
  b.deleteSecondCount();
  QCOMPARE(f.Grid.RowCount(), 4);
  QCOMPARE(f.window().windowTitle(), MarkedCaption);

  // A file opened from disk replaces the mark; its own edits name it.
  const QString other = b.file("other.csv");
  putFile(other, countLine(0, "05,43") + countLine(1, "05,50") + countLine(2, "05,60"));
  b.prompts.questionAnswers << Answer::Discard;
  b.prompts.openAnswers << other;
  f.N12->trigger();
  QCOMPARE(f.window().windowTitle(), Caption);
  f.StringGrid1->selectGridRows(3, 3);
  f.MenuItem16->trigger();
  QCOMPARE(f.window().windowTitle(), QStringLiteral("RZ-37m connect - other.csv *"));
}

void TestUnsavedChanges::onlyAWholeSaveClearsTheMark_data()
{
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("existing");  // the chosen file exists already
  QTest::addColumn<Answer>("overwrite");
  QTest::addColumn<bool>("cleared");
  QTest::newRow("all data, new file") << "all" << false << Answer::Yes << true;
  QTest::newRow("all data, file rewritten") << "all" << true << Answer::No << true;
  QTest::newRow("all data appended to another file") << "all" << true << Answer::Yes << false;
  QTest::newRow("all data, overwrite question closed") << "all" << true << Answer::Closed << false;
  QTest::newRow("only visible data of the linear chart")
      << "visible" << false << Answer::Yes << false;
}

void TestUnsavedChanges::onlyAWholeSaveClearsTheMark()
{
  QFETCH(QString, command);
  QFETCH(bool, existing);
  QFETCH(Answer, overwrite);
  QFETCH(bool, cleared);
  Bench b;
  WindowUnderTest& f = *b.form;
  b.download();
  b.deleteSecondCount();
  const QString path = b.file("saved.csv");
  if (existing)
    putFile(path, countLine(9, "07,00"));
  b.prompts.saveAnswers << path;
  b.prompts.questionAnswers << overwrite;
  if (command == QLatin1String("visible")) {
    f.Chart1->bottomAxis().setRange(1, 1);  // the first count only
    f.N132->trigger();
  } else {
    f.N131->trigger();
  }
  QCOMPARE(f.document().changed(), !cleared);
  QCOMPARE(f.window().windowTitle(), cleared ? Caption : MarkedCaption);
}

void TestUnsavedChanges::asksBeforeMeasurementsLeave_data()
{
  QTest::addColumn<QString>("command");
  QTest::addColumn<Answer>("answer");
  QTest::addColumn<bool>("saveChosen");  // the save dialog is given a name
  const QStringList commands{"Open file", "Connect",           "Disconnect",
                             "Return",    "Synchronize clock", "close window"};
  for (const QString& command : commands) {
    const QByteArray c = command.toUtf8();
    QTest::newRow(c + ", Save") << command << Answer::Save << true;
    QTest::newRow(c + ", Save, save dialog cancelled") << command << Answer::Save << false;
    QTest::newRow(c + ", Discard") << command << Answer::Discard << false;
    QTest::newRow(c + ", Cancel") << command << Answer::Cancel << false;
    QTest::newRow(c + ", box closed") << command << Answer::Closed << false;
  }
}

void TestUnsavedChanges::asksBeforeMeasurementsLeave()
{
  QFETCH(QString, command);
  QFETCH(Answer, answer);
  QFETCH(bool, saveChosen);
  Bench b;
  WindowUnderTest& f = *b.form;
  const bool connected = command == QLatin1String("Disconnect") || command == "Return";
  if (connected)
    b.connect();
  b.download();
  b.deleteSecondCount();
  const QString other = b.file("other.csv");
  putFile(other, countLine(0, "05,43"));
  const QString saved = b.file("saved.csv");
  b.prompts.questionAnswers << answer;
  b.prompts.saveAnswers << (saveChosen ? std::optional<QString>(saved) : std::nullopt);
  b.prompts.openAnswers << other;

  if (command == QLatin1String("Open file")) {
    f.N12->trigger();
  } else if (command == QLatin1String("close window")) {
    f.close();
  } else if (command == QLatin1String("Return")) {
    f.StringGrid1->selectGridRows(1, 1);
    f.activateGridRow(f.StringGrid1->currentGridRow());
  } else {
    b.openDeviceDialog();
    (command == QLatin1String("Synchronize clock") ? b.dialog->Button2 : b.dialog->Button1)
        ->click();
  }

  QCOMPARE(b.prompts.questions.size(), 1);
  QCOMPARE(b.prompts.questions[0].text, QStringLiteral("Save the changes to PIPE_3.csv?"));
  QCOMPARE(b.prompts.questions[0].buttons,
           (QList<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
  QCOMPARE(fileBytes(saved), saveChosen ? EditedLines : QByteArray("<unreadable>"));

  const bool goesOn = saveChosen || answer == Answer::Discard;
  if (command == QLatin1String("Open file")) {
    QCOMPARE(f.document().origin().path, goesOn ? other : QString());
    QCOMPARE(b.prompts.openRequests.size(), goesOn ? 1 : 0);
  } else if (command == QLatin1String("close window")) {
    QCOMPARE(f.window().isVisible(), !goesOn);
  } else {
    QCOMPARE(!f.Grid.isFileListHeader(), !goesOn);
    // Connect opens the port, Disconnect closes it, "Return" connects again.
    if (command != QLatin1String("Synchronize clock"))
      QCOMPARE(f.session().port().Connected(), command == "Return" || goesOn != connected);
  }
  if (!goesOn) {
    // The edited counts stay as they were, still marked, still editable.
    QCOMPARE(f.Grid.RowCount(), 4);
    QCOMPARE(f.Grid.cell(3, 1), QStringLiteral("06,10"));
    QVERIFY(f.document().hasMeasurements());
    QCOMPARE(f.StringGrid1->popupMenu(), f.PopupMenu1);
    QCOMPARE(f.window().windowTitle(), MarkedCaption);
  }
}

void TestUnsavedChanges::noQuestionWithoutEdits()
{
  // Measurements just loaded, or saved whole, go without a word.
  Bench b;
  WindowUnderTest& f = *b.form;
  b.download();
  b.openDeviceDialog();
  b.dialog->Button1->click();
  QVERIFY(f.Grid.isFileListHeader());
  QVERIFY(b.prompts.questions.isEmpty());

  b.download();
  b.deleteSecondCount();
  b.prompts.saveAnswers << b.file("saved.csv");
  f.N131->trigger();
  f.close();
  QVERIFY(!f.window().isVisible());
  QVERIFY(b.prompts.questions.isEmpty());
}

void TestUnsavedChanges::undoFollowsTheSavedData_data()
{
  // Steps through Edit (u, r), "Delete count(s)" (d), "Insert separator" (i)
  // and "Save..." > "All data" to a new file (s); then whether closing asks.
  QTest::addColumn<QString>("steps");
  QTest::addColumn<bool>("asks");
  QTest::newRow("edit undone") << "d u" << false;
  QTest::newRow("edit undone and redone") << "d u r" << true;
  QTest::newRow("saved, edit undone") << "d s u" << true;
  QTest::newRow("saved, undone, redone") << "d s u r" << false;
  QTest::newRow("saved, undone, another edit, undone") << "d s u i u" << true;
}

// The mark says whether what is shown differs from what was loaded or saved:
// Undo back to that state clears it, and closing then goes without a question.
void TestUnsavedChanges::undoFollowsTheSavedData()
{
  QFETCH(QString, steps);
  QFETCH(bool, asks);
  Bench b;
  WindowUnderTest& f = *b.form;
  b.download();
  for (const QString& step : steps.split(u' ')) {
    if (step == u"d") {
      b.deleteSecondCount();
    } else if (step == u"i") {
      f.StringGrid1->selectGridRows(3, 3);
      f.MenuItem16->trigger();
    } else if (step == u"s") {
      b.prompts.saveAnswers << b.file("saved.csv");
      f.N131->trigger();
    } else {
      (step == u"u" ? f.Undo1 : f.Redo1)->trigger();
    }
  }
  QCOMPARE(f.window().windowTitle(), asks ? MarkedCaption : Caption);
  b.prompts.questionAnswers << Answer::Cancel;
  f.close();
  QCOMPARE(b.prompts.questions.size(), asks ? 1 : 0);
  QCOMPARE(f.window().isVisible(), asks);
}

QTEST_MAIN(TestUnsavedChanges)
#include "test_unsaved_changes.moc"
