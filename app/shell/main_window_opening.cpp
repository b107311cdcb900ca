// Opening a large measurement file: the file is read on a worker thread while
// the window stays usable and shows how far the reading is; Escape cancels it,
// the commands that would change the data or open another file wait until it
// ends, and a file that would not fit into the memory left is refused before
// anything changes.

#include "common/memory_probe.h"
#include "common/prompts.h"
#include "device/file_exchange.h"
#include "shell/device_dialog.h"
#include "shell/file_opening.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

namespace {

const QString OpenFileCaption = QStringLiteral("Open file");

QString megabytes(qint64 bytes)
{
  constexpr qint64 MB = qint64{1} << 20;
  return QString::number((bytes + MB - 1) / MB);
}

QString tooLargeText(const QString& path, qint64 needed, qint64 available)
{
  return QStringLiteral(
             "The file %1 is too large to open now: its counts need about %2 MB of memory, "
             "and only %3 MB are free.\n\nClose other programs to free memory, or split the "
             "file into smaller files in a text editor and open them one at a time.\n\n"
             "Nothing was changed.")
      .arg(QFileInfo(path).fileName(), megabytes(needed), megabytes(available));
}

QString progressText(const QString& name, qint64 done, qint64 total)
{
  return QStringLiteral(" Opening %1: %2%    Esc cancels")
      .arg(name)
      .arg(std::max(progressPercent(done, total), 0));
}

QString cancelledText(const QString& path)
{
  return QStringLiteral(" The opening of %1 was cancelled; nothing was changed")
      .arg(QFileInfo(path).fileName());
}

bool commandEnabled(QObject* o)
{
  if (auto* a = qobject_cast<QAction*>(o))
    return a->isEnabled();
  if (auto* w = qobject_cast<QWidget*>(o))
    return w->isEnabled();
  return false;
}

void enableCommand(QObject* o, bool on)
{
  if (auto* a = qobject_cast<QAction*>(o))
    a->setEnabled(on);
  else if (auto* w = qobject_cast<QWidget*>(o))
    w->setEnabled(on);
}

}  // namespace

FileOpening& TForm1::opening()
{
  if (!m_opening) {
    m_opening = std::make_unique<FileOpening>(*this, [this] { CancelFileOpening(); });
    connect(&m_opening->loader, &FileLoader::progress, this, &TForm1::showOpeningProgress);
    connect(&m_opening->loader, &FileLoader::finished, this, &TForm1::fileOpeningEnded);
  }
  return *m_opening;
}

bool TForm1::OpeningFile() const
{
  return m_opening && m_opening->loader.running();
}

void TForm1::SetMemoryProbe(std::unique_ptr<MemoryProbe> probe)
{
  opening().memory = std::move(probe);
}

void TForm1::SetOneStepOpenBytes(qint64 bytes)
{
  opening().oneStepBytes = bytes;
}

void TForm1::SetOpeningGate(std::function<void()> gate)
{
  opening().loader.setReportGate(std::move(gate));
}

bool TForm1::refuseTooLarge(const QString& path, qint64 fileBytes)
{
  const std::optional<qint64> available = opening().memory->availableBytes();
  const qint64 needed = memoryToOpen(fileBytes);
  if (!available || needed <= *available)
    return false;
  prompts().message(tooLargeText(path, needed, *available), OpenFileCaption,
                    Prompts::Icon::Warning);
  return true;
}

void TForm1::openInBackground(const QString& path)
{
  FileOpening& o = opening();
  o.path = path;
  o.statusBefore = StatusBar1->currentMessage();
  o.shownProgress.clear();
  holdDataCommands(true);
  o.escapeWatch.watch(true);
  o.loader.start(path);
  showOpeningProgress(0, QFileInfo(path).size());
}

void TForm1::showOpeningProgress(qint64 bytesDone, qint64 bytesTotal)
{
  FileOpening& o = opening();
  // A report a megabyte: only a new percentage is worth a repaint.
  const QString text = progressText(QFileInfo(o.path).fileName(), bytesDone, bytesTotal);
  if (text == o.shownProgress)
    return;
  o.shownProgress = text;
  StatusBar1->showMessage(text);
}

void TForm1::CancelFileOpening()
{
  if (!OpeningFile() || m_opening->loader.cancelled())
    return;
  m_opening->loader.cancel();
  StatusBar1->showMessage(QStringLiteral(" Cancelling the opening of %1...")
                              .arg(QFileInfo(m_opening->path).fileName()));
}

void TForm1::StopFileOpening()
{
  if (!OpeningFile())
    return;
  m_opening->loader.stop();
  m_opening->escapeWatch.watch(false);
  holdDataCommands(false);
  StatusBar1->showMessage(cancelledText(m_opening->path));
}

void TForm1::fileOpeningEnded()
{
  FileOpening& o = opening();
  o.escapeWatch.watch(false);
  holdDataCommands(false);
  auto rows = o.loader.takeResult();
  const QString name = QFileInfo(o.path).fileName();
  // Escape pressed after the last byte was read still means "leave it".
  if (o.loader.cancelled()) {
    StatusBar1->showMessage(cancelledText(o.path));
    return;
  }
  if (!rows) {
    StatusBar1->showMessage(o.statusBefore);
    prompts().message(o.loader.error().message(), OpenFileCaption, Prompts::Icon::Error);
    return;
  }
  // The views are built from the counts in one go on this thread: say so
  // before the window is busy with it.
  StatusBar1->showMessage(QStringLiteral(" Opening %1: showing the counts...").arg(name));
  StatusBar1->repaint();
  leaveLinkForFile();
  document().loadMeasurements(std::move(*rows), DataOrigin::fromFile(o.path));
  MeasurementFileOpened(o.path);
}

void TForm1::holdDataCommands(bool hold)
{
  FileOpening& o = opening();
  if (!hold) {
    for (const auto& [control, was] : o.held)
      if (control)
        enableCommand(control, was);
    o.held.clear();
    return;
  }
  // What changes the data, opens another file or starts an exchange; the
  // views, the navigator and the exports only show the data as they are.
  const QList<QObject*> commands = {N11,
                                    N12,
                                    N13->menuAction(),
                                    Undo1,
                                    Redo1,
                                    N33,
                                    Converttostress1,
                                    Openstressdatabase1,
                                    Inspectionreport1,
                                    StringGrid1,
                                    Form3};
  for (QObject* c : commands) {
    if (!c)
      continue;
    o.held.emplace_back(c, commandEnabled(c));
    enableCommand(c, false);
  }
}
