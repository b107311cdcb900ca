// File > "Compare with..." and "End comparison": the measurements on display
// compared with an earlier survey of the same object, read aside. The current
// file stays the document; editing, saving, undo and export work on it alone.

#include "common/program_folder.h"
#include "common/prompts.h"
#include "data/measurement_file.h"
#include "data/survey_record.h"
#include "shell/comparison_state.h"
#include "shell/main_window.h"
#include "shell/view_rebuild.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace {

const QString CompareCaption = QStringLiteral("Compare with");
const QString NothingChanged = QStringLiteral("Nothing was changed.");

}  // namespace

void TForm1::CreateComparisonControls()
{
  Comparewith1 = new QAction(QStringLiteral("&Compare with..."), this);
  Endcomparison1 = new QAction(QStringLiteral("E&nd comparison"), this);
  MainFile->insertAction(Inspectionreport1, Comparewith1);
  MainFile->insertAction(Inspectionreport1, Endcomparison1);
  Endcomparison1->setEnabled(false);
  // At the right end of the status bar, so that the messages of other
  // commands do not take the comparison's place.
  ComparisonLabel = new QLabel(StatusBar1);
  ComparisonLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar1->addPermanentWidget(ComparisonLabel, 1);
  ComparisonLabel->hide();
  connect(Comparewith1, &QAction::triggered, this, &TForm1::Comparewith1Click);
  connect(Endcomparison1, &QAction::triggered, this, &TForm1::Endcomparison1Click);
}

void TForm1::Comparewith1Click()
{
  if (!document().hasMeasurements()) {
    prompts().message(QStringLiteral("There are no measurements to compare yet. Open the repeat "
                                     "survey's file or receive it from the instrument first, "
                                     "then choose the earlier survey with \"Compare with...\"."),
                      CompareCaption, Prompts::Icon::Information);
    return;
  }
  const auto path = prompts().openFile({QStringLiteral("Compare with (the earlier survey)"),
                                        ProgramFolder::dataFolder(), QString(), CsvFilter});
  if (!path)
    return;
  ComparisonState& state = rebuild().comparison();
  MeasurementFileError error;
  auto rows = readMeasurementFile(*path, &error);
  if (!rows) {
    const QString kept =
        state.active() ? QStringLiteral("The comparison with %1 goes on.").arg(state.baseName())
                       : QStringLiteral(
                             "No comparison was started; the measurements on display are "
                             "unchanged.");
    QString text = error.message();
    text.replace(NothingChanged, kept);
    if (!text.contains(kept))
      text += QStringLiteral("\n\n") + kept;
    prompts().message(text, CompareCaption, Prompts::Icon::Error);
    return;
  }
  QString note;
  SurveyRecord survey = readSurveyRecord(surveyPathFor(*path), &note);
  state.start(*path, std::move(*rows), std::move(survey));
  rebuild().updateComparison();
  StatusBar1->showMessage(
      note.isEmpty()
          ? QStringLiteral("Comparing with %1").arg(QDir::toNativeSeparators(*path))
          : QStringLiteral("Comparing with %1    %2").arg(QDir::toNativeSeparators(*path), note));
}

void TForm1::Endcomparison1Click()
{
  ComparisonState& state = rebuild().comparison();
  if (!state.active())
    return;
  const QString name = state.baseName();
  state.end();
  ShowComparison();
  StatusBar1->showMessage(QStringLiteral("The comparison with %1 has ended").arg(name));
}

void TForm1::ShowComparison()
{
  const ComparisonState& state = rebuild().comparison();
  Endcomparison1->setEnabled(state.active());
  ComparisonLabel->setText(state.statusText());
  ComparisonLabel->setToolTip(state.statusText());
  ComparisonLabel->setVisible(state.active());
  if (document().hasMeasurements())
    RefreshStatisticsToolTip();
}
