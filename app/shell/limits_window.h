#pragma once
// Math > "Limits and zones...": the gradient limit, the upper and lower limit
// and the change limit of the unit in force, as the inspector's procedure
// gives them. An empty field sets no limit. OK gives the limits; a field that
// is not a number keeps the window open with the reason; Escape, Cancel and
// the close box change nothing.

#include "analysis/zone_limits.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class LimitsWindow : public QDialog {
  Q_OBJECT
 public:
  // stress: the limits are in MPa, else in mT. perCount: the survey gives no
  // step, so a gradient is per count rather than per mm. where: what OK does
  // with the limits.
  LimitsWindow(const ZoneLimits& given, bool stress, bool perCount, const QString& where,
               QWidget* parent = nullptr);

  // The limits as the fields hold them (valid once the window was accepted).
  ZoneLimits limits() const;

  // The fields, named k_limit, upper, lower and change_limit.
  QLineEdit* KLimitEdit = nullptr;
  QLineEdit* UpperEdit = nullptr;
  QLineEdit* LowerEdit = nullptr;
  QLineEdit* ChangeEdit = nullptr;
  QLabel* ProblemLabel = nullptr;  // why OK did not close the window

 public Q_SLOTS:
  void accept() override;

 private:
  QString problem(QLineEdit** field) const;
};

// A limit as the program writes it: the shortest decimal-comma text that
// reads back as the same number; empty when not set.
QString LimitText(const std::optional<double>& limit);
