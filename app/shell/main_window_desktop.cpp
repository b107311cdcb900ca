// The desktop's ways to open a measurement file - the command line, a second
// start handing its file over, a file dropped on the window, File > "Recent
// files" - and "Save..." as a table for spreadsheets.

#include "analysis/stress_table.h"
#include "common/profile_settings.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "common/recent_files.h"
#include "data/measurement_file.h"
#include "export/table_csv.h"
#include "shell/main_window.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>

namespace {

const QString OpenCaption = QStringLiteral("Open file");

// The first local .csv file among the dragged ones; empty when none is.
QString droppedMeasurementFile(const QMimeData* data)
{
  if (!data || !data->hasUrls())
    return {};
  for (const QUrl& url : data->urls()) {
    const QString path = url.toLocalFile();
    if (!path.isEmpty() && path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
      return path;
  }
  return {};
}

QString settingsPath()
{
  return ProgramFolder::file(SettingsFileName);
}

QStringList storedRecentFiles()
{
  return RecentFiles::read(Profile::read(settingsPath()));
}

}  // namespace

void TForm1::OpenFileFromDesktop(const QString& path)
{
  // The user asked for this file elsewhere: the window comes to the front
  // before it asks anything.
  if (isMinimized())
    showNormal();
  raise();
  activateWindow();
  // A file that is not there is said at once: no reason to ask about the
  // changes on display first.
  if (!QFileInfo(path).isFile()) {
    prompts().message(
        QStringLiteral("The file %1 does not exist.").arg(QDir::toNativeSeparators(path)),
        OpenCaption, Prompts::Icon::Error);
    return;
  }
  if (MayDiscardMeasurements())
    LoadMeasurementFile(path);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
  if (droppedMeasurementFile(event->mimeData()).isEmpty())
    return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
  if (droppedMeasurementFile(event->mimeData()).isEmpty())
    return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TForm1::dropEvent(QDropEvent* event)
{
  const QString path = droppedMeasurementFile(event->mimeData());
  if (path.isEmpty())
    return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  OpenFileFromDesktop(path);
}

void TForm1::CreateRecentFilesMenu()
{
  setAcceptDrops(true);
  Recentfiles1 = new QMenu(QStringLiteral("Recent &files"), MainFile);
  MainFile->insertMenu(N14, Recentfiles1);
  Recentfiles1->addSeparator();
  Removemissing1 =
      Recentfiles1->addAction(QStringLiteral("Remove the files that no longer &exist"));
  connect(Recentfiles1, &QMenu::aboutToShow, this, &TForm1::ShowRecentFiles);
  connect(Removemissing1, &QAction::triggered, this, &TForm1::Removemissing1Click);
  ShowRecentFiles();
}

void TForm1::ShowRecentFiles()
{
  // The items are made anew each time, so that a file removed or put back
  // since is shown as it is now.
  const QList<QAction*> old = Recentfiles1->actions();
  for (QAction* a : old)
    if (a != Removemissing1 && !a->isSeparator())
      delete a;
  QAction* before = Recentfiles1->actions().value(0);
  const QStringList files = storedRecentFiles();
  bool missing = false;
  for (int i = 0; i < files.size(); ++i) {
    const QString& path = files[i];
    // "&" in a name would underline the next letter; doubled it is shown.
    auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
                                 QString(QDir::toNativeSeparators(path)).replace(u'&', "&&")),
                             Recentfiles1);
    item->setData(path);
    const bool exists = QFileInfo(path).isFile();
    item->setEnabled(exists);
    missing = missing || !exists;
    connect(item, &QAction::triggered, this, [this, path] { RecentFileClick(path); });
    Recentfiles1->insertAction(before, item);
  }
  Removemissing1->setEnabled(missing);
  Recentfiles1->setEnabled(!files.isEmpty());
}

void TForm1::RecentFileClick(const QString& path)
{
  OpenFileFromDesktop(path);
}

void TForm1::Removemissing1Click()
{
  QString reason;
  const bool written = RecentFiles::update(
      settingsPath(),
      [](QStringList files) {
        files.removeIf([](const QString& f) { return !QFileInfo(f).isFile(); });
        return files;
      },
      &reason);
  if (!written)
    StatusBar1->showMessage(
        QStringLiteral("The list of recent files could not be saved: %1").arg(reason));
  ShowRecentFiles();
}

void TForm1::RememberRecentFile(const QString& path)
{
  if (!m_keepsRecentFiles)
    return;
  QString reason;
  if (!RecentFiles::update(
          settingsPath(),
          [&path](const QStringList& files) { return RecentFiles::added(files, path); }, &reason))
    StatusBar1->showMessage(
        QStringLiteral("The list of recent files could not be saved: %1").arg(reason));
  ShowRecentFiles();
}

bool TForm1::SaveTableRows(const QString& path, int firstRow, int lastRow)
{
  TableCsvOptions o;
  o.removeTrend = document().options().removeTrend;
  o.stress = document().options().stress;
  o.law = stressLaw();
  o.stressItemName = stressItemOf(*this)[0];
  o.firstRow = firstRow;
  o.lastRow = lastRow;
  QString reason;
  if (!WriteTableCsv(path, grid(), o, &reason)) {
    prompts().message(QStringLiteral("The table could not be written to %1: %2")
                          .arg(QDir::toNativeSeparators(path), reason),
                      SavingCaption, Prompts::Icon::Error);
    return false;
  }
  // The table is not the instrument's format: the measurements stay unsaved,
  // and the table, which "Open file" cannot read, is no recent file.
  StatusBar1->showMessage(
      QStringLiteral("Saved %1 (table for spreadsheets)").arg(QDir::toNativeSeparators(path)));
  return true;
}
