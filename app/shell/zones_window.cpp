/*
 * Shows the zones of stress concentration and the counts outside the limits as two read-only
 * tables under a verdict label, each table backed by a FindingsTable model. fill sets the verdict,
 * gives the same findings, unit and K choice to both models, then sizes the columns from their
 * headings. Each model keeps its own copy of the findings and formats a cell only when its view
 * asks for it. A double-click on either table emits the row index into the matching findings list.
 */
#include "shell/zones_window.h"

#include "common/formats.h"
#include "export/report_content.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns a read-only table over the given model that selects one whole row at a time; the window
// it is given becomes its parent.
QTableView* makeTable(QWidget* parent, const QString& name, QAbstractItemModel* model)
{
  auto* t = new QTableView(parent);
  t->setObjectName(name);
  t->setModel(model);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->hide();
  // Rows of one height need not be measured one by one.
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// Columns as wide as their headings: measuring every row would take long on
// a file of a million counts.
void fitHeadings(QTableView* t)
{
  const QFontMetrics fm(t->horizontalHeader()->font());
  QAbstractItemModel* m = t->model();
  // Each column is its heading's width plus 24 pixels, and never less than 64: a heading 50 pixels
  // wide gives 74, one 30 pixels wide gives 64.
  for (int c = 0; c < m->columnCount(); ++c)
    t->setColumnWidth(
        c, std::max(64, fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 24));
}

QString count(int row)
{
  // The count number shown comes from CountNumberOfRow for the grid row, not from the row index
  // itself.
  return QString::number(CountNumberOfRow(row));
}

}  // namespace

void FindingsTable::show(const ZoneFindings& findings, bool stress, bool perCount)
{
  // The reset around the copy makes attached views drop their rows and read them all again.
  beginResetModel();
  m_findings = findings;
  m_stress = stress;
  m_perCount = perCount;
  endResetModel();
  // The headings carry the unit and the K unit, which follow stress and perCount, so the views are
  // told to read them again too.
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int FindingsTable::rowCount(const QModelIndex& parent) const
{
  if (parent.isValid())
    return 0;
  // The same findings feed both kinds of model; the kind picks which list supplies the rows.
  return static_cast<int>(m_kind == Kind::Zones ? m_findings.zones.size()
                                                : m_findings.outside.size());
}

int FindingsTable::columnCount(const QModelIndex& parent) const
{
  // The model is flat: a valid parent has no children, so it gets no columns.
  return parent.isValid() ? 0 : (m_kind == Kind::Zones ? 6 : 3);
}

QVariant FindingsTable::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return {};
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole)
    return {};
  return cell(index.row(), index.column());
}

QString FindingsTable::cell(int row, int column) const
{
  if (m_kind == Kind::Outside) {
    const OutsideCount& o = m_findings.outside[row];
    // All three texts are built and the one for the requested column is returned.
    const QString cells[] = {QString::number(o.record), count(o.row),
                             ReportNumber(o.value, m_stress)};
    return cells[column];
  }
  const GradientZone& z = m_findings.zones[row];
  switch (column) {
    case 0:
      return QString::number(z.record);
    case 1:
      return count(z.firstRow);
    case 2:
      return count(z.lastRow);
    case 3:
      return numfmt::general(z.kMax, 4);
    case 4:
      return count(z.atRow);
    // Column 5 and any higher column fall here and show the largest |value|.
    default:
      return ReportNumber(z.maxAbs, m_stress);
  }
}

QVariant FindingsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  const QString unit = m_stress ? QStringLiteral("MPa") : QStringLiteral("mT");
  if (m_kind == Kind::Outside) {
    const QString names[] = {QStringLiteral("Record"), QStringLiteral("Count"),
                             QStringLiteral("Value, ") + unit};
    // The clamp means a section outside 0..2 shows the nearest heading instead of reading past the
    // array.
    return names[std::clamp(section, 0, 2)];
  }
  const QString kUnit =
      m_perCount ? unit + QStringLiteral(" per count") : unit + QStringLiteral("/mm");
  const QString names[] = {
      QStringLiteral("Record"),     QStringLiteral("First count"),
      QStringLiteral("Last count"), QStringLiteral("K max, ") + kUnit,
      QStringLiteral("At count"),   QStringLiteral("Largest |value|, ") + unit};
  return names[std::clamp(section, 0, 5)];
}

ZonesWindow::ZonesWindow(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Zones"));
  setObjectName(QStringLiteral("ZonesWindow"));
  auto* column = new QVBoxLayout(this);
  VerdictLabel = new QLabel(this);
  VerdictLabel->setObjectName(QStringLiteral("VerdictLabel"));
  column->addWidget(VerdictLabel);
  column->addWidget(new QLabel(QStringLiteral("Stress concentration zones:"), this));
  ZonesTable = makeTable(this, QStringLiteral("ZonesTable"), &m_zones);
  column->addWidget(ZonesTable, 2);
  column->addWidget(new QLabel(QStringLiteral("Counts outside the limits:"), this));
  OutsideTable = makeTable(this, QStringLiteral("OutsideTable"), &m_outside);
  column->addWidget(OutsideTable, 1);
  column->addWidget(new QLabel(
      QStringLiteral("Double-click a row to show its record on the linear chart."), this));
  connect(ZonesTable, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { Q_EMIT zoneChosen(i.row()); });
  connect(OutsideTable, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { Q_EMIT outsideChosen(i.row()); });
  resize(680, 440);
}

void ZonesWindow::fill(const ZoneFindings& findings, bool stress, bool perCount)
{
  VerdictLabel->setText(ZoneVerdictText(findings));
  m_zones.show(findings, stress, perCount);
  m_outside.show(findings, stress, perCount);
  // The columns are fitted after both models are refilled, because the headings have only then
  // taken the new unit.
  fitHeadings(ZonesTable);
  fitHeadings(OutsideTable);
}
