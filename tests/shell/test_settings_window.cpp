#include "charts/chart.h"
#include "common/clock.h"
#include "common/profile_settings.h"
#include "common/program_folder.h"
#include "data/measurement_document.h"
#include "device/com_port.h"
#include "device/device_list_model.h"
#include "device/instrument_session.h"
#include "shell/device_dialog.h"
#include "shell/panel.h"
#include "shell/stress_db_window.h"
#include "support/main_window_ui.h"
#include "support/profile_files.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"
#include "support/test_pty.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// The settings as the start-up applies them to the window and the close writes
// them: the window, the stress database window and Config.ini in a temporary
// program folder.
class TestSettingsWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void startWithoutFile();
  void installedValuesComeBackUnchanged();
  void installedSettingsShowNoRecordWithoutData();
  void storedChoicesAreClicked();
  void surfaceColoursAndBarsOutOfRange();
  void badValuesStartWithDefaults();
  void unusableStressItemAppliesRowOne();
  void closeWritesWhatIsInForce();
  void optionsAreTheDocuments();
  void failedWriteKeepsTheOldFile();
  void closeWithAnInstrumentConnected();

 private:
  void start(const QByteArray& config);
  QString configPath() const { return m_dir->filePath(QStringLiteral("Config.ini")); }
  QString dataFolder() const { return m_dir->path() + QStringLiteral("/Data/"); }
  QString saveDialogFolder();

  std::unique_ptr<QTemporaryDir> m_dir;
  ScriptedPrompts m_prompts;
  FixedClock m_clock{QDateTime(QDate(2026, 12, 10), QTime(10, 0))};
  std::unique_ptr<MeasurementDocument> m_document;  // outlives the window
  std::unique_ptr<ProgramWindows> m_windows;
  std::unique_ptr<WindowUnderTest> m_form;
};

void TestSettingsWindow::init()
{
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  ProgramFolder::setOverride(m_dir->path());
  QDir().mkpath(dataFolder());
  m_prompts = ScriptedPrompts();
}

void TestSettingsWindow::cleanup()
{
  m_form.reset();
  m_windows.reset();
  ProgramFolder::setOverride({});
}

// The start-up's order: the main window, the stress database window, then the
// settings; an empty config means no file.
void TestSettingsWindow::start(const QByteArray& config)
{
  if (!config.isEmpty())
    putFile(configPath(), config);
  m_form.reset();
  m_windows.reset();
  m_document = std::make_unique<MeasurementDocument>();
  m_windows = std::make_unique<ProgramWindows>(*m_document, m_prompts, m_clock);
  m_form = std::make_unique<WindowUnderTest>(*m_windows);
  m_form->show();
  m_windows->applySettings();
}

// The folder the "Save..." dialog opens in: "All data" chosen with a file on
// display, and the dialog cancelled.
QString TestSettingsWindow::saveDialogFolder()
{
  putFile(dataFolder() + QStringLiteral("one.csv"), countLine(0, "05,00"));
  m_form->openFile(dataFolder() + QStringLiteral("one.csv"));
  m_prompts.saveRequests.clear();
  m_prompts.saveAnswers.enqueue(std::nullopt);
  m_form->N131->trigger();
  return m_prompts.saveRequests.isEmpty() ? QStringLiteral("<not asked>")
                                          : m_prompts.saveRequests.last().folder;
}

void TestSettingsWindow::startWithoutFile()
{
  start({});
  WindowUnderTest& f = *m_form;
  QVERIFY(f.N21->isChecked());
  QVERIFY(f.N31->isChecked());
  for (QAction* a : {f.N32, f.N35, f.N33, f.Converttostress1, f.N3D1, f.G1, f.N8, f.N34})
    QVERIFY2(!a->isChecked(), qPrintable(a->text()));
  QCOMPARE(f.Panel8->color(), 0xFF0000u);  // blue
  QCOMPARE(f.Panel9->color(), 0x0000FFu);  // red
  QCOMPARE(f.LinearSeries(1)->pointerFill(), QColor(Qt::blue));
  QCOMPARE(f.Stress().AppliedStressItem, 1);
  QVERIFY(!f.window().isMaximized());
  QVERIFY(!QFile::exists(configPath()));

  f.close();
  QCOMPARE(
      fileBytes(configPath()),
      "[Polar]\r\nGeneral=16711680\r\nMean=255\r\n[Surface]\r\nHigh=65535\r\nLow=16711680\r\n"
      "Mid=255\r\n[View]\r\nPage=1\r\nMean=0\r\nPoints=1\r\nPages=0\r\nFull=0\r\n"
      "Transpose=0\r\nApproximate=0\r\nGrid3D=0\r\nSmooth3D=0\r\nTransparent3D=0\r\nDB=" +
          dataFolder().toUtf8() +
          "\r\nX=10\r\nY=5\r\ndX=1\r\ndY=1\r\nCvtToStress=0\r\nStressDBItem=1\r\nByRecord=0\r\n");
  QVERIFY(m_prompts.messages.isEmpty());
}

void TestSettingsWindow::installedValuesComeBackUnchanged()
{
  start(installedFile(dataFolder()));
  WindowUnderTest& f = *m_form;
  QVERIFY(f.N34->isChecked());
  QVERIFY(f.N35->isChecked());
  QVERIFY(f.Panel21->isVisible());  // "Arrange by record" was clicked, not just checked
  QVERIFY(f.N3D1->isChecked());
  QVERIFY(f.N8->isChecked());
  QVERIFY(!f.G1->isChecked());
  QCOMPARE(f.Stress().AppliedStressItem, 7);
  // The custom grid bars, each moved as the user would move it.
  QCOMPARE(f.ScrollBar6->value(), 17);
  QCOMPARE(f.Panel20->caption(), QStringLiteral("17"));
  QCOMPARE(f.ScrollBar5->value(), 96);
  QCOMPARE(f.Panel18->caption(), QStringLiteral("5"));
  QCOMPARE(f.ScrollBar8->value(), 1);
  QCOMPARE(f.ScrollBar9->value(), 98);
  QCOMPARE(f.Panel26->caption(), QStringLiteral("2"));
  // The folder comes back in the written file below, and the save dialog opens in it.
  QCOMPARE(saveDialogFolder(), dataFolder());
  f.close();
  QCOMPARE(fileBytes(configPath()), installedFile(dataFolder()) + "ByRecord=0\r\n");
}

// The installed settings arrange by record; before any data the navigator
// shows no record ("Record 1 of 0" and placeholder digits would read as data),
// a loaded file shows its records, and the way back to no data shows none again.
void TestSettingsWindow::installedSettingsShowNoRecordWithoutData()
{
  start(fileBytes(QStringLiteral(RZ37M_FIXTURES "/../../setup/payload/Config.ini")));
  WindowUnderTest& f = *m_form;
  QVERIFY(f.N35->isChecked());
  QVERIFY(f.Panel21->isVisible());
  auto shown = [&f] {
    QStringList texts;
    for (const QLabel* l : f.Panel21->findChildren<QLabel*>())
      texts << l->text();
    return (texts << f.Panel21->caption() << f.Panel22->caption() << f.Panel23->caption())
        .join(u'|');
  };
  const auto noRecord = [&] {
    QVERIFY2(!shown().contains(QStringLiteral("of ")), qPrintable(shown()));
    QVERIFY2(!shown().contains(QStringLiteral("0000")), qPrintable(shown()));
    QCOMPARE(f.Panel23->caption(), QStringLiteral("No measurements loaded"));
    QCOMPARE(f.Panel22->caption(), QString());
    QVERIFY(!f.ScrollBar7->isEnabled());
  };
  noRecord();

  putFile(
      dataFolder() + QStringLiteral("two.csv"),
      countLine(0, "05,00") + countLine(1, "06,00") + "              \r\n" + countLine(2, "07,00"));
  f.openFile(dataFolder() + QStringLiteral("two.csv"));
  QVERIFY2(shown().contains(QStringLiteral("of 2")), qPrintable(shown()));
  QCOMPARE(f.Panel22->caption(), QStringLiteral("1"));
  QCOMPARE(f.Panel23->caption(), QStringLiteral("Range [1..2]  L=2"));
  QVERIFY(f.ScrollBar7->isEnabled());

  // Disconnect in the device dialog: the measurements leave the window.
  const QString port = QStringLiteral("/dev/ttyUSB0");
  f.session().adopt(port);
  TForm3& devices = *f.Form3();
  f.listInstrument(port);
  // The row in focus read again, as after the list's refresh.
  devices.StringGrid1->setCurrentCell(0, 0);
  devices.StringGrid1SelectCell(1);
  QCOMPARE(devices.Button1->text(), QStringLiteral("Disconnect"));
  devices.Button1->click();
  QVERIFY(!f.session().linked());
  QVERIFY(!f.document().hasMeasurements());
  noRecord();
}

void TestSettingsWindow::storedChoicesAreClicked()
{
  start(
      "[polar]\nGeneral = 255\nmean=65280\n[VIEW]\nPage=5\nPoints=0\nMean=1\nCvtToStress=1\n"
      "Approximate=1\nTransparent3D=1\nFull=1\n");
  WindowUnderTest& f = *m_form;
  QVERIFY(f.N25->isChecked());
  QVERIFY(!f.N21->isChecked());
  QVERIFY(!f.N31->isChecked());
  QVERIFY(!f.LinearSeries(1)->isActive());  // the dots went with the check mark
  QVERIFY(f.N32->isChecked());
  QVERIFY(f.LinearSeries(3)->isActive());
  QVERIFY(f.Converttostress1->isChecked());
  QCOMPARE(f.Chart1->titleText(), QStringLiteral("         S, MPa"));
  QVERIFY(f.N33->isChecked());
  QVERIFY(f.G1->isChecked());
  QVERIFY(f.window().isMaximized() || (f.window().windowState() & Qt::WindowMaximized));
  QCOMPARE(f.Panel8->color(), 255u);
  QCOMPARE(f.LinearSeries(1)->pointerFill(), QColor(Qt::red));
  QCOMPARE(f.Panel9->color(), 65280u);
  QCOMPARE(f.LinearSeries(3)->color(), QColor(Qt::green));

  f.close();
  const ProfileSettings s = ReadProfileSettings(Profile::read(configPath()), QString());
  QCOMPARE(s.Page, 5);
  QVERIFY(!s.Points && s.Mean && s.CvtToStress && s.Approximate && s.Transparent3D && s.Full);
  QCOMPARE(s.General, 255u);
  QCOMPARE(s.PolarMean, 65280u);
}

void TestSettingsWindow::surfaceColoursAndBarsOutOfRange()
{
  start(
      "[Surface]\r\nHigh=16777215\r\nMid=32768\r\nLow=0\r\n[View]\r\nX=5000\r\nY=-40\r\n"
      "dX=0\r\ndY=250\r\n");
  WindowUnderTest& f = *m_form;
  QCOMPARE(f.Panel6->color(), 0xFFFFFFu);
  QCOMPARE(f.Panel15->color(), 0x008000u);
  QCOMPARE(f.Panel5->color(), 0u);
  // Brought to the nearer end of each bar's range.
  QCOMPARE(f.ScrollBar6->value(), 999);
  QCOMPARE(f.ScrollBar5->value(), 99);
  QCOMPARE(f.ScrollBar8->value(), 1);
  QCOMPARE(f.ScrollBar9->value(), 1);
  f.close();
  const ProfileSettings s = ReadProfileSettings(Profile::read(configPath()), QString());
  QCOMPARE(s.High, 0xFFFFFFu);
  QCOMPARE(s.Mid, 0x008000u);
  QCOMPARE(s.Low, 0u);
  QCOMPARE(s.X, 999);
  QCOMPARE(s.Y, 2);
  QCOMPARE(s.dX, 1);
  QCOMPARE(s.dY, 99);
}

void TestSettingsWindow::badValuesStartWithDefaults()
{
  start(
      "[Polar]\r\nGeneral=16777216\r\nMean=red\r\n[View]\r\nPage=9\r\nPoints=no\r\nFull=1x\r\n"
      "Pages=4294967297\r\nDB=C:\\Program Files\\RZ-37m\\Data\\\r\nStressDBItem=seven\r\n");
  WindowUnderTest& f = *m_form;
  QVERIFY(f.N21->isChecked());
  QVERIFY(f.N31->isChecked());
  QVERIFY(!f.N35->isChecked());
  QVERIFY(!f.window().isMaximized());
  QCOMPARE(f.Panel8->color(), 0xFF0000u);
  QCOMPARE(f.Panel9->color(), 0x0000FFu);
  QCOMPARE(saveDialogFolder(), dataFolder());
  QCOMPARE(f.Stress().AppliedStressItem, 1);
  f.close();
  const QByteArray written = fileBytes(configPath());
  QVERIFY(written.contains("\r\nPage=1\r\n"));
  QVERIFY(written.contains("\r\nDB=" + dataFolder().toUtf8() + "\r\n"));
}

void TestSettingsWindow::unusableStressItemAppliesRowOne()
{
  // Row 2 of this table does not convert; row 40 is not in it.
  putFile(m_dir->filePath(QStringLiteral("Stress_DB.csv")),
          "Steel A;1,00;100;2,00;\r\nBroken;1,00;x;2,00;\r\n");
  for (const QByteArray& item : {QByteArray("2"), QByteArray("40")}) {
    start("[View]\r\nStressDBItem=" + item + "\r\n");
    QCOMPARE(m_form->Stress().AppliedStressItem, 1);
    QCOMPARE(m_form->Stress().StressSlope, 100.0);
    m_form->close();
    QVERIFY(fileBytes(configPath()).contains("\r\nStressDBItem=1\r\n"));
    m_form.reset();
  }
}

void TestSettingsWindow::closeWritesWhatIsInForce()
{
  // Read with the program folder itself as the data folder.
  start(installedFile(m_dir->path() + u'/'));
  WindowUnderTest& f = *m_form;
  f.N35->trigger();  // off again
  f.N22->trigger();
  f.window().showMaximized();
  // "Open file", cancelled: the dialog was opened on the "Data" folder, a
  // folder without the trailing "/".
  m_prompts.openAnswers.enqueue(std::nullopt);
  f.N12->trigger();
  QCOMPARE(m_prompts.openRequests.size(), 1);
  QCOMPARE(m_prompts.openRequests[0].folder, m_dir->path() + QStringLiteral("/Data"));
  f.close();
  const ProfileSettings s = ReadProfileSettings(Profile::read(configPath()), QString());
  QVERIFY(!s.Pages);
  QCOMPARE(s.Page, 2);
  QVERIFY(s.Full);
  QCOMPARE(s.DB, dataFolder());
  QCOMPARE(s.X, 17);  // kept as read
  QCOMPARE(s.dY, 2);
}

// The options are read into the document, the window shows them, and what the
// document holds when the window closes is what is written, whoever set it.
void TestSettingsWindow::optionsAreTheDocuments()
{
  start(installedFile(dataFolder()));
  WindowUnderTest& f = *m_form;
  const MeasurementOptions& o = f.document().options();
  QVERIFY(o.transpose);
  QVERIFY(o.arrangeByRecord);
  QVERIFY(!o.removeTrend);
  QCOMPARE(o.law.AppliedStressItem, 7);
  QCOMPARE(o.grid, (CustomGrid{17, 5, 1, 2}));

  f.document().setRemoveTrend(true);
  f.document().setStress(true);
  f.document().setTranspose(false);
  f.document().setCustomGrid({40, 9, 3, 4});
  QVERIFY(f.N33->isChecked());
  QVERIFY(f.Converttostress1->isChecked());
  QCOMPARE(f.Chart1->titleText(), QStringLiteral("         S, MPa"));
  QVERIFY(!f.N34->isChecked());
  // Each bar moved, and its handler ran as for a user's move.
  QCOMPARE(f.ScrollBar6->value(), 40);
  QCOMPARE(f.ScrollBar3->value(), 40);
  QCOMPARE(f.Panel20->caption(), QStringLiteral("40"));
  QCOMPARE(f.ScrollBar5->value(), 101 - 9);
  QCOMPARE(f.Panel18->caption(), QStringLiteral("9"));
  QCOMPARE(f.Panel25->caption(), QStringLiteral("3"));
  QCOMPARE(f.Panel26->caption(), QStringLiteral("4"));
  // And a bar the user moves changes the document.
  f.ScrollBar8->setValue(7);
  QCOMPARE(o.grid.dx, 7);

  f.close();
  const ProfileSettings s = ReadProfileSettings(Profile::read(configPath()), QString());
  QVERIFY(s.Approximate);
  QVERIFY(s.CvtToStress);
  QVERIFY(!s.Transpose);
  QVERIFY(s.Pages);
  QCOMPARE((CustomGrid{s.X, s.Y, s.dX, s.dY}), (CustomGrid{40, 9, 7, 4}));
}

void TestSettingsWindow::failedWriteKeepsTheOldFile()
{
  const QByteArray old = installedFile(dataFolder());
  start(old);
  m_form->N31->trigger();
  {
    const FileSizeLimit limit(64);
    m_form->close();
  }
  QCOMPARE(fileBytes(configPath()), old);
  QCOMPARE(m_prompts.messages.size(), 1);
  QVERIFY2(m_prompts.messages[0].contains(configPath()), qPrintable(m_prompts.messages[0]));
  QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).filter("Config").size(), 1);
}

void TestSettingsWindow::closeWithAnInstrumentConnected()
{
  // The port is a real pseudo-terminal, opened as "Connect" opens it.
  const auto pty = newTerminal();
  start({});
  m_form->session().port().setPort(pty->terminalPath());
  m_form->session().port().Open();
  QVERIFY(m_form->session().port().Connected());
  m_form->N32->trigger();
  m_form->close();
  QVERIFY(!m_form->session().port().Connected());
  QVERIFY(fileBytes(configPath()).contains("\r\nMean=1\r\n"));
}

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
