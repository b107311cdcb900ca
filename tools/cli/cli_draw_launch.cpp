// picture and report in rz37m-tool: the drawing program beside it draws them,
// so the commands that draw nothing start without the window libraries.

#include "cli_draw_launch.h"
#include "cli_commands.h"
#include "cli_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#endif

QString drawProgramPath(const QString& folder)
{
#ifdef Q_OS_WIN
  return QDir(folder).filePath(QString::fromLatin1(DrawProgramName) + QStringLiteral(".exe"));
#else
  return QDir(folder).filePath(QString::fromLatin1(DrawProgramName));
#endif
}

#ifdef Q_OS_WIN
// Windows has no call that turns this process into another one: the drawing
// program runs as a child sharing the console, and its exit status is ours.
int runInPlace(const QString& program, int argc, char** argv, QString* error)
{
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.setInputChannelMode(QProcess::ForwardedInputChannel);
  child.start(program, args);
  if (!child.waitForStarted(-1) || !child.waitForFinished(-1)) {
    *error = child.errorString();
    return -1;
  }
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : CliDataError;
}
#else
// The process becomes the drawing program: the same arguments, streams,
// environment and exit status. Returns only when it could not be started.
int runInPlace(const QString& program, int argc, char** argv, QString* error)
{
  const QByteArray path = QFile::encodeName(program);
  std::vector<char*> args{const_cast<char*>(path.constData())};
  for (int i = 1; i < argc; ++i)
    args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(path.constData(), args.data());
  *error = QString::fromLocal8Bit(std::strerror(errno));
  return -1;
}
#endif

int runRenderedCommand(const ExportCliOptions&, int argc, char** argv)
{
  QString folder;
  {
    QCoreApplication app(argc, argv);
    folder = QCoreApplication::applicationDirPath();
  }
  const QString program = drawProgramPath(folder);
  QTextStream err(stderr);
  if (!QFileInfo(program).isFile()) {
    err << "rz37m-tool: picture and report are drawn by " << DrawProgramName << ", which is not in "
        << QDir::toNativeSeparators(folder)
#ifdef RZ37M_TOOL_CORE_ONLY
        << "; this build has no chart libraries to draw with"
#else
        << "; copy it into that folder, beside rz37m-tool"
#endif
        << Qt::endl;
    return CliDataError;
  }
  QString error;
  const int status = runInPlace(program, argc, argv, &error);
  if (status >= 0)
    return status;
  err << "rz37m-tool: " << QDir::toNativeSeparators(program) << " could not be started: " << error
      << Qt::endl;
  return CliDataError;
}
