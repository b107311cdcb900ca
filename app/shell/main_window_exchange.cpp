// The instrument's file exchange in the main window: what the session reports
// (a listing, a file, a deletion, progress, a failure, a lost link) shown on
// the grid, the status bar and in messages, and the file list's commands.
//
// Every request remembers how the window looked before it, so that a request
// that fails (no answer, a damaged answer, the instrument unplugged, a write
// refused) gives the user the window back as it was instead of leaving the
// grid disabled or the status frozen.

#include "charts/chart.h"
#include "common/prompts.h"
#include "device/com_port.h"
#include "device/instrument_session.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/view_rebuild.h"

#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>

namespace {

using Failure = InstrumentSession::Failure;

const QString DeletingStatus = QStringLiteral(" Deleting...");
const QString NoAnswerStatus = QStringLiteral(" The instrument did not answer");
const QString DamagedStatus = QStringLiteral(" The instrument's answer could not be read");
const QString LostStatus = QStringLiteral(" Connection to the instrument lost");
const QString NoCountsStatus = QStringLiteral(" The instrument's answer held no counts");
const QString ExchangeCaption = QStringLiteral("Instrument");
const QString ConnectAgain = QStringLiteral("connect again with File > \"Receive data\"");

}  // namespace

QString TForm1::connectedStatus(TForm1& f)
{
  return u' ' + f.session().identity().deviceText + QStringLiteral(", connected on ") +
         f.session().port().Port();
}

namespace {

// How to give the window back as it is now.
}  // namespace

std::function<void()> TForm1::windowAsItIs(TForm1& f)
{
  // The grid's menu, selection and "Save..." show the document's mode, which
  // a failed request leaves as it was.
  const bool gridEnabled = f.StringGrid1->isEnabled();
  const QString status = f.StatusBar1->currentMessage();
  return [&f, gridEnabled, status] {
    f.StringGrid1->setEnabled(gridEnabled);
    f.StatusBar1->showMessage(status);
  };
}

void TForm1::showListing(TForm1& f, const QVector<instrument::FileEntry>& files, bool fileListLook,
                         bool enableGrid)
{
  f.grid().setRowHidden(1, false);
  QVector<GridRow> rows(files.isEmpty() ? MeasurementGrid::FileListRows : files.size() + 1);
  rows[0] = f.grid().row(0);
  for (qsizetype i = 0; i < files.size(); ++i)
    rows[i + 1].cell = {files[i].name, files[i].size};
  f.SetStatisticsLabel(QString());
  if (fileListLook)
    rows[0].cell = {FileNameHeader, SizeHeader};
  f.grid().replaceRows(rows);
  if (fileListLook)
    f.StatusBar1->showMessage(connectedStatus(f));
  if (enableGrid)
    f.StringGrid1->setEnabled(true);
}

void TForm1::clearLinearSeries(TForm1& f)
{
  for (int s : {0, 1})
    if (ChartSeries* series = f.Chart1->series(s))
      series->clear();
}

void TForm1::showFile(TForm1& f, const DataOrigin& origin)
{
  clearLinearSeries(f);
  f.document().loadMeasurements(f.session().takeRows(), origin);
  f.grid().setRowHidden(1, false);
  const QString status = f.session().identity().deviceText + u'\\' + origin.instrumentFile +
                         QStringLiteral(" _____  Records count: ") +
                         QString::number(f.grid().countRecords());
  f.rebuild().enterMeasurementMode(status, false);
}

namespace {

// The status a failure leaves, empty where the status stays as it is, and
// the icon of its message.
}  // namespace

void TForm1::showFailure(TForm1& f, Failure kind, const QString& detail)
{
  QString status;
  Prompts::Icon icon = Prompts::Icon::Warning;
  switch (kind) {
    case Failure::NoAnswer:
      status = NoAnswerStatus;
      break;
    case Failure::Unreadable:
    case Failure::Damaged:
      status = DamagedStatus;
      break;
    case Failure::NoCounts:
      status = NoCountsStatus;
      break;
    case Failure::LinkFailed:
      status = LostStatus;
      break;
    case Failure::PortRefused:
      icon = Prompts::Icon::Error;
      break;
    case Failure::BadListedSize:
      break;
  }
  if (!status.isEmpty())
    f.StatusBar1->showMessage(status);
  f.prompts().message(detail, ExchangeCaption, icon);
}

namespace {

// The adapter was unplugged or the line hung up: no instrument is connected
// any more. The instrument's file list goes with the link; measurements stay.
}  // namespace

void TForm1::showLinkLost(TForm1& f, const QString& port, bool underWay, const QString& what)
{
  const bool measurements = f.GridHoldsData();
  if (!measurements) {
    f.rebuild().leaveMeasurementMode();
    f.StringGrid1->setEnabled(false);
  }
  if (f.Form3 != nullptr)
    f.Form3->connectionEnded();
  f.StatusBar1->showMessage(LostStatus);
  if (!underWay)
    return;
  const QString kept = measurements ? QStringLiteral("The measurements shown are kept. ")
                                    : QStringLiteral("Its file list was taken off the window. ");
  f.prompts().message(QStringLiteral("The connection to the instrument on %1 was lost during %2; "
                                     "the port is closed.\n\n%3Plug the instrument in again, "
                                     "then %4.")
                          .arg(port, what, kept, ConnectAgain),
                      ExchangeCaption, Prompts::Icon::Warning);
}

void TForm1::connectLinkReports(TForm1& f, InstrumentSession& s)
{
  // A file list shown came from the instrument connected until now: it goes
  // at once, so that no command meant for that one can reach another.
  // Measurements stay until the new connection is made.
  QObject::connect(&s, &InstrumentSession::aboutToConnect, &f, [&f] {
    if (!f.GridHoldsData()) {
      f.rebuild().leaveMeasurementMode();
      f.StringGrid1->setEnabled(false);
    }
  });
  QObject::connect(&s, &InstrumentSession::connected, &f, [&f] {
    f.rebuild().leaveMeasurementMode();
    f.StringGrid1->setEnabled(true);
  });
  for (auto ended : {&InstrumentSession::disconnected, &InstrumentSession::aboutToSetClocks})
    QObject::connect(&s, ended, &f, [&f] {
      f.rebuild().leaveMeasurementMode();
      f.StringGrid1->setEnabled(false);
    });
  QObject::connect(&s, &InstrumentSession::linkLost, &f,
                   [&f](const QString& port, bool underWay, const QString& what) {
                     showLinkLost(f, port, underWay, what);
                   });
}

void TForm1::EndExchange()
{
  m_session->endExchange();
}

void TForm1::ConnectFileExchange()
{
  InstrumentSession& s = *m_session;
  s.setSnapshot([this] { return windowAsItIs(*this); });
  s.setListingWatch([this] { return !document().hasMeasurements(); });
  connectLinkReports(*this, s);
  connect(&s, &InstrumentSession::listingArrived, this,
          [this](const QVector<instrument::FileEntry>& files, bool look, bool enable) {
            showListing(*this, files, look, enable);
          });
  connect(&s, &InstrumentSession::fileArrived, this,
          [this](const DataOrigin& origin) { showFile(*this, origin); });
  connect(&s, &InstrumentSession::progress, this, [this](long long received, long long expected) {
    StatusBar1->showMessage(loadingStatusText(received, expected));
  });
  connect(&s, &InstrumentSession::deleted, this, [this](bool enableGrid) {
    if (enableGrid)
      StringGrid1->setEnabled(true);
  });
  connect(&s, &InstrumentSession::failed, this,
          [this](Failure kind, const QString& detail) { showFailure(*this, kind, detail); });
}

void TForm1::StringGrid1DblClick()
{
  const int row = StringGrid1->currentGridRow();
  const QString name = grid().cell(row, 0);
  if (name.isEmpty() || session().exchange().pending() == FileExchange::Request::Content)
    return;
  if (!document().hasMeasurements()) {
    if (!m_session->requestFile(name, grid().cell(row, 1)))
      return;
    StatusBar1->showMessage(LoadingStatus);
    return;
  }
  // In measurement mode only the return row does something: a count row of a
  // file opened from disk has no business with the serial port.
  // The file list's menu comes with the list, once the measurements have
  // gone: a question answered Cancel, or a failed connection, keeps them.
  // Connect again, as the device dialog does; when that fails the
  // measurements stay, as they were.
  if (row == 1 && name == ReturnText && Form3 != nullptr)
    Form3->ConnectSelected();
}

void TForm1::MenuItem21Click()
{
  StringGrid1DblClick();
}

void TForm1::MenuItem22Click()
{
  const QString name = grid().cell(StringGrid1->currentGridRow(), 0);
  if (name.isEmpty() || document().hasMeasurements() || session().exchange().underWay())
    return;
  // A deleted file is gone for good, and the Delete key is easily pressed.
  const auto answer = prompts().question(
      QStringLiteral("Delete file"),
      QStringLiteral("Delete %1 on the instrument? It cannot be recovered.")
          .arg(unpaddedFileName(name)),
      {Prompts::Answer::Yes, Prompts::Answer::No}, Prompts::Answer::No, Prompts::Icon::Warning);
  if (answer != Prompts::Answer::Yes)
    return;
  if (!m_session->deleteFile(name, grid().RowCount()))
    return;
  StringGrid1->setEnabled(false);
  StatusBar1->showMessage(DeletingStatus);
}

void TForm1::MenuItem23Click()
{
  if (document().hasMeasurements() || session().exchange().underWay())
    return;
  const QString first = grid().cell(1, 0);
  if (first.isEmpty()) {
    StatusBar1->showMessage(QStringLiteral(" No files to delete"));
    return;
  }
  // One click would otherwise erase every stored measurement for good.
  int files = 0;
  for (int r = 1; r < grid().RowCount() && !grid().cell(r, 0).isEmpty(); ++r)
    ++files;
  const auto answer = prompts().question(
      QStringLiteral("Delete all"),
      QStringLiteral("Delete all %1 files on the instrument? They cannot be recovered.").arg(files),
      {Prompts::Answer::Yes, Prompts::Answer::No}, Prompts::Answer::No, Prompts::Icon::Warning);
  if (answer != Prompts::Answer::Yes)
    return;
  if (!m_session->deleteAll(first, grid().RowCount()))
    return;
  StringGrid1->setEnabled(false);
  StatusBar1->showMessage(DeletingStatus);
}
