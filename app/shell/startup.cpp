#include "shell/startup.h"

#include "common/clock.h"
#include "common/file_size_signal.h"
#include "data/measurement_document.h"
#include "shell/about_window.h"
#include "shell/program_windows.h"
#include "shell/qt_prompts.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include <clocale>

namespace {
const QString ApplicationTitle = QStringLiteral("RZ-37m connect");
constexpr int SplashMilliseconds = 1000;
}  // namespace

int runApplication(int argc, char** argv)
{
  ignoreFileSizeSignal();
  // A second copy ends at once, before it touches the display.
  const std::unique_ptr<InstanceLock> instanceMutex = makeInstanceLock(InstanceMutexName);
  if (!instanceMutex->acquire())
    return 0;

  QApplication app(argc, argv);
  // Numbers are converted by the program's own helpers; keep the C library's
  // number formats fixed as well, whatever the user's regional settings.
  std::setlocale(LC_NUMERIC, "C");

  SystemClock clock;
  TForm2 splash;
  splash.showSplash();
  clock.sleep(SplashMilliseconds);

  // The title only; a display name would be appended to every window's caption
  // ("About - RZ-37m connect"), where the captions are to read as they are.
  QApplication::setApplicationName(ApplicationTitle);

  QtPrompts prompts;
  // The measurements and their options outlive the windows that show them.
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, clock, &splash);
  QMainWindow& main = windows.mainWindow();
  prompts.setOwner(&main);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    main.move(screen->availableGeometry().center() - main.rect().center());
  main.show();
  windows.applySettings();

  splash.restyleAsAbout();
  return QApplication::exec();
}
