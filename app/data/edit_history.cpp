#include "data/edit_history.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int FirstCountRow = 2;

// The count cells that renumbering would change, by their row before an edit.
// An edit renumbers the rows below it and its undo renumbers them back, which
// restores every cell numbered as its row; these few others are put back as
// they were.
using KeptCells = std::vector<std::pair<int, QString>>;

KeptCells cellsRenumberingChanges(const MeasurementGrid& grid, int fromRow)
{
  KeptCells kept;
  for (int r = std::max(fromRow, FirstCountRow); r < grid.RowCount(); ++r)
    if (!grid.numberedAsRow(r))
      kept.emplace_back(r, grid.cell(r, 0));
  return kept;
}

void putBack(MeasurementGrid& grid, const KeptCells& kept)
{
  for (const auto& [row, text] : kept)
    grid.setCell(row, 0, text);
}

class InsertSeparatorChange : public GridChange {
 public:
  explicit InsertSeparatorChange(int top) : m_top(top) {}

  QString name() const override { return QStringLiteral("insert separator"); }

  CountEdit apply(MeasurementGrid& grid) override
  {
    m_kept = cellsRenumberingChanges(grid, std::max(m_top, FirstCountRow));
    return InsertSeparator(grid, m_top);
  }

  CountEdit revert(MeasurementGrid& grid) override
  {
    const int row = std::max(m_top, FirstCountRow);
    grid.removeGridRows(row, row);
    RenumberCounts(grid, row);
    putBack(grid, m_kept);
    return CountEdit{true, row, -1};
  }

 private:
  int m_top;
  KeptCells m_kept;
};

class DeleteCountsChange : public GridChange {
 public:
  DeleteCountsChange(int top, int bottom) : m_top(top), m_bottom(bottom) {}

  QString name() const override
  {
    const int n = m_rows.size();
    return n == 1 ? QStringLiteral("delete 1 count") : QStringLiteral("delete %1 counts").arg(n);
  }

  CountEdit apply(MeasurementGrid& grid) override
  {
    // The rows DeleteCounts takes: from row 2 at the highest, to the last at the lowest.
    const int first = std::max(m_top, FirstCountRow);
    const int last = std::min(m_bottom, grid.RowCount() - 1);
    m_rows = last < first ? PackedRows() : grid.packedRows().mid(first, last - first + 1);
    m_kept = cellsRenumberingChanges(grid, last + 1);
    const CountEdit edit = DeleteCounts(grid, m_top, m_bottom);
    m_recordsDelta = edit.recordsDelta;
    return edit;
  }

  CountEdit revert(MeasurementGrid& grid) override
  {
    const int first = std::max(m_top, FirstCountRow);
    const int below = first + m_rows.size();
    grid.insertGridRows(first, m_rows);
    RenumberCounts(grid, below);
    putBack(grid, m_kept);
    return CountEdit{true, first, -m_recordsDelta};
  }

 private:
  int m_top;
  int m_bottom;
  PackedRows m_rows;  // as they were, numbers included
  KeptCells m_kept;
  int m_recordsDelta = 0;
};

}  // namespace

EditHistory::EditHistory(MeasurementGrid& grid, QObject* parent) : QObject(parent), m_grid(grid) {}

EditHistory::~EditHistory() = default;

CountEdit EditHistory::insertSeparator(int top)
{
  return perform(std::make_unique<InsertSeparatorChange>(top));
}

CountEdit EditHistory::deleteCounts(int top, int bottom)
{
  return perform(std::make_unique<DeleteCountsChange>(top, bottom));
}

CountEdit EditHistory::perform(std::unique_ptr<GridChange> change)
{
  const CountEdit edit = change->apply(m_grid);
  if (!edit.changed)
    return edit;
  m_changes.resize(m_done);
  m_changes.push_back(std::move(change));
  m_done = m_changes.size();
  Q_EMIT changed();
  return edit;
}

QString EditHistory::undoText() const
{
  return canUndo() ? QStringLiteral("Undo ") + m_changes[m_done - 1]->name()
                   : QStringLiteral("Undo");
}

QString EditHistory::redoText() const
{
  return canRedo() ? QStringLiteral("Redo ") + m_changes[m_done]->name() : QStringLiteral("Redo");
}

CountEdit EditHistory::undo()
{
  if (!canUndo())
    return {};
  const CountEdit edit = m_changes[m_done - 1]->revert(m_grid);
  --m_done;
  Q_EMIT changed();
  return edit;
}

CountEdit EditHistory::redo()
{
  if (!canRedo())
    return {};
  const CountEdit edit = m_changes[m_done]->apply(m_grid);
  ++m_done;
  Q_EMIT changed();
  return edit;
}

void EditHistory::clear()
{
  if (m_changes.empty())
    return;
  m_changes.clear();
  m_done = 0;
  Q_EMIT changed();
}
