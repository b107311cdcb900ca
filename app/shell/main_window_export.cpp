// The export buttons of the main window: chart data to XLS, chart pictures to
// BMP, JPEG and PDF, and File > "Inspection report...".

#include "analysis/linear_fill.h"
#include "analysis/survey_zones.h"
#include "analysis/view_table.h"
#include "analysis/zone_views.h"
#include "charts/chart.h"
#include "charts/chart_export.h"
#include "charts/contour_chart.h"
#include "charts/map_chart.h"
#include "charts/report_pdf.h"
#include "charts/surface_chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "data/measurement_file.h"
#include "export/export_names.h"
#include "export/export_series.h"
#include "export/report_content.h"
#include "export/xls_writer.h"
#include "shell/device_dialog.h"
#include "shell/main_window.h"

#include "analysis/survey_zones.h"
#include "shell/panel.h"
#include "shell/plain_tool_tip.h"
#include "shell/report_dialog.h"
#include "shell/stress_db_window.h"
#include "shell/view_rebuild.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableWidget>

#include <cmath>

namespace {

const QString XlsHint = QStringLiteral("Export to Excel file (XLS)");
const QString BmpHint = QStringLiteral("Export to BMP image");
const QString JpegHint = QStringLiteral("Export to JPEG image");
const QString PdfHint = QStringLiteral("Export to PDF file");
const QString ExportCaption = QStringLiteral("Export");

void setHints(QPushButton* xls, QPushButton* bmp, QPushButton* jpeg, QPushButton* pdf)
{
  xls->setToolTip(XlsHint);
  bmp->setToolTip(BmpHint);
  jpeg->setToolTip(JpegHint);
  pdf->setToolTip(PdfHint);
}

QPushButton* mapButton(QWidget* parent, const QString& caption)
{
  auto* b = new QPushButton(caption, parent);
  b->setFixedSize(24, 20);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QString replaceQuestion(const QString& path)
{
  return QStringLiteral("%1 already exists.\nDo you want to replace it?")
      .arg(QFileInfo(path).fileName());
}

// A save dialog with a default extension that asks before an existing file is
// replaced; "No" goes back to the dialog.
std::optional<QString> askNewFile(Prompts& prompts, const Prompts::FileRequest& request,
                                  const QString& defaultExtension)
{
  for (;;) {
    const auto chosen = prompts.saveFile(request);
    if (!chosen)
      return std::nullopt;
    const QString path = withDefaultExtension(*chosen, defaultExtension);
    if (!QFileInfo::exists(path))
      return path;
    const auto answer = prompts.question(request.caption, replaceQuestion(path),
                                         {Prompts::Answer::Yes, Prompts::Answer::No},
                                         Prompts::Answer::No, Prompts::Icon::Warning, 0);
    if (answer == Prompts::Answer::Yes)
      return path;
  }
}

}  // namespace

void TForm1::CreateExportControls()
{
  // The map set sits at the right end of the surface views' bottom bar.
  Panel10 = new TPanel(Panel3);
  auto* row = new QHBoxLayout(Panel10);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(2);
  BitBtn9 = mapButton(Panel10, QStringLiteral("X"));
  BitBtn10 = mapButton(Panel10, QStringLiteral("B"));
  BitBtn11 = mapButton(Panel10, QStringLiteral("J"));
  BitBtn12 = mapButton(Panel10, QStringLiteral("P"));
  for (QPushButton* b : {BitBtn9, BitBtn10, BitBtn11, BitBtn12})
    row->addWidget(b);
  if (auto* bar = qobject_cast<QBoxLayout*>(Panel3->layout()))
    bar->addWidget(Panel10);
  setHints(BitBtn1, BitBtn2, BitBtn3, BitBtn4);
  setHints(BitBtn5, BitBtn6, BitBtn7, BitBtn8);
  setHints(BitBtn9, BitBtn10, BitBtn11, BitBtn12);

  Inspectionreport1 = new QAction(QStringLiteral("&Inspection report..."), this);
  MainFile->insertAction(N14, Inspectionreport1);

  const std::pair<QPushButton*, void (TForm1::*)()> handlers[] = {
      {BitBtn1, &TForm1::BitBtn1Click},   {BitBtn2, &TForm1::BitBtn2Click},
      {BitBtn3, &TForm1::BitBtn3Click},   {BitBtn4, &TForm1::BitBtn4Click},
      {BitBtn5, &TForm1::BitBtn5Click},   {BitBtn6, &TForm1::BitBtn6Click},
      {BitBtn7, &TForm1::BitBtn7Click},   {BitBtn8, &TForm1::BitBtn8Click},
      {BitBtn9, &TForm1::BitBtn9Click},   {BitBtn10, &TForm1::BitBtn10Click},
      {BitBtn11, &TForm1::BitBtn11Click}, {BitBtn12, &TForm1::BitBtn12Click}};
  for (const auto& [button, handler] : handlers)
    connect(button, &QPushButton::clicked, this, handler);
  connect(Inspectionreport1, &QAction::triggered, this, &TForm1::Inspectionreport1Click);
}

void TForm1::RestoreSaveDialog1()
{
  SaveDialog1.InitialDir.clear();  // the "Data" folder
  SaveDialog1.Filter.clear();      // the CSV filter
}

// --- Status-bar set: the linear chart, or the map chart outside the linear view.

void TForm1::BitBtn1Click()
{
  StatusBar1->setFocus();
  if (ViewInfo(checkedView()).exportChart != ExportChart::LinearChart) {
    BitBtn9->click();
    return;
  }
  XlsSeries points = xlsSeriesOf(*LinearSeries(1));
  // With limits set each count says which zone it lies in, or that it is
  // outside the limits; without them the sheet stays as it always was.
  if (Analysis().zones.limitsSet) {
    points.notes = ZoneColumnTexts(points.xs, Analysis().zones);
    points.hasNotes = true;
  }
  ExportSeriesToXls(points, false);
}

void TForm1::BitBtn2Click()
{
  StatusBar1->setFocus();
  if (ViewInfo(checkedView()).exportChart != ExportChart::LinearChart) {
    BitBtn10->click();
    return;
  }
  SaveChartBitmap(Chart1, false);
}

void TForm1::BitBtn3Click()
{
  StatusBar1->setFocus();
  if (ViewInfo(checkedView()).exportChart != ExportChart::LinearChart) {
    BitBtn11->click();
    return;
  }
  SaveChartPicture(Chart1, PictureFormat::Jpeg, false, false);
}

void TForm1::BitBtn4Click()
{
  StatusBar1->setFocus();
  if (ViewInfo(checkedView()).exportChart != ExportChart::LinearChart) {
    BitBtn12->click();
    return;
  }
  SaveChartPicture(Chart1, PictureFormat::Pdf, true, false);
}

// --- Circular set.

void TForm1::BitBtn5Click()
{
  StatusBar1->setFocus();
  ExportSeriesToXls(xlsSeriesOf(*CircularSeries(0)), false);
}

void TForm1::BitBtn6Click()
{
  StatusBar1->setFocus();
  SaveChartBitmap(Chart2, true);
}

void TForm1::BitBtn7Click()
{
  StatusBar1->setFocus();
  SaveChartPicture(Chart2, PictureFormat::Jpeg, false, true);
}

void TForm1::BitBtn8Click()
{
  StatusBar1->setFocus();
  SaveChartPicture(Chart2, PictureFormat::Pdf, false, true);
}

// --- Map set.

QWidget* TForm1::MapPictureChart() const
{
  if (ViewInfo(checkedView()).exportChart == ExportChart::MapSurface)
    return Chart3->surface();
  return Chart3->contour();
}

void TForm1::BitBtn9Click()
{
  StatusBar1->setFocus();
  ExportSeriesToXls(MapXlsSeries(Analysis().map), MapXlsLabels);
}

void TForm1::BitBtn10Click()
{
  StatusBar1->setFocus();
  SaveChartBitmap(MapPictureChart(), false);
}

void TForm1::BitBtn11Click()
{
  StatusBar1->setFocus();
  SaveChartPicture(MapPictureChart(), PictureFormat::Jpeg, false, false);
}

void TForm1::BitBtn12Click()
{
  StatusBar1->setFocus();
  SaveChartPicture(MapPictureChart(), PictureFormat::Pdf, false, false);
}

// --- The operations.

void TForm1::ExportSeriesToXls(const XlsSeries& points, bool labelsAllowed)
{
  QString error;
  if (points.count() > XlsMaxRows) {
    // Refused before a name is asked for: nothing of it could be written.
    xlsWorksheet(points, labelsAllowed, &error);
    prompts().message(error, ExportCaption, Prompts::Icon::Warning);
    return;
  }
  const auto restore = qScopeGuard([this] { RestoreSaveDialog1(); });
  SaveDialog1.InitialDir = ProgramFolder::outputFolder();
  SaveDialog1.Filter = XlsFilter;
  const auto chosen =
      prompts().saveFile({XlsHint, SaveDialog1.InitialDir, QString(), SaveDialog1.Filter});
  if (!chosen)
    return;
  if (!writeXlsFile(withExactExtension(*chosen, XlsExtension), points, labelsAllowed, &error))
    prompts().message(error, ExportCaption, Prompts::Icon::Error);
}

void TForm1::SaveChartBitmap(QWidget* chart, bool adjustMargins)
{
  const auto restore = qScopeGuard([this] { RestoreSaveDialog1(); });
  SaveDialog1.InitialDir = ProgramFolder::outputFolder();
  SaveDialog1.Filter = BmpFilter;
  const auto chosen =
      prompts().saveFile({BmpHint, SaveDialog1.InitialDir, QString(), SaveDialog1.Filter});
  if (!chosen)
    return;
  const ExportLook look(chart, adjustMargins, false);
  const auto untitle = qScopeGuard(TitlePictureWithSurvey(chart));
  QString error;
  if (!saveChartPictureFile(chart, withExactExtension(*chosen, BmpExtension), PictureFormat::Bmp,
                            &error))
    prompts().message(error, ExportCaption, Prompts::Icon::Error);
}

void TForm1::SaveChartPicture(QWidget* chart, PictureFormat format, bool hideTitle,
                              bool adjustMargins)
{
  const bool jpeg = format == PictureFormat::Jpeg;
  const ExportLook look(chart, adjustMargins, hideTitle);
  const Prompts::FileRequest request{jpeg ? JpegHint : PdfHint, ProgramFolder::outputFolder(),
                                     QString(), jpeg ? JpegFilter : PdfFilter};
  const auto path = askNewFile(prompts(), request, jpeg ? JpegExtension : PdfExtension);
  if (!path)
    return;
  const auto untitle = qScopeGuard(TitlePictureWithSurvey(chart));
  QString error;
  if (!saveChartPictureFile(chart, *path, format, &error))
    prompts().message(error, ExportCaption, Prompts::Icon::Error);
}

// --- The inspection report.

namespace {

const QString ReportCaption = QStringLiteral("Inspection report");
const QString ConfigFileName = QStringLiteral("Config.ini");

}  // namespace

StressItemRow TForm1::stressItemOf(TForm1& f)
{
  if (!f.Form4)
    return {};
  const int row = f.stressLaw().AppliedStressItem;
  return {f.Form4->Table.cell(row, 0), f.Form4->Table.cell(row, 1), f.Form4->Table.cell(row, 2),
          f.Form4->Table.cell(row, 3)};
}

namespace {

QString proposedReportName(const QString& fileName)
{
  const QString base = QFileInfo(fileName).completeBaseName();
  return (base.isEmpty() ? QStringLiteral("Report") : base + QStringLiteral("_report")) +
         QStringLiteral(".pdf");
}

// The surface of the map on display as its view draws it. From a contour view
// the matching surface view is shown for the picture and the contour view
// comes back: the 3D graph renders only once it has been on screen.
// The picture is rendered afresh at print resolution for its page.
}  // namespace

QImage TForm1::surfacePicture(TForm1& f)
{
  SurfaceChart* surface = f.Chart3->surface();
  const auto print = [surface] { return surface->picture(ReportPicturePixels(surface->size())); };
  if (f.Chart3->view3D())
    return waitUntilDrawable(surface) ? print() : QImage();
  const ViewKind shown = f.document().options().view;
  f.viewAction(ViewInfo(shown).partner.value_or(ViewKind::SurfaceCustom))->trigger();
  QImage image;
  if (waitUntilDrawable(surface))
    image = print();
  f.viewAction(shown)->trigger();
  return image;
}

namespace {

// An axis as the user sees it: the program's limits, a zoom over them, the step.
struct AxisState {
  explicit AxisState(ChartAxis& a)
      : axis(a),
        programMin(a.programMinimum()),
        programMax(a.programMaximum()),
        min(a.minimum()),
        max(a.maximum()),
        increment(a.increment())
  {
  }
  void restore() const
  {
    axis.setRange(programMin, programMax);
    if (min != programMin || max != programMax)
      axis.showRange(min, max);
    axis.setIncrement(increment);
  }
  ChartAxis& axis;
  double programMin, programMax, min, max, increment;
};

struct PointsState {
  explicit PointsState(const ChartSeries& s)
  {
    for (int i = 0; i < s.count(); ++i)
      points.append({s.x(i), s.y(i), s.label(i), s.isNull(i)});
  }
  void restore(ChartSeries& s) const
  {
    s.clear();
    for (const Point& p : points) {
      if (p.null)
        s.addNull(p.x);
      else
        s.add(p.x, p.y, p.label);
    }
  }
  struct Point {
    double x;
    double y;
    QString label;
    bool null;
  };
  QVector<Point> points;
};

// The whole file's fixed scale (0..20 mT, 0..1000 MPa), widened by tenths of it
// to every value plotted: a stress law can put counts far beyond 1000 MPa, which
// the fixed scale would leave off the page.
ValueRange reportValueScale(const ChartSeries& dots, bool stressMode, const ZoneLimits& limits)
{
  ValueRange r = LinearValueAxis(stressMode);
  const double step = (r.max - r.min) / 10;
  const auto widen = [&](double y) {
    r.min = std::min(r.min, std::floor(y / step) * step);
    r.max = std::max(r.max, std::ceil(y / step) * step);
  };
  for (int i = 0; i < dots.count(); ++i) {
    const double y = dots.y(i);
    if (std::isfinite(y) && !dots.isNull(i))
      widen(y);
  }
  // The limits' lines are on the page too.
  for (const std::optional<double>& limit : {limits.upper, limits.lower})
    if (limit && std::isfinite(*limit))
      widen(*limit);
  return r;
}

}  // namespace

// The report draws the whole file, whatever the window shows ("Arrange by
// record", a zoom, the changes): the linear chart's axes and the circular
// chart are set to the whole file's values while it is written and put back
// as they were afterwards.
class WholeFileCharts {
 public:
  explicit WholeFileCharts(TForm1& f)
      : m_form(f),
        m_showingChange(f.Showchange1->isChecked()),
        m_linearCounts(f.Chart1->bottomAxis()),
        m_linearValues(f.Chart1->leftAxis()),
        m_radius(f.Chart2->leftAxis()),
        m_values(*f.CircularSeries(0)),
        m_means(*f.CircularSeries(1)),
        m_flagged(*f.CircularSeries(2))
  {
    if (m_showingChange)
      f.SetShowChange(false);
    const int rows = f.grid().RowCount();
    const bool stress = f.Converttostress1->isChecked();
    const ValueRange scale = reportValueScale(
        *f.LinearSeries(1), stress,
        f.Analysis().zones.limitsSet ? f.document().options().zones.inForce(stress) : ZoneLimits{});
    f.Chart1->bottomAxis().setRange(0, rows <= 101 ? 100 : rows - 1);
    f.Chart1->leftAxis().setRange(scale.min, scale.max);
    f.FillCircularChart();
    f.Chart2->leftAxis().setMaximum(scale.max);
  }
  ~WholeFileCharts()
  {
    if (m_form.Showchange1->isChecked() != m_showingChange)
      m_form.SetShowChange(m_showingChange);
    m_values.restore(*m_form.CircularSeries(0));
    m_means.restore(*m_form.CircularSeries(1));
    m_flagged.restore(*m_form.CircularSeries(2));
    m_linearCounts.restore();
    m_linearValues.restore();
    m_radius.restore();
  }
  WholeFileCharts(const WholeFileCharts&) = delete;
  WholeFileCharts& operator=(const WholeFileCharts&) = delete;

 private:
  TForm1& m_form;
  const bool m_showingChange;
  const AxisState m_linearCounts, m_linearValues, m_radius;
  const PointsState m_values, m_means, m_flagged;
};

namespace {

}  // namespace

QString TForm1::mapCaption(TForm1& f, const QString& name)
{
  return name +
         QStringLiteral(" %1 x %2")
             .arg(f.Analysis().map.size.lines)
             .arg(f.Analysis().map.size.columns) +
         (f.N34->isChecked() ? QStringLiteral(", transposed") : QString()) +
         (f.Linesbyrecord1->isChecked() ? QStringLiteral(", lines by record") : QString());
}

void TForm1::UpdateStatisticsToolTip(int firstRow, int lastRow)
{
  const bool stress = Converttostress1->isChecked();
  m_statisticsTip =
      StatisticsToolTip(SummariseRows(grid(), firstRow, lastRow, stress, stressLaw()), stress);
  ComposeStatisticsToolTip();
}

void TForm1::ComposeStatisticsToolTip()
{
  // The verdict is the whole file's, whatever range the figures cover. The
  // stress item's name is the user's own text.
  Label2->setToolTip(plainToolTip(m_statisticsTip + u'\n' + ZoneVerdictText(analysis().zones) +
                                  SurveyToolTip(document().survey()) +
                                  rebuild().comparison().toolTipText()));
}

void TForm1::RefreshStatisticsToolTip()
{
  UpdateStatisticsToolTip(analysis().statisticsFirstRow, analysis().statisticsLastRow);
}

bool TForm1::WriteInspectionReport(const QString& path, const ReportPeople& people, QString* error)
{
  ReportInfo info;
  info.title = people.title;
  info.object = people.object;
  info.operatorName = people.operatorName;
  // Named as they were when the data were loaded, whatever the device list shows now.
  info.fileName = document().origin().fileText();
  info.instrument = document().origin().instrumentText();
  info.version = ProgramVersion();
  info.created = clock().now();
  info.stressMode = Converttostress1->isChecked();
  info.trendRemoved = N33->isChecked();
  info.stressItem = stressItemOf(*this);
  info.survey = document().survey();
  info.zones = Analysis().zones;
  info.limits = document().options().zones.inForce(info.stressMode);
  // A step of 1 that the survey does not give is no distance: K is per count.
  const double step = document().options().zones.step;
  if (step != 1.0 || ReadSurveyNumber(document().survey().value(SurveyKey::Step)))
    info.step = step;
  AddReportComparison(info);
  const ReportText text = ComposeReport(info, grid(), stressLaw());

  const WholeFileCharts wholeFile(*this);
  QVector<ReportFigure> figures;
  figures.append({LinearReportCaption(), Chart1, false, false, {}});
  figures.append({QStringLiteral("Circular chart"), Chart2, true, true, {}});
  const ViewKind shown = document().options().view;
  if (ViewInfo(checkedView()).isMap()) {
    const QImage surface = surfacePicture(*this);
    // The contour plot is drawn as vectors while the PDF is written, in the
    // layout of its own view.
    const ViewEntry& view = ViewInfo(shown);
    const ViewKind contourView = view.is3D ? view.partner.value_or(shown) : shown;
    if (document().options().view != contourView) {
      viewAction(contourView)->trigger();
      QCoreApplication::processEvents();
    }
    figures.append({mapCaption(*this, QStringLiteral("Contour plot")),
                    Chart3->contour(),
                    false,
                    false,
                    {},
                    true});
    figures.append(
        {mapCaption(*this, QStringLiteral("3D surface")), nullptr, false, false, surface});
  }
  AppendChangeFigures(figures);
  const bool written = WriteReportPdf(path, text, figures, error);
  if (document().options().view != shown)
    viewAction(shown)->trigger();
  return written;
}

void TForm1::Inspectionreport1Click()
{
  if (!document().hasMeasurements()) {
    prompts().message(QStringLiteral("There is nothing to report yet. Open a measurement file "
                                     "or receive one from the instrument first."),
                      ReportCaption, Prompts::Icon::Information);
    return;
  }
  const QString ini = ProgramFolder::file(ConfigFileName);
  const ReportPeople stored = LoadReportPeople(ini);
  const auto people = prompts().reportPeople(WithSurveyPeople(stored, document().survey()));
  if (!people)
    return;
  QString reason;
  if (!StoreReportPeople(ini, LastReportAnswers(*people, stored), &reason))
    prompts().message(QStringLiteral("The report's title, object and operator could not be kept "
                                     "in %1 (%2); the report is made all the same.")
                          .arg(QDir::toNativeSeparators(ini), reason),
                      ReportCaption, Prompts::Icon::Warning);
  const auto path = askNewFile(prompts(),
                               {ReportCaption, ProgramFolder::outputFolder(),
                                proposedReportName(document().origin().fileName()), PdfFilter},
                               PdfExtension);
  if (!path)
    return;
  QString error;
  if (!WriteInspectionReport(*path, *people, &error))
    prompts().message(error, ReportCaption, Prompts::Icon::Error);
  else
    StatusBar1->showMessage(QStringLiteral("Report written to ") + QDir::toNativeSeparators(*path));
}
