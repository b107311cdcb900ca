#include "shell/view_rebuild.h"

#include "analysis/statistics.h"
#include "charts/chart.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/panel.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>

MeasurementOptions TForm1::measurementOptions() const
{
  return document().options();
}

void TForm1::Analyse(AnalysisRequest request)
{
  request.record = ScrollBar7->value();
  UpdateAnalysis(analysis(), grid(), measurementOptions(), request);
  // The limits come with the zones; the values with the linear chart.
  if (request.parts & (LinearPart | ZonesPart))
    m_rebuild->updateComparison();
  if (request.parts & (LinearPart | ZonesPart))
    ZonesAnalysed();
}

namespace {

// The parts every rebuild recomputes before it draws them.
constexpr unsigned ChartParts = LinearPart | CircularPart | MapPart;

AnalysisRequest parts(unsigned which)
{
  AnalysisRequest request;
  request.parts = which;
  return request;
}

}  // namespace

void ViewRebuild::enterMeasurementMode(const QString& statusText, bool fromFile)
{
  TForm1& f = m_form;
  MeasurementGrid& grid = f.grid();

  AnalysisRequest whole = parts(StatisticsPart | ChartParts);
  whole.statisticsFirstRow = 2;
  whole.statisticsLastRow = grid.RowCount() - 1;
  f.Analyse(whole);
  const int records = m_analysis.records;
  f.DrawStatistics();

  f.Chart1->undoZoom();

  f.DrawLinearChart();
  f.DrawCircularChart();
  f.DrawMapSeries();

  f.Chart1->bottomAxis().setRange(0, grid.RowCount() <= 101 ? 100 : grid.RowCount() - 1);

  f.StatusBar1->showMessage(statusText);

  f.ScrollBar7->setEnabled(true);
  f.Panel21->setCaption(QStringLiteral(" Record                    of ") +
                        QString::number(records));
  f.ScrollBar7->setMaximum(records);
  f.ScrollBar7->setValue(1);

  if (fromFile)
    grid.setRowHidden(1, true);

  if (f.N35->isChecked()) {
    f.ScrollBar7->setValue(1);
    f.ScrollBar7Change();
  }
}

void ViewRebuild::afterTrendOption()
{
  TForm1& f = m_form;
  if (!f.document().hasMeasurements())
    return;
  // Arranged by record, the record display takes the circular chart's place.
  const bool record = f.N35->isChecked();
  f.Analyse(parts(record ? LinearPart | MapPart : ChartParts));
  f.DrawLinearChart();
  f.DrawMapSeries();
  if (record)
    f.ScrollBar7Change();
  else
    f.DrawCircularChart();
}

void ViewRebuild::drawCharts()
{
  TForm1& f = m_form;
  f.Analyse(parts(ChartParts));
  f.DrawLinearChart();
  f.DrawCircularChart();
  f.DrawMapSeries();
}

void ViewRebuild::afterStressOption()
{
  if (!m_form.document().hasMeasurements())
    return;
  // The label is rewritten in the new unit at once from the figures last
  // shown; an MPa label must never stay over an mT chart.
  m_form.SetStatisticsLabel(StatisticsLabelText(
      m_analysis.shownStatistics(), m_form.Converttostress1->isChecked(), m_form.stressLaw()));
  m_form.RefreshStatisticsToolTip();
  drawCharts();
  if (m_form.N35->isChecked())
    m_form.ScrollBar7Change();
}

void ViewRebuild::afterStressItem()
{
  TForm1& f = m_form;
  if (!f.document().hasMeasurements())
    return;
  drawCharts();
  if (f.Converttostress1->isChecked())
    f.SetStatisticsLabel(StatisticsLabelText(m_analysis.shownStatistics(), true, f.stressLaw()));
  f.RefreshStatisticsToolTip();
  if (f.N35->isChecked())
    f.ScrollBar7Change();
}

void ViewRebuild::afterZoneSettings()
{
  TForm1& f = m_form;
  // Only the zones are new: the views are drawn again with them, on the axes
  // the user had.
  const double low = f.Chart1->leftAxis().programMinimum();
  const double high = f.Chart1->leftAxis().programMaximum();
  f.Analyse(parts(ZonesPart));
  f.DrawLinearChart();
  f.DrawMapSeries();
  if (f.N35->isChecked())
    f.ScrollBar7Change();
  else
    f.DrawCircularChart();
  f.Chart1->leftAxis().setRange(low, high);
  f.DrawSelectionMarks();
}

void ViewRebuild::afterEdit()
{
  drawCharts();
  if (m_form.N35->isChecked()) {
    m_form.ScrollBar7Change();
    return;
  }
  // The whole grid on the bottom axis; a minimum left above the new end (a
  // stretch far down, then a delete) starts the axis at 0 rather than showing
  // a single point.
  ChartAxis& bottom = m_form.Chart1->bottomAxis();
  const int rows = m_form.grid().RowCount();
  const double max = rows < 103 ? 100 : rows - 2;
  const double min = bottom.programMinimum();
  bottom.setRange(min > max ? 0 : min, max);
}

void ViewRebuild::leaveMeasurementMode()
{
  // Connect, Disconnect, the "Return" row, the clock setting and a lost link
  // all end here: no view may go on showing measurements that have left, and
  // the grid shows no list but the connected instrument's.
  TForm1& f = m_form;
  f.ClearViews();
  m_analysis = MeasurementAnalysis();
  f.ShowMapLeftOut();
  f.DrawLinearZones();
  f.DrawCircularZones(false);
  f.Chart3->contour()->undoZoom();
  f.Chart3->contour()->clearContours();
  f.Chart3->surface()->clearMap();
  f.SetStatisticsLabel(QString());
  f.Label2->setToolTip(QString());
  f.StatusBar1->clearMessage();
  f.document().showFileList();
  // The measurements compared have left with the rest.
  m_comparison.end();
  f.ShowComparison();
  f.RedrawComparisonViews();
}

void ViewRebuild::updateComparison()
{
  if (!m_comparison.active())
    return;
  m_comparison.update(m_form.grid(), m_analysis.linear.line, m_form.document().options());
  m_form.ShowComparison();
}

void ViewRebuild::formClosing()
{
  m_form.StoreSettingsFile();
}

const MeasurementAnalysis& TForm1::Analysis() const
{
  return m_rebuild->analysis();
}

MeasurementAnalysis& TForm1::analysis()
{
  return m_rebuild->analysis();
}
