#include "shell/zones_window.h"

#include "common/formats.h"
#include "export/report_content.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headers)
{
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setObjectName(name);
  t->setHorizontalHeaderLabels(headers);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

void setRow(QTableWidget* t, int row, const QStringList& cells)
{
  for (int c = 0; c < cells.size(); ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(row, c, item);
  }
}

// Columns as wide as their headings: measuring every row would take long on
// a file of a million counts.
void fitHeadings(QTableWidget* t)
{
  const QFontMetrics fm(t->horizontalHeader()->font());
  for (int c = 0; c < t->columnCount(); ++c)
    if (QTableWidgetItem* h = t->horizontalHeaderItem(c))
      t->setColumnWidth(c, std::max(64, fm.horizontalAdvance(h->text()) + 24));
}

QString count(int row)
{
  return QString::number(CountNumberOfRow(row));
}

}  // namespace

ZonesWindow::ZonesWindow(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Zones"));
  setObjectName(QStringLiteral("ZonesWindow"));
  auto* column = new QVBoxLayout(this);
  VerdictLabel = new QLabel(this);
  VerdictLabel->setObjectName(QStringLiteral("VerdictLabel"));
  column->addWidget(VerdictLabel);
  column->addWidget(new QLabel(QStringLiteral("Stress concentration zones:"), this));
  ZonesTable = makeTable(this, QStringLiteral("ZonesTable"), {});
  column->addWidget(ZonesTable, 2);
  column->addWidget(new QLabel(QStringLiteral("Counts outside the limits:"), this));
  OutsideTable = makeTable(this, QStringLiteral("OutsideTable"), {});
  column->addWidget(OutsideTable, 1);
  column->addWidget(new QLabel(
      QStringLiteral("Double-click a row to show its record on the linear chart."), this));
  connect(ZonesTable, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { Q_EMIT zoneChosen(row); });
  connect(OutsideTable, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { Q_EMIT outsideChosen(row); });
  resize(680, 440);
}

void ZonesWindow::fill(const ZoneFindings& findings, bool stress, bool perCount)
{
  const QString unit = stress ? QStringLiteral("MPa") : QStringLiteral("mT");
  const QString kUnit =
      perCount ? unit + QStringLiteral(" per count") : unit + QStringLiteral("/mm");
  VerdictLabel->setText(ZoneVerdictText(findings));

  ZonesTable->clearContents();
  ZonesTable->setColumnCount(6);
  ZonesTable->setHorizontalHeaderLabels(
      {QStringLiteral("Record"), QStringLiteral("First count"), QStringLiteral("Last count"),
       QStringLiteral("K max, ") + kUnit, QStringLiteral("At count"),
       QStringLiteral("Largest |value|, ") + unit});
  fitHeadings(ZonesTable);
  ZonesTable->setRowCount(static_cast<int>(findings.zones.size()));
  for (int i = 0; i < findings.zones.size(); ++i) {
    const GradientZone& z = findings.zones[i];
    setRow(ZonesTable, i,
           {QString::number(z.record), count(z.firstRow), count(z.lastRow),
            numfmt::general(z.kMax, 4), count(z.atRow), ReportNumber(z.maxAbs, stress)});
  }

  OutsideTable->clearContents();
  OutsideTable->setColumnCount(3);
  OutsideTable->setHorizontalHeaderLabels(
      {QStringLiteral("Record"), QStringLiteral("Count"), QStringLiteral("Value, ") + unit});
  fitHeadings(OutsideTable);
  OutsideTable->setRowCount(static_cast<int>(findings.outside.size()));
  for (int i = 0; i < findings.outside.size(); ++i) {
    const OutsideCount& o = findings.outside[i];
    setRow(OutsideTable, i,
           {QString::number(o.record), count(o.row), ReportNumber(o.value, stress)});
  }
}
