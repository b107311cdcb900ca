// Limits and zones: Math > "Limits and zones...", View > "Zones...", and the
// survey's step and limits kept in the document's options, so that every view
// finds its zones with the limits of the data on display.

#include "analysis/survey_zones.h"
#include "charts/chart.h"
#include "common/profile.h"
#include "common/profile_settings.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "shell/grid_view.h"
#include "shell/limits_window.h"
#include "shell/main_window.h"
#include "shell/view_rebuild.h"
#include "shell/zones_window.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {

const QString LimitsCaption = QStringLiteral("Limits and zones");
const QString LimitsSection = QStringLiteral("Limits");

// The keys of [Limits] in Config.ini: the mT ones bare, the MPa ones with "MPa".
QString defaultKey(const char* name, bool mpa)
{
  return QString::fromLatin1(name) + (mpa ? QStringLiteral("MPa") : QString());
}

ZoneLimits readDefaults(const Profile& p, bool mpa)
{
  auto read = [&](const char* name) {
    return ReadSurveyNumber(p.value(LimitsSection, defaultKey(name, mpa)).value_or(QString()));
  };
  return {read("KLimit"), read("Upper"), read("Lower"), read("ChangeLimit")};
}

void writeDefaults(Profile* p, const ZoneLimits& l, bool mpa)
{
  p->setValue(LimitsSection, defaultKey("KLimit", mpa), LimitText(l.gradient));
  p->setValue(LimitsSection, defaultKey("Upper", mpa), LimitText(l.upper));
  p->setValue(LimitsSection, defaultKey("Lower", mpa), LimitText(l.lower));
  p->setValue(LimitsSection, defaultKey("ChangeLimit", mpa), LimitText(l.change));
}

void putLimits(SurveyRecord* r, const ZoneLimits& l, bool mpa)
{
  const std::pair<SurveyKey, std::optional<double>> keys[] = {{SurveyKey::KLimit, l.gradient},
                                                              {SurveyKey::Upper, l.upper},
                                                              {SurveyKey::Lower, l.lower},
                                                              {SurveyKey::ChangeLimit, l.change}};
  for (const auto& [key, value] : keys) {
    if (mpa)
      r->setMpaValue(key, LimitText(value));
    else
      r->setValue(key, LimitText(value));
  }
}

bool perCount(const SurveyRecord& r)
{
  const auto step = ReadSurveyNumber(r.value(SurveyKey::Step));
  return !step || *step <= 0.0;
}

}  // namespace

void TForm1::CreateZoneControls()
{
  connect(Limitsandzones1, &QAction::triggered, this, &TForm1::Limitsandzones1Click);
  connect(Zones1, &QAction::triggered, this, &TForm1::Zones1Click);
  connect(&document(), &MeasurementDocument::surveyChanged, this, &TForm1::ApplySurveyZones);
  connect(&document(), &MeasurementDocument::modeChanged, this, [this] {
    if (m_zonesWindow != nullptr && m_zonesWindow->isVisible())
      FillZonesWindow();
  });
  // Zones set from outside the survey (a tool, a test) are drawn as well,
  // once the command under way has run its own rebuild.
  connect(&document(), &MeasurementDocument::optionsChanged, this, [this] {
    if (m_zonesRedrawPending || document().options().zones == m_analysedZones)
      return;
    m_zonesRedrawPending = true;
    QTimer::singleShot(0, this, [this] {
      m_zonesRedrawPending = false;
      RedrawZones();
    });
  });
  ApplySurveyZones();
}

ZoneSettings TForm1::LimitDefaults() const
{
  const Profile p = Profile::read(ProgramFolder::file(SettingsFileName));
  ZoneSettings s;
  s.mT = readDefaults(p, false);
  s.MPa = readDefaults(p, true);
  return s;
}

void TForm1::ApplySurveyZones()
{
  const SurveyRecord& record = document().survey();
  ZoneSettings zones = SurveyZoneSettings(record);
  // Data whose record sets no limit are judged by the last limits used.
  if (!SurveyHasLimits(record)) {
    const ZoneSettings d = LimitDefaults();
    zones.mT = d.mT;
    zones.MPa = d.MPa;
  }
  if (zones == document().options().zones)
    return;
  MeasurementOptions o = document().options();
  o.zones = zones;
  document().setOptions(o);
}

void TForm1::RedrawZones()
{
  if (!document().hasMeasurements() || document().options().zones == m_analysedZones)
    return;
  rebuild().afterZoneSettings();
}

void TForm1::ZonesAnalysed()
{
  m_analysedZones = document().options().zones;
  if (!document().hasMeasurements())
    return;
  ComposeStatisticsToolTip();
  if (m_zonesWindow != nullptr && m_zonesWindow->isVisible())
    FillZonesWindow();
}

void TForm1::Limitsandzones1Click()
{
  const bool stress = document().options().stress;
  const bool hasData = document().hasMeasurements();
  const ZoneSettings inForce = hasData ? document().options().zones : LimitDefaults();
  const QString file = document().surveyFile();
  QString where = QStringLiteral(
      "No measurements are open: OK keeps these limits for the next file opened "
      "or received.");
  if (hasData && file.isEmpty())
    where = QStringLiteral(
        "The measurements are not saved yet: OK keeps the limits with them, "
        "and \"Save...\" writes them beside the file.");
  else if (hasData)
    where = QStringLiteral("OK writes the limits to %1 and keeps them for the next new file.")
                .arg(QDir::toNativeSeparators(surveyPathFor(file)));
  LimitsWindow window(inForce.inForce(stress), stress, hasData && perCount(document().survey()),
                      where, this);
  if (window.exec() != QDialog::Accepted)
    return;
  const ZoneLimits limits = window.limits();
  StoreLimitDefaults(limits, stress);
  if (!hasData)
    return;
  SurveyRecord record = document().survey();
  // Limits in force that came from the defaults are written too, so that the
  // other unit's limits do not change silently with the first one stored.
  if (!SurveyHasLimits(record)) {
    putLimits(&record, inForce.mT, false);
    putLimits(&record, inForce.MPa, true);
  }
  putLimits(&record, limits, stress);
  document().setSurvey(record);
  RedrawZones();
  WriteLimitsBeside();
}

void TForm1::WriteLimitsBeside()
{
  const QString file = document().surveyFile();
  if (file.isEmpty()) {
    StatusBar1->showMessage(
        QStringLiteral("Limits kept with the measurements; \"Save...\" writes them beside the "
                       "file"));
    return;
  }
  const QString path = surveyPathFor(file);
  QString reason;
  if (!writeSurveyRecord(path, document().survey(), &reason)) {
    prompts().message(QStringLiteral("The limits could not be written to %1 (%2).\n\nThey are "
                                     "in force for the measurements on display: make the folder "
                                     "writable and press OK in Limits and zones again, or save "
                                     "the measurements to another folder with \"Save...\", "
                                     "which writes the limits beside them.")
                          .arg(QDir::toNativeSeparators(path), reason),
                      LimitsCaption, Prompts::Icon::Error);
    return;
  }
  StatusBar1->showMessage(
      QStringLiteral("Limits written to %1").arg(QDir::toNativeSeparators(path)));
}

void TForm1::StoreLimitDefaults(const ZoneLimits& limits, bool stress)
{
  const QString path = ProgramFolder::file(SettingsFileName);
  QString reason;
  Profile p = Profile::read(path, &reason);
  if (reason.isEmpty()) {
    writeDefaults(&p, limits, stress);
    if (p.save(path, &reason))
      return;
  }
  StatusBar1->showMessage(QStringLiteral("The limits could not be kept for new files in %1 (%2).")
                              .arg(QDir::toNativeSeparators(path), reason));
}

void TForm1::Zones1Click()
{
  if (m_zonesWindow == nullptr) {
    m_zonesWindow = new ZonesWindow(this);
    connect(m_zonesWindow, &ZonesWindow::zoneChosen, this, &TForm1::ShowZone);
    connect(m_zonesWindow, &ZonesWindow::outsideChosen, this, &TForm1::ShowOutsideCount);
  }
  FillZonesWindow();
  m_zonesWindow->show();
  m_zonesWindow->raise();
  m_zonesWindow->activateWindow();
}

void TForm1::FillZonesWindow()
{
  const bool hasData = document().hasMeasurements();
  m_zonesWindow->fill(hasData ? analysis().zones : ZoneFindings(), document().options().stress,
                      perCount(document().survey()));
  if (!hasData)
    m_zonesWindow->VerdictLabel->setText(
        QStringLiteral("No measurements: open a file or receive one from the instrument."));
}

void TForm1::ShowRecordRows(int record, int firstRow, int lastRow)
{
  if (!document().hasMeasurements() || record < 1 || record > ScrollBar7->maximum())
    return;
  // The record is shown as the navigator shows it, on the linear chart.
  if (!linearOrCircularView(*this))
    N21->trigger();
  if (!N35->isChecked())
    N35->trigger();
  if (ScrollBar7->value() != record)
    ScrollBar7->setValue(record);
  else
    ScrollBar7Change();
  StringGrid1->selectGridRows(firstRow, lastRow);
  StringGrid1->scrollToGridRow(firstRow);
}

void TForm1::ShowZone(int index)
{
  const QVector<GradientZone>& zones = analysis().zones.zones;
  if (index < 0 || index >= zones.size())
    return;
  const GradientZone z = zones[index];
  ShowRecordRows(z.record, z.firstRow, z.lastRow);
  // The zone stretched over the chart, as "Stretch on graph" stretches counts,
  // with a count of the record either side so that its ends are seen whole.
  int first = z.firstRow - 1;
  int last = z.lastRow + 1;
  if (const auto& shown = analysis().record) {
    first = std::max(first, shown->first);
    last = std::min(last, shown->end - 1);
  }
  Chart1->bottomAxis().setRange(CountNumberOfRow(first), CountNumberOfRow(last));
}

void TForm1::ShowOutsideCount(int index)
{
  const QVector<OutsideCount>& outside = analysis().zones.outside;
  if (index < 0 || index >= outside.size())
    return;
  const OutsideCount o = outside[index];
  ShowRecordRows(o.record, o.row, o.row);
}
