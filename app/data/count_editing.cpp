#include "data/count_editing.h"

#include <QLatin1StringView>
#include <QStringView>

#include <algorithm>
#include <charconv>

namespace {
// Row 0 is the header and row 1 the return row; counts begin at row 2.
constexpr int FirstCountRow = 2;
constexpr qsizetype TimeLength = 8;

// The decimal digits of a count number, without allocating.
struct CountDigits {
  explicit CountDigits(int number)
  {
    length = std::to_chars(digits, digits + sizeof digits, number).ptr - digits;
  }
  QLatin1StringView view() const { return QLatin1StringView(digits, length); }
  char digits[12];
  qsizetype length = 0;
};

bool numberedAs(const CountDigits& number, QStringView cell)
{
  return cell.size() == number.length + 2 + TimeLength && cell.startsWith(number.view()) &&
         cell[number.length] == u')' && cell[number.length + 1] == u' ';
}
}  // namespace

bool InsertGridRow(MeasurementGrid& grid, int index)
{
  if (index < 0 || index > grid.RowCount())
    return false;
  grid.insertGridRow(index);
  return true;
}

bool DeleteGridRow(MeasurementGrid& grid, int index)
{
  if (index < 1 || index >= grid.RowCount())
    return false;
  grid.removeGridRows(index, index);
  return true;
}

bool NumberedAsItsRow(int row, const QString& cell)
{
  return numberedAs(CountDigits(row - 1), cell);
}

void RenumberCounts(MeasurementGrid& grid, int fromRow)
{
  grid.renumberCounts(fromRow);
}

CountEdit InsertSeparator(MeasurementGrid& grid, int top)
{
  CountEdit edit;
  edit.row = std::max(top, FirstCountRow);
  if (!InsertGridRow(grid, edit.row))
    return edit;
  edit.changed = true;
  edit.recordsDelta = 1;
  RenumberCounts(grid, edit.row);
  return edit;
}

CountEdit DeleteCounts(MeasurementGrid& grid, int top, int bottom)
{
  CountEdit edit;
  edit.row = std::max(top, FirstCountRow);
  bottom = std::min(bottom, grid.RowCount() - 1);
  if (bottom < edit.row)
    return edit;
  int separators = 0;
  for (int r = edit.row; r <= bottom; ++r)
    if (!grid.hasBr(r))
      ++separators;
  grid.removeGridRows(edit.row, bottom);
  edit.changed = true;
  edit.recordsDelta = -separators;
  RenumberCounts(grid, edit.row);
  return edit;
}
