// The settings file Config.ini beside the program: applied once at start-up by
// the clicks a user would make, so that every side effect of a command happens
// as it would by hand, and written whole when the main window closes.

#include "analysis/view_table.h"
#include "common/profile_settings.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "shell/main_window.h"
#include "shell/panel.h"
#include "shell/stress_db_window.h"

#include <QAction>
#include <QActionGroup>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <climits>

namespace {

// A check item whose stored state differs from the one it starts with gets
// the user's click.
void clickTo(QAction* item, bool on)
{
  if (item->isChecked() != on)
    item->trigger();
}

// The position `base` - value of a bar counted from its far end (ScrollBar5
// holds 101 - Y, ScrollBar9 100 - dY), kept inside int for any stored value.
int CustomBarPosition(int base, int value)
{
  return static_cast<int>(
      std::clamp<long long>(static_cast<long long>(base) - value, INT_MIN, INT_MAX));
}

}  // namespace

void TForm1::ApplySettingsFile()
{
  const QString path = ProgramFolder::file(SettingsFileName);
  QString reason;
  const Profile profile = Profile::read(path, &reason);
  if (!reason.isEmpty())
    StatusBar1->showMessage(QStringLiteral("The settings file %1 could not be read (%2); the "
                                           "default settings are used.")
                                .arg(path, reason));
  Settings = ReadProfileSettings(profile, ProgramFolder::dataFolder());
  const ProfileSettings& s = Settings;

  ApplyGraphColor(s.General);
  ApplyAverageColor(s.PolarMean);
  ApplyMaximumLevelColor(s.High);
  ApplyMiddleLevelColor(s.Mid);
  ApplyMinimumLevelColor(s.Low);
  // The bars bring a position outside their range to the nearer end, and a
  // position that changes runs the bar's handler as a user's change would.
  ScrollBar6->setValue(s.X);
  ScrollBar5->setValue(CustomBarPosition(101, s.Y));
  ScrollBar8->setValue(s.dX);
  ScrollBar9->setValue(CustomBarPosition(100, s.dY));
  clickTo(N31, s.Points);
  clickTo(N32, s.Mean);
  clickTo(Converttostress1, s.CvtToStress);
  if (Form4)
    Form4->ApplyStoredItem(s.StressDBItem);
  clickTo(N33, s.Approximate);
  clickTo(N34, s.Transpose);
  clickTo(N35, s.Pages);
  clickTo(N3D1, s.Grid3D);
  clickTo(N8, s.Smooth3D);
  clickTo(G1, s.Transparent3D);
  OpenDialog1InitialDir = s.DB;
  SaveDialog1InitialDir = s.DB;
  if (s.Full)
    showMaximized();
  // Any other number leaves "Linear chart" checked.
  if (const auto view = ViewOfPage(s.Page))
    viewAction(*view)->trigger();
}

bool TForm1::StoreSettingsFile()
{
  ProfileSettings s = Settings;
  s.General = Panel8->color();
  s.PolarMean = Panel9->color();
  s.High = Panel6->color();
  s.Mid = Panel15->color();
  s.Low = Panel5->color();
  s.X = ScrollBar6->value();
  s.Y = 101 - ScrollBar5->value();
  s.dX = ScrollBar8->value();
  s.dY = 100 - ScrollBar9->value();
  s.Page = ViewInfo(checkedView()).page;
  s.Points = N31->isChecked();
  s.Mean = N32->isChecked();
  s.CvtToStress = Converttostress1->isChecked();
  s.StressDBItem = Stress.AppliedStressItem;
  s.Approximate = N33->isChecked();
  s.Transpose = N34->isChecked();
  s.Pages = N35->isChecked();
  s.Grid3D = N3D1->isChecked();
  s.Smooth3D = N8->isChecked();
  s.Transparent3D = G1->isChecked();
  s.Full = isMaximized();
  s.DB = SettingsFolder(OpenDialog1InitialDir.isEmpty() ? ProgramFolder::dataFolder()
                                                        : OpenDialog1InitialDir);

  const QString path = ProgramFolder::file(SettingsFileName);
  QString reason;
  if (WriteProfileSettings(s, Profile::read(path)).save(path, &reason))
    return true;
  prompts().message(
      QStringLiteral("The settings could not be saved to %1: %2\n\nThe file there was left as "
                     "it was, so the next start uses the settings it holds. To keep the "
                     "settings of a session, make the program's folder writable for your user.")
          .arg(path, reason),
      QStringLiteral("Settings"), Prompts::Icon::Warning);
  return false;
}
