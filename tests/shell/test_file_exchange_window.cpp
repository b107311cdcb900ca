// The file exchange end to end in the main window: the simulated instrument on
// its pseudo-terminal, Connect from the device dialog, download, the way back
// to the list, deletions, and what the window does when the instrument goes
// silent, sends noise or is unplugged halfway.

#include "common/clock.h"
#include "device/com_port.h"
#include "device/file_exchange.h"
#include "device/instrument_protocol.h"
#include "device/instrument_session.h"
#include "serial_pty.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_com_backend.h"
#include "support/sim_process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

namespace {

const QString Device = QStringLiteral(" RZ-37m  SN00417");

// Three measurement files for the simulated instrument: A with two records of
// 5 and 3 counts, B with 4 counts, C with 1.
void writeFiles(const QString& folder)
{
  const auto write = [&](const QString& name, const QStringList& lines) {
    QFile f(folder + u'/' + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
  };
  write("A.csv",
        {"10:00:00;05,43", "10:00:01;05,50", "10:00:02;-1,25", "10:00:03;12,00", "10:00:04;07,07",
         "              ", "10:05:00;03,30", "10:05:01;03,31", "10:05:02;03,32"});
  write("B.csv", {"11:00:00;01,00", "11:00:01;02,00", "11:00:02;03,00", "11:00:03;04,00"});
  write("C.csv", {"12:00:00;09,99"});
}

QStringList allCells(const MeasurementGrid& grid)
{
  QStringList out;
  for (const GridRow& row : grid.rows())
    out << row.cell[0] + u'|' + row.cell[1];
  return out;
}

using Sim = SimProcess;

// The grid's menu, its range selection and "Save..." show the document's
// mode: the counts' look with measurements, the file list's otherwise.
void verifyLookOf(WindowUnderTest& w, DocumentMode mode)
{
  QCOMPARE(w.document().mode(), mode);
  const bool counts = mode == DocumentMode::Measurements;
  QCOMPARE(w.StringGrid1->popupMenu(), counts ? w.PopupMenu1 : w.PopupMenu2);
  QCOMPARE(w.Grid.rangeSelect(), counts);
  QCOMPARE(w.StringGrid1->selectionMode(),
           counts ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
  QCOMPARE(w.N13->isEnabled(), counts);
}

// What the probe finds of an instrument that answers on `port`.
PortProbeResult instrumentFound(const QString& device, const QString& port)
{
  PortProbeResult found;
  found.device = device;
  found.port = port;
  found.clock = QStringLiteral("03.03.2024  09:05:07");
  found.clockAnswered = true;
  return found;
}

}  // namespace

class TestFileExchangeWindow : public QObject {
  Q_OBJECT

  MainWindowFixture m_window{QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7))};
  ScriptedPrompts& m_prompts = m_window.prompts;
  FixedClock& m_clock = m_window.clock;
  std::unique_ptr<Sim> m_sim;
  QTemporaryDir m_files;

  WindowUnderTest& f() { return m_window.f(); }

  void startSim(const QStringList& faults = {})
  {
    QVERIFY(m_files.isValid());
    writeFiles(m_files.path());
    QStringList args{"--files", m_files.path()};
    for (const QString& fault : faults)
      args << "--fault" << fault;
    m_sim = std::make_unique<Sim>();
    QVERIFY(m_sim->start(args));
  }

  // Connect as the device dialog does, with the simulated instrument listed.
  void connectInstrument()
  {
    pressConnect();
    QVERIFY(f().session().port().Connected());
    QTRY_COMPARE(f().StatusBar1->currentMessage(), connectedStatus());
  }
  void pressConnect()
  {
    QTableWidget* list = f().Form3()->StringGrid1;
    f().Form3()->devices().setResult(0, instrumentFound(Device, m_sim->path()));
    list->setCurrentCell(0, 0);
    f().Form3()->StringGrid1SelectCell(1);
    f().Form3()->Button1Click();
  }

  QString connectedStatus()
  {
    return u' ' + Device + QStringLiteral(", connected on ") + f().session().port().Port();
  }

  void activate(int row)
  {
    f().StringGrid1->selectGridRows(row, row);
    f().activateGridRow(f().StringGrid1->currentGridRow());
  }

  // The window shows the listing of A, B, C, usable.
  void verifyFileListOfThree()
  {
    QCOMPARE(f().Grid.cell(0, 0), QStringLiteral(" File name"));
    QCOMPARE(f().Grid.cell(0, 1), QStringLiteral(" Size, bytes"));
    QCOMPARE(f().Grid.RowCount(), 4);
    QStringList names;
    for (int r = 1; r <= 3; ++r)
      names << f().Grid.cell(r, 0);
    QCOMPARE(names, (QStringList{"A        .csv", "B        .csv", "C        .csv"}));
    QVERIFY(!f().document().hasMeasurements());
    QVERIFY(f().StringGrid1->isEnabled());
    QCOMPARE(f().StringGrid1->popupMenu(), f().PopupMenu2);
    QVERIFY(!f().Grid.rangeSelect());
    QCOMPARE(int(f().session().dialogueState()), 2);
    // Only measurements can be saved; file-list rows would be written as counts.
    QVERIFY(!f().N13->isEnabled());
  }

 private Q_SLOTS:
  void init()
  {
    m_window.start();
    f().session().port().setBaudRate(br115200);  // as the device list's probe leaves it
  }
  void cleanup()
  {
    m_window.stop();
    m_sim.reset();
  }

  void connectShowsTheListing()
  {
    startSim();
    connectInstrument();
    QTRY_COMPARE(f().Grid.RowCount(), 4);
    verifyFileListOfThree();
    int bytes = 0;
    QVERIFY(instrument::sizeInBytes(f().Grid.cell(1, 1), &bytes));
    QCOMPARE(bytes, 27 + 9 * 16 + 2 + 136);  // the size is the length of its answer
    QVERIFY(m_prompts.messages.isEmpty());
  }

  void downloadEntersMeasurementMode()
  {
    startSim();
    connectInstrument();
    QTRY_COMPARE(f().Grid.RowCount(), 4);
    QStringList shown;
    connect(f().StatusBar1, &QStatusBar::messageChanged, this,
            [&](const QString& text) { shown << text; });
    activate(1);
    QCOMPARE(f().StatusBar1->currentMessage().left(14), QStringLiteral(" Loading file:"));
    QCOMPARE(f().session().loadingFileName(), QStringLiteral("A        .csv"));
    QTRY_COMPARE(f().Grid.cell(0, 0), QStringLiteral(" Time"));

    QCOMPARE(f().Grid.RowCount(), 11);
    QCOMPARE(f().Grid.cell(1, 0), QStringLiteral("Return"));
    QCOMPARE(f().Grid.cell(2, 0), QStringLiteral("1) 10:00:00"));
    QCOMPARE(f().Grid.cell(4, 1), QStringLiteral("-1,25"));
    QVERIFY(f().Grid.cell(7, 0).isEmpty() && f().Grid.cell(7, 1).isEmpty());
    QCOMPARE(f().Grid.cell(10, 0), QStringLiteral("9) 10:05:02"));
    QCOMPARE(f().Grid.cell(10, 1), QStringLiteral("03,32"));
    QVERIFY(!f().Grid.isRowHidden(1));
    QCOMPARE(f().Analysis().records, 2);
    QVERIFY(f().document().hasMeasurements());
    // The download's survey record holds what the session knows of it.
    const SurveyRecord& survey = f().document().survey();
    QCOMPARE(survey.value(SurveyKey::Instrument), QStringLiteral("RZ-37m"));
    QCOMPARE(survey.value(SurveyKey::Serial), QStringLiteral("00417"));
    QCOMPARE(survey.value(SurveyKey::InstrumentFile), QStringLiteral("A.csv"));
    QCOMPARE(survey.value(SurveyKey::Measured), QStringLiteral("2024-03-03T09:05:07"));
    QCOMPARE(f().StringGrid1->popupMenu(), f().PopupMenu1);
    QVERIFY(f().N13->isEnabled());
    QCOMPARE(f().StatusBar1->currentMessage(),
             Device + QStringLiteral("\\A        .csv _____  Records count: 2"));

    // Every progress text is a percentage that never passes 100.
    int last = -1;
    for (const QString& text : shown) {
      if (!text.startsWith(QStringLiteral(" Loading file: ")))
        continue;
      QVERIFY2(text.endsWith(u'%'), qPrintable(text));
      const int percent = text.mid(15, text.size() - 16).toInt();
      QVERIFY2(percent >= last && percent <= 100, qPrintable(text));
      last = percent;
    }
    QCOMPARE(last, 100);

    // A count row in measurement mode sends nothing.
    const int reads = m_sim->logged(QStringLiteral("5 read"));
    activate(3);
    QTest::qWait(50);
    QCOMPARE(m_sim->logged(QStringLiteral("5 read")), reads);
    QVERIFY(f().document().hasMeasurements());

    // Enter on the return row reconnects and shows the file list again, also
    // when the device dialog's button reads "Disconnect" for this instrument.
    f().Form3()->StringGrid1SelectCell(1);
    QCOMPARE(f().Form3()->Button1->text(), QStringLiteral("Disconnect"));
    f().StringGrid1->selectGridRows(1, 1);
    f().StringGrid1->setFocus();
    QTest::keyClick(f().StringGrid1, Qt::Key_Return);
    QTRY_COMPARE(f().Grid.cell(0, 0), QStringLiteral(" File name"));
    QTRY_COMPARE(f().Grid.RowCount(), 4);  // the measurements left at once, the list follows
    verifyFileListOfThree();
    QCOMPARE(f().StatusBar1->currentMessage(), connectedStatus());
    QVERIFY(m_prompts.messages.isEmpty());
  }

  void deleteOne()
  {
    startSim();
    connectInstrument();
    QTRY_COMPARE(f().Grid.RowCount(), 4);
    f().StringGrid1->selectGridRows(2, 2);
    m_prompts.questionAnswers << Prompts::Answer::Yes;
    f().MenuItem22->trigger();
    QCOMPARE(f().StatusBar1->currentMessage(), QStringLiteral(" Deleting..."));
    QVERIFY(!f().StringGrid1->isEnabled());
    QTRY_COMPARE(f().Grid.RowCount(), 3);
    QCOMPARE(m_sim->logged(QStringLiteral("6 delete \"B        .csv\"")), 1);
    QCOMPARE(f().Grid.cell(1, 0), QStringLiteral("A        .csv"));
    QCOMPARE(f().Grid.cell(2, 0), QStringLiteral("C        .csv"));
    QVERIFY(f().StringGrid1->isEnabled());
    QCOMPARE(f().StatusBar1->currentMessage(), connectedStatus());
  }

  void deleteAll()
  {
    startSim();
    connectInstrument();
    QTRY_COMPARE(f().Grid.RowCount(), 4);
    const int listings = m_sim->logged(QStringLiteral("4 directory"));
    m_prompts.questionAnswers << Prompts::Answer::Yes;
    f().MenuItem23->trigger();
    QCOMPARE(m_prompts.questions.size(), 1);
    QCOMPARE(m_prompts.questions[0].text,
             QStringLiteral("Delete all 3 files on the instrument? They cannot be recovered."));
    QCOMPARE(m_prompts.questions[0].defaultButton, Prompts::Answer::No);
    QTRY_COMPARE(m_sim->logged(QStringLiteral("4 directory, 0 file(s)")), 1);
    QTRY_COMPARE(f().Grid.RowCount(), 32);
    QCOMPARE(m_sim->logged(QStringLiteral("6 delete")), 3);
    QCOMPARE(m_sim->logged(QStringLiteral("6 delete \"A        .csv\"")), 1);
    QCOMPARE(m_sim->logged(QStringLiteral("6 delete \"B        .csv\"")), 1);
    QCOMPARE(m_sim->logged(QStringLiteral("6 delete \"C        .csv\"")), 1);
    QCOMPARE(m_sim->logged(QStringLiteral("4 directory")), listings + 3);
    QCOMPARE(int(f().session().dialogueState()), 2);
    QVERIFY(f().StringGrid1->isEnabled());
    for (int r = 1; r < 32; ++r)
      QVERIFY(f().Grid.cell(r, 0).isEmpty() && f().Grid.cell(r, 1).isEmpty());

    // "Delete all" on the empty list sends nothing and keeps the window usable.
    f().MenuItem23->trigger();
    QTest::qWait(50);
    QCOMPARE(m_sim->logged(QStringLiteral("6 delete")), 3);
    QVERIFY(f().StringGrid1->isEnabled());
    QCOMPARE(int(f().session().dialogueState()), 2);
  }

  // Whatever brings counts in or takes them away, the look changes with the
  // document's mode and only then: a download under way still shows the list.
  void theLookFollowsTheMode()
  {
    startSim();
    struct Step {
      const char* what;
      std::function<void()> act;
      DocumentMode mode;
    };
    const auto listOfThree = [&] {
      QTRY_COMPARE(f().Grid.RowCount(), 4);
      QCOMPARE(f().Grid.cell(0, 0), FileNameHeader);
    };
    const Step steps[] = {
        {"start", [] {}, DocumentMode::Empty},
        {"Connect",
         [&] {
           connectInstrument();
           listOfThree();
         },
         DocumentMode::FileList},
        {"download requested",
         [&] {
           activate(1);
           QVERIFY(f().session().exchange().underWay());
           QVERIFY(f().Grid.isFileListHeader());
         },
         DocumentMode::FileList},
        {"download in", [&] { QTRY_COMPARE(f().Grid.cell(0, 0), QStringLiteral(" Time")); },
         DocumentMode::Measurements},
        {"Return",
         [&] {
           activate(1);
           listOfThree();
         },
         DocumentMode::FileList},
        {"file opened", [&] { f().openFile(QStringLiteral(RZ37M_FIXTURES "/hand_written.csv")); },
         DocumentMode::Measurements},
        // Opening the file ended the link: Connect makes it anew.
        {"Connect over the file",
         [&] {
           pressConnect();
           listOfThree();
         },
         DocumentMode::FileList},
        {"Disconnect",
         [&] {
           pressConnect();
           QVERIFY(!f().session().port().Connected());
           QVERIFY(f().Grid.cell(1, 0).isEmpty());
         },
         DocumentMode::FileList},
    };
    for (const Step& step : steps) {
      step.act();
      verifyLookOf(f(), step.mode);
      if (QTest::currentTestFailed())
        QFAIL(step.what);
    }
    QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
  }

  // An answer that stops short: the grid and status come back as they were
  // before the request, with a message saying what to do.
  void answerThatStopsShort_data()
  {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("download");
    QTest::newRow("download without its prompt") << "no-prompt" << true;
    QTest::newRow("deletion without its prompt") << "no-prompt" << false;
    QTest::newRow("noise instead of the file") << "garbage" << true;
  }
  void answerThatStopsShort()
  {
    QFETCH(QString, fault);
    QFETCH(bool, download);
    startSim({fault});
    // The listing the instrument would have sent, put in place as Connect leaves it.
    f().session().port().setPort(m_sim->path());
    f().session().port().Open();
    f().Grid.replaceRows({{{" File name", " Size, bytes"}},
                          {{"A        .csv", "0,309"}},
                          {{"B        .csv", "0,245"}}});
    f().StringGrid1->setEnabled(true);
    f().StatusBar1->showMessage(QStringLiteral(" connected"));
    const QStringList rowsBefore = allCells(f().Grid);

    f().StringGrid1->selectGridRows(1, 1);
    m_prompts.questionAnswers << Prompts::Answer::Yes;
    if (download)
      f().activateGridRow(f().StringGrid1->currentGridRow());
    else
      f().MenuItem22->trigger();
    QTRY_VERIFY(!f().session().receiveBuffer().isEmpty());
    QTest::qWait(20);
    QVERIFY(m_prompts.messages.isEmpty());

    m_clock.sleep(FileExchange::SilenceLimitMs - 1);
    QVERIFY(!f().session().exchange().checkSilence());
    m_clock.sleep(1);
    QVERIFY(f().session().exchange().checkSilence());

    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("Receive data")),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(f().StatusBar1->currentMessage(), QStringLiteral(" The instrument did not answer"));
    QCOMPARE(allCells(f().Grid), rowsBefore);
    QVERIFY(!f().document().hasMeasurements());
    QVERIFY(f().StringGrid1->isEnabled());
    QCOMPARE(f().StringGrid1->popupMenu(), f().PopupMenu2);
    QVERIFY(!f().Grid.rangeSelect());
    QCOMPARE(int(f().session().dialogueState()), 2);
    QVERIFY(f().session().receiveBuffer().isEmpty());
    QVERIFY(!f().session().exchange().underWay());
  }

  // Noise in answer to Connect's listing request: said after ten seconds.
  void noiseAfterConnect()
  {
    startSim({"garbage"});
    pressConnect();
    QTRY_VERIFY(!f().session().receiveBuffer().isEmpty());
    m_clock.sleep(FileExchange::SilenceLimitMs);
    QVERIFY(f().session().exchange().checkSilence());
    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("file list")),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(f().StatusBar1->currentMessage(), QStringLiteral(" The instrument did not answer"));
    QVERIFY(f().StringGrid1->isEnabled());
    QVERIFY(f().session().receiveBuffer().isEmpty());
  }

  // The link drops halfway through a download: the port is closed, nothing
  // is connected any more, and the lost instrument's list leaves the grid.
  void unplugMidDownload()
  {
    startSim({"drop"});
    connectInstrument();
    QTRY_COMPARE(f().Grid.RowCount(), 4);
    activate(1);
    QTRY_VERIFY(!f().session().port().Connected());
    QTRY_COMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("lost during the download of A")),
             qPrintable(m_prompts.messages[0]));
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("file list was taken off")),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(f().session().selectedPort(), NoPortSelected);
    QCOMPARE(f().Grid.cell(0, 0), FileNameHeader);
    QVERIFY(f().Grid.cell(1, 0).isEmpty());
    QVERIFY(!f().document().hasMeasurements());
    QVERIFY(!f().StringGrid1->isEnabled());
    QCOMPARE(f().StringGrid1->popupMenu(), f().PopupMenu2);
    QVERIFY(f().StatusBar1->currentMessage().contains(QStringLiteral("lost")));
    f().Form3()->StringGrid1SelectCell(1);
    QCOMPARE(f().Form3()->Button1->text(), QStringLiteral("Connect"));

    // Nothing is left to request.
    activate(1);
    QCOMPARE(m_prompts.messages.size(), 1);
  }
};

// Answers the simulator does not give, written by hand on a pseudo-terminal.
class TestCraftedAnswers : public QObject {
  Q_OBJECT

  MainWindowFixture m_window{QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7))};
  ScriptedPrompts& m_prompts = m_window.prompts;
  FixedClock& m_clock = m_window.clock;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
  PseudoTerminal m_pty;

  // ZERO.DAT of this size listed first, then the others.
  void listFile(const QString& size, const QVector<instrument::FileEntry>& others = {})
  {
    m_form->session().port().setPort(m_pty.terminalPath());
    m_form->session().port().Open();
    m_form->session().port().WriteString("4");
    QCOMPARE(m_pty.readFor(1, 2000), QByteArray("4"));
    const QVector<instrument::FileEntry> files =
        QVector<instrument::FileEntry>{{instrument::padFileName("ZERO", "DAT"), size}} + others;
    QVERIFY(m_pty.writeAll(instrument::toWire(instrument::buildListingAnswer(files)), 2000));
    QTRY_COMPARE(m_form->Grid.cell(1, 1), size);
    m_form->StringGrid1->setEnabled(true);
    m_form->StringGrid1->selectGridRows(1, 1);
  }

 private Q_SLOTS:
  void init()
  {
    QString error;
    QVERIFY2(m_pty.open(&error), qPrintable(error));
    m_window.start();
    m_form->session().port().setBaudRate(br115200);
  }
  void cleanup()
  {
    m_window.stop();
    m_pty.close();
  }

  // A listed size of zero: the progress counts bytes, nothing divides by zero.
  void zeroSizeShowsBytes()
  {
    listFile(QStringLiteral("0"));
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("5ZERO     .DAT\r"));
    // The progress goes with the download, whatever the status bar says meanwhile.
    m_form->StatusBar1->clearMessage();
    const QByteArray answer = instrument::toWire(
        instrument::buildContentAnswer("ZERO     .DAT", {{{"12:30:05", "-1.25"}}}));
    QVERIFY(m_pty.writeAll(answer.left(100), 2000));
    QTRY_COMPARE(m_form->StatusBar1->currentMessage(), QStringLiteral(" Loading file: 100 bytes"));
    QVERIFY(m_pty.writeAll(answer.mid(100), 2000));
    QTRY_COMPARE(m_form->Grid.cell(2, 0), QStringLiteral("1) 12:30:05"));
    QCOMPARE(m_form->Grid.cell(2, 1), QStringLiteral("-1,25"));
    QCOMPARE(m_form->Grid.RowCount(), 3);
  }

  // A size that is not a number: nothing at all is sent.
  void unreadableSizeSendsNothing()
  {
    listFile(QStringLiteral("1.234"));
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY(m_prompts.messages[0].contains(QStringLiteral("1.234")));
    QCOMPARE(m_pty.readFor(1, 50), QByteArray());
    QVERIFY(!m_form->document().hasMeasurements());
  }

  // A deletion the instrument refuses: its words are shown, the list is usable.
  void refusedDeletion()
  {
    listFile(QStringLiteral("0,200"));
    const QStringList before = allCells(m_form->Grid);
    m_prompts.questionAnswers << Prompts::Answer::Yes;
    m_form->MenuItem22->trigger();
    QVERIFY(!m_form->StringGrid1->isEnabled());
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("6ZERO     .DAT\r"));
    QVERIFY(m_pty.writeAll("6\r\nFile not found!\r\nCommand:", 2000));
    QTRY_COMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("\"File not found!\"")),
             qPrintable(m_prompts.messages[0]));
    QVERIFY(m_form->StringGrid1->isEnabled());
    QCOMPARE(allCells(m_form->Grid), before);
    QCOMPARE(int(m_form->session().dialogueState()), 2);
  }

  // An instrument that never answers Connect's "4" is reported after ten
  // seconds, and the window is usable again.
  void silenceAfterConnect()
  {
    QTableWidget* list = m_form->Form3()->StringGrid1;
    m_form->Form3()->devices().setResult(
        0, instrumentFound(QStringLiteral(" RZ-37m  SN00417"), m_pty.terminalPath()));
    list->setCurrentCell(0, 0);
    m_form->Form3()->StringGrid1SelectCell(1);
    m_form->Form3()->Button1Click();
    QCOMPARE(m_pty.readFor(1, 2000), QByteArray("4"));
    QVERIFY(m_form->session().exchange().underWay());

    m_clock.sleep(FileExchange::SilenceLimitMs);
    QVERIFY(m_form->session().exchange().checkSilence());
    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("file list")),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(m_form->StatusBar1->currentMessage(),
             QStringLiteral(" The instrument did not answer"));
    QVERIFY(m_form->StringGrid1->isEnabled());
  }

  // Connect in the middle of "Delete all" ends it: the listing that follows
  // deletes nothing more.
  void connectEndsDeleteAll()
  {
    listFile(QStringLiteral("0,200"), {{instrument::padFileName("NEXT", "DAT"), "0,200"}});
    m_prompts.questionAnswers << Prompts::Answer::Yes;
    m_form->MenuItem23->trigger();
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("6ZERO     .DAT\r"));
    QVERIFY(
        m_pty.writeAll(instrument::toWire(instrument::buildDeletionAnswer("ZERO     .DAT")), 2000));
    QByteArray sent;
    QTRY_VERIFY((sent += m_pty.readAvailable()) == "4");
    QCOMPARE(int(m_form->session().dialogueState()), 0);

    // What Connect does: ends the exchange, enables the grid, empties the buffer.
    m_form->session().endExchange();
    m_form->StringGrid1->setEnabled(true);
    const QString other = instrument::padFileName("OTHER", "DAT");
    QVERIFY(m_pty.writeAll(
        instrument::toWire(instrument::buildListingAnswer({{other, QStringLiteral("0,300")}})),
        2000));
    QTRY_COMPARE(m_form->Grid.cell(1, 0), other);
    QTest::qWait(20);
    QCOMPARE(m_pty.readAvailable(), QByteArray());
    QCOMPARE(int(m_form->session().dialogueState()), 2);
    QCOMPARE(m_form->Grid.cell(0, 0), QStringLiteral(" File name"));
    QVERIFY(m_form->StringGrid1->isEnabled());
  }

  // A file opened while a download is awaited ends the download: the silence
  // later puts nothing back over the opened data, says nothing, and a count
  // row of the file sends nothing to the instrument.
  void openingAFileEndsTheDownload()
  {
    listFile(QStringLiteral("0,200"));
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("5ZERO     .DAT\r"));
    QVERIFY(m_form->session().exchange().underWay());

    m_form->openFile(QStringLiteral(RZ37M_FIXTURES "/hand_written.csv"));
    const QStringList loaded = allCells(m_form->Grid);
    QCOMPARE(m_form->Grid.cell(2, 1), QStringLiteral("05,43"));
    m_clock.sleep(FileExchange::SilenceLimitMs);
    QVERIFY(!m_form->session().exchange().checkSilence());
    QVERIFY(m_prompts.messages.isEmpty());
    QCOMPARE(allCells(m_form->Grid), loaded);
    QVERIFY(m_form->document().hasMeasurements());
    QCOMPARE(m_form->StringGrid1->popupMenu(), m_form->PopupMenu1);
    QVERIFY(m_form->N13->isEnabled());

    m_form->StringGrid1->selectGridRows(2, 2);
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_pty.readFor(1, 50), QByteArray());
    QCOMPARE(allCells(m_form->Grid), loaded);
  }

  // The line fails halfway through sending a request (an adapter pulled while
  // the name goes out): the user is told the instrument could not be reached
  // and the file list stays as it was.
  void writeFailsMidRequest()
  {
    listFile(QStringLiteral("0,200"));
    const QStringList before = allCells(m_form->Grid);
    m_form->session().port().Close();
    auto* backend = new ScriptedComBackend;
    backend->failWritesAfter(1, EIO);  // the "5" goes, the name does not
    m_form->session().port().setBackend(std::unique_ptr<ComPortBackend>(backend));
    m_form->session().port().Open();
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_pty.readFor(1, 2000), QByteArray("5"));
    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("could not be reached")),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(m_form->StatusBar1->currentMessage(),
             QStringLiteral(" Connection to the instrument lost"));
    QCOMPARE(allCells(m_form->Grid), before);
    QVERIFY(!m_form->document().hasMeasurements());
    QVERIFY(!m_form->session().exchange().underWay());
    QCOMPARE(m_form->StringGrid1->popupMenu(), m_form->PopupMenu2);
  }

  // A download keeps the file list's look while it is under way; one that
  // fails leaves it, and only counts that arrive bring the counts' look.
  void aDownloadShowsTheListUntilItsCounts_data()
  {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("counts");
    QTest::newRow("the counts") << instrument::toWire(instrument::buildContentAnswer(
                                       "ZERO     .DAT", {{{"12:30:05", "05.43"}}}))
                                << true;
    QTest::newRow("a damaged count")
        << instrument::toWire(instrument::buildContentAnswer(
               "ZERO     .DAT", {{{"12:30:05", "05.43"}, {"12:30:06", "0x.?3"}}}))
        << false;
    QTest::newRow("silence") << QByteArray() << false;
  }
  void aDownloadShowsTheListUntilItsCounts()
  {
    QFETCH(QByteArray, answer);
    QFETCH(bool, counts);
    listFile(QStringLiteral("0,200"));
    verifyLookOf(*m_form, DocumentMode::Empty);
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_pty.readFor(15, 2000), QByteArray("5ZERO     .DAT\r"));
    QVERIFY(m_form->session().exchange().underWay());
    verifyLookOf(*m_form, DocumentMode::Empty);

    if (answer.isEmpty()) {
      m_clock.sleep(FileExchange::SilenceLimitMs);
      QVERIFY(m_form->session().exchange().checkSilence());
    } else {
      QVERIFY(m_pty.writeAll(answer, 2000));
    }
    QTRY_VERIFY(!m_form->session().exchange().underWay());
    QCOMPARE(m_prompts.messages.size(), counts ? 0 : 1);
    verifyLookOf(*m_form, counts ? DocumentMode::Measurements : DocumentMode::Empty);
  }

  // A content answer with a count that is no number never reaches the grid.
  void damagedContentKeepsTheList()
  {
    listFile(QStringLiteral("0,200"));
    const QStringList before = allCells(m_form->Grid);
    m_form->activateGridRow(m_form->StringGrid1->currentGridRow());
    QCOMPARE(m_pty.readFor(15, 2000).size(), 15);
    QVERIFY(m_pty.writeAll(instrument::toWire(instrument::buildContentAnswer(
                               "ZERO     .DAT", {{{"12:30:05", "05.43"}, {"12:30:06", "0x.?3"}}})),
                           2000));
    QTRY_COMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("count 2")),
             qPrintable(m_prompts.messages[0]));
    QCOMPARE(allCells(m_form->Grid), before);
    QVERIFY(!m_form->document().hasMeasurements());
    QCOMPARE(m_form->StringGrid1->popupMenu(), m_form->PopupMenu2);
  }
};

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  int status = 0;
  {
    TestFileExchangeWindow t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TestCraftedAnswers t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "test_file_exchange_window.moc"
