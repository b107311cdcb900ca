// The instrument session over a real pseudo-terminal, with the simulated
// instrument behind it: the listing, a download with where it came from,
// deletions, the clock setting, a cable pulled mid-download and a silent port;
// and the device list's status of each kind of port.

#include "data/data_origin.h"
#include "device/com_port.h"
#include "device/device_list_model.h"
#include "device/instrument_session.h"
#include "support/settling_clock.h"
#include "support/sim_process.h"
#include "support/test_pty.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(PortProbeResult)

namespace {

const QString Device = QStringLiteral(" RZ-37m  SN00417");
const QDateTime Now(QDate(2024, 3, 3), QTime(9, 5, 7));

void writeFile(const QString& folder, const QString& name, const QStringList& lines)
{
  QFile f(folder + u'/' + name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

QStringList names(const QVector<instrument::FileEntry>& files)
{
  QStringList out;
  for (const instrument::FileEntry& file : files)
    out << unpaddedFileName(file.name);
  return out;
}

}  // namespace

// How long a probe waits for the simulator, another process, to begin an
// answer; only the silent line costs it.
constexpr int SlowAnswerMs = 1000;

class TestInstrumentSession : public QObject {
  Q_OBJECT

  SettlingClock m_clock{Now};
  std::unique_ptr<InstrumentSession> m_session;
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<QTemporaryDir> m_files;

  InstrumentSession& s() { return *m_session; }

  // The simulated instrument with A (two records, 3 counts) and B (2 counts).
  void startSim(const QStringList& faults = {})
  {
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    writeFile(m_files->path(), "A.csv",
              {"10:00:00;05,43", "10:00:01;05,50", "              ", "10:05:00;-3,30"});
    writeFile(m_files->path(), "B.csv", {"11:00:00;01,00", "11:00:01;02,00"});
    QStringList args{"--files", m_files->path(), "--quiet"};
    for (const QString& fault : faults)
      args << "--fault" << fault;
    m_sim = std::make_unique<SimProcess>();
    QVERIFY(m_sim->start(args));
  }

  // Connects and waits for the listing Connect asks for.
  QVector<instrument::FileEntry> connectAndList(const QString& port)
  {
    QSignalSpy listed(m_session.get(), &InstrumentSession::listingArrived);
    const QString failure = s().connectTo(port, Device);
    if (!failure.isEmpty())
      qWarning("%s", qPrintable(failure));
    if (!QTest::qWaitFor([&] { return !listed.isEmpty(); }, 5000)) {
      qWarning("no listing");
      return {};
    }
    return listed.takeFirst().at(0).value<QVector<instrument::FileEntry>>();
  }

  // The listing the next deletion or "Delete all" ends with.
  QVector<instrument::FileEntry> lastListing(QSignalSpy& listed, int timeoutMs = 10000)
  {
    if (!QTest::qWaitFor([&] { return !s().exchange().underWay(); }, timeoutMs))
      return {};
    if (listed.isEmpty())
      return {};
    return listed.last().at(0).value<QVector<instrument::FileEntry>>();
  }

 private slots:
  void initTestCase()
  {
    qRegisterMetaType<QVector<instrument::FileEntry>>();
    qRegisterMetaType<DataOrigin>();
  }
  void init()
  {
    m_session = std::make_unique<InstrumentSession>(m_clock);
    m_clock.port = &s().port();
    m_clock.firstAnswerWaitMs = 0;
  }
  void cleanup()
  {
    m_clock.port = nullptr;
    m_session.reset();
    m_sim.reset();
  }

  // The listing, then a file's counts with the instrument, port, file name
  // and time they came from; the progress ends at the listed size.
  void listingAndDownload()
  {
    startSim();
    const QVector<instrument::FileEntry> files = connectAndList(m_sim->path());
    QCOMPARE(names(files), QStringList({"A.csv", "B.csv"}));
    QCOMPARE(s().identity().model, QStringLiteral("RZ-37m"));
    QCOMPARE(s().identity().serialNumber, QStringLiteral("00417"));
    QCOMPARE(s().selectedPort(), m_sim->path());

    QSignalSpy arrived(m_session.get(), &InstrumentSession::fileArrived);
    QSignalSpy progress(m_session.get(), &InstrumentSession::progress);
    QVERIFY(s().requestFile(files[0].name, files[0].size));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
    const auto origin = arrived[0][0].value<DataOrigin>();
    QCOMPARE(origin.model, QStringLiteral("RZ-37m"));
    QCOMPARE(origin.serialNumber, QStringLiteral("00417"));
    QCOMPARE(origin.port, m_sim->path());
    QCOMPARE(origin.fileName(), QStringLiteral("A.csv"));
    QCOMPARE(origin.received, m_clock.now());
    const QVector<GridRow> rows = s().takeRows();
    QStringList counts;
    for (qsizetype r = 2; r < rows.size(); ++r)
      counts << rows[r].cell[1];
    QCOMPARE(counts, QStringList({"05,43", "05,50", "", "-3,30"}));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last()[0].toLongLong(), progress.last()[1].toLongLong());
    QVERIFY(!s().exchange().underWay());
  }

  // One deletion is followed by the listing without the file, and the list
  // is usable again.
  void deleteOne()
  {
    startSim();
    const QVector<instrument::FileEntry> files = connectAndList(m_sim->path());
    QCOMPARE(files.size(), 2);
    QSignalSpy listed(m_session.get(), &InstrumentSession::listingArrived);
    QSignalSpy deleted(m_session.get(), &InstrumentSession::deleted);
    QVERIFY(s().deleteFile(files[1].name, int(files.size()) + 1));
    QCOMPARE(names(lastListing(listed)), QStringList({"A.csv"}));
    QCOMPARE(deleted.size(), 1);
    QVERIFY(deleted[0][0].toBool());
  }

  // "Delete all" deletes, lists, deletes the first file listed, until the
  // instrument lists nothing; only the last listing is the one the user sees.
  void deleteAll()
  {
    startSim();
    const QVector<instrument::FileEntry> files = connectAndList(m_sim->path());
    QCOMPARE(files.size(), 2);
    QSignalSpy listed(m_session.get(), &InstrumentSession::listingArrived);
    QSignalSpy deleted(m_session.get(), &InstrumentSession::deleted);
    QVERIFY(s().deleteAll(files[0].name, int(files.size()) + 1));
    QVERIFY(lastListing(listed).isEmpty());
    QCOMPARE(listed.size(), 2);
    QCOMPARE(names(listed[0][0].value<QVector<instrument::FileEntry>>()), QStringList({"B.csv"}));
    QVERIFY(!listed[0][1].toBool());  // a step: not shown as the file list
    QVERIFY(listed[1][1].toBool());
    QCOMPARE(deleted.size(), 2);
    QVERIFY(!deleted[0][0].toBool());
    QVERIFY(deleted[1][0].toBool());  // usable again once all are gone
    QCOMPARE(int(s().dialogueState()), int(Idle));
  }

  // The clocks are set to the computer's time: the probe after reads it back.
  void clockSetting()
  {
    // The probes wait for the simulator's answers, however busy the machine.
    m_clock.firstAnswerWaitMs = SlowAnswerMs;
    startSim();
    DeviceListModel list;
    s().probe(list, {m_sim->path()});
    QCOMPARE(list.row(0).status, PortStatus::Found);
    QVERIFY(!list.row(0).clockText.startsWith(QStringLiteral("03.03.2024  09:05")));

    QCOMPARE(s().setClocks(list.ports()), QString());
    s().probe(list, {m_sim->path()});
    QCOMPARE(list.row(0).status, PortStatus::Found);
    QVERIFY2(list.row(0).clockText.startsWith(QStringLiteral("03.03.2024  09:05:")),
             qPrintable(list.row(0).clockText));
    QVERIFY(!s().port().Connected());
  }

  // The cable pulled halfway through a download: the link is reported lost
  // while the download was under way, the port is closed and nothing is
  // connected any more; the caller's view is put back.
  void cablePulledMidDownload()
  {
    startSim({"drop"});
    const QVector<instrument::FileEntry> files = connectAndList(m_sim->path());
    QVERIFY(!files.isEmpty());
    bool viewBack = false;
    s().setSnapshot([&] { return [&] { viewBack = true; }; });
    QSignalSpy lost(m_session.get(), &InstrumentSession::linkLost);
    QSignalSpy failed(m_session.get(), &InstrumentSession::failed);
    QVERIFY(s().requestFile(files[0].name, files[0].size));
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
    QCOMPARE(lost[0][0].toString(), m_sim->path());
    QVERIFY(lost[0][1].toBool());
    QVERIFY2(lost[0][2].toString().startsWith(QStringLiteral("the download of A")),
             qPrintable(lost[0][2].toString()));
    QVERIFY(viewBack);
    QVERIFY(!s().port().Connected());
    QVERIFY(!s().linked());
    QVERIFY(!s().exchange().underWay());
    QVERIFY(failed.isEmpty());
  }

  // A port nobody answers on: after the silence limit the listing fails as
  // unanswered, and the caller's view is put back.
  void silentPort()
  {
    auto pty = newTerminal();
    bool viewBack = false;
    s().setSnapshot([&] { return [&] { viewBack = true; }; });
    QSignalSpy failed(m_session.get(), &InstrumentSession::failed);
    QCOMPARE(s().connectTo(pty->terminalPath(), Device), QString());
    QCOMPARE(pty->readFor(1, 2000), QByteArray("4"));
    QVERIFY(s().exchange().underWay());
    m_clock.advance(FileExchange::SilenceLimitMs - 1);
    QVERIFY(!s().exchange().checkSilence());
    m_clock.advance(1);
    QVERIFY(s().exchange().checkSilence());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].value<InstrumentSession::Failure>(),
             InstrumentSession::Failure::NoAnswer);
    QVERIFY2(failed[0][1].toString().contains(QStringLiteral("did not answer the file list")),
             qPrintable(failed[0][1].toString()));
    QVERIFY(viewBack);
    QVERIFY(!s().exchange().underWay());
    QVERIFY(s().linked());  // a silent instrument is still the one connected
  }

  // A port that cannot be opened is reported with the system's reason and
  // nothing is connected.
  void refusedPort()
  {
    const QString failure = s().connectTo(QStringLiteral("/nonexistent/ttyUSB9"), Device);
    QVERIFY(!failure.isEmpty());
    QVERIFY(!s().linked());
    QVERIFY(!s().port().Connected());
  }

  // What probing finds on each kind of port, as status values: an answering
  // instrument, a silent line, a missing device; and what may be done with it.
  void deviceListStatuses()
  {
    // The probes wait for the simulator's answers, however busy the machine.
    m_clock.firstAnswerWaitMs = SlowAnswerMs;
    startSim();
    auto silent = newTerminal();
    const QString missing = QStringLiteral("/nonexistent/ttyUSB9");
    DeviceListModel list;
    QSignalSpy changed(&list, &DeviceListModel::changed);
    s().probe(list, {m_sim->path(), silent->terminalPath(), missing});
    QVERIFY(!changed.isEmpty());
    QCOMPARE(list.rowCount(), 3);

    const DeviceRow found = list.row(0);
    QCOMPARE(found.status, PortStatus::Found);
    QCOMPARE(found.model, QStringLiteral("RZ-37m"));
    QCOMPARE(found.serialNumber, QStringLiteral("00417"));
    QCOMPARE(found.port, m_sim->path());
    QVERIFY(found.connectable);

    const DeviceRow quiet = list.row(1);
    QCOMPARE(quiet.status, PortStatus::NoAnswer);
    QCOMPARE(quiet.clockText, NoAnswerText);
    QVERIFY(!quiet.connectable);

    const DeviceRow gone = list.row(2);
    QCOMPARE(gone.status, PortStatus::Failed);
    QVERIFY(!gone.detail.isEmpty());
    QVERIFY(!gone.connectable);
    QVERIFY(gone.port.isEmpty());  // nothing reached: nothing shown

    // A silent instrument would keep its old time: the clocks are not set.
    QVERIFY(!list.clockSettingAllowed());
    QCOMPARE(list.ports(), QStringList({m_sim->path(), silent->terminalPath()}));

    // Probed again with the silent line gone, the list is only what is there.
    s().probe(list, {m_sim->path()});
    QCOMPARE(list.rowCount(), 1);
    QVERIFY(list.clockSettingAllowed());
    s().probe(list, {});
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(!list.clockSettingAllowed());
  }

  // The status a probe result gives a row, and whether the row can be connected.
  void statusOfResults_data()
  {
    QTest::addColumn<PortProbeResult>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("connectable");

    PortProbeResult found;
    found.device = Device;
    found.port = QStringLiteral("/dev/ttyUSB0");
    found.clock = QStringLiteral("03.03.2024  09:05:07");
    found.clockAnswered = true;
    QTest::newRow("instrument") << found << int(PortStatus::Found) << true;

    PortProbeResult unknown = found;
    unknown.device = UnknownDeviceText;
    QTest::newRow("unknown model, clock answered") << unknown << int(PortStatus::Found) << true;

    PortProbeResult silent = found;
    silent.clock = NoAnswerText;
    silent.clockAnswered = false;
    QTest::newRow("silent") << silent << int(PortStatus::NoAnswer) << false;

    PortProbeResult busy = found;
    busy.inUse = true;
    busy.device = PortInUseText;
    busy.clock = CloseOtherProgramText;
    busy.clockAnswered = false;
    QTest::newRow("in use") << busy << int(PortStatus::InUse) << false;

    PortProbeResult held = busy;
    held.device = QStringLiteral(" Port in use by cat, process 4321");
    held.holders = {PortHolder{4321, QStringLiteral("cat")}};
    QTest::newRow("held by a named program") << held << int(PortStatus::InUse) << false;

    PortProbeResult refused = found;
    refused.accessDenied = true;
    refused.device = NoPermissionText;
    refused.clock = QStringLiteral("Join group dialout");
    refused.clockAnswered = false;
    // Connect is allowed: it says why the port is refused and what to do.
    QTest::newRow("refused") << refused << int(PortStatus::NoPermission) << true;

    PortProbeResult failedEarly;
    failedEarly.failure = QStringLiteral("COM Port Error: ...");
    QTest::newRow("failed before any cell") << failedEarly << int(PortStatus::Failed) << false;
  }
  void statusOfResults()
  {
    QFETCH(PortProbeResult, result);
    QFETCH(int, status);
    QFETCH(bool, connectable);
    DeviceListModel list;
    list.setResult(0, result);
    QCOMPARE(int(list.row(0).status), status);
    QCOMPARE(list.row(0).connectable, connectable);
    QCOMPARE(list.row(0).deviceText, result.device.value_or(QString()));
  }

  // A probe that reaches nothing keeps what the row showed: an instrument
  // listed before can still be connected, and its texts stay.
  void failedProbeKeepsTheRow()
  {
    PortProbeResult found;
    found.device = Device;
    found.port = QStringLiteral("/dev/ttyUSB0");
    found.clock = QStringLiteral("03.03.2024  09:05:07");
    found.clockAnswered = true;
    PortProbeResult failed;
    failed.failure = QStringLiteral("COM Port Error: ...");
    DeviceListModel list;
    list.setResult(0, found);
    list.setResult(0, failed);
    const DeviceRow row = list.row(0);
    QCOMPARE(row.status, PortStatus::Failed);
    QCOMPARE(row.detail, failed.failure);
    QCOMPARE(row.deviceText, Device);
    QCOMPARE(row.port, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(row.connectable);
  }
};

QTEST_GUILESS_MAIN(TestInstrumentSession)
#include "test_instrument_session.moc"
