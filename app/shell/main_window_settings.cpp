// The settings file Config.ini beside the program: read once at start-up and
// written whole when the main window closes. The options that change what is
// computed are read into the document and written from it, which the menus and
// bars then show; the look of the charts is applied by the clicks a user would
// make, so that every side effect of a command happens as it would by hand.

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

namespace {

// A check item whose stored state differs from the one it starts with gets
// the user's click.
void clickTo(QAction* item, bool on)
{
  if (item->isChecked() != on)
    item->trigger();
}

// The document's options as the settings store them; the stress law is the
// stress window's, applied from its table.
MeasurementOptions storedOptions(const ProfileSettings& s, MeasurementOptions o)
{
  o.grid = {s.X, s.Y, s.dX, s.dY};
  o.stress = s.CvtToStress;
  o.removeTrend = s.Approximate;
  o.transpose = s.Transpose;
  o.linesByRecord = s.ByRecord;
  o.arrangeByRecord = s.Pages;
  return o;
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
  const ProfileSettings s = ReadProfileSettings(profile, ProgramFolder::dataFolder());

  ApplyGraphColor(s.General);
  ApplyAverageColor(s.PolarMean);
  ApplyMaximumLevelColor(s.High);
  ApplyMiddleLevelColor(s.Mid);
  ApplyMinimumLevelColor(s.Low);
  // The document brings a grid size outside the bars' ranges to the nearer
  // end; the bars that move run their handlers as a user's move would.
  document().setOptions(storedOptions(s, document().options()));
  // The record navigator shows with "Arrange by record", as its click shows it.
  Panel21->setVisible(document().options().arrangeByRecord);
  clickTo(N31, s.Points);
  clickTo(N32, s.Mean);
  if (Form4)
    Form4->ApplyStoredItem(s.StressDBItem);
  clickTo(N3D1, s.Grid3D);
  clickTo(N8, s.Smooth3D);
  clickTo(G1, s.Transparent3D);
  OpenDialog1.InitialDir = s.DB;
  SaveDialog1.InitialDir = s.DB;
  if (s.Full)
    showMaximized();
  // Any other number leaves "Linear chart" checked.
  if (const auto view = ViewOfPage(s.Page))
    viewAction(*view)->trigger();
}

bool TForm1::StoreSettingsFile()
{
  // Every setting is taken from the window; keys of the file that the program
  // does not know are kept as the file has them.
  ProfileSettings s;
  s.General = Panel8->color();
  s.PolarMean = Panel9->color();
  s.High = Panel6->color();
  s.Mid = Panel15->color();
  s.Low = Panel5->color();
  const MeasurementOptions& o = document().options();
  s.X = o.grid.x;
  s.Y = o.grid.y;
  s.dX = o.grid.dx;
  s.dY = o.grid.dy;
  s.Page = ViewInfo(o.view).page;
  s.Points = N31->isChecked();
  s.Mean = N32->isChecked();
  s.CvtToStress = o.stress;
  s.StressDBItem = o.law.AppliedStressItem;
  s.Approximate = o.removeTrend;
  s.Transpose = o.transpose;
  s.ByRecord = o.linesByRecord;
  s.Pages = o.arrangeByRecord;
  s.Grid3D = N3D1->isChecked();
  s.Smooth3D = N8->isChecked();
  s.Transparent3D = G1->isChecked();
  s.Full = isMaximized();
  s.DB = SettingsFolder(OpenDialog1.InitialDir.isEmpty() ? ProgramFolder::dataFolder()
                                                         : OpenDialog1.InitialDir);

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
