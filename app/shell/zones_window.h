#pragma once
// View > "Zones...": the zones of stress concentration and the counts outside
// the limits that the analysis found, as two tables. It shows what it is
// given and says which row was double-clicked; the main window refills it
// whenever the analysis changes and shows the record a row stands for. The
// tables read the findings as they are shown, so a file with a million counts
// outside the limits costs no widget per row.

#include "analysis/zones.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QTableView;

// The zones (columns record, first, last, K max, at, largest |value|) or the
// outside counts (record, count, value) of one set of findings.
class FindingsTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Kind { Zones, Outside };
  explicit FindingsTable(Kind kind, QObject* parent = nullptr)
      : QAbstractTableModel(parent), m_kind(kind)
  {
  }

  void show(const ZoneFindings& findings, bool stress, bool perCount);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString cell(int row, int column) const;
  Kind m_kind;
  ZoneFindings m_findings;
  bool m_stress = false;
  bool m_perCount = false;
};

class ZonesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ZonesWindow(QWidget* parent = nullptr);

  // The findings in the unit in force; perCount: K is per count, not per mm.
  void fill(const ZoneFindings& findings, bool stress, bool perCount);

  QLabel* VerdictLabel = nullptr;
  QTableView* ZonesTable = nullptr;
  QTableView* OutsideTable = nullptr;

 Q_SIGNALS:
  // The row of a zone or an outside count, as indexes into the findings.
  void zoneChosen(int index);
  void outsideChosen(int index);

 private:
  FindingsTable m_zones{FindingsTable::Kind::Zones};
  FindingsTable m_outside{FindingsTable::Kind::Outside};
};
