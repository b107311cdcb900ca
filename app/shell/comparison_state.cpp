#include "shell/comparison_state.h"

#include "analysis/zones.h"
#include "common/formats.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

bool sameFill(const LinearFillOptions& a, const LinearFillOptions& b)
{
  return a.removeTrend == b.removeTrend && a.stressMode == b.stressMode &&
         a.stress.StressZeroBr == b.stress.StressZeroBr &&
         a.stress.StressSlope == b.stress.StressSlope;
}

QString unitOf(bool stress)
{
  return stress ? QStringLiteral("MPa") : QStringLiteral("mT");
}

}  // namespace

ComparisonState::ComparisonState() : m_base(std::make_unique<MeasurementGrid>()) {}

ComparisonState::~ComparisonState() = default;

void ComparisonState::start(const QString& path, PackedRows rows, SurveyRecord survey)
{
  m_active = true;
  m_path = path;
  m_survey = std::move(survey);
  m_base->replaceRows(std::move(rows));
  m_filledWith.reset();
  m_result = Comparison();
}

void ComparisonState::end()
{
  m_active = false;
  m_path.clear();
  m_survey = SurveyRecord();
  m_base->replaceRows(PackedRows());
  m_baseFill = LinearFill();
  m_filledWith.reset();
  m_result = Comparison();
}

void ComparisonState::update(const MeasurementGrid& current, const SeriesPoints& line,
                             const MeasurementOptions& options)
{
  if (!m_active)
    return;
  const LinearFillOptions fill{options.removeTrend, options.stress, options.law};
  if (!m_filledWith || !sameFill(*m_filledWith, fill)) {
    m_baseFill = ComputeLinearFill(*m_base, fill, 0.0);
    m_filledWith = fill;
  }
  m_stress = options.stress;
  m_result = CompareLines(*m_base, m_baseFill.line, current, line,
                          options.zones.inForce(options.stress).change);
}

QString ComparisonState::baseName() const
{
  return QFileInfo(m_path).fileName();
}

QString ComparisonState::measuredDay() const
{
  const QDateTime t = QDateTime::fromString(m_survey.value(SurveyKey::Measured), Qt::ISODate);
  return t.isValid() ? numfmt::formatDate(t.date()) : QString();
}

QString ComparisonState::number(double v) const
{
  return numfmt::decimals(v, m_stress ? 1 : 2) + u' ' + unitOf(m_stress);
}

QString ComparisonState::statusText() const
{
  if (!m_active)
    return QString();
  const QString day = measuredDay();
  QString s = QStringLiteral("Compared with %1 (%2): %3 pairs, %4 unpaired")
                  .arg(baseName(), day.isEmpty() ? QStringLiteral("date measured not recorded")
                                                 : QStringLiteral("measured ") + day)
                  .arg(m_result.pairs.size())
                  .arg(m_result.unpaired);
  if (const ComparisonPair* p = m_result.largestPair())
    s += QStringLiteral(", mean change %1, largest %2 at record %3, count %4")
             .arg(number(m_result.mean), number(p->delta))
             .arg(p->record)
             .arg(CountNumberOfRow(p->currentRow));
  if (m_result.changeLimit)
    s += QStringLiteral(", %1 over the change limit").arg(m_result.over);
  return s;
}

QString ComparisonState::toolTipText() const
{
  if (!m_active)
    return QString();
  const QString day = measuredDay();
  QString s = QStringLiteral("\nCompared with %1, measured %2\nPairs: %3, unpaired counts: %4")
                  .arg(baseName(), day.isEmpty() ? QStringLiteral("(not recorded)") : day)
                  .arg(m_result.pairs.size())
                  .arg(m_result.unpaired);
  const ComparisonPair* p = m_result.largestPair();
  if (!p)
    return s + QStringLiteral("\nNo count has a partner in the earlier survey");
  s += QStringLiteral("\nMean change: %1\nLargest change: %2 at record %3, count %4")
           .arg(number(m_result.mean), number(p->delta))
           .arg(p->record)
           .arg(CountNumberOfRow(p->currentRow));
  if (m_result.changeLimit)
    s += QStringLiteral("\nChanges of %1 or more: %2")
             .arg(numfmt::general(*m_result.changeLimit) + u' ' + unitOf(m_stress))
             .arg(m_result.over);
  return s;
}
