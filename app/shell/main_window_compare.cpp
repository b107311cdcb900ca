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
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QStatusBar>

#include <algorithm>

namespace {

const QString CompareCaption = QStringLiteral("Compare with");
const QString NothingChanged = QStringLiteral("Nothing was changed.");

// The comparison's line at the right of the status bar: at most three fifths
// of the bar, so that the messages of other commands keep the rest, and cut
// short with "..." where it is longer (its tip gives it whole).
class ComparisonLine : public QLabel {
 public:
  explicit ComparisonLine(QWidget* bar) : QLabel(bar)
  {
    // The export buttons of the linear view lie over the bar's right end.
    setContentsMargins(0, 0, 68, 0);
    bar->installEventFilter(this);
  }

  void setLine(const QString& line)
  {
    m_line = line;
    setToolTip(line);
    updateGeometry();
    fit();
  }

  QSize sizeHint() const override
  {
    const QMargins m = contentsMargins();
    const int wanted = fontMetrics().horizontalAdvance(m_line) + m.left() + m.right() + 4;
    return {std::min(wanted, parentWidget()->width() * 3 / 5), QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override
  {
    QLabel::resizeEvent(event);
    fit();
  }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
      updateGeometry();
    return QLabel::eventFilter(watched, event);
  }

 private:
  void fit() { setText(fontMetrics().elidedText(m_line, Qt::ElideRight, contentsRect().width())); }
  QString m_line;
};

}  // namespace

void TForm1::CreateComparisonControls()
{
  Comparewith1 = new QAction(QStringLiteral("&Compare with..."), this);
  Endcomparison1 = new QAction(QStringLiteral("E&nd comparison"), this);
  MainFile->insertAction(Inspectionreport1, Comparewith1);
  MainFile->insertAction(Inspectionreport1, Endcomparison1);
  Endcomparison1->setEnabled(false);
  Showchange1->setEnabled(false);
  connect(Showchange1, &QAction::triggered, this, &TForm1::Showchange1Click);
  // At the right end of the status bar, so that the messages of other
  // commands do not take the comparison's place.
  ComparisonLabel = new ComparisonLine(StatusBar1);
  StatusBar1->addPermanentWidget(ComparisonLabel);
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
  RedrawComparisonViews();
  StatusBar1->showMessage(
      note.isEmpty() ? QStringLiteral("Comparing with %1").arg(state.baseName())
                     : QStringLiteral("Comparing with %1    %2").arg(state.baseName(), note));
}

void TForm1::Endcomparison1Click()
{
  ComparisonState& state = rebuild().comparison();
  if (!state.active())
    return;
  const QString name = state.baseName();
  state.end();
  ShowComparison();
  RedrawComparisonViews();
  StatusBar1->showMessage(QStringLiteral("The comparison with %1 has ended").arg(name));
}

void TForm1::ShowComparison()
{
  const ComparisonState& state = rebuild().comparison();
  Endcomparison1->setEnabled(state.active());
  static_cast<ComparisonLine*>(ComparisonLabel)->setLine(state.statusText());
  ComparisonLabel->setVisible(state.active());
  if (document().hasMeasurements())
    RefreshStatisticsToolTip();
}
