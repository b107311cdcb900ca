#pragma once
// View > "Zones...": the zones of stress concentration and the counts outside
// the limits that the analysis found, as two tables. It shows what it is
// given and says which row was double-clicked; the main window refills it
// whenever the analysis changes and shows the record a row stands for.

#include "analysis/zones.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class ZonesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ZonesWindow(QWidget* parent = nullptr);

  // The findings in the unit in force; perCount: K is per count, not per mm.
  void fill(const ZoneFindings& findings, bool stress, bool perCount);

  QLabel* VerdictLabel = nullptr;
  QTableWidget* ZonesTable = nullptr;    // record, first, last, K max, at, largest |value|
  QTableWidget* OutsideTable = nullptr;  // record, count, value

 Q_SIGNALS:
  // The row of a zone or an outside count, as indexes into the findings.
  void zoneChosen(int index);
  void outsideChosen(int index);
};
