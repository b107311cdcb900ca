// The measurement grid's popup menu (PopupMenu1): stretching the charts over the
// selected counts, marking them on the linear chart, inserting a separator and
// deleting counts. The grid edits themselves are the core's (count_editing);
// the rebuild after an edit is ViewRebuild::afterEdit.

#include "analysis/record_display.h"
#include "analysis/statistics.h"
#include "analysis/view_table.h"
#include "charts/chart.h"
#include "common/formats.h"
#include "data/count_editing.h"
#include "device/file_exchange.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/panel.h"
#include "shell/view_rebuild.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace {

// Chart1's series as the linear chart creates them.
constexpr int SelectionSeriesIndex = 2;
constexpr int AverageSeriesIndex = 3;
// Chart2's.
constexpr int ValueSeriesIndex = 0;
constexpr int MeanSeriesIndex = 1;
constexpr int FirstCountRow = 2;

const QString RecordCaption = QStringLiteral(" Record                    of ");

// "Stretch on graph" leaves the record display: the navigator goes and the
// check mark with it, without the whole-file rebuild that "Arrange by record"
// itself would run.
}  // namespace

void TForm1::leaveArrangeByRecord(TForm1& f)
{
  if (!f.document().options().arrangeByRecord)
    return;
  f.Panel21->hide();
  f.document().setArrangeByRecord(false);
}

bool TForm1::linearOrCircularView(const TForm1& f)
{
  return !ViewInfo(f.checkedView()).isMap();
}

namespace {

// The value the linear chart draws for grid row r: with the trend removed and
// in the unit in force. Should the line not hold the row, the cell's own value.
}  // namespace

double TForm1::drawnValue(TForm1& f, int row, double cellValue)
{
  const double y = f.Analysis().lineValue(row);
  if (std::isfinite(y))
    return y;
  return f.document().options().stress ? f.stressLaw().ToStress(cellValue) : cellValue;
}

namespace {

// The circular chart of the rows top..bottom: each count at its share of the
// full circle, the mean circle at `mean`. Separators leave their angle empty.
}  // namespace

void TForm1::fillCircularWithRows(TForm1& f, int top, int bottom, double mean)
{
  ChartSeries* values = f.CircularSeries(ValueSeriesIndex);
  ChartSeries* means = f.CircularSeries(MeanSeriesIndex);
  values->clear();
  means->clear();
  const int n = bottom - top + 1;
  for (int r = top; r <= bottom; ++r) {
    double v = 0.0;
    if (!f.grid().brValue(r, &v))
      continue;
    const double angle = static_cast<double>(numfmt::nearest((r - top) * 360.0 / n));
    means->add(angle, mean);
    values->add(angle, drawnValue(f, r, v), f.grid().cell(r, 1));
  }
}

namespace {

// The stretched counts' average line stands at the selection's mean, the figure
// the statistics label and the mean circle show; a record's mean there would
// contradict the label. The rest of the file is off the axis and keeps no line.
}  // namespace

void TForm1::averageOverRows(TForm1& f, int top, int bottom, double mean)
{
  QVector<double> xs;
  QVector<double> ys;
  QVector<bool> nulls;
  for (int r = top; r <= bottom; ++r) {
    double v = 0.0;
    const bool count = f.grid().brValue(r, &v);
    xs << r - 1;
    ys << (count ? mean : 0.0);
    nulls << !count;
  }
  f.LinearSeries(AverageSeriesIndex)->setPoints(std::move(xs), std::move(ys), std::move(nulls));
}

namespace {

// The status bar names the data and their record count ("... Records count: 3");
// an edit that changes the count changes it there too.
}  // namespace

void TForm1::showRecordsCount(TForm1& f, int records)
{
  static const QRegularExpression count(QStringLiteral("(Records count: )\\d+$"));
  QString text = f.StatusBar1->currentMessage();
  if (!count.match(text).hasMatch())
    return;
  text.replace(count, QStringLiteral("\\1") + QString::number(records));
  f.StatusBar1->showMessage(text);
}

namespace {

// The navigator follows RecordsCount. Its position may have to come down with
// a lower maximum; that must not run the record display on a half-rebuilt
// chart, so the display runs once, at the end of the rebuild.
}  // namespace

void TForm1::setNavigatorMaximum(TForm1& f, int records)
{
  f.Panel21->setCaption(RecordCaption + QString::number(records));
  {
    const QSignalBlocker quiet(f.ScrollBar7);
    f.ScrollBar7->setMaximum(std::max(records, 1));
  }
  f.Panel22->setCaption(QString::number(f.ScrollBar7->value()));
}

bool TForm1::CountEditingAllowed() const
{
  // In file-list mode, or while the instrument is still sending a file, the
  // grid holds the instrument's directory: nothing there is a count.
  return document().hasMeasurements() && grid().cell(0, 0) == TimeHeader &&
         !session().exchange().underWay() && !OpeningFile();
}

void TForm1::MenuItem11Click()
{
  if (!CountEditingAllowed())
    return;
  leaveArrangeByRecord(*this);
  const int top = StringGrid1->selectionTop();
  const int bottom = std::min(StringGrid1->selectionBottom(), grid().RowCount() - 1);
  if (top < FirstCountRow || bottom < top || !linearOrCircularView(*this))
    return;
  Chart1->bottomAxis().setRange(top - 1, bottom - 1);
  // The stretched chart is drawn anew, without the marks.
  document().clearMarks();

  const bool stress = Converttostress1->isChecked();
  FillLinearChart();
  // The stretched view keeps the value axis fitted to the selection and the
  // selection's mean, which the statistics label shows too.
  ComputeRangeStatistics(top, bottom, true);
  const RangeStatistics& s = Analysis().statistics;
  const ValueRange left = RecordValueAxis(s, {stress, stressLaw()});
  Chart1->leftAxis().setRange(left.min, left.max);
  const double mean = stress ? stressLaw().ToStress(s.mean) : s.mean;
  fillCircularWithRows(*this, top, bottom, mean);
  averageOverRows(*this, top, bottom, mean);
}

void TForm1::MenuItem12Click()
{
  if (!CountEditingAllowed())
    return;
  leaveArrangeByRecord(*this);
  if (!linearOrCircularView(*this))
    return;
  const int rows = grid().RowCount();
  document().clearMarks();
  Chart1->bottomAxis().setRange(0, rows > 101 ? rows - 1 : 100);
  ComputeRangeStatistics(FirstCountRow, rows - 1);
  Chart1->leftAxis().setRange(0, 20);
  Chart2->leftAxis().setRange(0, 20);
  FillLinearChart();
  FillCircularChart();
}

void TForm1::MenuItem13Click()
{
  if (!CountEditingAllowed())
    return;
  LinearSeries(SelectionSeriesIndex)->setActive(true);
  document().markRows(StringGrid1->selectionTop(), StringGrid1->selectionBottom());
}

void TForm1::DrawSelectionMarks()
{
  QVector<double> xs;
  QVector<double> ys;
  const Comparison& compared = rebuild().comparison().result();
  for (const int r : document().markedRows()) {
    if (ShowingChange()) {
      // On the change's dot; a count without a partner has none.
      if (const ComparisonPair* pair = compared.pairAtRow(r)) {
        xs << r - 1;
        ys << pair->delta;
      }
      continue;
    }
    double v = 0.0;
    grid().brValue(r, &v);
    // On the drawn dot, so the marker shows in MPa or with the trend removed too.
    xs << r - 1;
    ys << drawnValue(*this, r, v);
  }
  LinearSeries(SelectionSeriesIndex)->setPoints(std::move(xs), std::move(ys));
}

void TForm1::MenuItem14Click()
{
  if (!CountEditingAllowed())
    return;
  RemoveSelectionMarks(StringGrid1->selectionTop(), StringGrid1->selectionBottom());
}

void TForm1::MenuItem15Click()
{
  if (!CountEditingAllowed())
    return;
  RemoveSelectionMarks(FirstCountRow, grid().RowCount() - 1);
}

void TForm1::RemoveSelectionMarks(int firstRow, int lastRow)
{
  document().unmarkRows(std::max(firstRow, FirstCountRow), lastRow);
}

void TForm1::MenuItem16Click()
{
  if (!CountEditingAllowed())
    return;
  const CountEdit edit = document().insertSeparator(StringGrid1->selectionTop());
  if (!edit.changed)
    QApplication::beep();
  AfterCountEdit(edit);
}

void TForm1::MenuItem17Click()
{
  if (!CountEditingAllowed())
    return;
  const CountEdit edit =
      document().deleteCounts(StringGrid1->selectionTop(), StringGrid1->selectionBottom());
  AfterCountEdit(edit);
}

void TForm1::AfterCountEdit(const CountEdit& edit)
{
  if (!edit.changed)
    return;
  const int records = analysis().records + edit.recordsDelta;
  setNavigatorMaximum(*this, records);
  showRecordsCount(*this, records);
  rebuild().afterEdit();
  // The edited place stays under the cursor: the separator put in, or the row
  // that moved up into the deleted range.
  const int row = std::min(edit.row, grid().RowCount() - 1);
  if (row >= FirstCountRow) {
    StringGrid1->selectGridRows(row, row);
    StringGrid1->scrollTo(StringGrid1->model()->index(row - 1, 0));
  }
}
