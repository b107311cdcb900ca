// What the window keeps about the instrument and its data while connections
// come and go, driven through the real device dialog with simulated
// instruments on pseudo-terminals: the report names the instrument the data
// came from, the grid only ever shows the connected instrument's files, a
// deletion asks first and a lost link leaves nothing connected, every way out
// of the measurements empties every view, and "Save..." stays with the data.

#include "charts/chart.h"
#include "charts/contour_chart.h"
#include "charts/map_chart.h"
#include "charts/surface_chart.h"
#include "common/formats.h"
#include "device/file_exchange.h"
#include "device/instrument_protocol.h"
#include "device/instrument_session.h"
#include "device/port_enumeration.h"
#include "serial_pty.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/qt_prompts.h"
#include "support/main_window_ui.h"
#include "support/modal_watch.h"
#include "support/scripted_prompts.h"
#include "support/settling_clock.h"
#include "support/sim_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Answer = Prompts::Answer;
// Registers Answer with Qt's meta-type system so that QTest::addColumn<Answer> and QFETCH can keep
// it in data rows.
Q_DECLARE_METATYPE(Prompts::Answer)

namespace {

// The exact status-bar text after the link drops, leading space included, since QCOMPARE checks it
// character by character.
const QString Lost = QStringLiteral(" Connection to the instrument lost");

// Writes each line followed by CR LF, the last one too, as Latin-1; {"a", "b"} becomes
// "a\r\nb\r\n".
void writeFile(const QString& path, const QStringList& lines)
{
  QFile f(path);
  // A failed open records a test failure but returns only from this helper, so the calling test
  // goes on.
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// 36 different counts: a whole 3 x 12 map.
QStringList mapLines()
{
  // Line i has i as its seconds, 5 + i / 10 before the comma and i * 7 % 100 after it: i = 13
  // gives "10:00:13;06,91" and i = 35 gives "10:00:35;08,45". The counts are distinct because 7
  // and 100 share no factor.
  QStringList lines;
  for (int i = 0; i < 36; ++i)
    lines << QStringLiteral("10:00:%1;%2,%3")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(5 + i / 10, 2, 10, QLatin1Char('0'))
                 .arg(i * 7 % 100, 2, 10, QLatin1Char('0'));
  return lines;
}

// An instrument's memory: A with two records, B, and M with a whole map.
void writeInstrumentFiles(const QString& folder)
{
  // The 14-space line has the same width as a record line and splits A into two records.
  writeFile(folder + "/A.csv",
            {"10:00:00;05,43", "10:00:01;05,50", "              ", "10:05:00;03,30"});
  writeFile(folder + "/B.csv", {"11:00:00;01,00", "11:00:01;02,00"});
  writeFile(folder + "/M.csv", mapLines());
}

// Row 0 is the header and is skipped. Rows whose first cell is empty are left out, so the result
// holds only the listed file names.
QStringList listedNames(const MeasurementGrid& grid)
{
  QStringList names;
  for (int r = 1; r < grid.RowCount(); ++r)
    if (!grid.cell(r, 0).isEmpty())
      names << grid.cell(r, 0);
  return names;
}

// The text pdftotext reads from a PDF; nothing when the tool is missing.
std::optional<QString> pdfText(const QString& pdf)
{
  // Returns no value when the tool cannot be found, so the caller can skip. A run that times out
  // after 20 s or exits non-zero gives an empty string instead.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty())
    return std::nullopt;
  QProcess p;
  // The "-" argument sends the text to standard output, where it is read from.
  p.start(tool, {pdf, QStringLiteral("-")});
  if (!p.waitForFinished(20000) || p.exitCode() != 0)
    return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The main window with its real device dialog, which finds the simulated
// instruments as the start script makes them known.
struct Window {
  // Members are built in declaration order: the document, prompts and clock exist before windows
  // takes references to them, and the form is built from windows.
  ScriptedPrompts prompts;
  SettlingClock clock{QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7))};
  MeasurementDocument document;
  ProgramWindows windows{document, prompts, clock};
  WindowUnderTest form{windows};
  TForm3& dialog = windows.deviceDialog();
  // An empty temporary folder stands for the adapter directory, so port enumeration finds only the
  // paths given to list().
  QTemporaryDir noAdapters;

  Window()
  {
    // The clock gets the session's port here and not in its initializer, because the form is
    // declared, and so built, after the clock.
    clock.port = &form.session().port();
    // The dialog starts with no ports listed until a test calls list().
    list({});
    form.show();
  }
  void list(const QStringList& ports)
  {
    // Paths are joined with ':' into one string, so {p, q} becomes "p:q".
    dialog.setPortEnumeration(
        std::make_unique<SystemPortEnumeration>(noAdapters.path(), ports.join(u':')));
  }
  // File > "Receive data", row r of the list selected.
  void receiveData(int r)
  {
    form.N11->trigger();
    // r counts from 1 and the dialog's grid from 0, so row 1 is cell row 0.
    dialog.StringGrid1->setCurrentCell(r - 1, 0);
  }
  // File > "Receive data", row r, its button (Connect or Disconnect).
  void pressButton1(int r)
  {
    receiveData(r);
    dialog.Button1Click();
  }
  void download(const QString& listed)
  {
    // Row 0 of the grid is the header, so the index is shifted by one. A missing name gives index
    // -1, hence row 0, which the QVERIFY below rejects.
    const int row = static_cast<int>(listedNames(form.Grid).indexOf(listed)) + 1;
    QVERIFY(row > 0);
    form.StringGrid1->selectGridRows(row, row);
    form.activateGridRow(form.StringGrid1->currentGridRow());
    // The header turning into " Time" shows that the measurements have replaced the file list.
    QTRY_COMPARE(form.Grid.cell(0, 0), QStringLiteral(" Time"));
  }
  bool viewsEmpty()
  {
    // True only when every map, contour, surface, label and series view is empty and the scroll
    // bar is disabled; a single leftover makes it false.
    return form.Analysis().map.empty && form.Chart3->contour()->contourLines().pieces.isEmpty() &&
           form.Chart3->surface()->columns() == 0 && form.Label2->text().isEmpty() &&
           form.LinearSeries(0)->count() == 0 && form.LinearSeries(1)->count() == 0 &&
           form.CircularSeries(1)->count() == 0 && !form.ScrollBar7->isEnabled();
  }
};

}  // namespace

class TestExchangeStateWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<Window> m_w;
  // Each simulator and its folder live until cleanup, so the instruments stay reachable for the
  // whole test.
  std::vector<std::unique_ptr<SimProcess>> m_sims;
  std::vector<std::unique_ptr<QTemporaryDir>> m_folders;

  WindowUnderTest& f() { return m_w->form; }

  SimProcess& startSim(const QString& serial, const QStringList& extra = {})
  {
    // Each simulator gets its own folder holding A, B and M, so two instruments list the same
    // three files.
    m_folders.push_back(std::make_unique<QTemporaryDir>());
    writeInstrumentFiles(m_folders.back()->path());
    m_sims.push_back(std::make_unique<SimProcess>());
    const bool started = m_sims.back()->start(
        QStringList{"--serial", serial, "--files", m_folders.back()->path()} + extra);
    // qFatal stops the whole run, since no test can go on without its instrument.
    if (!started)
      qFatal("the simulator did not start");
    // The reference stays valid as the vector grows, because each simulator is owned through its
    // own unique_ptr.
    return *m_sims.back();
  }

 private Q_SLOTS:
  // Each test starts with a new window, so no connection or document state carries over.
  void init() { m_w = std::make_unique<Window>(); }
  void cleanup()
  {
    // A modal box left open by a failed test is closed before the window it belongs to is
    // destroyed.
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
    m_w.reset();
    // The simulators are cleared before the folders they were started with.
    m_sims.clear();
    m_folders.clear();
  }

  // Connected to one instrument, another one's row selected in the list: the
  // download, its status and the report name the instrument it came from.
  void reportNamesTheInstrumentTheDataCameFrom()
  {
    SimProcess& a = startSim("11111");
    SimProcess& b = startSim("22222");
    m_w->list({a.path(), b.path()});
    // Connects to a, then waits for its three files to be listed.
    m_w->pressButton1(1);
    QTRY_COMPARE(listedNames(f().Grid).size(), 3);
    // Opens the dialog again with b's row selected; Escape closes it without connecting, so the
    // session stays on a.
    m_w->receiveData(2);
    QTest::keyClick(&m_w->dialog, Qt::Key_Escape);
    QCOMPARE(f().session().selectedPort(), a.path());

    m_w->download("A        .csv");
    // The status message starts with a's model and serial, even though b's row was the last one
    // selected.
    QVERIFY2(f().StatusBar1->currentMessage().startsWith(" RZ-37m  SN11111\\A        .csv"),
             qPrintable(f().StatusBar1->currentMessage()));
    const DataOrigin& origin = f().document().origin();
    QCOMPARE(origin.model, QStringLiteral("RZ-37m"));
    QCOMPARE(origin.serialNumber, QStringLiteral("11111"));
    QCOMPARE(origin.fileName(), QStringLiteral("A.csv"));
    QCOMPARE(origin.received, m_w->clock.now());
    // Data received from an instrument has no file path.
    QVERIFY(origin.path.isEmpty());

    QTemporaryDir out;
    const QString pdf = out.filePath("r.pdf");
    QString error;
    QVERIFY2(f().Windows.writeReport(pdf, {"Survey", "Pipe", "Op"}, &error), qPrintable(error));
    const auto text = pdfText(pdf);
    // The PDF has been written before the skip, so a missing tool only skips the text checks.
    if (!text)
      QSKIP("pdftotext is not installed: the report's text cannot be read");
    QVERIFY2(text->contains("SN11111"), qPrintable(*text));
    QVERIFY2(!text->contains("22222"), qPrintable(*text));
    QVERIFY2(text->contains("A.csv, received from the instrument " +
                            numfmt::formatDateTime(origin.received)),
             qPrintable(*text));

    // A file opened from disk names its path, and no instrument.
    const QString path = out.filePath("pipe.csv");
    writeFile(path, {"10:00:00;05,43", "10:00:01;05,50"});
    f().openFile(path);
    QCOMPARE(f().document().origin().path, QFileInfo(path).absoluteFilePath());
    QVERIFY(f().document().origin().instrumentText().isEmpty());
    QVERIFY(f().Windows.writeReport(pdf, {"Survey", "Pipe", "Op"}, &error));
    // value_or turns a missing tool into empty text, which then fails the contains check below.
    const QString fromDisk = pdfText(pdf).value_or(QString());
    QVERIFY2(fromDisk.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
             qPrintable(fromDisk));
    QVERIFY2(!fromDisk.contains("SN11111") && !fromDisk.contains("Instrument"),
             qPrintable(fromDisk));
  }

  // Connecting to another instrument takes the first one's list off the grid
  // at once; when the new one never lists its files, nothing of the old list
  // comes back, and Delete has nothing to send anywhere.
  void connectingElsewhereTakesTheListAway()
  {
    SimProcess& a = startSim("11111");
    // b is started with the "no-prompt" fault.
    SimProcess& b = startSim("22222", {"--fault", "no-prompt"});
    m_w->list({a.path(), b.path()});
    m_w->pressButton1(1);
    QTRY_COMPARE(listedNames(f().Grid).size(), 3);

    // With a connected, Button1 on b's row switches the connection to b.
    m_w->pressButton1(2);
    QCOMPARE(f().session().selectedPort(), b.path());
    // a's list is gone right after the switch, before b has answered at all.
    QCOMPARE(listedNames(f().Grid), QStringList());
    QCOMPARE(f().Grid.cell(0, 0), FileNameHeader);
    // b did receive the listing request.
    QTRY_COMPARE(b.logged("4 directory"), 1);
    QTRY_VERIFY(!f().session().receiveBuffer().isEmpty());
    // Moving the simulated clock by exactly the silence limit makes checkSilence report the stall
    // without a real wait.
    m_w->clock.advance(FileExchange::SilenceLimitMs);
    QVERIFY(f().session().exchange().checkSilence());
    // One message reports the stalled listing, and the grid still shows no files afterwards.
    QCOMPARE(m_w->prompts.messages.size(), 1);
    QCOMPARE(listedNames(f().Grid), QStringList());

    m_w->prompts.questionAnswers << Answer::Yes;
    f().StringGrid1->selectGridRows(1, 1);
    f().MenuItem22->trigger();
    // The short wait gives any stray command time to reach a simulator before the counts are read.
    QTest::qWait(50);
    QCOMPARE(a.logged("6 delete"), 0);
    QCOMPARE(b.logged("6 delete"), 0);
  }

  // A single file is deleted only after the user said Yes; No is the default
  // and closing the question is no.
  void singleDeleteAsksFirst_data()
  {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("deletions");
    // Only Yes deletes, and then exactly one file.
    QTest::newRow("Yes") << Answer::Yes << 1;
    QTest::newRow("No") << Answer::No << 0;
    QTest::newRow("closed") << Answer::Closed << 0;
  }
  void singleDeleteAsksFirst()
  {
    QFETCH(Answer, answer);
    QFETCH(int, deletions);
    SimProcess& a = startSim("11111");
    m_w->list({a.path()});
    m_w->pressButton1(1);
    QTRY_COMPARE(listedNames(f().Grid).size(), 3);
    m_w->prompts.questionAnswers << answer;
    // Row 2 is B, after A in row 1.
    f().StringGrid1->selectGridRows(2, 2);
    f().MenuItem22->trigger();
    QCOMPARE(m_w->prompts.questions.size(), 1);
    const ScriptedPrompts::Question& q = m_w->prompts.questions[0];
    QCOMPARE(q.text, QStringLiteral("Delete B.csv on the instrument? It cannot be recovered."));
    QCOMPARE(q.buttons, (QList<Answer>{Answer::Yes, Answer::No}));
    QCOMPARE(q.defaultButton, Answer::No);
    // After a Yes the list is shown again with two names; otherwise all three stay.
    QTRY_COMPARE(listedNames(f().Grid).size(), 3 - deletions);
    QTest::qWait(50);
    // The first count checks the padded name sent for B; the second shows that no other delete was
    // sent.
    QCOMPARE(a.logged("6 delete \"B        .csv\""), deletions);
    QCOMPARE(a.logged("6 delete"), deletions);
    // The grid is enabled again after every answer.
    QVERIFY(f().StringGrid1->isEnabled());
  }

  // The link goes away while the file list is shown: the port is closed, the
  // list leaves, the dialog offers Connect, and "Receive data" > Connect works
  // with the instrument plugged in again.
  void lostLinkLeavesNothingConnected()
  {
    SimProcess& a = startSim("11111");
    m_w->list({a.path()});
    m_w->pressButton1(1);
    QTRY_COMPARE(listedNames(f().Grid).size(), 3);

    // Stopping the simulator takes its pseudo-terminal away; the window notices on its own, hence
    // QTRY.
    a.stop();
    QTRY_VERIFY(!f().session().port().Connected());
    QTRY_COMPARE(f().StatusBar1->currentMessage(), Lost);
    QCOMPARE(f().session().selectedPort(), NoPortSelected);
    QCOMPARE(listedNames(f().Grid), QStringList());
    QVERIFY(!f().StringGrid1->isEnabled());
    QCOMPARE(m_w->dialog.Button1->text(), QStringLiteral("Connect"));

    // A new simulator with the same serial number stands for the instrument plugged in again, on a
    // new path.
    SimProcess& again = startSim("11111");
    m_w->list({again.path()});
    m_w->receiveData(1);
    // Opening the dialog after the loss raises no message.
    QVERIFY2(m_w->prompts.messages.isEmpty(), qPrintable(m_w->prompts.messages.join('\n')));
    QCOMPARE(m_w->dialog.Button1->text(), QStringLiteral("Connect"));
    m_w->dialog.Button1Click();
    // Connected is checked right after the click, while the list comes in later, hence QTRY on the
    // next line.
    QVERIFY(f().session().port().Connected());
    QTRY_COMPARE(listedNames(f().Grid).size(), 3);
    QVERIFY(f().StringGrid1->isEnabled());
    QVERIFY(m_w->prompts.messages.isEmpty());
  }

  // Every way out of the measurements empties every view, the map views too.
  void leavingMeasurementsEmptiesEveryView_data()
  {
    QTest::addColumn<QString>("way");
    // Each row names one action that leaves the measurements.
    QTest::newRow("Connect to another instrument") << "connect";
    QTest::newRow("Disconnect") << "disconnect";
    QTest::newRow("Synchronize clock") << "clock";
    QTest::newRow("the Return row") << "return";
  }
  void leavingMeasurementsEmptiesEveryView()
  {
    QFETCH(QString, way);
    SimProcess& a = startSim("11111");
    SimProcess& b = startSim("22222");
    m_w->list({a.path(), b.path()});
    m_w->pressButton1(1);
    QTRY_COMPARE(listedNames(f().Grid).size(), 3);
    // M holds the whole 3 x 12 map that the map views need.
    m_w->download("M        .csv");
    f().N23->trigger();  // "Contour 3x12"
    QVERIFY(!f().Analysis().map.empty);
    QVERIFY(!f().Chart3->contour()->contourLines().pieces.isEmpty());
    // The 3 x 12 map gives the surface 13 columns.
    QCOMPARE(f().Chart3->surface()->columns(), 13);
    QVERIFY(!f().Label2->text().isEmpty());
    // Confirms the views are full, so the later viewsEmpty check shows a real change.
    QVERIFY(!m_w->viewsEmpty());

    if (way == "connect") {
      m_w->pressButton1(2);
    } else if (way == "disconnect") {
      // Button1 on the connected instrument's row disconnects it.
      m_w->pressButton1(1);
      QCOMPARE(f().session().selectedPort(), NoPortSelected);
    } else if (way == "clock") {
      m_w->receiveData(1);
      // Button2 is the "Synchronize clock" action of this data row.
      m_w->dialog.Button2Click();
    } else {
      // Row 1 of the measurement grid is the Return row; activating it goes back to the file list.
      f().StringGrid1->selectGridRows(1, 1);
      f().activateGridRow(f().StringGrid1->currentGridRow());
    }
    QVERIFY(m_w->viewsEmpty());
    // Besides the views, the document drops its measurements and origin, the grid shows the
    // file-list header again, N13 is disabled, and the grid's popup menu is PopupMenu2 again.
    QVERIFY(!f().document().hasMeasurements());
    QVERIFY(f().document().origin().empty());
    QVERIFY(f().Grid.isFileListHeader());
    QVERIFY(!f().N13->isEnabled());
    QCOMPARE(f().StringGrid1->popupMenu(), f().PopupMenu2);
    QVERIFY2(m_w->prompts.messages.isEmpty(), qPrintable(m_w->prompts.messages.join('\n')));
  }

  // The device dialog opened and closed over measurements: they can still be
  // edited and saved.
  void saveStaysEnabledAfterTheDeviceDialog()
  {
    QTemporaryDir out;
    const QString path = out.filePath("pipe.csv");
    writeFile(path, {"10:00:00;05,43", "10:00:01;05,50", "10:00:02;05,60"});
    f().openFile(path);
    // N13 is enabled once a file is open from disk.
    QVERIFY(f().N13->isEnabled());

    m_w->receiveData(1);
    QVERIFY(m_w->dialog.isVisible());
    QVERIFY(f().N13->isEnabled());
    // Escape closes the dialog without connecting, so the opened file stays.
    QTest::keyClick(&m_w->dialog, Qt::Key_Escape);
    QVERIFY(!m_w->dialog.isVisible());
    f().StringGrid1->selectGridRows(3, 3);
    f().MenuItem16->trigger();  // "Insert separator"
    // Inserting a separator splits the three readings into two records.
    QCOMPARE(f().Analysis().records, 2);
    QVERIFY(f().N13->isEnabled());
    // N13 is checked both directly and through its menu action.
    QVERIFY(f().N13->menuAction()->isEnabled());

    const QString saved = out.filePath("edited.csv");
    // The scripted prompts hand this path to the save request raised by N131.
    m_w->prompts.saveAnswers << saved;
    f().N131->trigger();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file holds the blank separator line after the first reading, with CR LF endings
    // throughout.
    QCOMPARE(file.readAll(), QByteArray("10:00:00;05,43\r\n              \r\n10:00:01;05,50\r\n"
                                        "10:00:02;05,60\r\n"));
  }
};

// Answers written by hand on a pseudo-terminal.
class TestExchangeAnswers : public QObject {
  Q_OBJECT

  ScriptedPrompts m_prompts;
  // A fixed clock: time moves only through sleep(), so silence limits are reached on demand.
  FixedClock m_clock{QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7))};
  // Declared before the windows, so it is destroyed after them; the windows and the form hold a
  // reference to it.
  std::unique_ptr<MeasurementDocument> m_document;  // outlives the windows
  std::unique_ptr<ProgramWindows> m_windows;
  std::unique_ptr<WindowUnderTest> m_form;
  // The test writes the instrument's answers by hand on this pseudo-terminal.
  PseudoTerminal m_pty;

  // One "name|second cell" string per grid row, header included, so the whole grid can be compared
  // before and after.
  QStringList cells()
  {
    QStringList out;
    for (const GridRow& row : m_form->Grid.rows())
      out << row.cell[0] + u'|' + row.cell[1];
    return out;
  }

  // ZERO.DAT and NEXT.DAT listed, as Connect leaves them.
  void listFiles(WindowUnderTest& form)
  {
    // Opens the session's port on the pseudo-terminal and sends the listing command "4" by hand.
    form.session().port().setBaudRate(br115200);
    form.session().port().setPort(m_pty.terminalPath());
    form.session().port().Open();
    form.session().port().WriteString("4");
    QCOMPARE(m_pty.readFor(1, 2000), QByteArray("4"));
    // Two files of 0,200 each are written back as the instrument's listing answer.
    QVERIFY(m_pty.writeAll(instrument::toWire(instrument::buildListingAnswer(
                               {{instrument::padFileName("ZERO", "DAT"), "0,200"},
                                {instrument::padFileName("NEXT", "DAT"), "0,200"}})),
                           2000));
    // The second listed file's second cell showing up means the whole answer has been read.
    QTRY_COMPARE(form.Grid.cell(2, 1), QStringLiteral("0,200"));
    // The grid is enabled by hand and ZERO.DAT (row 1) is selected.
    form.StringGrid1->setEnabled(true);
    form.StringGrid1->selectGridRows(1, 1);
  }

 private Q_SLOTS:
  void init()
  {
    QString error;
    // Each test gets a new pseudo-terminal.
    QVERIFY2(m_pty.open(&error), qPrintable(error));
    m_prompts = ScriptedPrompts();
    // The form is reset before the windows, and both before the document is replaced, so nothing
    // is left holding a reference to a destroyed document.
    m_form.reset();
    m_windows.reset();
    m_document = std::make_unique<MeasurementDocument>();
    m_windows = std::make_unique<ProgramWindows>(*m_document, m_prompts, m_clock);
    m_form = std::make_unique<WindowUnderTest>(*m_windows);
    m_form->show();
  }
  void cleanup()
  {
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
    m_form.reset();
    m_windows.reset();
    // The terminal closes only after the form and windows that used it.
    m_pty.close();
  }

  // A download whose answer holds no count: said so, and the list stays.
  void answerWithoutCounts_data()
  {
    QTest::addColumn<QByteArray>("answer");
    // After the download command "5" come 300 bytes, all with the high bit set, and then the
    // prompt.
    QByteArray noise("5");
    for (int i = 0; i < 300; ++i)
      noise += static_cast<char>(0x80 | (i * 37 % 128));
    QTest::newRow("noise ending in the prompt") << noise + "Command:";
    // A content answer with no rows; the next one has three empty rows, separators only.
    QTest::newRow("a file without counts")
        << instrument::toWire(instrument::buildContentAnswer("ZERO     .DAT", {}));
    QTest::newRow("separators only")
        << instrument::toWire(instrument::buildContentAnswer("ZERO     .DAT", {{}, {}, {}}));
  }
  void answerWithoutCounts()
  {
    QFETCH(QByteArray, answer);
    listFiles(*m_form);
    const QStringList before = cells();
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    // 15 bytes: "5", the 13-character padded name "ZERO     .DAT", then CR.
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("5ZERO     .DAT\r"));
    QVERIFY(m_pty.writeAll(answer, 2000));
    QTRY_COMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains("ZERO.DAT held no counts"),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(m_form->StatusBar1->currentMessage(),
             QStringLiteral(" The instrument's answer held no counts"));
    // The file list is kept exactly as it was before the download.
    QCOMPARE(cells(), before);
    QVERIFY(!m_form->document().hasMeasurements());
    QVERIFY(m_form->StringGrid1->isEnabled());
    QCOMPARE(m_form->StringGrid1->popupMenu(), m_form->PopupMenu2);
    QVERIFY(!m_form->N13->isEnabled());
    // The failed download does not leave the exchange under way.
    QVERIFY(!m_form->session().exchange().underWay());
  }

  // A deletion the instrument never confirmed may still have been done: the
  // message says so instead of "Nothing was changed".
  void unconfirmedDeletion_data()
  {
    QTest::addColumn<bool>("deleteAll");
    QTest::addColumn<QByteArray>("answer");
    // Each row sets which delete is used and what the instrument sends back; an empty answer sends
    // nothing.
    QTest::newRow("Delete file, no answer") << false << QByteArray();
    QTest::newRow("Delete file, deleted without its prompt")
        << false << QByteArray("6\r\nFile deleted!\r\n");
    QTest::newRow("Delete all, no answer") << true << QByteArray();
  }
  void unconfirmedDeletion()
  {
    QFETCH(bool, deleteAll);
    QFETCH(QByteArray, answer);
    listFiles(*m_form);
    m_prompts.questionAnswers << Answer::Yes;
    // MenuItem23 is "Delete all" and MenuItem22 "Delete file"; both send ZERO.DAT first.
    if (deleteAll)
      m_form->MenuItem23->trigger();
    else
      m_form->MenuItem22->trigger();
    // The delete command is "6" with the padded name and CR, 15 bytes in all.
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("6ZERO     .DAT\r"));
    if (!answer.isEmpty()) {
      QVERIFY(m_pty.writeAll(answer, 2000));
      // When there is an answer, it must reach the receive buffer before the silence check, so the
      // check sees a partial answer rather than none.
      QTRY_VERIFY(!m_form->session().receiveBuffer().isEmpty());
    }
    // Sleeping the fixed clock for the silence limit makes checkSilence report the unconfirmed
    // deletion.
    m_clock.sleep(FileExchange::SilenceLimitMs);
    QVERIFY(m_form->session().exchange().checkSilence());
    QCOMPARE(m_prompts.messages.size(), 1);
    const QString& text = m_prompts.messages[0];
    QVERIFY2(text.contains("The instrument did not confirm the deletion of ZERO.DAT"),
             qPrintable(text));
    QVERIFY2(text.contains("The file may have been deleted."), qPrintable(text));
    QVERIFY2(text.contains("connect again with File > \"Receive data\""), qPrintable(text));
    QVERIFY2(!text.contains("Nothing was changed"), qPrintable(text));
    // Only "Delete all" mentions stopping there.
    QCOMPARE(text.contains("\"Delete all\" stopped there."), deleteAll);
    QVERIFY(m_form->StringGrid1->isEnabled());
  }

  // The question is a real message box: No is its default, Escape sends
  // nothing, Yes sends the deletion.
  void realDeleteQuestion()
  {
    // QtPrompts shows real message boxes, owned by the form's window.
    QtPrompts prompts;
    MeasurementDocument document;
    ProgramWindows windows(document, prompts, m_clock);
    WindowUnderTest form(windows);
    prompts.setOwner(&form.window());
    form.show();
    listFiles(form);

    QString defaultButton;
    QString text;
    // The handler is set before the trigger, because the box appears while trigger() runs and its
    // text is read right after.
    whenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      text = box->text();
      // Mnemonic ampersands are removed before the compare; a box without a default button gives
      // an empty string.
      defaultButton = box->defaultButton() ? box->defaultButton()->text().remove(u'&') : "";
      QTest::keyClick(box, Qt::Key_Escape);
    });
    form.MenuItem22->trigger();
    QCOMPARE(text, QStringLiteral("Delete ZERO.DAT on the instrument? It cannot be recovered."));
    QCOMPARE(defaultButton, QStringLiteral("No"));
    // After Escape, nothing reaches the pseudo-terminal within 100 ms.
    QCOMPARE(m_pty.readFor(1, 100), QByteArray());
    QVERIFY(form.StringGrid1->isEnabled());

    whenModalOpens([](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove(u'&') == QStringLiteral("Yes"))
          b->click();
    });
    form.MenuItem22->trigger();
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("6ZERO     .DAT\r"));
    // The grid is disabled while the deletion is under way.
    QVERIFY(!form.StringGrid1->isEnabled());
  }
};

int main(int argc, char** argv)
{
  // One QApplication serves both test objects.
  QApplication app(argc, argv);
  int status = 0;
  {
    // Each test object is destroyed in its own scope before the next one runs.
    TestExchangeStateWindow t;
    // The OR makes the exit status non-zero when either class has a failure.
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TestExchangeAnswers t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "test_exchange_state_window.moc"
