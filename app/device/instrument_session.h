#pragma once
// The link to one instrument: the serial port, the exchange under way with its
// receive buffer and "Delete all" steps, and which instrument is connected on
// which port. Windows ask it for a listing, a file, a deletion or the clock
// setting, and show what it reports; it never touches a widget.

#include "data/data_origin.h"
#include "data/measurement_grid.h"
#include "device/file_exchange.h"
#include "device/instrument_protocol.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class Clock;
class DeviceListModel;
class TComPort;

inline const QString NoPortSelected = QStringLiteral("No port selected");

// The instrument connected now, as the device list named it when Connect was
// pressed; the list's current row may since show another one.
struct InstrumentIdentity {
  QString deviceText;  // " RZ-37m  SN00417"
  QString model;
  QString serialNumber;
  QString port;
};

class InstrumentSession : public QObject {
  Q_OBJECT
 public:
  using Request = FileExchange::Request;
  // Why a request came to nothing. Every kind comes with a detail text that
  // says what happened and what to do.
  enum class Failure {
    NoAnswer,      // nothing (more) arrived within the silence limit
    Unreadable,    // the answer could not be read
    Damaged,       // a downloaded count does not hold a number
    NoCounts,      // a downloaded file held no counts
    LinkFailed,    // a write to the instrument failed
    PortRefused,   // the port could not be opened
    BadListedSize  // the listed size of a file is not a number
  };
  Q_ENUM(Failure)

  explicit InstrumentSession(Clock& clock, QObject* parent = nullptr);
  ~InstrumentSession() override;

  TComPort& port() { return *m_port; }
  FileExchange& exchange() { return *m_exchange; }
  const FileExchange& exchange() const { return *m_exchange; }

  // How the caller's view looks before a request, to be put back if it fails.
  void setSnapshot(std::function<std::function<void()>()> snapshot);
  // Whether bytes that nobody asked for are to be taken as a listing (the
  // view shows no measurements).
  void setListingWatch(std::function<bool()> watch);

  // --- the link --------------------------------------------------------------
  bool linked() const { return m_identity.port != NoPortSelected; }
  QString selectedPort() const { return m_identity.port; }
  const InstrumentIdentity& identity() const { return m_identity; }
  // Connects to the instrument on `port` and asks for its listing; the
  // failure's text, empty on success. The link before is ended first.
  QString connectTo(const QString& port, const QString& deviceText);
  // Ends the link on purpose: the exchange, the port, the identity.
  void endLink();
  // endLink(), reported as disconnected().
  void disconnectInstrument();
  // Opens the connected instrument's port again after a probe closed it; the
  // failure's text, empty on success or with nothing connected.
  QString reopen();
  // Names the port after the connected instrument again (a probe renamed it).
  QString renamePortToLink();
  void closePort();

  // --- the exchange ------------------------------------------------------------
  // Gives up what the instrument was still answering without reporting it.
  void endExchange();
  // Starts watching for the listing Connect asked for.
  void watchListing();
  // Downloads the file listed as `name` with the listed size `sizeText`;
  // false when nothing was sent (the failure was reported).
  bool requestFile(const QString& name, const QString& sizeText);
  // Deletes one file; `listedRows` is the row count of the listing shown.
  bool deleteFile(const QString& name, int listedRows);
  // Deletes every file, starting with `first`, one deletion and listing after another.
  bool deleteAll(const QString& first, int listedRows);
  // The downloaded rows, once fileArrived() was reported.
  QVector<GridRow> takeRows() { return std::move(m_rows); }

  // --- the device list and the clocks -------------------------------------------
  // Probes every candidate port into the list; the port is closed meanwhile.
  void probe(DeviceListModel& list, const QStringList& candidates);
  // Sets the clocks of the instruments on `ports` to the computer's time. The
  // failure to close the link's port first, empty when none.
  QString setClocks(const QStringList& ports);
  bool busy() const { return m_busy; }

  // The serial port's receive event: reads the bytes and handles a complete answer.
  void received(int count);
  // The link's adapter was unplugged or the line hung up.
  void lose(const QString& port);

 Q_SIGNALS:
  // A new link is about to be made; the old one has ended.
  void aboutToConnect();
  void connected();
  void disconnected();
  // The clocks are about to be set; the exchange has ended.
  void aboutToSetClocks();
  // A listing arrived. fileListLook: it is the list the user sees (not a step
  // of "Delete all"); enableGrid: the list may be used again.
  void listingArrived(const QVector<instrument::FileEntry>& files, bool fileListLook,
                      bool enableGrid);
  // A file's counts arrived (takeRows()), with where they came from.
  void fileArrived(const DataOrigin& origin);
  void progress(long long receivedBytes, long long expectedBytes);
  // The instrument confirmed a deletion; enableGrid: the list may be used again.
  void deleted(bool enableGrid);
  void failed(InstrumentSession::Failure kind, const QString& detail);
  // The link's port went away. duringExchange: a request was under way
  // (`what` names it) and the caller's view has been put back.
  void linkLost(const QString& port, bool duringExchange, const QString& what);

 private:
  void send(const QByteArray& bytes);
  void sendFileCommand(char command, const QString& fileName);
  void emptyReceiveBuffer();
  void begin(Request request);
  bool openIfClosed();
  void fail(Failure kind, const QString& detail);
  void failWrite(const QString& error);
  QString whatWasAsked(Request request) const;
  bool handleAnswer();
  void handleListing();
  void handleContent();
  void handleDeletion();
  void failUnreadable();
  void silent(Request request);
  void deletionUnconfirmed();
  bool startDeletion(unsigned char state, const QString& fileName, int listedRows);
  void clearIdentity();

  Clock& m_clock;
  TComPort* m_port = nullptr;
  FileExchange* m_exchange = nullptr;
  InstrumentIdentity m_identity;
  std::function<std::function<void()>()> m_snapshot;
  std::function<bool()> m_listingWatch;
  unsigned char m_dialogue = Idle;
  QString m_buffer;
  QString m_loadingFile;
  int m_expectedBytes = 0;
  int m_receivedBytes = 0;
  QString m_deletingFile;
  int m_listedRows = 0;
  QVector<GridRow> m_rows;
  bool m_busy = false;

 public:
  // Takes the instrument on `port` as connected without asking it.
  void adopt(const QString& port, const QString& deviceText = {});
  // The state of the dialogue, for tests and the benchmarks.
  unsigned char dialogueState() const { return m_dialogue; }
  const QString& receiveBuffer() const { return m_buffer; }
  const QString& loadingFileName() const { return m_loadingFile; }
  int receivedBytes() const { return m_receivedBytes; }
  int expectedBytes() const { return m_expectedBytes; }
};
