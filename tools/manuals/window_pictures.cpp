// rz37m-manual-windows: pictures of the program's own windows for the
// application manual, taken at build time from the real windows on the
// off-screen platform with a demonstration file loaded, so the manual shows
// the windows as this build draws them.
//
//   rz37m-manual-windows DEMO.csv PICTURES_FOLDER

#include "common/clock.h"
#include "common/prompts.h"
#include "data/measurement_document.h"
#include "shell/program_windows.h"
#include "shell/stress_db_window.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>

#include <cstdio>

namespace {

// Nothing is asked while the pictures are taken; a message means the
// demonstration file did not load, and fails the build.
class NoPrompts : public Prompts {
 public:
  std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
  std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
  void message(const QString& text, const QString&, Icon) override
  {
    std::fprintf(stderr, "rz37m-manual-windows: %s\n", qPrintable(text));
    ++messages;
  }
  Answer question(const QString&, const QString&, const QList<Answer>&, Answer, Icon, int) override
  {
    return Answer::Closed;
  }
  std::optional<unsigned> chooseColor(unsigned) override { return std::nullopt; }
  int messages = 0;
};

bool save(QWidget* window, const QString& path)
{
  QApplication::processEvents();
  if (window->grab().save(path))
    return true;
  std::fprintf(stderr, "rz37m-manual-windows: %s cannot be written\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: rz37m-manual-windows DEMO.csv PICTURES_FOLDER\n");
    return 2;
  }
  const QString demo = QString::fromLocal8Bit(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(folder);
  NoPrompts prompts;
  SystemClock clock;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, clock);
  QMainWindow& form = windows.mainWindow();
  form.resize(1000, 560);
  form.show();
  QApplication::processEvents();
  windows.openFile(demo);
  if (prompts.messages > 0 || !document.hasMeasurements())
    return 1;
  if (!save(&form, folder + QStringLiteral("/main_window.png")))
    return 1;
  TForm4& form4 = windows.stressDatabase();
  form4.show();
  return save(&form4, folder + QStringLiteral("/stress_db_window.png")) ? 0 : 1;
}
