// The desktop's ways to open a measurement file, through the real window: a
// second start of the real program handing its file over, a file dropped on
// the window, File > "Recent files"; and "Save..." as a table for spreadsheets,
// through the scripted dialog and the real Qt one.

#include "common/profile.h"
#include "common/profile_settings.h"
#include "shell/file_handover.h"
#include "shell/qt_prompts.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "support/main_window_fixture.h"
#include "support/modal_watch.h"
#include "support/test_files.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

using Answer = Prompts::Answer;

namespace {

const QByteArray TwoRecords =
    "10:00:01;05,43\r\n10:00:02;06,00\r\n              \r\n10:00:04;12,34\r\n";

// A measurement file named `name` in the program folder's Data folder.
QString measurementFile(const QString& name, const QByteArray& bytes = TwoRecords)
{
  const QString path = ProgramFolder::dataFolder() + u'/' + name;
  putFile(path, bytes);
  return path;
}

// The Recent files menu's file items, as a user sees them when it opens.
QList<QAction*> recentItems(WindowUnderTest& f)
{
  Q_EMIT f.Recentfiles1->aboutToShow();
  QList<QAction*> items;
  for (QAction* a : f.Recentfiles1->actions())
    if (!a->isSeparator() && a != f.Removemissing1)
      items << a;
  return items;
}

QStringList recentPaths(WindowUnderTest& f)
{
  QStringList paths;
  for (QAction* a : recentItems(f))
    paths << a->data().toString();
  return paths;
}

// An edit, so that the measurements hold unsaved changes.
void editCounts(WindowUnderTest& f)
{
  f.StringGrid1->selectGridRows(3, 3);
  f.MenuItem16->trigger();
  QVERIFY(f.document().changed());
}

// A drag of `paths` over the window and, when it is taken, the drop.
bool dropFiles(QWidget& window, const QStringList& paths)
{
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& p : paths)
    urls << QUrl::fromLocalFile(p);
  data.setUrls(urls);
  const QPoint at = window.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted())
    return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return drop.isAccepted();
}

}  // namespace

Q_DECLARE_METATYPE(Answer)

class TestDesktopWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init()
  {
    fx.startInNewFolder();
    fx.windows->keepRecentFiles();  // as the program's start-up does
  }
  void cleanup() { fx.stop(); }

  void commandLineFile_data();
  void commandLineFile();
  void secondStartHandsItsFileOver_data();
  void secondStartHandsItsFileOver();
  void secondStartWithoutFileEndsSilently();
  void missingFileIsSaidBeforeAnyQuestion();
  void droppedCsvOpens_data();
  void droppedCsvOpens();
  void recentFilesMenu();
  void recentFilesKeepEightNewestFirst();
  void onlyTheProgramKeepsRecentFiles();
  void saveAsTable();
  void tableDoesNotAnswerTheUnsavedQuestion();
  void realSaveDialogOffersTheTable();

 private:
  MainWindowFixture fx;
  WindowUnderTest& f() { return fx.f(); }
};

void TestDesktopWindow::commandLineFile_data()
{
  QTest::addColumn<QStringList>("args");  // after the program's name
  QTest::addColumn<QString>("file");      // relative to the current folder; empty: none
  QTest::newRow("none") << QStringList{} << "";
  QTest::newRow("a file") << QStringList{"a.csv"} << "a.csv";
  QTest::newRow("after Qt's option with its value")
      << QStringList{"-platform", "offscreen", "b.csv"} << "b.csv";
  QTest::newRow("only Qt's option with its value") << QStringList{"-platform", "offscreen"} << "";
  QTest::newRow("an option last") << QStringList{"a.csv", "-reverse"} << "";
  QTest::newRow("an empty argument") << QStringList{""} << "";
}

void TestDesktopWindow::commandLineFile()
{
  QFETCH(QStringList, args);
  QFETCH(QString, file);
  QList<QByteArray> bytes{"RZ-37m"};
  for (const QString& a : args)
    bytes << a.toLocal8Bit();
  QVector<char*> argv;
  for (QByteArray& b : bytes)
    argv << b.data();
  const QString expected = file.isEmpty() ? QString() : QDir::current().absoluteFilePath(file);
  QCOMPARE(measurementFileArgument(static_cast<int>(argv.size()), argv.data()), expected);
}

void TestDesktopWindow::secondStartHandsItsFileOver_data()
{
  QTest::addColumn<bool>("unsaved");
  QTest::addColumn<Answer>("answer");  // to "Save the changes to ...?"
  QTest::addColumn<bool>("opened");
  QTest::newRow("nothing unsaved: opened at once") << false << Answer::Closed << true;
  QTest::newRow("unsaved, Discard: opened") << true << Answer::Discard << true;
  QTest::newRow("unsaved, Cancel: kept as it was") << true << Answer::Cancel << false;
}

// This test is the running copy: it holds the single-instance lock and listens
// as the program does; the real program, started second with a file, hands the
// file over and ends at once, before anyone answers the window's question.
void TestDesktopWindow::secondStartHandsItsFileOver()
{
  QFETCH(bool, unsaved);
  QFETCH(Answer, answer);
  QFETCH(bool, opened);
  QTemporaryDir run;
  const auto lock = makeInstanceLock(InstanceMutexName, run.path());
  QVERIFY(lock->acquire());
  const auto channel = makeFileHandOver(run.path());
  fx.windows->openHandedOverFiles(*channel);
  QVERIFY(channel->listen());

  const QString first = measurementFile("first.csv");
  const QString second = measurementFile("second file.csv");
  f().openFile(first);
  if (unsaved)
    editCounts(f());
  fx.prompts.questionAnswers.enqueue(answer);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess start;
  start.setProcessEnvironment(env);
  // A name relative to the folder the second start runs in.
  start.setWorkingDirectory(QFileInfo(second).absolutePath());
  start.start(QStringLiteral(RZ37M_BIN_DIR "/RZ-37m"), {QFileInfo(second).fileName()});
  QVERIFY(start.waitForStarted());
  // The hand-over is answered from this event loop: wait in it.
  QTRY_COMPARE_WITH_TIMEOUT(start.state(), QProcess::NotRunning, 15000);
  QCOMPARE(start.exitStatus(), QProcess::NormalExit);
  QCOMPARE(start.exitCode(), 0);

  QTRY_COMPARE(fx.prompts.questions.size(), unsaved ? 1 : 0);
  QTRY_COMPARE(f().document().origin().path, opened ? second : first);
  QCOMPARE(f().document().changed(), unsaved && !opened);
  QVERIFY(fx.prompts.messages.isEmpty());
}

void TestDesktopWindow::secondStartWithoutFileEndsSilently()
{
  QTemporaryDir run;
  const auto lock = makeInstanceLock(InstanceMutexName, run.path());
  QVERIFY(lock->acquire());
  const auto channel = makeFileHandOver(run.path());
  QSignalSpy received(channel.get(), &FileHandOver::fileReceived);
  QVERIFY(channel->listen());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess start;
  start.setProcessEnvironment(env);
  start.start(QStringLiteral(RZ37M_BIN_DIR "/RZ-37m"), {});
  QTRY_COMPARE_WITH_TIMEOUT(start.state(), QProcess::NotRunning, 5000);
  QCOMPARE(start.exitCode(), 0);
  QVERIFY(start.readAllStandardError().isEmpty());
  QTest::qWait(50);
  QCOMPARE(received.count(), 0);
}

// A file named from outside that is not there: said at once, the unsaved
// measurements neither questioned nor touched.
void TestDesktopWindow::missingFileIsSaidBeforeAnyQuestion()
{
  const QString first = measurementFile("first.csv");
  f().openFile(first);
  editCounts(f());
  const QString missing = ProgramFolder::dataFolder() + QStringLiteral("/gone.csv");
  fx.windows->openFromDesktop(missing);
  QCOMPARE(fx.prompts.messages, QStringList{"The file " + missing + " does not exist."});
  QVERIFY(fx.prompts.questions.isEmpty());
  QCOMPARE(f().document().origin().path, first);
  QVERIFY(f().document().changed());
}

void TestDesktopWindow::droppedCsvOpens_data()
{
  QTest::addColumn<QStringList>("names");  // files dropped, in the Data folder
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QString>("opened");  // the file then open; empty: none
  QTest::newRow("a .csv file") << QStringList{"dropped.csv"} << true << "dropped.csv";
  QTest::newRow("the extension in capitals") << QStringList{"DROPPED.CSV"} << true << "DROPPED.CSV";
  QTest::newRow("a picture and a .csv: the .csv")
      << QStringList{"picture.png", "dropped.csv"} << true << "dropped.csv";
  QTest::newRow("no .csv: refused") << QStringList{"notes.txt"} << false << "";
}

void TestDesktopWindow::droppedCsvOpens()
{
  QFETCH(QStringList, names);
  QFETCH(bool, taken);
  QFETCH(QString, opened);
  QStringList paths;
  for (const QString& n : names)
    paths << measurementFile(n);
  QCOMPARE(dropFiles(f().window(), paths), taken);
  QCOMPARE(f().document().origin().path,
           opened.isEmpty() ? QString() : ProgramFolder::dataFolder() + u'/' + opened);
  if (taken)
    QCOMPARE(f().Grid.cell(5, 1), QStringLiteral("12,34"));

  // Dropped on unsaved changes: the question first, and Cancel keeps them.
  if (taken) {
    editCounts(f());
    fx.prompts.questionAnswers.enqueue(Answer::Cancel);
    QVERIFY(dropFiles(f().window(), {measurementFile("other.csv")}));
    QCOMPARE(fx.prompts.questions.size(), 1);
    QVERIFY(f().document().changed());
    QCOMPARE(f().document().origin().path, ProgramFolder::dataFolder() + u'/' + opened);
  }
}

// Opened and saved files are listed newest first and kept in Config.ini;
// a file since removed is shown disabled and goes with "Remove the files that
// no longer exist"; an item opens its file.
void TestDesktopWindow::recentFilesMenu()
{
  QVERIFY(!f().Recentfiles1->isEnabled());
  const QString a = measurementFile("a.csv");
  const QString b = measurementFile("b.csv");
  f().openFile(a);
  f().openFile(b);
  const QString saved = ProgramFolder::dataFolder() + QStringLiteral("/saved.csv");
  fx.prompts.saveAnswers.enqueue(saved);
  f().N131->trigger();
  QVERIFY(QFile::exists(saved));
  QCOMPARE(recentPaths(f()), (QStringList{saved, b, a}));
  QVERIFY(f().Recentfiles1->isEnabled());
  QCOMPARE(recentItems(f()).value(0)->text(), QStringLiteral("&1 ") + saved);

  const Profile config = Profile::read(ProgramFolder::file(SettingsFileName));
  QCOMPARE(config.value("Recent", "File1"), std::optional<QString>(saved));
  QCOMPARE(config.value("Recent", "File3"), std::optional<QString>(a));

  QVERIFY(QFile::remove(b));
  QList<QAction*> items = recentItems(f());
  QCOMPARE(items.size(), 3);
  QVERIFY(items[0]->isEnabled());
  QVERIFY(!items[1]->isEnabled());
  QVERIFY(f().Removemissing1->isEnabled());
  f().Removemissing1->trigger();
  QCOMPARE(recentPaths(f()), (QStringList{saved, a}));
  QVERIFY(!f().Removemissing1->isEnabled());

  // The item of a: a is open again and first on the list.
  recentItems(f()).value(1)->trigger();
  QCOMPARE(f().document().origin().path, a);
  QCOMPARE(recentPaths(f()), (QStringList{a, saved}));

  // A new window (the next start) shows the same list.
  fx.start();
  QCOMPARE(recentPaths(f()), (QStringList{a, saved}));
}

// The windows the drawing tools make open files that are nobody's recent ones.
void TestDesktopWindow::onlyTheProgramKeepsRecentFiles()
{
  fx.start();  // without keepRecentFiles()
  f().openFile(measurementFile("drawn.csv"));
  QVERIFY(recentPaths(f()).isEmpty());
  QVERIFY(!QFile::exists(ProgramFolder::file(SettingsFileName)));
}

void TestDesktopWindow::recentFilesKeepEightNewestFirst()
{
  QStringList opened;
  for (int i = 1; i <= 9; ++i) {
    opened.prepend(measurementFile(QStringLiteral("f%1.csv").arg(i)));
    f().openFile(opened.first());
  }
  // f1 went; f5 opened again moves to the top, once.
  f().openFile(opened[4]);
  QCOMPARE(recentPaths(f()), (QStringList{opened[4], opened[0], opened[1], opened[2], opened[3],
                                          opened[5], opened[6], opened[7]}));
}

// The second filter of "Save...": the table beside the instrument's format;
// the measurements stay unsaved and the table is no recent file.
void TestDesktopWindow::saveAsTable()
{
  f().openFile(measurementFile("two.csv"));
  editCounts(f());  // a separator before count 2, which becomes count 3 of record 2
  const QString table = ProgramFolder::dataFolder() + QStringLiteral("/table");
  fx.prompts.saveFilterAnswers.enqueue(1);
  fx.prompts.saveAnswers.enqueue(table);
  f().N131->trigger();
  QCOMPARE(fx.prompts.saveRequests.value(0).filter,
           QStringLiteral("Comma Separated Values Files|*.csv|"
                          "Table with header (spreadsheets)|*.csv"));
  QCOMPARE(fileBytes(table + ".csv"), QByteArray("count,record,time,Br_mT\n1,1,10:00:01,5.43\n"
                                                 "3,2,10:00:02,6.00\n5,3,10:00:04,12.34\n"));
  QVERIFY(f().document().changed());
  QVERIFY(!recentPaths(f()).contains(table + ".csv"));
  QVERIFY(f().StatusBar1->currentMessage().contains("table for spreadsheets"));

  // Over an existing file: replace, or nothing is written.
  fx.prompts.saveFilterAnswers.enqueue(1);
  fx.prompts.saveAnswers.enqueue(table + ".csv");
  fx.prompts.questionAnswers.enqueue(Answer::Cancel);
  f().Converttostress1->trigger();
  f().N131->trigger();
  QCOMPARE(fx.prompts.questions.size(), 1);
  QCOMPARE(fx.prompts.questions[0].text,
           QStringLiteral("The file table.csv already exists.\n\nReplace it with the table?"));
  QVERIFY(fileBytes(table + ".csv").startsWith("count,record,time,Br_mT\n"));
  QVERIFY(!fileBytes(table + ".csv").contains("S_MPa"));

  fx.prompts.saveFilterAnswers.enqueue(1);
  fx.prompts.saveAnswers.enqueue(table + ".csv");
  fx.prompts.questionAnswers.enqueue(Answer::Yes);
  f().N131->trigger();
  QVERIFY(fileBytes(table + ".csv").startsWith("count,record,time,Br_mT,S_MPa ("));
}

// Asked to save before another file opens, a table saves no measurements: the
// open does not go on, so nothing is lost.
void TestDesktopWindow::tableDoesNotAnswerTheUnsavedQuestion()
{
  const QString first = measurementFile("first.csv");
  f().openFile(first);
  editCounts(f());
  fx.prompts.questionAnswers.enqueue(Answer::Save);
  fx.prompts.saveFilterAnswers.enqueue(1);
  fx.prompts.saveAnswers.enqueue(ProgramFolder::dataFolder() + QStringLiteral("/t.csv"));
  QVERIFY(dropFiles(f().window(), {measurementFile("second.csv")}));
  QVERIFY(QFile::exists(ProgramFolder::dataFolder() + QStringLiteral("/t.csv")));
  QCOMPARE(f().document().origin().path, first);
  QVERIFY(f().document().changed());
}

// The real Qt save dialog: the table chosen in its filter list is what the
// program writes.
void TestDesktopWindow::realSaveDialogOffersTheTable()
{
  QtPrompts prompts(&f().window());
  const QString target = ProgramFolder::dataFolder() + QStringLiteral("/real.csv");
  QStringList offered;
  whenModalOpens([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      w->close();
      return;
    }
    offered = dialog->nameFilters();
    dialog->selectNameFilter(offered.value(1));
    dialog->selectFile(target);
    static_cast<QDialog*>(dialog)->accept();  // public there, as a button calls it
  });
  int chosen = -1;
  const auto path = prompts.saveFile(
      {QStringLiteral("Save..."), ProgramFolder::dataFolder(), QStringLiteral("real.csv"),
       QStringLiteral("Comma Separated Values Files|*.csv|Table with header (spreadsheets)|*.csv"),
       &chosen});
  QCOMPARE(offered, (QStringList{"Comma Separated Values Files (*.csv)",
                                 "Table with header (spreadsheets) (*.csv)"}));
  QCOMPARE(path, std::optional<QString>(target));
  QCOMPARE(chosen, 1);
}

QTEST_MAIN(TestDesktopWindow)
#include "test_desktop_window.moc"
