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

}  // namespace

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
  t.fields = {{QStringLiteral("Object"), info.object},
              {QStringLiteral("Operator"), info.operatorName},
              {QStringLiteral("Date"), numfmt::formatDateTime(info.created)},
              {QStringLiteral("File"), info.fileName}};
  if (!info.instrument.isEmpty())
    t.fields.append({QStringLiteral("Instrument"), info.instrument});
  t.fields.append({QStringLiteral("Program"), QStringLiteral("RZ-37m connect ") + info.version});
  t.fields.append({QStringLiteral("Values"), unitField(info)});
  if (info.stressMode)
    t.fields.append({QStringLiteral("Stress law"), lawField(stress)});
  t.fields.append({QStringLiteral("Trend"), trendField(info)});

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
