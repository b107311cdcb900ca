// File > "Open file" and "Save..." of the main window.

#include "analysis/view_table.h"
#include "charts/chart.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "data/measurement_file.h"
#include "device/instrument_session.h"
#include "export/table_csv.h"
#include "shell/device_dialog.h"
#include "shell/file_opening.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/view_rebuild.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <climits>

namespace {

using Answer = Prompts::Answer;

const QString ProgramCaption = QStringLiteral("RZ-37m connect");
// The instrument's format first, as before; then the table for spreadsheets.
const QString SaveFilters = CsvFilter + u'|' + TableCsvFilterName + QStringLiteral("|*.csv");
constexpr int TableFilterIndex = 1;
const QString OpenFileCaption = QStringLiteral("Open file");

QString folderOr(const QString& folder)
{
  return folder.isEmpty() ? ProgramFolder::dataFolder() : folder;
}

// The file chosen in the save dialog, with ".csv" added where it is missing,
// and how to write it: new, appended to or replacing an existing file.
struct SaveTarget {
  QString path;
  MeasurementWriteMode mode = MeasurementWriteMode::Create;
  bool table = false;  // "Table with header (spreadsheets)" chosen
};

// A table is written whole: appending one to another file would make neither
// a table nor a measurement file, so an existing file is only replaced.
std::optional<SaveTarget> askTableTarget(Prompts& prompts, const QString& path)
{
  if (!QFileInfo::exists(path))
    return SaveTarget{path, MeasurementWriteMode::Create, true};
  const QString name = QFileInfo(path).fileName();
  const Answer a =
      prompts.question(SavingCaption, replaceTableQuestionText(name), {Answer::Yes, Answer::Cancel},
                       Answer::Cancel, Prompts::Icon::Warning);
  if (a == Answer::Yes)
    return SaveTarget{path, MeasurementWriteMode::Rewrite, true};
  prompts.message(notSavedText(name), SavingCaption, Prompts::Icon::Information);
  return std::nullopt;
}

std::optional<SaveTarget> askSaveTarget(Prompts& prompts, QString folder, QString proposed)
{
  for (;;) {
    int filter = 0;
    const auto chosen =
        prompts.saveFile({QStringLiteral("Save..."), folder, proposed, SaveFilters, &filter});
    if (!chosen)
      return std::nullopt;
    const QString path = withCsvExtension(*chosen);
    if (filter == TableFilterIndex)
      return askTableTarget(prompts, path);
    if (!QFileInfo::exists(path))
      return SaveTarget{path, MeasurementWriteMode::Create};
    const QString name = QFileInfo(path).fileName();
    const Answer a = prompts.question(SavingCaption, appendQuestionText(name),
                                      {Answer::Yes, Answer::No, Answer::Retry}, Answer::Yes,
                                      Prompts::Icon::Warning, SavingQuestionHeight);
    switch (a) {
      case Answer::Yes:
        return SaveTarget{path, MeasurementWriteMode::Append};
      case Answer::No:
        return SaveTarget{path, MeasurementWriteMode::Rewrite};
      case Answer::Retry:
        folder = QFileInfo(path).absolutePath();
        proposed = name;
        continue;
      default:
        prompts.message(notSavedText(name), SavingCaption, Prompts::Icon::Information);
        return std::nullopt;
    }
  }
}

}  // namespace

void TForm1::N12Click()
{
  if (!MayDiscardMeasurements())
    return;
  OpenDialog1.InitialDir = ProgramFolder::dataFolder();
  const auto path = prompts().openFile(
      {QStringLiteral("Open file"), OpenDialog1.InitialDir, QString(), CsvFilter});
  if (!path || !QFileInfo::exists(*path))
    return;
  LoadMeasurementFile(*path);
}

void TForm1::LoadMeasurementFile(const QString& path)
{
  FileOpening& o = opening();
  if (o.loader.running())
    return;  // one file at a time; the commands that open one wait meanwhile
  const qint64 size = QFileInfo(path).size();
  if (refuseTooLarge(path, size))
    return;
  if (size > o.oneStepBytes) {
    openInBackground(path);
    return;
  }
  // The whole file is read aside first: a file that cannot be read or holds a
  // bad line leaves the grid, the mode and the instrument link as they were.
  MeasurementFileError error;
  auto rows = readMeasurementFile(path, &error);
  if (!rows) {
    prompts().message(error.message(), OpenFileCaption, Prompts::Icon::Error);
    return;
  }
  leaveLinkForFile();
  document().loadMeasurements(std::move(*rows), DataOrigin::fromFile(path));
  MeasurementFileOpened(path);
}

void TForm1::leaveLinkForFile()
{
  // The opened data replace whatever an instrument was still answering.
  session().endLink();
  if (Form3 != nullptr)
    Form3->connectionEnded();
  StringGrid1->setEnabled(true);
}

void TForm1::MeasurementFileOpened(const QString& path)
{
  ReadSurveyBeside(path);
  RememberRecentFile(path);
  const QString status = QFileInfo(path).fileName() + QStringLiteral("    Records count: ") +
                         QString::number(grid().countRecords());
  rebuild().enterMeasurementMode(status, true);
}

void TForm1::N131Click()
{
  if (!document().hasMeasurements())
    return;
  SaveMeasurementRows(2, grid().RowCount() - 1);
}

void TForm1::N132Click()
{
  if (!document().hasMeasurements())
    return;
  if (!ViewInfo(checkedView()).isMap()) {
    // The count number shown at x is that of grid row x + 1.
    auto row = [](double x) { return std::clamp(numfmt::nearestInt(x), -1, INT_MAX - 1) + 1; };
    SaveMeasurementRows(row(Chart1->bottomAxis().minimum()), row(Chart1->bottomAxis().maximum()));
  } else {
    SaveMeasurementRows(2, grid().RowCount() - 1);
  }
}

bool TForm1::SaveMeasurementRows(int firstRow, int lastRow)
{
  const auto target = askSaveTarget(prompts(), folderOr(SaveDialog1.InitialDir),
                                    proposedMeasurementFileName(clock().now().date()));
  if (!target)
    return false;
  if (target->table) {
    // A table keeps no measurements the program can open again: the question
    // about unsaved changes that led here is not answered by it.
    SaveTableRows(target->path, firstRow, lastRow);
    return false;
  }
  MeasurementFileError error;
  if (!writeMeasurementFile(target->path, measurementLines(grid(), firstRow, lastRow), target->mode,
                            &error)) {
    prompts().message(error.message(), SavingCaption, Prompts::Icon::Error);
    return false;
  }
  // Only a file that now holds exactly the grid keeps the edits: a part of
  // the counts, or the counts added after another file's, does not.
  const bool whole = firstRow <= 2 && lastRow >= grid().RowCount() - 1;
  if (whole && target->mode != MeasurementWriteMode::Append)
    document().markSaved();
  WriteSurveyBeside(target->path, target->mode == MeasurementWriteMode::Append, whole);
  RememberRecentFile(target->path);
  // A save that worked leaves a sign of it, with the file it went to.
  StatusBar1->showMessage(
      target->mode == MeasurementWriteMode::Append
          ? QStringLiteral("Saved %1 (added to the end of the file)")
                .arg(QDir::toNativeSeparators(target->path))
          : QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(target->path)));
  return true;
}

bool TForm1::MayDiscardMeasurements()
{
  const MeasurementDocument& doc = document();
  if (!doc.changed() || !doc.hasMeasurements() || !GridHoldsData())
    return true;
  const Answer a = prompts().question(
      ProgramCaption, QStringLiteral("Save the changes to %1?").arg(doc.origin().fileName()),
      {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Save, Prompts::Icon::Warning);
  switch (a) {
    case Answer::Save:
      return SaveMeasurementRows(2, grid().RowCount() - 1);
    case Answer::Discard:
      return true;
    default:
      return false;  // Cancel, Escape and the close box keep everything
  }
}
