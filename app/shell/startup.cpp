#include "shell/startup.h"

#include "common/clock.h"
#include "common/file_size_signal.h"
#include "data/measurement_document.h"
#include "shell/about_window.h"
#include "shell/file_handover.h"
#include "shell/program_windows.h"
#include "shell/qt_prompts.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {
const QString ApplicationTitle = QStringLiteral("RZ-37m connect");
constexpr int SplashMilliseconds = 1000;
// Long enough for a copy that has just started to open its end of the hand-over.
constexpr int HandOverMilliseconds = 10000;
}  // namespace

QString measurementFileArgument(int argc, char** argv)
{
  if (argc < 2 || argv[argc - 1][0] == '\0' || argv[argc - 1][0] == '-' ||
      (argc > 2 && argv[argc - 2][0] == '-'))
    return {};
  return QFileInfo(QFile::decodeName(argv[argc - 1])).absoluteFilePath();
}

namespace {

// The second start's whole work: the file goes to the running copy, which
// opens it. Nothing is shown here; the running window answers.
int handOverFile(int argc, char** argv, const QString& path)
{
  QCoreApplication app(argc, argv);
  if (makeFileHandOver()->send(path, HandOverMilliseconds))
    return 0;
  std::fprintf(stderr,
               "RZ-37m connect is already running, but it did not take %s; open the file "
               "there with File > Open file.\n",
               QFile::encodeName(path).constData());
  return 1;
}
}  // namespace

int runApplication(int argc, char** argv)
{
  ignoreFileSizeSignal();
  // A second copy ends at once, before it touches the display.
  // With a file named, it goes to the running copy first.
  const QString file = measurementFileArgument(argc, argv);
  const std::unique_ptr<InstanceLock> instanceMutex = makeInstanceLock(InstanceMutexName);
  if (!instanceMutex->acquire())
    return file.isEmpty() ? 0 : handOverFile(argc, argv, file);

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
  const std::unique_ptr<FileHandOver> handOver = makeFileHandOver();
  windows.openHandedOverFiles(*handOver);
  windows.keepRecentFiles();
  handOver->listen();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    main.move(screen->availableGeometry().center() - main.rect().center());
  main.show();
  windows.applySettings();

  splash.restyleAsAbout();
  if (!file.isEmpty())
    QTimer::singleShot(0, &main, [&windows, file] { windows.openFromDesktop(file); });
  return QApplication::exec();
}
