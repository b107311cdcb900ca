/*
 * Turns zone findings into what the views draw. FlaggedRows merges the rows the gradient zones
 * span with the rows of outside counts into one ascending list; FlaggedCircularPoints places those
 * rows on the circular chart, and ZoneColumnTexts labels each chart count by walking both findings
 * lists with forward-only cursors.
 */
#include "analysis/zone_views.h"

#include "analysis/circular_points.h"
#include "common/formats.h"

#include <algorithm>
#include <cmath>

QVector<int> FlaggedRows(const ZoneFindings& findings)
{
  // Both lists come in row order: zones do not overlap, and an outside count
  // may lie in a zone, so the two are merged.
  QVector<int> zoneRows;
  for (const GradientZone& z : findings.zones)
    for (int r = z.firstRow; r <= z.lastRow; ++r)
      zoneRows.append(r);
  QVector<int> out;
  out.reserve(zoneRows.size() + findings.outside.size());
  qsizetype i = 0;
  for (const OutsideCount& o : findings.outside) {
    while (i < zoneRows.size() && zoneRows[i] < o.row)
      out.append(zoneRows[i++]);
    // A row both in a zone and outside is written once: zones over 4..6 with outside rows 5 and 9
    // give 4, 5, 6, 9.
    if (i < zoneRows.size() && zoneRows[i] == o.row)
      ++i;
    out.append(o.row);
  }
  while (i < zoneRows.size())
    out.append(zoneRows[i++]);
  return out;
}

SeriesPoints OutsidePoints(const ZoneFindings& findings)
{
  SeriesPoints p;
  p.x.reserve(findings.outside.size());
  p.y.reserve(findings.outside.size());
  for (const OutsideCount& o : findings.outside) {
    p.x.append(CountNumberOfRow(o.row));
    p.y.append(o.value);
  }
  // Every outside count has a value, so none is a gap.
  p.null.fill(false, p.x.size());
  return p;
}

QVector<PolarPoint> FlaggedCircularPoints(const MeasurementAnalysis& a, bool record)
{
  // The same places as the circular chart's own points.
  const bool wholeFile = !record || !a.record;
  const int first = wholeFile ? 2 : a.record->first;
  const int end = wholeFile ? a.circular.shownRowCount + 2 : a.record->end;
  // At least 1, so an empty range never divides by 0.
  const int length = std::max(1, end - first);
  QVector<PolarPoint> out;
  for (int row : FlaggedRows(a.zones)) {
    const double v = a.lineValue(row);
    if (row < first || row >= end || std::isnan(v))
      continue;
    const int angle = wholeFile ? CircularAngle(row - 2, length)
                                : static_cast<int>(numfmt::nearest((row - first) * 360.0 / length));
    out.append({static_cast<double>(angle), v, {}});
  }
  return out;
}

QStringList ZoneColumnTexts(const QVector<double>& countNumbers, const ZoneFindings& findings)
{
  QStringList out;
  out.reserve(countNumbers.size());
  qsizetype zone = 0;
  qsizetype outside = 0;
  for (double number : countNumbers) {
    // The dots come in count order, as the zones and outside counts do.
    const int row = static_cast<int>(number) + 1;
    // The numbers ascend, so both cursors only move forward and each list is passed once.
    while (zone < findings.zones.size() && findings.zones[zone].lastRow < row)
      ++zone;
    while (outside < findings.outside.size() && findings.outside[outside].row < row)
      ++outside;
    QStringList parts;
    if (zone < findings.zones.size() && findings.zones[zone].firstRow <= row)
      parts << QStringLiteral("zone %1").arg(zone + 1);
    if (outside < findings.outside.size() && findings.outside[outside].row == row)
      parts << QStringLiteral("outside");
    out << parts.join(QStringLiteral(", "));
  }
  return out;
}
