#pragma once
// File > "Survey details...": what was measured, where, by whom and with what,
// and the spacing of the points, for the survey record that goes with the
// measurements. OK gives the record; Escape, Cancel and the close box leave
// it as it was.

#include "data/survey_record.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class SurveyWindow : public QDialog {
  Q_OBJECT
 public:
  // where: the line saying where OK puts the details (beside which file).
  SurveyWindow(const SurveyRecord& record, const QString& where, QWidget* parent = nullptr);

  // The record as the fields hold it; keys without a field (`measured`) and
  // unknown keys as they were given.
  SurveyRecord record() const;

  // The field of a key (each named by its key); the notes have several lines.
  QLineEdit* field(SurveyKey key) const { return m_fields[static_cast<int>(key)]; }
  QPlainTextEdit* NotesEdit = nullptr;
  QLabel* ProblemLabel = nullptr;  // why OK did not close the window

 public Q_SLOTS:
  void accept() override;

 private:
  QLineEdit* addLine(class QFormLayout* form, SurveyKey key, const QString& label);
  SurveyRecord m_given;
  std::array<QLineEdit*, SurveyKeyCount> m_fields{};
};
