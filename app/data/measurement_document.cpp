/*
 * Holds the measurements and everything tied to them, and turns each operation into signals only
 * when something really changed. Loading and leaving the measurements reset the grid, history,
 * saved position, marks and changed flag together. Edits, undo and redo go through the EditHistory
 * and then afterEdit, which compares the history's position with the saved one to set the changed
 * flag. Option setters build a whole MeasurementOptions and pass it to setOption, which stores it
 * only when it differs and drops the marks only when the drawn values change.
 */
#include "data/measurement_document.h"

#include "common/formats.h"

#include <algorithm>

namespace {

// Rows 0 and 1 are the header and the blank row that the file reader puts first, so counts start
// at row 2 and marks never fall above it.
constexpr int FirstCountRow = 2;

// Clamps each field on its own, for example x = 1500 becomes 999 and dx = 0 becomes 1.
CustomGrid withinBars(CustomGrid g)
{
  g.x = std::clamp(g.x, 2, 999);
  g.y = std::clamp(g.y, 2, 99);
  g.dx = std::clamp(g.dx, 1, 99);
  g.dy = std::clamp(g.dy, 1, 99);
  return g;
}

// Unlike the checks that decide whether marks go, this also compares AppliedStressItem, so a
// change of the item alone is stored but keeps the marks.
bool sameLaw(const StressLaw& a, const StressLaw& b)
{
  return a.StressZeroBr == b.StressZeroBr && a.StressSlope == b.StressSlope &&
         a.AppliedStressItem == b.AppliedStressItem;
}

}  // namespace

MeasurementDocument::MeasurementDocument(QObject* parent) : QObject(parent) {}

MeasurementDocument::~MeasurementDocument() = default;

void MeasurementDocument::loadMeasurements(QVector<GridRow> rows, const DataOrigin& origin)
{
  loadMeasurements(PackedRows(rows), origin);
}

void MeasurementDocument::loadMeasurements(PackedRows rows, const DataOrigin& origin)
{
  m_grid.replaceRows(std::move(rows));
  m_origin = origin;
  setSurvey(SurveyRecord::fromOrigin(origin));
  m_surveyFile = origin.path;
  m_history.clear();
  // Position 0 is where the freshly cleared history stands, so the data count as unchanged until
  // the first edit.
  m_savedPosition = 0;
  clearMarks();
  setChanged(false);
  setMode(DocumentMode::Measurements);
  Q_EMIT gridChanged();
}

void MeasurementDocument::showFileList()
{
  leaveMeasurements(DocumentMode::FileList);
}

void MeasurementDocument::clear()
{
  leaveMeasurements(DocumentMode::Empty);
}

void MeasurementDocument::leaveMeasurements(DocumentMode mode)
{
  // Read before setMode changes the mode, so gridChanged is sent only when counts were actually on
  // display.
  const bool hadCounts = hasMeasurements();
  m_origin = DataOrigin();
  setSurvey({});
  m_surveyFile.clear();
  m_grid.setRangeSelect(false);
  m_grid.resetToFileList();
  m_history.clear();
  m_savedPosition = 0;
  clearMarks();
  setChanged(false);
  setMode(mode);
  if (hadCounts)
    Q_EMIT gridChanged();
}

CountEdit MeasurementDocument::insertSeparator(int top)
{
  // Taken before the edit so afterEdit can tell whether the saved state was among the entries the
  // new edit drops.
  const size_t before = m_history.position();
  return afterEdit(m_history.insertSeparator(top), before, true);
}

CountEdit MeasurementDocument::deleteCounts(int top, int bottom)
{
  const size_t before = m_history.position();
  return afterEdit(m_history.deleteCounts(top, bottom), before, true);
}

CountEdit MeasurementDocument::undo()
{
  const size_t before = m_history.position();
  return afterEdit(m_history.undo(), before, false);
}

CountEdit MeasurementDocument::redo()
{
  const size_t before = m_history.position();
  return afterEdit(m_history.redo(), before, false);
}

CountEdit MeasurementDocument::afterEdit(const CountEdit& edit, size_t positionBefore, bool newEdit)
{
  if (!edit.changed)
    return edit;
  // A new edit drops every entry above the position it starts from; a saved
  // state among them can no longer be reached by undo or redo.
  if (newEdit && m_savedPosition > static_cast<long long>(positionBefore))
    m_savedPosition = -1;
  clearMarks();
  // Saved at 3, two undos give position 1, and the data count as changed; two redos give 3 again
  // and clear the flag. A new edit made at 1 sets the saved position to -1, which no position
  // matches until markSaved.
  setChanged(static_cast<long long>(m_history.position()) != m_savedPosition);
  Q_EMIT gridChanged();
  return edit;
}

void MeasurementDocument::markSaved()
{
  m_savedPosition = static_cast<long long>(m_history.position());
  setChanged(false);
}

void MeasurementDocument::setChanged(bool changed)
{
  // The guard keeps changedFlagChanged from firing when the value is set to what it already was.
  if (m_changed == changed)
    return;
  m_changed = changed;
  Q_EMIT changedFlagChanged(changed);
}

void MeasurementDocument::setMode(DocumentMode mode)
{
  if (m_mode == mode)
    return;
  m_mode = mode;
  Q_EMIT modeChanged(mode);
}

void MeasurementDocument::setOptions(const MeasurementOptions& options)
{
  const MeasurementOptions& o = m_options;
  // Only the trend, the unit, the law's zero and slope, and leaving the record display drop marks;
  // transpose, view, grid and zones never do.
  const bool valuesChange = o.removeTrend != options.removeTrend || o.stress != options.stress ||
                            o.law.StressZeroBr != options.law.StressZeroBr ||
                            o.law.StressSlope != options.law.StressSlope ||
                            (o.arrangeByRecord && !options.arrangeByRecord);
  MeasurementOptions next = options;
  next.grid = withinBars(options.grid);
  setOption(next, valuesChange);
}

void MeasurementDocument::setRemoveTrend(bool on)
{
  MeasurementOptions o = m_options;
  o.removeTrend = on;
  setOption(o, on != m_options.removeTrend);
}

void MeasurementDocument::setStress(bool on)
{
  MeasurementOptions o = m_options;
  o.stress = on;
  setOption(o, on != m_options.stress);
}

void MeasurementDocument::setStressLaw(const StressLaw& law)
{
  MeasurementOptions o = m_options;
  o.law = law;
  // Another number for the same item (a row added above it) draws nothing anew.
  setOption(o, law.StressZeroBr != m_options.law.StressZeroBr ||
                   law.StressSlope != m_options.law.StressSlope);
}

void MeasurementDocument::setTranspose(bool on)
{
  MeasurementOptions o = m_options;
  o.transpose = on;
  setOption(o, false);
}

void MeasurementDocument::setArrangeByRecord(bool on)
{
  MeasurementOptions o = m_options;
  o.arrangeByRecord = on;
  // Leaving the record display draws the whole file anew; entering it keeps
  // the marks for when it is left.
  setOption(o, m_options.arrangeByRecord && !on);
}

void MeasurementDocument::setView(ViewKind view)
{
  MeasurementOptions o = m_options;
  o.view = view;
  setOption(o, false);
}

void MeasurementDocument::setCustomGrid(CustomGrid grid)
{
  MeasurementOptions o = m_options;
  o.grid = withinBars(grid);
  setOption(o, false);
}

void MeasurementDocument::setOption(MeasurementOptions options, bool dropMarks)
{
  const MeasurementOptions& o = m_options;
  // If every compared field matches, nothing is stored and no signal is sent, so setting an option
  // to its current value stays silent.
  const bool same = o.removeTrend == options.removeTrend && o.stress == options.stress &&
                    sameLaw(o.law, options.law) && o.transpose == options.transpose &&
                    o.arrangeByRecord == options.arrangeByRecord && o.view == options.view &&
                    o.grid == options.grid && o.zones == options.zones;
  if (same)
    return;
  // Worked out before the assignment, because o refers to m_options and would then already hold
  // the new view.
  const bool newView = o.view != options.view;
  m_options = options;
  // The marks stand on the values as drawn; drawn otherwise, they would mark nothing.
  if (dropMarks)
    clearMarks();
  Q_EMIT optionsChanged();
  if (newView)
    Q_EMIT viewChanged(m_options.view);
}

void MeasurementDocument::markRows(int first, int last)
{
  const size_t before = m_marks.size();
  // The range is cut to the count rows, so a reversed range or one past the grid marks nothing.
  // Separators have no Br value and are skipped.
  for (int r = std::max(first, FirstCountRow); r <= std::min(last, m_grid.RowCount() - 1); ++r) {
    double v = 0.0;
    if (m_grid.brValue(r, &v))
      m_marks.insert(r);
  }
  // Rows that were already marked do not grow the set, so marking them again sends no signal.
  if (m_marks.size() != before)
    Q_EMIT marksChanged();
}

void MeasurementDocument::unmarkRows(int first, int last)
{
  if (last < first)
    return;
  // Together these two bounds span every mark in first..last inclusive, so rows outside the grid
  // need no clamping.
  const auto from = m_marks.lower_bound(first);
  const auto to = m_marks.upper_bound(last);
  if (from == to)
    return;
  m_marks.erase(from, to);
  Q_EMIT marksChanged();
}

void MeasurementDocument::clearMarks()
{
  if (m_marks.empty())
    return;
  m_marks.clear();
  Q_EMIT marksChanged();
}

void MeasurementDocument::setSurvey(const SurveyRecord& survey)
{
  if (survey == m_survey)
    return;
  m_survey = survey;
  Q_EMIT surveyChanged();
}
