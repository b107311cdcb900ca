#include "device/instrument_session.h"

#include "common/clock.h"
#include "device/com_port.h"
#include "device/device_list_model.h"
#include "device/device_probe.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int CommandPauseMs = 20;
const QString ConnectAgain = QStringLiteral("connect again with File > \"Receive data\"");

// Whether a downloaded file holds at least one count (separators alone, or
// noise cut into blank lines, hold none).
bool holdsCounts(const QVector<GridRow>& rows)
{
  return std::any_of(rows.begin() + std::min<qsizetype>(2, rows.size()), rows.end(),
                     [](const GridRow& row) { return !row.cell[1].isEmpty(); });
}

// The instrument's own words in an answer, when it has any: its printable
// lines without the command digit and the prompt.
QString wordsOf(const QString& answer)
{
  QStringList words;
  for (const QString& line : QString(answer).remove(instrument::Prompt).split(u'\n')) {
    const QString t = line.trimmed();
    const bool printable =
        std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
    if (printable && t.size() > 1)
      words << t;
  }
  const QString text = words.join(u' ');
  return text.size() > 80 ? text.left(77) + QStringLiteral("...") : text;
}

}  // namespace

InstrumentSession::InstrumentSession(Clock& clock, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_port(new TComPort(this)),
      m_exchange(new FileExchange(clock, this))
{
  clearIdentity();
  // The instrument speaks 115200 baud only; the probe sets the same.
  m_port->setBaudRate(br115200);
  connect(m_exchange, &FileExchange::silence, this, [this](Request request) { silent(request); });
  m_port->OnRxChar = [this](TCustomComPort&, int count) { received(count); };
  // The adapter was unplugged: the port's event thread has stopped. Closing
  // waits for that thread, so it is done once the hand-over has returned.
  m_port->OnError = [this](TCustomComPort&, TComErrors errors) {
    if (errors.has(ceIO))
      QTimer::singleShot(0, this, [this, port = m_port->Port()] { lose(port); });
  };
}

InstrumentSession::~InstrumentSession() = default;

void InstrumentSession::setSnapshot(std::function<std::function<void()>()> snapshot)
{
  m_snapshot = std::move(snapshot);
}

void InstrumentSession::setListingWatch(std::function<bool()> watch)
{
  m_listingWatch = std::move(watch);
}

// --- the link ------------------------------------------------------------------

void InstrumentSession::clearIdentity()
{
  m_identity = InstrumentIdentity{QString(), QString(), QString(), NoPortSelected};
}

void InstrumentSession::closePort()
{
  if (!m_port->Connected())
    return;
  try {
    m_port->Close();
  } catch (const std::exception&) {
    // Closing at exit or before opening a file: nothing the user could do about it.
  }
}

void InstrumentSession::endLink()
{
  endExchange();
  closePort();
  clearIdentity();
}

QString InstrumentSession::connectTo(const QString& port, const QString& deviceText)
{
  endLink();
  Q_EMIT aboutToConnect();
  try {
    m_port->setPort(port);
    m_port->Open();
    send(instrument::commandBytes(instrument::DirectoryCommand));
  } catch (const EComPort& error) {
    closePort();
    return portErrorMessage(error);
  }
  adopt(port, deviceText);
  Q_EMIT connected();
  // The directory's answer is handled after this returns, into an empty
  // buffer, and an instrument that never answers is reported.
  watchListing();
  return QString();
}

void InstrumentSession::adopt(const QString& port, const QString& deviceText)
{
  const DataOrigin named = DataOrigin::fromInstrument(deviceText, QString(), {});
  m_identity = InstrumentIdentity{deviceText, named.model, named.serialNumber, port};
}

void InstrumentSession::disconnectInstrument()
{
  endLink();
  Q_EMIT disconnected();
}

QString InstrumentSession::reopen()
{
  if (!linked())
    return QString();
  try {
    m_port->setPort(m_identity.port);
    m_port->Open();
  } catch (const EComPort& error) {
    return portErrorMessage(error);
  }
  return QString();
}

QString InstrumentSession::renamePortToLink()
{
  if (!linked())
    return QString();
  try {
    m_port->setPort(m_identity.port);
  } catch (const EComPort& error) {
    return portErrorMessage(error);
  }
  return QString();
}

// The adapter was unplugged or the line hung up: the port is closed and no
// instrument is connected any more, so the next Connect starts afresh.
void InstrumentSession::lose(const QString& port)
{
  if (m_port->Port() != port)
    return;  // a port probed since, not the link
  const bool underWay = m_exchange->underWay();
  const QString what = whatWasAsked(m_exchange->pending());
  closePort();
  if (m_identity.port != port && !underWay)
    return;  // the link had already been ended on purpose
  if (underWay)
    m_exchange->abandon();  // the caller's view as it was before the request
  clearIdentity();
  Q_EMIT linkLost(port, underWay, what);
}

// --- sending -------------------------------------------------------------------

void InstrumentSession::send(const QByteArray& bytes)
{
  m_port->WriteString(bytes);
}

// A command that names a file: the digit, a pause, the name, a carriage return.
void InstrumentSession::sendFileCommand(char command, const QString& fileName)
{
  send(instrument::commandBytes(command));
  m_clock.sleep(CommandPauseMs);
  send(instrument::toWire(fileName));
  send(QByteArray(1, instrument::CarriageReturn));
}

void InstrumentSession::emptyReceiveBuffer()
{
  m_buffer.clear();
  m_exchange->scanner().reset();
}

void InstrumentSession::begin(Request request)
{
  std::function<void()> view = m_snapshot ? m_snapshot() : std::function<void()>();
  m_exchange->begin(request, [this, view] {
    m_dialogue = Idle;
    emptyReceiveBuffer();
    if (view)
      view();
  });
}

void InstrumentSession::endExchange()
{
  m_exchange->finish();
  m_dialogue = Idle;
  emptyReceiveBuffer();
}

void InstrumentSession::watchListing()
{
  emptyReceiveBuffer();
  m_dialogue = Idle;
  begin(Request::Listing);
}

// Opens the port when it is closed (the device dialog's port watch closes it).
bool InstrumentSession::openIfClosed()
{
  try {
    m_port->Open();
    return true;
  } catch (const EComPort& error) {
    Q_EMIT failed(Failure::PortRefused, portErrorMessage(error));
    return false;
  }
}

// Ends the exchange under way, gives the caller's view back and says what happened.
void InstrumentSession::fail(Failure kind, const QString& detail)
{
  m_exchange->abandon();
  Q_EMIT failed(kind, detail);
}

void InstrumentSession::failWrite(const QString& error)
{
  fail(Failure::LinkFailed, error +
                                QStringLiteral("\n\nThe instrument could not be reached. Check "
                                               "its cable, then ") +
                                ConnectAgain + u'.');
}

QString InstrumentSession::whatWasAsked(Request request) const
{
  switch (request) {
    case Request::Content:
      return QStringLiteral("the download of ") + m_loadingFile.trimmed();
    case Request::Deletion:
      return QStringLiteral("the deletion of ") + unpaddedFileName(m_deletingFile);
    default:
      return QStringLiteral("the file list");
  }
}

bool InstrumentSession::requestFile(const QString& name, const QString& sizeText)
{
  int bytes = 0;
  if (!instrument::sizeInBytes(sizeText, &bytes)) {
    Q_EMIT failed(Failure::BadListedSize,
                  QStringLiteral("The size of %1 in the instrument's list (\"%2\") is not a "
                                 "number, so the file was not requested.\n\nTo list the "
                                 "files anew, %3.")
                      .arg(name.trimmed(), sizeText, ConnectAgain));
    return false;
  }
  emptyReceiveBuffer();
  if (!openIfClosed())
    return false;
  begin(Request::Content);
  try {
    send(instrument::commandBytes(instrument::ContentCommand));
    m_clock.sleep(CommandPauseMs);
    m_loadingFile = name;
    m_expectedBytes = bytes;
    send(instrument::toWire(name));
    send(QByteArray(1, instrument::CarriageReturn));
  } catch (const EComPort& error) {
    failWrite(error.message());
    return false;
  }
  m_receivedBytes = 0;
  return true;
}

bool InstrumentSession::startDeletion(unsigned char state, const QString& fileName, int listedRows)
{
  if (!openIfClosed())
    return false;
  begin(Request::Deletion);
  emptyReceiveBuffer();
  m_dialogue = state;
  m_deletingFile = fileName;
  m_listedRows = listedRows;
  try {
    sendFileCommand(instrument::DeleteCommand, fileName);
  } catch (const EComPort& error) {
    failWrite(error.message());
    return false;
  }
  return true;
}

bool InstrumentSession::deleteFile(const QString& name, int listedRows)
{
  return startDeletion(Idle, name, listedRows);
}

bool InstrumentSession::deleteAll(const QString& first, int listedRows)
{
  return startDeletion(DeleteAllStep, first, listedRows);
}

// --- the device list and the clocks ------------------------------------------------

void InstrumentSession::probe(DeviceListModel& list, const QStringList& candidates)
{
  m_busy = true;
  // Renaming an open port would reopen it, and a refusal there would end the
  // whole refresh; every port is opened by its own probe instead.
  closePort();
  DeviceProbe probe(*m_port, m_clock);
  int found = 0;
  for (const QString& name : candidates) {
    ++found;
    list.resize(found);
    list.setProbing(found - 1);
    list.setResult(found - 1, probe.probe(name));
  }
  if (found == 0)
    list.resize(0);
  m_busy = false;
}

QString InstrumentSession::setClocks(const QStringList& ports)
{
  endExchange();
  Q_EMIT aboutToSetClocks();
  QString closeFailure;
  try {
    if (m_port->Connected())
      m_port->Close();
  } catch (const EComPort& error) {
    closeFailure = error.message();
  }
  m_busy = true;
  DeviceProbe probe(*m_port, m_clock);
  // An instrument that cannot be set shows its clock as it reads after the refresh.
  for (const QString& port : ports)
    probe.setClock(port);
  m_busy = false;
  return closeFailure;
}

// --- the answers ---------------------------------------------------------------------

void InstrumentSession::received(int count)
{
  QByteArray bytes;
  m_port->ReadString(bytes, count);
  if (bytes.isEmpty())
    return;
  m_exchange->heard();
  if (m_exchange->pending() == Request::Content) {
    m_receivedBytes += static_cast<int>(bytes.size());
    Q_EMIT progress(m_receivedBytes, m_expectedBytes);
  }
  const qsizetype before = m_buffer.size();
  // The listing that Connect asked for is watched from its first byte on. It
  // is never a step of a "Delete all" that Connect or a failure has ended.
  if (before == 0 && !m_exchange->underWay() && m_listingWatch && m_listingWatch()) {
    m_dialogue = Idle;
    begin(Request::Listing);
  }
  m_buffer += instrument::fromWire(bytes);
  try {
    if (!m_exchange->scanner().found(m_buffer, before)) {
      if (m_exchange->underWay() && m_buffer.size() > FileExchange::MaxAnswerLength)
        failUnreadable();
      return;
    }
    if (!handleAnswer() && m_exchange->underWay())
      failUnreadable();
  } catch (const EComPort& error) {
    failWrite(error.message());
  }
}

// The answer is complete: hand it to its handler. True when one took it.
bool InstrumentSession::handleAnswer()
{
  bool handled = false;
  if (m_buffer.startsWith(QChar::fromLatin1(instrument::DirectoryCommand))) {
    handleListing();
    handled = true;
  }
  if (m_buffer.startsWith(QChar::fromLatin1(instrument::ContentCommand))) {
    handleContent();
    handled = true;
  }
  if (m_buffer.contains(instrument::FileDeleted)) {
    handleDeletion();
    handled = true;
  }
  return handled;
}

void InstrumentSession::handleListing()
{
  m_buffer = instrument::cutAnswer(m_buffer, instrument::ListingHeaderLength,
                                   instrument::ListingTrailerLength);
  m_exchange->scanner().reset();
  const QVector<instrument::FileEntry> files = instrument::listingEntries(m_buffer);
  m_listedRows =
      files.isEmpty() ? MeasurementGrid::FileListRows : static_cast<int>(files.size()) + 1;
  const QString first = files.isEmpty() ? QString() : files[0].name;
  const ListingStep step = afterListing(m_dialogue, first);
  m_dialogue = step.state;
  Q_EMIT listingArrived(files, step.fileListLook, step.enableGrid);
  if (step.deleteFirst) {
    m_deletingFile = first;
    sendFileCommand(instrument::DeleteCommand, first);
    m_exchange->next(Request::Deletion);
  } else if (m_dialogue == Idle) {
    m_exchange->finish();
  }
}

void InstrumentSession::handleContent()
{
  m_buffer = instrument::cutAnswer(m_buffer, instrument::ContentHeaderLength,
                                   instrument::ContentTrailerLength);
  m_exchange->scanner().reset();
  QVector<GridRow> rows = instrument::contentRows(m_buffer);
  if (!holdsCounts(rows)) {
    fail(Failure::NoCounts,
         QStringLiteral("The instrument's answer to the download of %1 held no counts, "
                        "so there is nothing to show.\n\nThe file list is kept. If the "
                        "file holds measurements, download it again; if it fails again, "
                        "%2.")
             .arg(unpaddedFileName(m_loadingFile), ConnectAgain));
    return;
  }
  const int damaged = instrument::firstUnreadableCount(rows);
  if (damaged >= 0) {
    fail(Failure::Damaged,
         QStringLiteral("The file %1 arrived damaged: count %2 does not hold a number (\"%3\").\n\n"
                        "Nothing was changed. Download the file again; if it fails again, %4.")
             .arg(m_loadingFile.trimmed())
             .arg(damaged - 1)
             .arg(rows[damaged].cell[1], ConnectAgain));
    return;
  }
  m_rows = std::move(rows);
  m_exchange->finish();
  DataOrigin origin =
      DataOrigin::fromInstrument(m_identity.deviceText, m_loadingFile, m_clock.now());
  origin.port = m_identity.port;
  Q_EMIT fileArrived(origin);
}

void InstrumentSession::handleDeletion()
{
  emptyReceiveBuffer();
  const DeletionStep step = afterDeletion(m_dialogue, m_listedRows);
  m_dialogue = step.state;
  Q_EMIT deleted(step.enableGrid);
  if (step.sendListing) {
    send(instrument::commandBytes(instrument::DirectoryCommand));
    m_exchange->next(Request::Listing);
  }
}

void InstrumentSession::failUnreadable()
{
  const QString words = wordsOf(m_buffer);
  const QString said =
      words.isEmpty() ? QString() : QStringLiteral(" It answered: \"%1\".").arg(words);
  fail(Failure::Unreadable, QStringLiteral("The instrument's answer to %1 could not be read.%2\n\n"
                                           "Nothing was changed. Try again; if it fails again, %3.")
                                .arg(whatWasAsked(m_exchange->pending()), said, ConnectAgain));
}

// A deletion that was not confirmed may still have been done: the
// instrument deletes first and answers after.
void InstrumentSession::deletionUnconfirmed()
{
  const QString name = unpaddedFileName(m_deletingFile);
  const QString why = m_buffer.isEmpty() ? QStringLiteral("nothing arrived for %1 seconds")
                                         : QStringLiteral(
                                               "its answer stopped before it was complete, and "
                                               "nothing more arrived for %1 seconds");
  const QString deleteAll =
      m_dialogue == Idle ? QString() : QStringLiteral(" \"Delete all\" stopped there.");
  fail(Failure::NoAnswer,
       QStringLiteral("The instrument did not confirm the deletion of %1: %2. The file "
                      "may have been deleted.%3\n\nTo see which files the instrument "
                      "holds now, %4.")
           .arg(name, why.arg(FileExchange::SilenceLimitMs / 1000), deleteAll, ConnectAgain));
}

void InstrumentSession::silent(Request request)
{
  if (request == Request::Deletion) {
    deletionUnconfirmed();
    return;
  }
  const QString what =
      m_buffer.isEmpty()
          ? QStringLiteral("The instrument did not answer %1: nothing arrived for %2 seconds.")
          : QStringLiteral(
                "The instrument's answer to %1 stopped before it was complete, and "
                "nothing more arrived for %2 seconds.");
  fail(Failure::NoAnswer,
       what.arg(whatWasAsked(request)).arg(FileExchange::SilenceLimitMs / 1000) +
           QStringLiteral("\n\nNothing was changed. Check that the instrument is "
                          "switched on and its cable is plugged in, then %1.")
               .arg(ConnectAgain) +
           silentPortHoldersNote(m_port->Port()));
}
