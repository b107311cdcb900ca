#pragma once
// What the inspection report says, as text: the heading fields and the table of
// statistics of the whole file and of each record. The statistics label's tip
// in the window uses the same figures.

#include "analysis/comparison.h"
#include "analysis/stress_law.h"
#include "analysis/stress_table.h"
#include "analysis/zones.h"
#include "data/measurement_grid.h"
#include "data/survey_record.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Figures of the counts of a run of grid rows, in the unit shown (mT, or MPa
// in stress mode).
struct RecordSummary {
  int counts = 0;
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  double stdDev = 0.0;  // sample standard deviation (n - 1); 0 for one count
  int minCount = 0;     // count number (grid row - 1) of the first minimum; 0 without counts
  int maxCount = 0;
};

// Rows firstRow..lastRow; separator rows and cells that are not numbers are
// left out. The counts' own values (as the statistics label uses them).
RecordSummary SummariseRows(const MeasurementGrid& grid, int firstRow, int lastRow, bool stressMode,
                            const StressLaw& stress);

// How the values of a report are made, as the charts draw them.
struct ReportValues {
  bool stressMode = false;
  bool trendRemoved = false;
};

// The value of each grid row as the linear chart plots it (index = grid row;
// NaN where the row holds no count): detrended record by record when the trend
// is removed, then converted to MPa in stress mode.
QVector<double> PlottedRowValues(const MeasurementGrid& grid, const ReportValues& how,
                                 const StressLaw& stress);

// Rows firstRow..lastRow of such values; NaN rows are left out.
RecordSummary SummariseValues(const QVector<double>& rowValues, int firstRow, int lastRow);

// One summary per record of the file, in order (a record without counts too).
QVector<RecordSummary> SummariseRecords(const MeasurementGrid& grid, bool stressMode,
                                        const StressLaw& stress);
QVector<RecordSummary> SummariseRecords(const MeasurementGrid& grid,
                                        const QVector<double>& rowValues);

// How the report writes a figure: a minimum or maximum with the decimals the
// value has (two in mT, as the file holds it; one in MPa), a mean or spread
// rounded once to those decimals. Never rounded to significant digits first.
QString ReportNumber(double v, bool stressMode);

// The statistics label's tip: counts, standard deviation and where the
// minimum and maximum lie.
QString StatisticsToolTip(const RecordSummary& s, bool stressMode);

// What the report's first page is made of.
struct ReportInfo {
  QString title;
  QString object;
  QString operatorName;
  QString fileName;
  QString instrument;  // model and serial number; empty when the data came from a file
  QString version;
  QDateTime created;
  bool stressMode = false;
  bool trendRemoved = false;
  StressItemRow stressItem;  // the item in force (stress mode only)
  // What was measured, where, by whom, with what and when: where it holds
  // the object, the operator or the instrument they stand over the fields
  // above.
  SurveyRecord survey;
  // The zones of the values as the charts draw them, the limits in force (in
  // the unit of the values) and the distance between counts they used: none
  // when the survey gives no step, K being then per count.
  ZoneFindings zones;
  ZoneLimits limits;
  std::optional<double> step;
  // The earlier survey the data are compared with, while comparing: the base
  // file's name, its survey record and the comparison as the window has it
  // (in the unit of the values).
  struct Base {
    QString fileName;
    SurveyRecord survey;
    Comparison result;
  };
  std::optional<Base> comparison;
};

struct ReportText {
  QString title;
  QVector<QPair<QString, QString>> fields;  // label, value
  QStringList tableHeader;
  QVector<QStringList> tableRows;  // the whole file first, then record by record
  // The stress concentration zones, one row each; empty without zones.
  QStringList zoneHeader;
  QVector<QStringList> zoneRows;
  // While comparing: the section's title, its figures, the pairs whose change
  // reaches the change limit and a line saying why there are none or what is
  // left out. The title is empty without a comparison.
  QString comparisonTitle;
  QVector<QPair<QString, QString>> comparisonFields;
  QStringList changeHeader;
  QVector<QStringList> changeRows;
  QString changeNote;
};

inline const QString ZoneTableTitle = QStringLiteral("Stress concentration zones");
inline const QString ChangeTableTitle = QStringLiteral("Pairs over the change limit");
// Listed at most; a report of thousands of pages helps nobody, and the rest
// are counted in the note.
constexpr int MaxChangeRows = 1000;

inline const QString DefaultReportTitle = QStringLiteral("Inspection report");

ReportText ComposeReport(const ReportInfo& info, const MeasurementGrid& grid,
                         const StressLaw& stress);

// The survey record's lines for the statistics label's tip (empty when the
// record says nothing shown there), each line led by a line break.
QString SurveyToolTip(const SurveyRecord& survey);
// A short line naming the survey for a picture's title: object, location and
// the day measured, as far as known; empty when none is.
QString SurveyCaptionText(const SurveyRecord& survey);

// The program's version as the report prints it.
QString ProgramVersion();
