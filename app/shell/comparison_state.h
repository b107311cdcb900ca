#pragma once
// The earlier survey the measurements on display are compared with: the base
// file's counts and survey record, read aside (the document stays the current
// file's), and the comparison as last computed. The window recomputes it
// whenever the values the linear chart plots may have changed (a load, an
// edit, a Math option, a stress item, the limits); the views and the report
// read it from here, and nothing else pairs counts.

#include "analysis/comparison.h"
#include "analysis/comparison_views.h"
#include "analysis/view_options.h"
#include "data/measurement_grid.h"
#include "data/survey_record.h"

#include <QString>

#include <memory>
#include <optional>

class ComparisonState {
 public:
  ComparisonState();
  ~ComparisonState();

  bool active() const { return m_active; }
  // Compares from now on with the counts of the base file at `path`; the
  // comparison is computed by the next update().
  void start(const QString& path, PackedRows rows, SurveyRecord survey);
  void end();

  // Pairs the current file's counts, as its linear chart plots them (`line`),
  // with the base's, filled with the same options.
  void update(const MeasurementGrid& current, const SeriesPoints& line,
              const MeasurementOptions& options);

  const QString& basePath() const { return m_path; }
  QString baseName() const;
  const SurveyRecord& baseSurvey() const { return m_survey; }
  const MeasurementGrid& baseGrid() const { return *m_base; }
  // The base's values as its linear chart would plot them.
  const SeriesPoints& baseLine() const { return m_baseFill.line; }
  const Comparison& result() const { return m_result; }
  // The maps of the changes as last drawn.
  ChangeMap& changeMap() { return m_changeMap; }
  bool stressMode() const { return m_stress; }  // the unit of the result: MPa, else mT

  // One line for the status bar: the base, its date measured and the figures.
  QString statusText() const;
  // The lines for the statistics label's tip, each led by a line break;
  // empty while not comparing.
  QString toolTipText() const;

 private:
  QString measuredDay() const;
  QString number(double v) const;
  bool m_active = false;
  QString m_path;
  SurveyRecord m_survey;
  std::unique_ptr<MeasurementGrid> m_base;
  // The base's fill is kept until the options it was filled with change.
  LinearFill m_baseFill;
  std::optional<LinearFillOptions> m_filledWith;
  Comparison m_result;
  ChangeMap m_changeMap;
  bool m_stress = false;
};
