#include "shell/limits_window.h"

#include "analysis/survey_zones.h"
#include "common/formats.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit* addField(QDialog* window, QFormLayout* form, const QString& name, const QString& label,
                    const std::optional<double>& value)
{
  auto* edit = new QLineEdit(LimitText(value), window);
  edit->setObjectName(name);
  edit->setMinimumWidth(100);
  edit->setPlaceholderText(QStringLiteral("not set"));
  form->addRow(label, edit);
  return edit;
}

QLabel* addNote(QDialog* window, QFormLayout* form, const QString& text)
{
  auto* note = new QLabel(text, window);
  note->setWordWrap(true);
  form->addRow(note);
  return note;
}

}  // namespace

QString LimitText(const std::optional<double>& limit)
{
  return limit ? numfmt::general(*limit) : QString();
}

LimitsWindow::LimitsWindow(const ZoneLimits& given, bool stress, bool perCount,
                           const QString& where, QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Limits and zones"));
  setObjectName(QStringLiteral("LimitsWindow"));
  setModal(true);
  const QString unit = stress ? QStringLiteral("MPa") : QStringLiteral("mT");
  const QString gradientUnit =
      perCount ? unit + QStringLiteral(" per count") : unit + QStringLiteral("/mm");
  auto* form = new QFormLayout(this);
  addNote(this, form,
          QStringLiteral("Limits for %1 from your inspection procedure. An empty field sets no "
                         "limit; write numbers with the decimal comma, such as 2,5.")
              .arg(stress ? QStringLiteral("stress in MPa") : QStringLiteral("Br in mT")));
  KLimitEdit = addField(this, form, QStringLiteral("k_limit"),
                        QStringLiteral("Gradient limit K, %1:").arg(gradientUnit), given.gradient);
  UpperEdit = addField(this, form, QStringLiteral("upper"),
                       QStringLiteral("Upper limit, %1:").arg(unit), given.upper);
  LowerEdit = addField(this, form, QStringLiteral("lower"),
                       QStringLiteral("Lower limit, %1:").arg(unit), given.lower);
  ChangeEdit =
      addField(this, form, QStringLiteral("change_limit"),
               QStringLiteral("Change between repeat surveys, %1:").arg(unit), given.change);
  if (perCount)
    addNote(this, form,
            QStringLiteral("The survey gives no step between counts, so K is the change from "
                           "one count to the next. \"Survey details...\" sets the step in mm."));
  addNote(this, form,
          QStringLiteral("The limits of %1 are kept apart and are not converted.")
              .arg(stress ? QStringLiteral("Br in mT") : QStringLiteral("stress in MPa")));
  addNote(this, form, where);
  ProblemLabel = new QLabel(this);
  ProblemLabel->setWordWrap(true);
  ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  ProblemLabel->hide();
  form->addRow(ProblemLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &LimitsWindow::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

ZoneLimits LimitsWindow::limits() const
{
  ZoneLimits l;
  l.gradient = ReadSurveyNumber(KLimitEdit->text());
  l.upper = ReadSurveyNumber(UpperEdit->text());
  l.lower = ReadSurveyNumber(LowerEdit->text());
  l.change = ReadSurveyNumber(ChangeEdit->text());
  return l;
}

QString LimitsWindow::problem(QLineEdit** field) const
{
  for (QLineEdit* edit : {KLimitEdit, UpperEdit, LowerEdit, ChangeEdit}) {
    const QString text = edit->text().trimmed();
    *field = edit;
    if (!text.isEmpty() && !ReadSurveyNumber(text))
      return QStringLiteral(
                 "\"%1\" is not a number. Write it with the decimal comma, such as "
                 "2,5, or leave the field empty.")
          .arg(text);
  }
  const ZoneLimits l = limits();
  // A gradient or a change is never below 0: a limit of 0 or less would
  // mark every step of every record.
  for (auto [edit, value] : {std::pair{KLimitEdit, l.gradient}, std::pair{ChangeEdit, l.change}}) {
    *field = edit;
    if (value && *value <= 0.0)
      return QStringLiteral("The %1 must be above 0, or leave the field empty.")
          .arg(edit == KLimitEdit ? QStringLiteral("gradient limit")
                                  : QStringLiteral("change limit"));
  }
  *field = LowerEdit;
  if (l.upper && l.lower && *l.lower > *l.upper)
    return QStringLiteral("The lower limit %1 is above the upper limit %2. Correct one of them.")
        .arg(LimitText(l.lower), LimitText(l.upper));
  return {};
}

void LimitsWindow::accept()
{
  QLineEdit* field = nullptr;
  const QString why = problem(&field);
  if (why.isEmpty()) {
    QDialog::accept();
    return;
  }
  ProblemLabel->setText(why);
  ProblemLabel->show();
  adjustSize();  // the reason takes room of its own, not the notes' lines
  field->setFocus();
  field->selectAll();
}
