#include "analysis/comparison.h"

#include "analysis/zones.h"

#include <algorithm>
#include <cmath>

namespace {

// The counts of a file record by record, as the navigator counts records:
// record 1 starts at row 2 and every row with an empty count cell ends one.
struct RecordCounts {
  QVector<int> rows;    // grid rows of the counts, record after record
  QVector<int> starts;  // index in rows of each record's first count, then the end

  int records() const { return static_cast<int>(starts.size()) - 1; }
  int first(int record) const { return record < records() ? starts[record] : 0; }
  int length(int record) const
  {
    return record < records() ? starts[record + 1] - starts[record] : 0;
  }
};

RecordCounts countsByRecord(const MeasurementGrid& grid)
{
  RecordCounts rc;
  rc.rows.reserve(std::max(0, grid.RowCount() - 2));
  rc.starts.append(0);
  for (int r = 2; r < grid.RowCount(); ++r) {
    if (grid.hasCountCell(r))
      rc.rows.append(r);
    else
      rc.starts.append(static_cast<int>(rc.rows.size()));
  }
  rc.starts.append(static_cast<int>(rc.rows.size()));
  return rc;
}

class Pairing {
 public:
  Pairing(const SeriesPoints& baseLine, const SeriesPoints& currentLine,
          std::optional<double> changeLimit)
      : m_baseLine(baseLine), m_currentLine(currentLine)
  {
    m_out.changeLimit = changeLimit;
  }

  void record(int record, const RecordCounts& base, const RecordCounts& current)
  {
    const int nb = base.length(record);
    const int nc = current.length(record);
    for (int i = 0; i < std::max(nb, nc); ++i) {
      const int baseRow = i < nb ? base.rows[base.first(record) + i] : 0;
      const int currentRow = i < nc ? current.rows[current.first(record) + i] : 0;
      const double b = baseRow ? LineValueOfRow(m_baseLine, baseRow) : std::nan("");
      const double c = currentRow ? LineValueOfRow(m_currentLine, currentRow) : std::nan("");
      if (std::isnan(b) || std::isnan(c))
        m_out.unpaired += !std::isnan(b) + !std::isnan(c);
      else
        pair(record + 1, baseRow, currentRow, b, c);
    }
  }

  Comparison finish()
  {
    if (!m_out.pairs.isEmpty())
      m_out.mean = m_sum / static_cast<double>(m_out.pairs.size());
    return std::move(m_out);
  }

 private:
  void pair(int record, int baseRow, int currentRow, double b, double c)
  {
    ComparisonPair p{record, currentRow, baseRow, b, c, c - b, false};
    if (m_out.changeLimit && ReachesChangeLimit(p.delta, *m_out.changeLimit)) {
      p.over = true;
      ++m_out.over;
    }
    m_sum += p.delta;
    const double magnitude = std::abs(p.delta);
    // A tie to 9 digits keeps the first pair in file order.
    if (m_out.largest < 0 || (magnitude > m_largest && !AgreeTo9Digits(magnitude, m_largest))) {
      m_out.largest = static_cast<int>(m_out.pairs.size());
      m_largest = magnitude;
    }
    m_out.pairs.append(p);
  }

  const SeriesPoints& m_baseLine;
  const SeriesPoints& m_currentLine;
  Comparison m_out;
  double m_sum = 0.0;
  double m_largest = 0.0;
};

}  // namespace

const ComparisonPair* Comparison::pairAtRow(int row) const
{
  const auto it = std::lower_bound(pairs.begin(), pairs.end(), row,
                                   [](const ComparisonPair& p, int r) { return p.currentRow < r; });
  return it != pairs.end() && it->currentRow == row ? &*it : nullptr;
}

bool ReachesChangeLimit(double delta, double limit)
{
  const double magnitude = std::abs(delta);
  return magnitude >= limit || AgreeTo9Digits(magnitude, limit);
}

Comparison CompareLines(const MeasurementGrid& base, const SeriesPoints& baseLine,
                        const MeasurementGrid& current, const SeriesPoints& currentLine,
                        std::optional<double> changeLimit)
{
  const RecordCounts b = countsByRecord(base);
  const RecordCounts c = countsByRecord(current);
  Pairing pairing(baseLine, currentLine, changeLimit);
  const int records = std::max(b.records(), c.records());
  for (int r = 0; r < records; ++r)
    pairing.record(r, b, c);
  return pairing.finish();
}

Comparison CompareSurveys(const MeasurementGrid& base, const MeasurementGrid& current,
                          const LinearFillOptions& options, std::optional<double> changeLimit)
{
  const LinearFill b = ComputeLinearFill(base, options, 0.0);
  const LinearFill c = ComputeLinearFill(current, options, 0.0);
  return CompareLines(base, b.line, current, c.line, changeLimit);
}
