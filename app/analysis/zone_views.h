#pragma once
// What the views draw of the zones and of the counts outside the limits: the
// counts to show in red, their places on the circular chart, and the texts
// of the zone column of the linear chart's XLS export. The zones themselves
// come from FindZones only.

#include "analysis/measurement_analysis.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The grid rows of every count that is in a zone or outside the limits,
// ascending, each once.
QVector<int> FlaggedRows(const ZoneFindings& findings);

// The counts outside the limits as the linear chart's points (x = count
// number, y = value).
SeriesPoints OutsidePoints(const ZoneFindings& findings);

// The flagged counts on the circular chart: of the record on display (its
// rows on a turn of their own) when `record` and one is shown, else of the
// whole file (rows from 2 on share one turn). The radius is the value the
// linear chart draws for the count.
QVector<PolarPoint> FlaggedCircularPoints(const MeasurementAnalysis& analysis, bool record);

// One text per count number, given in ascending order (the linear chart's
// dots): "zone N" for a count in zone N (numbered from 1 in the findings'
// order), "outside" for a count outside the limits, both joined by ", ", or
// empty.
QStringList ZoneColumnTexts(const QVector<double>& countNumbers, const ZoneFindings& findings);
