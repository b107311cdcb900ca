// File > "Survey details..." and the survey record beside the measurement
// files the window opens and saves.

#include "charts/chart.h"
#include "common/prompts.h"
#include "data/survey_record.h"
#include "export/report_content.h"
#include "shell/main_window.h"
#include "shell/survey_window.h"

#include <QDir>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

namespace {

const QString SurveyCaption = QStringLiteral("Survey details");

// Paths in messages use the platform's own separators, so on Windows they show backslashes.
QString shown(const QString& path)
{
  return QDir::toNativeSeparators(path);
}

}  // namespace

// The "Survey details..." item goes into the File menu just before Inspectionreport1. Each change
// to the document's survey refreshes the statistics tooltip, but only while there are measurements
// for the tooltip to describe.
void TForm1::CreateSurveyControls()
{
  Surveydetails1 = new QAction(QStringLiteral("Survey &details..."), this);
  MainFile->insertAction(Inspectionreport1, Surveydetails1);
  connect(Surveydetails1, &QAction::triggered, this, &TForm1::Surveydetails1Click);
  connect(&document(), &MeasurementDocument::surveyChanged, this, [this] {
    if (document().hasMeasurements())
      RefreshStatisticsToolTip();
  });
}

void TForm1::Surveydetails1Click()
{
  // With no measurements there is nothing to describe, so the dialog never opens.
  if (!document().hasMeasurements()) {
    prompts().message(QStringLiteral("There are no measurements to describe yet. Open a "
                                     "measurement file or receive one from the instrument first."),
                      SurveyCaption, Prompts::Icon::Information);
    return;
  }
  // An empty surveyFile means the measurements have no file yet. The dialog's text then says the
  // details stay with the data; otherwise it names the path that OK writes, which is the path used
  // below.
  const QString file = document().surveyFile();
  const QString where =
      file.isEmpty()
          ? QStringLiteral(
                "The measurements are not saved yet: these details stay with them "
                "and are written beside the file they are saved to.")
          : QStringLiteral("OK writes these details to %1.").arg(shown(surveyPathFor(file)));
  SurveyWindow window(document().survey(), where, this);
  // Cancel leaves both the document and the file on disk as they were.
  if (window.exec() != QDialog::Accepted)
    return;
  const SurveyRecord record = window.record();
  // The document takes the record before the write, so a failed write still keeps the details with
  // the measurements, as its message tells the user.
  document().setSurvey(record);
  RedrawZones();  // a new step or limit
  if (file.isEmpty()) {
    StatusBar1->showMessage(
        QStringLiteral("Survey details kept with the measurements; "
                       "\"Save...\" writes them beside the file"));
    return;
  }
  const QString path = surveyPathFor(file);
  QString reason;
  if (!writeSurveyRecord(path, record, &reason)) {
    prompts().message(QStringLiteral("The survey details could not be written to %1 (%2).\n\n"
                                     "They are kept with the measurements on display: make the "
                                     "folder writable and press OK in Survey details again, or "
                                     "save the measurements to another folder with \"Save...\", "
                                     "which writes the details beside them.")
                          .arg(shown(path), reason),
                      SurveyCaption, Prompts::Icon::Error);
    return;
  }
  StatusBar1->showMessage(QStringLiteral("Survey details written to %1").arg(shown(path)));
}

// Loads the record beside a measurement file into the document. A non-empty note from the reader
// is posted through a zero-delay timer, so it runs after the caller has shown its own status text
// and is joined to that text.
void TForm1::ReadSurveyBeside(const QString& measurementPath)
{
  QString note;
  document().setSurvey(readSurveyRecord(surveyPathFor(measurementPath), &note));
  if (note.isEmpty())
    return;
  // After the load's own status text, which the note adds to.
  QTimer::singleShot(0, this, [this, note] {
    const QString before = StatusBar1->currentMessage();
    StatusBar1->showMessage(before.isEmpty() ? note : before + QStringLiteral("    ") + note);
  });
}

// Writes the document's survey beside a saved measurement file. append merges the record into the
// one already there. Only a whole, non-appended save makes that file the document's survey file.
void TForm1::WriteSurveyBeside(const QString& measurementPath, bool append, bool whole)
{
  const QString path = surveyPathFor(measurementPath);
  SurveyRecord record = document().survey();
  if (append) {
    // The file's own record stands; the appended data only fill its gaps.
    QString note;
    // The read's note is not shown on this path.
    SurveyRecord kept = readSurveyRecord(path, &note);
    kept.fillEmptyFrom(record);
    record = kept;
  }
  QString reason;
  if (!writeSurveyRecord(path, record, &reason)) {
    prompts().message(QStringLiteral("The measurements were saved, but their survey record %1 "
                                     "could not be written (%2).\n\nThe details are kept with the "
                                     "measurements on display; save again where the folder is "
                                     "writable to write them.")
                          .arg(shown(path), reason),
                      SurveyCaption, Prompts::Icon::Warning);
    return;
  }
  // A partial or appended save leaves Survey details writing where it wrote before.
  if (whole && !append)
    document().setSurveyFile(measurementPath);
}

// Adds the survey caption to a chart's title and returns a function that puts the old title back,
// which the caller runs when done. A widget that is not a Chart, or an empty caption, changes
// nothing and gets a no-op back.
std::function<void()> TForm1::TitlePictureWithSurvey(QWidget* chart)
{
  auto* c = qobject_cast<Chart*>(chart);
  const QString about = SurveyCaptionText(document().survey());
  if (c == nullptr || about.isEmpty())
    return [] {};
  const QString title = c->titleText();
  // A title of only spaces is replaced outright rather than padded: for "   ", the new title is
  // the caption alone.
  c->setTitleText(title.trimmed().isEmpty() ? about : title + QStringLiteral("    ") + about);
  return [c, title] { c->setTitleText(title); };
}
