/*
 * Shows a modal form built from a given SurveyRecord: one line edit for each key that has one, a
 * multi-line notes edit, and the measured time as fixed text. Line edits are stored in m_fields by
 * key value, and keys without one stay null, so accept and record skip them. accept checks each
 * field with SurveyRecord::acceptsValue and closes only when all pass. record overlays the fields'
 * text on the given record.
 */
#include "shell/survey_window.h"

#include "common/formats.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QString measuredText(const QString& iso)
{
  // An empty or non-ISO value shows "not known".
  const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
  return t.isValid() ? numfmt::formatDateTime(t) : QStringLiteral("not known");
}

}  // namespace

SurveyWindow::SurveyWindow(const SurveyRecord& record, const QString& where, QWidget* parent)
    : QDialog(parent), m_given(record)
{
  setWindowTitle(QStringLiteral("Survey details"));
  setObjectName(QStringLiteral("SurveyWindow"));
  setModal(true);
  auto* form = new QFormLayout(this);
  addLine(form, SurveyKey::Object, QStringLiteral("Object:"));
  addLine(form, SurveyKey::Location, QStringLiteral("Location:"));
  addLine(form, SurveyKey::Operator, QStringLiteral("Operator:"));
  // Notes are kept out of m_fields, so the key loops skip them and record sets them on their own.
  NotesEdit = new QPlainTextEdit(record.value(SurveyKey::Notes), this);
  NotesEdit->setObjectName(SurveyRecord::keyName(SurveyKey::Notes));
  // Tab moves to the next field instead of typing a tab character.
  NotesEdit->setTabChangesFocus(true);
  // The height fits about four lines plus 12 pixels for the frame.
  NotesEdit->setFixedHeight(NotesEdit->fontMetrics().lineSpacing() * 4 + 12);
  form->addRow(QStringLiteral("Notes:"), NotesEdit);
  addLine(form, SurveyKey::Step, QStringLiteral("Step along a record, mm:"));
  addLine(form, SurveyKey::StepAcross, QStringLiteral("Step between records, mm:"));
  addLine(form, SurveyKey::Instrument, QStringLiteral("Instrument:"));
  addLine(form, SurveyKey::Serial, QStringLiteral("Serial number:"));
  addLine(form, SurveyKey::InstrumentFile, QStringLiteral("File in the instrument:"));
  // Measured is shown but not editable; record keeps the given value.
  form->addRow(QStringLiteral("Measured:"),
               new QLabel(measuredText(record.value(SurveyKey::Measured)), this));
  addLine(form, SurveyKey::StressItem, QStringLiteral("Stress item:"));
  addLine(form, SurveyKey::KLimit, QStringLiteral("K limit:"));
  addLine(form, SurveyKey::Upper, QStringLiteral("Upper limit:"));
  addLine(form, SurveyKey::Lower, QStringLiteral("Lower limit:"));
  addLine(form, SurveyKey::ChangeLimit, QStringLiteral("Change limit:"));
  auto* whereLabel = new QLabel(where, this);
  whereLabel->setWordWrap(true);
  form->addRow(whereLabel);
  ProblemLabel = new QLabel(this);
  ProblemLabel->setWordWrap(true);
  ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  ProblemLabel->hide();
  form->addRow(ProblemLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes to the overridden accept, so validation runs before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &SurveyWindow::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

QLineEdit* SurveyWindow::addLine(QFormLayout* form, SurveyKey key, const QString& label)
{
  auto* edit = new QLineEdit(m_given.value(key), this);
  edit->setObjectName(SurveyRecord::keyName(key));
  // Number fields are narrower and show an example value while empty.
  edit->setMinimumWidth(SurveyRecord::isNumberKey(key) ? 100 : 320);
  if (SurveyRecord::isNumberKey(key))
    edit->setPlaceholderText(QStringLiteral("such as 2,5"));
  m_fields[static_cast<int>(key)] = edit;
  form->addRow(label, edit);
  return edit;
}

SurveyRecord SurveyWindow::record() const
{
  // Starting from the given record keeps keys without a field. Line-edit text is trimmed, while
  // the notes are taken exactly as typed.
  SurveyRecord r = m_given;
  for (int i = 0; i < SurveyKeyCount; ++i)
    if (m_fields[i] != nullptr)
      r.setValue(static_cast<SurveyKey>(i), m_fields[i]->text().trimmed());
  r.setValue(SurveyKey::Notes, NotesEdit->toPlainText());
  return r;
}

void SurveyWindow::accept()
{
  // Only the first failing field, in key order, is reported, focused and selected. The dialog
  // stays open until every field passes.
  for (int i = 0; i < SurveyKeyCount; ++i) {
    const auto key = static_cast<SurveyKey>(i);
    QLineEdit* edit = m_fields[i];
    if (edit == nullptr || SurveyRecord::acceptsValue(key, edit->text().trimmed()))
      continue;
    ProblemLabel->setText(QStringLiteral("\"%1\" is not a number. Write it with the decimal "
                                         "comma, such as 2,5, or leave the field empty.")
                              .arg(edit->text().trimmed()));
    ProblemLabel->show();
    edit->setFocus();
    edit->selectAll();
    return;
  }
  QDialog::accept();
}
