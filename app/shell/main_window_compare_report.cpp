// The inspection report while comparing: the comparison's section (written
// by ComposeReport from the comparison the window keeps) and the change
// charts as figures of their own after the usual ones. The usual figures show
// the values; the window's "Show change" and views are as they were once the
// report is written.

#include "analysis/comparison_views.h"
#include "charts/chart.h"
#include "charts/report_pdf.h"
#include "shell/comparison_state.h"
#include "shell/main_window.h"
#include "shell/view_rebuild.h"

#include <QAction>

#include <cmath>

namespace {

constexpr int FirstRow = 2;  // the first count row

// A label step of the 1-2-5 kind that gives about ten labels over the axis. The
// change's fine starting step relies on a fit to the chart's size on screen,
// which a chart never shown (the circular chart from the linear view) has not
// had: its page would be a mass of rings.
void setPageStep(ChartAxis& axis)
{
  const double wanted = (axis.maximum() - axis.minimum()) / 10;
  if (!(wanted > 0) || !std::isfinite(wanted))
    return;
  const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * decade >= wanted * (1 - 1e-9)) {
      axis.setIncrement(m * decade);
      return;
    }
}

}  // namespace

void TForm1::AddReportComparison(ReportInfo& info)
{
  const ComparisonState& state = rebuild().comparison();
  if (state.active())
    info.comparison = ReportInfo::Base{state.baseName(), state.baseSurvey(), state.result()};
}

QString TForm1::LinearReportCaption()
{
  return rebuild().comparison().active() ? QStringLiteral("Linear chart (grey: the base survey)")
                                         : QStringLiteral("Linear chart");
}

void TForm1::SetShowChange(bool on)
{
  Showchange1->setChecked(on);
  RedrawComparisonViews();
}

void TForm1::ShowWholeFileChange()
{
  SetShowChange(true);
  // Arranged by record the charts show one record's pairs; the report shows
  // the whole file's, as it does the values.
  const int rows = grid().RowCount();
  Chart1->bottomAxis().setRange(0, rows <= 101 ? 100 : rows - 1);
  const ValueRange axis = ChangeAxis(rebuild().comparison().result(), FirstRow, rows);
  Chart1->leftAxis().setRange(axis.min, axis.max);
  if (N35->isChecked())
    FillCircularChart();
  setPageStep(Chart1->leftAxis());
  setPageStep(Chart2->leftAxis());
}

void TForm1::AppendChangeFigures(QVector<ReportFigure>& figures)
{
  if (!rebuild().comparison().active())
    return;
  // Both charts take the changes at once; the circular page follows the
  // linear one.
  ReportFigure linear{
      QStringLiteral("Linear chart: change since the base survey"), Chart1, false, false, {}};
  linear.prepare = [this] { ShowWholeFileChange(); };
  figures.append(linear);
  figures.append(
      {QStringLiteral("Circular chart: change since the base survey"), Chart2, true, true, {}});
}
