#pragma once
// A measurement grid drawn as a picture of its rows from row 2 on: a letter is
// a count whose Br cell is the letter and whose time ends in the letter's place
// in the alphabet, '-' a separator. Counts are numbered as a loader numbers them.

#include "data/measurement_grid.h"

#include <QString>
#include <QStringList>

inline QString pictureTime(QChar c)
{
  return QStringLiteral("10:42:%1").arg(c.unicode() - 'a', 2, 10, QLatin1Char('0'));
}

inline void fill(MeasurementGrid& g, const QString& picture, const QString& returnRow = {})
{
  QVector<GridRow> rows(2);
  rows[0].cell = {TimeHeader, BrHeader};
  rows[1].cell = {returnRow, QString()};
  for (QChar c : picture) {
    GridRow row;
    if (c != u'-')
      row.cell = {MeasurementGrid::countNumberCell(rows.size(), pictureTime(c)), QString(c)};
    rows.append(row);
  }
  g.replaceRows(rows);
}

// The picture of rows 2..; a count whose number or time is not what it should
// be shows as '!'.
inline QString picture(const MeasurementGrid& g)
{
  QString p;
  for (int r = 2; r < g.RowCount(); ++r) {
    const QString& br = g.cell(r, 1);
    if (br.isEmpty()) {
      p += g.cell(r, 0).isEmpty() ? u'-' : u'!';
      continue;
    }
    p += g.cell(r, 0) == MeasurementGrid::countNumberCell(r, pictureTime(br[0])) ? br[0] : u'!';
  }
  return p;
}

// Every cell of every row, header included, as "col0|col1".
inline QStringList allCells(const MeasurementGrid& g)
{
  QStringList cells;
  for (int r = 0; r < g.RowCount(); ++r)
    cells << g.cell(r, 0) + u'|' + g.cell(r, 1);
  return cells;
}
