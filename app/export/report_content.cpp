#include "export/report_content.h"

#include "analysis/linear_fill.h"
#include "analysis/statistics.h"
#include "common/formats.h"

#include <cmath>

namespace {

// Welford's running spread: steady for long files of close values. The mean is
// the plain sum over the count, as the statistics label has it.
struct Accumulator {
  RecordSummary s;
  double sum = 0.0;
  double runningMean = 0.0;
  double m2 = 0.0;

  void add(double v, int countNumber)
  {
    ++s.counts;
    if (s.counts == 1 || v < s.min) {
      s.min = v;
      s.minCount = countNumber;
    }
    if (s.counts == 1 || v > s.max) {
      s.max = v;
      s.maxCount = countNumber;
    }
    sum += v;
    const double delta = v - runningMean;
    runningMean += delta / s.counts;
    m2 += delta * (v - runningMean);
  }
  RecordSummary result() const
  {
    RecordSummary out = s;
    out.mean = s.counts > 0 ? sum / s.counts : 0.0;
    out.stdDev = s.counts > 1 ? std::sqrt(m2 / (s.counts - 1)) : 0.0;
    return out;
  }
};

QString unit(bool stressMode)
{
  return stressMode ? QStringLiteral("MPa") : QStringLiteral("mT");
}

QStringList tableRow(const QString& name, const RecordSummary& s, bool stressMode)
{
  if (s.counts == 0)
    return {name, QStringLiteral("0"), {}, {}, {}, {}, {}, {}};
  return {name,
          QString::number(s.counts),
          ReportNumber(s.min, stressMode),
          QString::number(s.minCount),
          ReportNumber(s.max, stressMode),
          QString::number(s.maxCount),
          ReportNumber(s.mean, stressMode),
          ReportNumber(s.stdDev, stressMode)};
}

QString unitField(const ReportInfo& info)
{
  if (!info.stressMode)
    return QStringLiteral("Br, mT");
  const StressItemRow& i = info.stressItem;
  return QStringLiteral("S, MPa: %1, Br(S=0) = %2 mT, Smax = %3 MPa, Br(Smax) = %4 mT")
      .arg(i[0].trimmed(), i[1].trimmed(), i[2].trimmed(), i[3].trimmed());
}

QString lawField(const StressLaw& law)
{
  return QStringLiteral("S = (Br \u2212 %1 mT) \u00D7 %2 MPa/mT")
      .arg(numfmt::general(law.StressZeroBr, 6), numfmt::general(law.StressSlope, 6));
}

QString trendField(const ReportInfo& info)
{
  if (!info.trendRemoved)
    return QStringLiteral("not removed: the counts' own values");
  // Fitted record by record for the charts and the table, line by line on the
  // map pages; the field has one line of the page.
  return QStringLiteral("removed: cubic trend of each record (map pages: of each line)");
}

QString surveyText(const SurveyRecord& r, SurveyKey key)
{
  return r.value(key).trimmed();
}

QString measuredText(const SurveyRecord& r)
{
  const QDateTime t = QDateTime::fromString(r.value(SurveyKey::Measured), Qt::ISODate);
  return t.isValid() ? numfmt::formatDateTime(t) : QString();
}

QString instrumentText(const SurveyRecord& r)
{
  const QString model = surveyText(r, SurveyKey::Instrument);
  const QString serial = surveyText(r, SurveyKey::Serial);
  if (serial.isEmpty())
    return model;
  return (model.isEmpty() ? QStringLiteral("Instrument") : model) + QStringLiteral("  SN") + serial;
}

QString stepsText(const SurveyRecord& r)
{
  QStringList parts;
  if (!surveyText(r, SurveyKey::Step).isEmpty())
    parts << QStringLiteral("%1 mm along a record").arg(surveyText(r, SurveyKey::Step));
  if (!surveyText(r, SurveyKey::StepAcross).isEmpty())
    parts << QStringLiteral("%1 mm between records").arg(surveyText(r, SurveyKey::StepAcross));
  return parts.join(QStringLiteral(", "));
}

QString firstOf(const QString& preferred, const QString& fallback)
{
  return preferred.isEmpty() ? fallback : preferred;
}

// K's unit: per mm with a step, else per count (the survey gave no distance).
QString gradientUnit(const ReportInfo& info)
{
  return unit(info.stressMode) + (info.step ? QStringLiteral("/mm") : QStringLiteral(" per count"));
}

QString limitsText(const ZoneLimits& limits, const ReportInfo& info)
{
  const QString u = unit(info.stressMode);
  QStringList parts;
  if (limits.gradient)
    parts << QStringLiteral("gradient K \u2265 %1 %2")
                 .arg(numfmt::general(*limits.gradient, 6), gradientUnit(info));
  if (limits.upper)
    parts << QStringLiteral("upper %1 %2").arg(numfmt::general(*limits.upper, 6), u);
  if (limits.lower)
    parts << QStringLiteral("lower %1 %2").arg(numfmt::general(*limits.lower, 6), u);
  return parts.join(QStringLiteral("; "));
}

// The limits used, the step and the verdict; the zones' table.
void addZones(ReportText& t, const ReportInfo& info)
{
  if (!info.zones.limitsSet) {
    t.fields.append({QStringLiteral("Limits"), ZoneVerdictText(info.zones)});
    return;
  }
  t.fields.append({QStringLiteral("Limits"), limitsText(info.limits, info)});
  t.fields.append(
      {QStringLiteral("Gradient step"),
       info.step ? QStringLiteral("%1 mm between counts").arg(numfmt::general(*info.step, 6))
                 : QStringLiteral("not recorded: K is the change from one count to the next")});
  t.fields.append({QStringLiteral("Verdict"), ZoneVerdictText(info.zones)});
  if (info.zones.zones.isEmpty())
    return;
  const QString u = unit(info.stressMode);
  t.zoneHeader = {QStringLiteral("Zone"),
                  QStringLiteral("Record"),
                  QStringLiteral("First count"),
                  QStringLiteral("Last count"),
                  QStringLiteral("K max, ") + gradientUnit(info),
                  QStringLiteral("at count"),
                  QStringLiteral("Largest |value|, ") + u};
  for (int i = 0; i < info.zones.zones.size(); ++i) {
    const GradientZone& z = info.zones.zones[i];
    t.zoneRows << QStringList{QString::number(i + 1),
                              QString::number(z.record),
                              QString::number(CountNumberOfRow(z.firstRow)),
                              QString::number(CountNumberOfRow(z.lastRow)),
                              numfmt::general(z.kMax, 4),
                              QString::number(CountNumberOfRow(z.atRow)),
                              ReportNumber(z.maxAbs, info.stressMode)};
  }
}

QString comparisonTitle(const ReportInfo::Base& base)
{
  const QString day = measuredText(base.survey);
  return QStringLiteral("Comparison with %1 (%2)")
      .arg(base.fileName, day.isEmpty() ? QStringLiteral("date measured not recorded")
                                        : QStringLiteral("measured ") + day);
}

// The pairs whose change reaches the limit, as many as the report lists.
void addChangeTable(ReportText& t, const Comparison& c, bool stressMode)
{
  if (!c.changeLimit) {
    t.changeNote = QStringLiteral("No change limit set");
    return;
  }
  if (c.over == 0) {
    t.changeNote = QStringLiteral("No pair reaches the change limit");
    return;
  }
  const QString u = unit(stressMode);
  t.changeHeader = {QStringLiteral("Record"), QStringLiteral("Count"), QStringLiteral("Base, ") + u,
                    QStringLiteral("Current, ") + u, QStringLiteral("\u0394, ") + u};
  for (const ComparisonPair& p : c.pairs) {
    if (!p.over)
      continue;
    if (t.changeRows.size() == MaxChangeRows) {
      t.changeNote = QStringLiteral("%1 more pairs over the change limit are not listed")
                         .arg(c.over - MaxChangeRows);
      return;
    }
    t.changeRows << QStringList{
        QString::number(p.record), QString::number(CountNumberOfRow(p.currentRow)),
        ReportNumber(p.base, stressMode), ReportNumber(p.current, stressMode),
        ReportNumber(p.delta, stressMode)};
  }
}

// The comparison's section: what a change is, the figures and the pairs
// over the change limit.
void addComparison(ReportText& t, const ReportInfo& info)
{
  if (!info.comparison)
    return;
  const Comparison& c = info.comparison->result;
  const bool stress = info.stressMode;
  const QString u = unit(stress);
  const auto amount = [&](double v) { return ReportNumber(v, stress) + u' ' + u; };
  t.comparisonTitle = comparisonTitle(*info.comparison);
  auto& f = t.comparisonFields;
  f.append(
      {QStringLiteral("Change"),
       QStringLiteral("\u0394 = current \u2212 base, in %1, each survey's values as its charts "
                      "draw them")
           .arg(u)});
  f.append({QStringLiteral("Pairs"), QString::number(c.pairs.size())});
  f.append({QStringLiteral("Unpaired"),
            QStringLiteral("%1 counts of both surveys without a partner").arg(c.unpaired)});
  if (const ComparisonPair* p = c.largestPair()) {
    f.append({QStringLiteral("Mean change"), amount(c.mean)});
    f.append({QStringLiteral("Largest"), QStringLiteral("%1 at record %2, count %3")
                                             .arg(amount(p->delta))
                                             .arg(p->record)
                                             .arg(CountNumberOfRow(p->currentRow))});
  } else {
    f.append({QStringLiteral("Mean change"),
              QStringLiteral("none: no count has a partner in the base survey")});
  }
  f.append({QStringLiteral("Change limit"),
            c.changeLimit ? QStringLiteral("|\u0394| \u2265 %1 %2; pairs reaching it: %3")
                                .arg(numfmt::general(*c.changeLimit, 6), u)
                                .arg(c.over)
                          : QStringLiteral("No change limit set")});
  addChangeTable(t, c, stress);
}

void addIfKnown(ReportText& t, const QString& label, const QString& value)
{
  if (!value.isEmpty())
    t.fields.append({label, value});
}

}  // namespace

QString SurveyToolTip(const SurveyRecord& survey)
{
  const std::pair<QString, QString> lines[] = {
      {QStringLiteral("Object"), surveyText(survey, SurveyKey::Object)},
      {QStringLiteral("Location"), surveyText(survey, SurveyKey::Location)},
      {QStringLiteral("Operator"), surveyText(survey, SurveyKey::Operator)},
      {QStringLiteral("Instrument"), instrumentText(survey)},
      {QStringLiteral("Measured"), measuredText(survey)},
      {QStringLiteral("Step"), stepsText(survey)}};
  QString out;
  for (const auto& [label, value] : lines)
    if (!value.isEmpty())
      out += u'\n' + label + QStringLiteral(": ") + value;
  return out;
}

QString SurveyCaptionText(const SurveyRecord& survey)
{
  QStringList parts;
  for (const QString& v :
       {surveyText(survey, SurveyKey::Object), surveyText(survey, SurveyKey::Location)})
    if (!v.isEmpty())
      parts << QString(v).replace(u'\n', u' ');
  const QDateTime t = QDateTime::fromString(survey.value(SurveyKey::Measured), Qt::ISODate);
  if (t.isValid())
    parts << numfmt::formatDate(t.date());
  return parts.join(QStringLiteral(", "));
}

QString ReportNumber(double v, bool stressMode)
{
  return numfmt::decimals(v, stressMode ? 1 : 2);
}

RecordSummary SummariseRows(const MeasurementGrid& grid, int firstRow, int lastRow, bool stressMode,
                            const StressLaw& stress)
{
  Accumulator acc;
  for (int r = std::max(firstRow, 2); r <= lastRow && r < grid.RowCount(); ++r) {
    double br = 0.0;
    if (!grid.brValue(r, &br))
      continue;
    acc.add(stressMode ? stress.ToStress(br) : br, r - 1);
  }
  return acc.result();
}

QVector<double> PlottedRowValues(const MeasurementGrid& grid, const ReportValues& how,
                                 const StressLaw& stress)
{
  // The linear chart's own fill, so the table can never tell another story
  // than the charts beside it.
  const LinearFill fill = ComputeLinearFill(grid, {how.trendRemoved, how.stressMode, stress}, 0.0);
  QVector<double> out(std::max(grid.RowCount(), 0), std::nan(""));
  for (int i = 0; i < fill.line.count(); ++i) {
    const int row = i + 1;
    if (!fill.line.null[i] && row < out.size())
      out[row] = fill.line.y[i];
  }
  return out;
}

RecordSummary SummariseValues(const QVector<double>& rowValues, int firstRow, int lastRow)
{
  Accumulator acc;
  for (int r = std::max(firstRow, 2); r <= lastRow && r < rowValues.size(); ++r) {
    if (!std::isnan(rowValues[r]))
      acc.add(rowValues[r], r - 1);
  }
  return acc.result();
}

QVector<RecordSummary> SummariseRecords(const MeasurementGrid& grid,
                                        const QVector<double>& rowValues)
{
  QVector<RecordSummary> out;
  int first = 2;
  for (int r = 2; r <= grid.RowCount(); ++r) {
    if (r == grid.RowCount() || !grid.hasBr(r)) {
      out << SummariseValues(rowValues, first, r - 1);
      first = r + 1;
    }
  }
  return out;
}

QVector<RecordSummary> SummariseRecords(const MeasurementGrid& grid, bool stressMode,
                                        const StressLaw& stress)
{
  return SummariseRecords(grid, PlottedRowValues(grid, {stressMode, false}, stress));
}

QString StatisticsToolTip(const RecordSummary& s, bool stressMode)
{
  if (s.counts == 0)
    return QStringLiteral("No counts");
  return QStringLiteral(
             "Counts: %1\nStandard deviation: %2 %3\nMinimum at count %4, maximum at count %5")
      .arg(s.counts)
      .arg(ReportNumber(s.stdDev, stressMode), unit(stressMode))
      .arg(s.minCount)
      .arg(s.maxCount);
}

ReportText ComposeReport(const ReportInfo& info, const MeasurementGrid& grid,
                         const StressLaw& stress)
{
  ReportText t;
  t.title = info.title.trimmed().isEmpty() ? DefaultReportTitle : info.title.trimmed();
  const SurveyRecord& s = info.survey;
  t.fields = {{QStringLiteral("Object"), firstOf(surveyText(s, SurveyKey::Object), info.object)}};
  addIfKnown(t, QStringLiteral("Location"), surveyText(s, SurveyKey::Location));
  t.fields.append(
      {QStringLiteral("Operator"), firstOf(surveyText(s, SurveyKey::Operator), info.operatorName)});
  addIfKnown(t, QStringLiteral("Measured"), measuredText(s));
  t.fields.append({QStringLiteral("Report date"), numfmt::formatDateTime(info.created)});
  t.fields.append({QStringLiteral("File"), info.fileName});
  addIfKnown(t, QStringLiteral("Instrument"), firstOf(instrumentText(s), info.instrument));
  addIfKnown(t, QStringLiteral("Step"), stepsText(s));
  addIfKnown(t, QStringLiteral("Notes"), s.value(SurveyKey::Notes).trimmed());
  t.fields.append({QStringLiteral("Program"), QStringLiteral("RZ-37m connect ") + info.version});
  t.fields.append({QStringLiteral("Values"), unitField(info)});
  if (info.stressMode)
    t.fields.append({QStringLiteral("Stress law"), lawField(stress)});
  t.fields.append({QStringLiteral("Trend"), trendField(info)});
  addZones(t, info);
  addComparison(t, info);

  const QString u = unit(info.stressMode);
  t.tableHeader = {QStringLiteral("Record"),     QStringLiteral("Counts"),
                   QStringLiteral("Min, ") + u,  QStringLiteral("at count"),
                   QStringLiteral("Max, ") + u,  QStringLiteral("at count"),
                   QStringLiteral("Mean, ") + u, QStringLiteral("Std. dev., ") + u};
  const QVector<double> values =
      PlottedRowValues(grid, {info.stressMode, info.trendRemoved}, stress);
  const int last = grid.RowCount() - 1;
  t.tableRows << tableRow(QStringLiteral("All"), SummariseValues(values, 2, last), info.stressMode);
  const QVector<RecordSummary> records = SummariseRecords(grid, values);
  for (int i = 0; i < records.size(); ++i)
    t.tableRows << tableRow(QString::number(i + 1), records[i], info.stressMode);
  return t;
}

QString ProgramVersion()
{
  return QStringLiteral(RZ37M_VERSION);
}
