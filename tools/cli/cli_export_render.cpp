// picture and report: an off-screen main window loads the file and is set up
// as a user would set it up, so the pictures are the window's own.

#include "cli_commands.h"
#include "cli_export.h"

#include "analysis/map_layout.h"
#include "analysis/stress_table.h"
#include "analysis/view_table.h"
#include "charts/chart.h"
#include "charts/chart_export.h"
#include "charts/map_chart.h"
#include "charts/surface_chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "data/measurement_document.h"
#include "shell/main_window_controls.h"
#include "shell/program_windows.h"
#include "shell/stress_db_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QScrollBar>

namespace {

// Dialogs are never shown; messages go to the error stream.
class ToolPrompts : public Prompts {
 public:
  explicit ToolPrompts(QTextStream& err) : m_err(err) {}
  std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
  std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
  void message(const QString& text, const QString&, Icon) override
  {
    m_err << QString(text).replace(u'\n', u' ').simplified() << Qt::endl;
    ++messages;
  }
  Answer question(const QString&, const QString&, const QList<Answer>&, Answer, Icon, int) override
  {
    return Answer::Closed;
  }
  std::optional<unsigned> chooseColor(unsigned) override { return std::nullopt; }
  int messages = 0;

 private:
  QTextStream& m_err;
};

// The main window's controls the commands use, found by their form names.
struct Controls {
  explicit Controls(ProgramWindows& w) : windows(w)
  {
    QMainWindow& m = w.mainWindow();
    Chart1 = find<QWidget>(m, "Chart1");
    Chart2 = find<QWidget>(m, "Chart2");
    N22 = find<QAction>(m, "N22");
    N33 = find<QAction>(m, "N33");
    N34 = find<QAction>(m, "N34");
    Linesbyrecord1 = find<QAction>(m, "Linesbyrecord1");
    Converttostress1 = find<QAction>(m, "Converttostress1");
    ViewGroup = find<QActionGroup>(m, "ViewGroup");
    ScrollBar5 = find<QScrollBar>(m, "ScrollBar5");
    ScrollBar6 = find<QScrollBar>(m, "ScrollBar6");
  }
  template <class T>
  static T* find(QObject& window, const char* name)
  {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control)
      qFatal("The main window has no control named %s", name);
    return control;
  }
  QAction* viewAction(ViewKind view) const
  {
    for (QAction* a : ViewGroup->actions())
      if (a->data().value<ViewKind>() == view)
        return a;
    return nullptr;
  }

  ProgramWindows& windows;
  QWidget* Chart1 = nullptr;
  QWidget* Chart2 = nullptr;
  QAction* N22 = nullptr;
  QAction* N33 = nullptr;
  QAction* N34 = nullptr;
  QAction* Linesbyrecord1 = nullptr;
  QAction* Converttostress1 = nullptr;
  QActionGroup* ViewGroup = nullptr;
  QScrollBar* ScrollBar5 = nullptr;
  QScrollBar* ScrollBar6 = nullptr;
};

// A Math option switched on as the user switches it on, from the menu.
void switchOn(QAction* option)
{
  if (!option->isChecked())
    option->trigger();
}

// A check item brought to the state asked for, whatever the settings left it in.
void clickTo(QAction* option, bool on)
{
  if (option->isChecked() != on)
    option->trigger();
}

bool applyStress(const ExportCliOptions& o, Controls& form, TForm4& form4, QTextStream& err)
{
  if (o.stressRow == 0)
    return true;
  const QString db = o.stressDb.isEmpty() ? ProgramFolder::file(StressTableFileName) : o.stressDb;
  QString reason;
  const auto items = ReadStressItems(db, &reason);
  if (items)
    form4.Table.replaceItems(*items);
  MeasurementDocument& document = form.windows.document();
  StressLaw law = document.options().law;
  if (!items || !ApplyStressItem(form4.Table, o.stressRow, &law, &reason)) {
    err << db << ": " << reason.section(u'\n', 0, 0).simplified() << Qt::endl;
    return false;
  }
  document.setStressLaw(law);
  switchOn(form.Converttostress1);
  return true;
}

bool setUp(const ExportCliOptions& o, Controls& form, ToolPrompts& prompts, QTextStream& err)
{
  if (!QFileInfo::exists(o.file)) {
    err << o.file << ": no such file" << Qt::endl;
    return false;
  }
  form.windows.openFile(o.file);
  if (prompts.messages > 0 || !form.windows.document().hasMeasurements())
    return false;
  if (o.removeTrend)
    switchOn(form.N33);
  return applyStress(o, form, form.windows.stressDatabase(), err);
}

// The View item of that map, as a user picks it: the fixed grids by name,
// any other through the custom grid bars.
void selectMapView(const ExportCliOptions& o, Controls& form, bool surface)
{
  clickTo(form.N34, o.transpose);
  clickTo(form.Linesbyrecord1, o.byRecord);
  const ViewKind view =
      MapViewOfSize(surface ? ViewLayout::Surface : ViewLayout::Contour, o.mapLines, o.mapColumns);
  if (ViewInfo(view).customGrid) {
    form.ScrollBar6->setValue(o.mapColumns);
    form.ScrollBar5->setValue(101 - o.mapLines);  // the bar counts lines from the bottom
  }
  form.viewAction(view)->trigger();
  QApplication::processEvents();
}

int picture(const ExportCliOptions& o, Controls& form, QTextStream& out, QTextStream& err)
{
  const auto format = pictureFormatOf(o.out);
  if (!format) {
    err << "rz37m-tool: " << o.out << ": the picture's name must end in .bmp, .jpg, .png or .pdf"
        << Qt::endl;
    return CliUsageError;
  }
  QWidget* chart = form.Chart1;
  bool adjustMargins = false;
  using V = ExportCliOptions::View;
  if (o.view == V::Circular) {
    form.N22->trigger();
    chart = form.Chart2;
    adjustMargins = true;
  } else if (o.view != V::Linear) {
    selectMapView(o, form, o.view == V::Surface);
    chart = form.windows.mapPictureChart();
    if (SurfaceChart* s = asSurface(chart); s && !waitUntilDrawable(s)) {
      err << "rz37m-tool: the 3D surface did not come on screen, so it has no picture" << Qt::endl;
      return CliDataError;
    }
  }
  QApplication::processEvents();
  if (o.width > 0) {
    chart->setFixedSize(o.width, o.height);
    QApplication::processEvents();
  }
  const bool hideTitle = chart == form.Chart1 && *format == PictureFormat::Pdf;
  const ExportLook look(chart, adjustMargins, hideTitle);
  QString error;
  if (!saveChartPictureFile(chart, o.out, *format, &error)) {
    err << error << Qt::endl;
    return CliDataError;
  }
  out << "size=" << chart->width() << 'x' << chart->height() << '\n';
  return CliOk;
}

int report(const ExportCliOptions& o, Controls& form, QTextStream& out, QTextStream& err)
{
  if (o.gridGiven)
    selectMapView(o, form, false);
  QString error;
  if (!form.windows.writeReport(o.out, {o.title, o.object, o.operatorName}, &error)) {
    err << error << Qt::endl;
    return CliDataError;
  }
  out << "written=" << QDir::toNativeSeparators(o.out) << '\n';
  return CliOk;
}

// The off-screen platform's notes (size hints, runtime folder) are not the
// user's business; real failures are reported by the commands themselves.
void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text)
{
  if (type == QtCriticalMsg || type == QtFatalMsg)
    QTextStream(stderr) << text << Qt::endl;
}

}  // namespace

int runRenderedCommand(const ExportCliOptions& o, int argc, char** argv)
{
  // The 3D surface needs OpenGL, which the off-screen platform lacks.
  const bool surface = (o.command == ExportCliOptions::Command::Picture &&
                        o.view == ExportCliOptions::View::Surface) ||
                       (o.command == ExportCliOptions::Command::Report && o.gridGiven);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
      (!surface || qEnvironmentVariableIsEmpty("DISPLAY")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietQtNotes);
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (surface && QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    err << "rz37m-tool: the 3D surface is drawn with OpenGL and needs a display; run it in a "
           "desktop session or under xvfb-run"
        << Qt::endl;
    return CliDataError;
  }
  ToolPrompts prompts(err);
  SystemClock clock;
  MeasurementDocument document;
  ProgramWindows windows(document, prompts, clock);
  Controls form(windows);
  windows.mainWindow().show();
  QApplication::processEvents();
  if (!setUp(o, form, prompts, err))
    return CliDataError;
  if (o.command == ExportCliOptions::Command::Picture)
    return picture(o, form, out, err);
  return report(o, form, out, err);
}
