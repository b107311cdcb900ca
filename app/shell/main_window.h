#pragma once
// The main window: its controls and the handlers of their events. The handlers
// live in one file per subsystem (files, linear chart, device, views, math); the
// cross-subsystem sequences live in ViewRebuild.

#include "analysis/circular_points.h"
#include "analysis/map_grid.h"
#include "analysis/measurement_analysis.h"
#include "analysis/stress_law.h"
#include "analysis/stress_table.h"
#include "analysis/view_options.h"
#include "common/profile_settings.h"
#include "data/count_editing.h"
#include "data/measurement_document.h"
#include "device/instrument_session.h"
#include "export/report_settings.h"
#include "shell/file_dialog.h"
#include "shell/main_window_controls.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class Chart;
class QImage;
namespace instrument {
struct FileEntry;
}
using InstrumentSessionFailure = InstrumentSession::Failure;
struct XlsSeries;
struct ReportInfo;
struct ReportFigure;
enum class PictureFormat;
class ChartSeries;
class Clock;
class FileExchange;
class InstrumentSession;
class Prompts;
class TComPort;
class TForm2;
class TForm3;
class TForm4;
class ViewRebuild;
class MemoryProbe;
struct FileOpening;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // The document is the start-up's and outlives the window.
  TForm1(MeasurementDocument& document, Prompts& prompts, Clock& clock, QWidget* parent = nullptr);
  ~TForm1() override;

  Prompts& prompts() { return m_prompts; }
  Clock& clock() { return m_clock; }
  ViewRebuild& rebuild() { return *m_rebuild; }
  MeasurementDocument& document() { return m_document; }
  const MeasurementDocument& document() const { return m_document; }

  // The link to the instrument, owned by the window.
  InstrumentSession& session() { return *m_session; }
  const InstrumentSession& session() const { return *m_session; }

  // The other windows, created after the main window by the start-up.
  void SetOtherWindows(TForm2* about, TForm3* form3, TForm4* form4);

 private:
  friend class TForm3;
  friend class WholeFileCharts;
  friend class RecordNavigatorKeys;
  friend class TForm4;
  TForm2* About = nullptr;
  TForm3* Form3 = nullptr;
  TForm4* Form4 = nullptr;
  // The document's grid and its stress law in force.
  MeasurementGrid& grid() { return m_document.grid(); }
  const MeasurementGrid& grid() const { return m_document.grid(); }
  const StressLaw& stressLaw() const { return m_document.options().law; }

 private:
  // Controls, named as on the form.
  QWidget* Client = nullptr;
  TPanel* Panel1 = nullptr;
  StringGridView* StringGrid1 = nullptr;
  QWidget* ChartArea = nullptr;  // holds Chart1, Chart2 and Chart3 side by side
  LinearChart* Chart1 = nullptr;
  PolarChart* Chart2 = nullptr;
  MapChart* Chart3 = nullptr;  // the contour and surface chart
  QStatusBar* StatusBar1 = nullptr;
  TPanel* Panel11 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  TPanel* Panel21 = nullptr;
  QScrollBar* ScrollBar7 = nullptr;
  TPanel* Panel22 = nullptr;
  TPanel* Panel23 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel8 = nullptr;
  TPanel* Panel9 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* BitBtn5 = nullptr;
  QPushButton* BitBtn6 = nullptr;
  QPushButton* BitBtn7 = nullptr;
  QPushButton* BitBtn8 = nullptr;
  TPanel* Panel24 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* MapNotShownLabel = nullptr;  // status bar: counts a map by record leaves out

 private:
  // Menus.
  QMenu* MainFile = nullptr;
  QAction *N11 = nullptr, *N12 = nullptr, *N14 = nullptr;
  QMenu* N13 = nullptr;
  QAction *N131 = nullptr, *N132 = nullptr;
  QMenu* MainEdit = nullptr;
  QAction *Undo1 = nullptr, *Redo1 = nullptr;
  QActionGroup* ViewGroup = nullptr;
  QAction *N21 = nullptr, *N22 = nullptr, *N23 = nullptr, *N24 = nullptr;
  QAction *N25 = nullptr, *N26 = nullptr, *N27 = nullptr, *N28 = nullptr;
  QAction *N31 = nullptr, *N32 = nullptr, *N35 = nullptr;
  QAction *N3D1 = nullptr, *G1 = nullptr, *N8 = nullptr, *N34 = nullptr;
  QAction* Linesbyrecord1 = nullptr;
  QAction *N33 = nullptr, *Converttostress1 = nullptr, *Openstressdatabase1 = nullptr;
  QAction *N41 = nullptr, *N42 = nullptr, *N43 = nullptr, *N44 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu *N5 = nullptr, *N6 = nullptr;
  QAction *MenuItem11 = nullptr, *MenuItem12 = nullptr, *MenuItem13 = nullptr;
  QAction *MenuItem14 = nullptr, *MenuItem15 = nullptr, *MenuItem16 = nullptr;
  QAction* MenuItem17 = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction *MenuItem21 = nullptr, *MenuItem22 = nullptr, *MenuItem23 = nullptr;

 public:
  // Window events.
  void FormResize();  // the window resized, maximised or restored
  void N14Click();    // File > Exit

  // Measurement files.
  void N12Click();  // File > Open file
  void LoadMeasurementFile(const QString& path);
  void N131Click();  // File > Save... > All data
  void N132Click();  // File > Save... > Only visible data
  // False when nothing was written (cancelled, or the file failed) or only a
  // table for spreadsheets was.
  bool SaveMeasurementRows(int firstRow, int lastRow);
  // Unsaved edits are the document's changed mark; the caption names the file
  // and shows " *" while it is set.
  // Asked before anything empties or replaces the measurements: true when
  // the command may go on (nothing unsaved, saved now, or discarded).
  bool MayDiscardMeasurements();

  // Statistics, linear chart and record navigation. `selection`: the rows are
  // a selection stretched over the chart (no count among them gives zeros).
  int ComputeRangeStatistics(int firstRow, int lastRow, bool selection = false);
  // What the views show, as last computed.
  const MeasurementAnalysis& Analysis() const;
  void FillLinearChart();
  void ScrollBar7Change();  // record navigator: its scroll bar
  // The navigator while the grid holds no measurements: no record, no range.
  void ShowNoRecords();
  // Places the navigator's texts and controls from their widths in the font in use.
  void LayoutRecordNavigator();

 private:
  // The navigator by keyboard: a record number typed into Panel22 and Enter,
  // Page Up and Page Down for the record before and after. The grid follows
  // the navigator to the first row of the record it shows.
  QLineEdit* RecordNumberEdit = nullptr;

 public:
  void ConnectRecordNavigatorKeys();
  void RecordNumberEntered();
  void StepRecord(int step);
  void ScrollGridToRecord();

 public:
  void N31Click();        // Linear > Show dots
  void N32Click();        // Linear > Show average
  void N35Click();        // Linear > Arrange by record
  void Chart1Zoom();      // linear chart: a rectangle drawn to zoom
  void Chart1UndoZoom();  // linear chart: a rectangle drawn back to undo
  void Panel8Click();     // "Graph color" swatch
  void Panel9Click();     // "Average line color" swatch

  // Math.
  void N33Click();                  // Math > Remove the trend
  void Converttostress1Click();     // Math > Convert to stress (MPa)
  void Openstressdatabase1Click();  // Math > Open the stress database

  // Views.
  void LayoutLinearView();
  void LayoutCircularView();
  void LayoutContourView();
  void LayoutSurfaceView();
  void PlaceChartOverlays();
  void FillCircularChart();
  void BuildMapSeries();
  void ViewItemClick(QAction* item);  // View > any of the eight items
  // The view the document now shows: its axes, bars and depth, then its layout.
  void ShowView(ViewKind view);
  // The layout of the checked view: the one place that decides it, for the View
  // items, the window's resize and the start-up alike.
  void LayoutShownView();
  void FitContourAspect();
  // The view of the checked View item (each item carries its view), and the
  // item of a view.
  ViewKind checkedView() const;
  QAction* viewAction(ViewKind view) const;
  // The measurement grid holds measurements (its header is not the file list's).
  bool GridHoldsData() const;
  // Circular chart (Panel2): zoom of the radius axis.
  void Button5Click();  // "-" Zoom out
  void Button6Click();  // "x1"
  void Button7Click();  // "+" Zoom in
                        // 3D surface bars: Panel3 (bottom: colours, zoom, horizontal rotation),
                        // Panel13 (right: vertical rotation), Panel17 (left: grid width, Y step),
                        // Panel19 (top: grid length, X step), with their value boxes.
 private:
  TPanel* Panel3 = nullptr;
  TPanel* Panel13 = nullptr;
  TPanel* Panel17 = nullptr;
  TPanel* Panel19 = nullptr;
  QScrollBar* ScrollBar1 = nullptr;  // Horizontal rotation, -90..90
  QScrollBar* ScrollBar2 = nullptr;  // Vertical rotation, 0..90 (elevation 360 - position)
  QPushButton* Button1 = nullptr;    // "0" Rotate to initial position
  QPushButton* Button2 = nullptr;    // "-" Zoom out
  QPushButton* Button3 = nullptr;    // "x1"
  QPushButton* Button4 = nullptr;    // "+" Zoom in
  TPanel* Panel5 = nullptr;          // Minimum level color
  TPanel* Panel15 = nullptr;         // Middle level color
  TPanel* Panel6 = nullptr;          // Maximum level color
  QScrollBar* ScrollBar6 = nullptr;  // Grid length X, 2..999
  QScrollBar* ScrollBar3 = nullptr;  // the same X in steps of 10
  TPanel* Panel20 = nullptr;         // shows X
  QScrollBar* ScrollBar5 = nullptr;  // Grid width, Y = 101 - position
  TPanel* Panel18 = nullptr;         // shows Y
  QScrollBar* ScrollBar8 = nullptr;  // X-axis grid step dX, 1..99
  TPanel* Panel25 = nullptr;         // shows dX
  QScrollBar* ScrollBar9 = nullptr;  // Y-axis grid step, dY = 100 - position
  TPanel* Panel26 = nullptr;         // shows dY
 public:
  int CustomX() const;
  int CustomY() const;
  int CustomDX() const;
  int CustomDY() const;
  void ScrollBar1Change();
  void ScrollBar2Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Panel5Click();
  void Panel15Click();
  void Panel6Click();
  // The palette colours applied without the dialog (as the settings do).
  void ApplyMinimumLevelColor(unsigned bgr);
  void ApplyMiddleLevelColor(unsigned bgr);
  void ApplyMaximumLevelColor(unsigned bgr);
  void ScrollBar6Change();
  void ScrollBar3Change();
  void ScrollBar5Change();
  void ScrollBar8Change();
  void ScrollBar9Change();
  void N3D1Click();  // 3D > Show outlines
  void G1Click();    // 3D > Transparent
  void N8Click();    // 3D > Smooth levels
  void N34Click();   // 3D > Transpose grid
  // 3D > Lines by record
  void Linesbyrecord1Click();
  void Chart3Zoom();
  void Chart3UndoZoom();

  // Device link.
  void N11Click();  // File > Receive data
  // Measurement grid: a double-click or Enter on a row (a file of the list,
  // or the "Return" row back to it).
  void StringGrid1DblClick();
  void MenuItem21Click();  // file list popup > Load file
  void MenuItem22Click();  // file list popup > Delete file (Delete key)
  void MenuItem23Click();  // file list popup > Delete all
  void ClosePort();        // closes the serial port if open; errors are ignored
  void ClearViews();       // charts and record navigator emptied before an exchange

  // Count editing.
  void MenuItem11Click();  // counts popup > Stretch on graph > Selected counts
  void MenuItem12Click();  // counts popup > Stretch on graph > Display all counts
  void MenuItem13Click();  // counts popup > Select on graph > Selected counts
  void MenuItem14Click();  // counts popup > Select on graph > Disable selection
  void MenuItem15Click();  // counts popup > Select on graph > Disable all selections
  void MenuItem16Click();  // counts popup > Insert separator
  void MenuItem17Click();  // counts popup > Delete count(s)

  // Help.
  void N41Click();  // Help > RZ-37m connect application manual
  void N42Click();  // Help > RZ-37m metal stress indicator manual
  void N43Click();  // Help > RZ-48 metal stress scanner manual
  void N44Click();  // Help > About

  // Handlers added by later subsystems go below.
  // Linear chart: the series of Chart1 (0 line, 1 dots, 2 selection markers,
  // 3 average line) and Chart2 (0 values, 1 mean), created with their look on
  // first use; the statistics label (lines separated by a carriage return); the
  // colour choices applied without the dialog (as the settings do at start-up).
  void CreateChartSeries();
  ChartSeries* LinearSeries(int index);
  ChartSeries* CircularSeries(int index);
  void SetStatisticsLabel(const QString& text);
  void ApplyGraphColor(unsigned bgr);
  void ApplyAverageColor(unsigned bgr);

 private:
  // The open and save dialogs of the form: their starting folders and filters.
  TFileDialog OpenDialog1;
  TFileDialog SaveDialog1;

 public:
  // Instrument file exchange: the session's reports are mapped to the grid,
  // the status bar and messages once by the constructor; Exchange is the
  // session's request under way.
  void ConnectFileExchange();
  // The user has left the exchange under way (Connect, Disconnect, a file
  // opened): its answer or silence later changes nothing on the window.
  void EndExchange();

 private:
  // Export: the status-bar set BitBtn1..4 (Chart1 in the linear view, else the
  // map set), the circular set BitBtn5..8 (Chart2), the map set BitBtn9..12 on
  // Panel10 (Chart3); each shows its text as a hint. SaveDialog1.Filter
  // is "" for its resting CSV filter.
  TPanel* Panel10 = nullptr;
  QPushButton* BitBtn9 = nullptr;
  QPushButton* BitBtn10 = nullptr;
  QPushButton* BitBtn11 = nullptr;
  QPushButton* BitBtn12 = nullptr;
  QAction* Inspectionreport1 = nullptr;  // File > "Inspection report..."
  QAction* Surveydetails1 = nullptr;     // File > "Survey details..."
  QMenu* Recentfiles1 = nullptr;         // File > "Recent files"
  QAction* Removemissing1 = nullptr;
  QAction* Comparewith1 = nullptr;    // File > "Compare with..."
  QAction* Endcomparison1 = nullptr;  // File > "End comparison"
  QLabel* ComparisonLabel = nullptr;  // the comparison's line in the status bar
  QAction* Showchange1 = nullptr;     // View > "Show change"

 public:
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void BitBtn6Click();
  void BitBtn7Click();
  void BitBtn8Click();
  void BitBtn9Click();
  void BitBtn10Click();
  void BitBtn11Click();
  void BitBtn12Click();
  void Inspectionreport1Click();
  // The survey record: edited in its window (written at once beside the
  // measurement file, or kept until the first save of a download), read beside
  // a file opened, written beside a file saved (an append fills only its
  // empty keys), and named in the title of exported pictures.
  void CreateSurveyControls();
  void Surveydetails1Click();
  void ReadSurveyBeside(const QString& measurementPath);
  void WriteSurveyBeside(const QString& measurementPath, bool append, bool whole);
  // Puts the survey's object, location and day in a 2D chart's title for a
  // picture; the returned call puts the title back.
  std::function<void()> TitlePictureWithSurvey(QWidget* chart);
  void ExportSeriesToXls(const XlsSeries& points, bool labelsAllowed);
  // chart: a 2D chart or the 3D surface (written as its rendered image).
  void SaveChartBitmap(QWidget* chart, bool adjustMargins);
  void SaveChartPicture(QWidget* chart, PictureFormat format, bool hideTitle, bool adjustMargins);
  QWidget* MapPictureChart() const;  // Chart3's contour plot or surface, as on display
  void RestoreSaveDialog1();
  void CreateExportControls();
  // The report of what the window shows now; false + *error when it cannot be written.
  bool WriteInspectionReport(const QString& path, const ReportPeople& people, QString* error);
  // The statistics label's tip for the rows it shows (the same figures as the report).
  void UpdateStatisticsToolTip(int firstRow, int lastRow);
  // The same tip again for the rows last counted, in the unit now in force.
  void RefreshStatisticsToolTip();
  // Count editing (PopupMenu1): the commands act only on measurements, never on
  // the instrument's file list or while a request to it is under way.
  bool CountEditingAllowed() const;
  void RemoveSelectionMarks(int firstRow, int lastRow);
  void AfterCountEdit(const CountEdit& edit);
  // Edit > Undo (Ctrl+Z) and Edit > Redo (Ctrl+Shift+Z, Ctrl+Y): the grid's
  // last edit taken back or put again, with the rebuild an edit runs. Their
  // texts name the edit; they are off with nothing to undo or redo.
  void Undo1Click();
  void Redo1Click();
  void UpdateEditMenu();

  // The desktop's ways to open a file and the table for spreadsheets
  // (main_window_desktop.cpp). A file from outside the window (the command
  // line, a second start, a drop, a recent file) brings the window to the
  // front and asks about unsaved changes first.
  void OpenFileFromDesktop(const QString& path);
  void CreateRecentFilesMenu();
  void ShowRecentFiles();
  void RecentFileClick(const QString& path);
  void Removemissing1Click();  // File > Recent files > "Remove the files that no longer exist"
  void RememberRecentFile(const QString& path);
  // File > "Compare with..." and "End comparison" (main_window_compare.cpp):
  // an earlier survey read aside; its figures in the status bar's
  // ComparisonLabel and the statistics tip.
  void CreateComparisonControls();
  void Comparewith1Click();
  void Endcomparison1Click();
  void ShowComparison();
  // The comparison on the views (main_window_compare_views.cpp): the base's
  // line under the current one, or with View > "Show change" the changes.
  void Showchange1Click();
  bool ShowingChange();
  void RedrawComparisonViews();
  void ShowLinearTitle();
  // The report while comparing (main_window_compare_report.cpp): its
  // section's figures, the change charts after the usual figures.
  void AddReportComparison(ReportInfo& info);
  QString LinearReportCaption();
  void SetShowChange(bool on);
  void ShowWholeFileChange();
  void AppendChangeFigures(QVector<ReportFigure>& figures);
  // Only the program the user runs keeps the list: the tools that draw with
  // these windows, and tests, open files that are nobody's recent ones.
  void KeepRecentFiles() { m_keepsRecentFiles = true; }
  bool SaveTableRows(const QString& path, int firstRow, int lastRow);

  // Settings file Config.ini beside the program: read once at start-up, each
  // setting applied by the click a user would make; written whole at close.
  void ApplySettingsFile();
  bool StoreSettingsFile();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The window shows the document: its options on the menus and bars, its
  // changed mark in the caption, its marks on the linear chart, its mode in
  // the grid's menu, its selection and "Save...".
  void connectDocument();
  void ShowOptions();
  void ShowCaption();
  void ShowMode();
  void DrawSelectionMarks();
  MeasurementDocument& m_document;

  void createComponents();
  void createMenus();
  void createEditMenu();
  void createPopupMenus();
  void createChartOverlays();
  void createMapBars();
  void createCustomGridBars();
  void connectMapHandlers();
  void applySurfaceLook();
  void applyCustomDepth();
  void connectHandlers();
  // The steps the handlers share, each in the file of its subsystem.
  static void leaveArrangeByRecord(TForm1& f);
  static bool linearOrCircularView(const TForm1& f);
  static double drawnValue(TForm1& f, int row, double cellValue);
  static void fillCircularWithRows(TForm1& f, int top, int bottom, double mean);
  static void averageOverRows(TForm1& f, int top, int bottom, double mean);
  static void showRecordsCount(TForm1& f, int records);
  static void setNavigatorMaximum(TForm1& f, int records);
  static QString connectedStatus(TForm1& f);
  static std::function<void()> windowAsItIs(TForm1& f);
  static void showListing(TForm1& f, const QVector<instrument::FileEntry>& files, bool fileListLook,
                          bool enableGrid);
  static void clearLinearSeries(TForm1& f);
  static void showFile(TForm1& f, const DataOrigin& origin);
  static void showFailure(TForm1& f, InstrumentSessionFailure kind, const QString& detail);
  static void showLinkLost(TForm1& f, const QString& port, bool underWay, const QString& what);
  static void connectLinkReports(TForm1& f, InstrumentSession& s);
  static StressItemRow stressItemOf(TForm1& f);
  static QImage surfacePicture(TForm1& f);
  static QString mapCaption(TForm1& f, const QString& name);
  static void openManual(TForm1& form, const QString& name);
  static void zoomRadius(TForm1& f, CircularZoom button);
  // Gives every control its form name as its object name (see
  // main_window_controls.h).
  void NameControls();

  // The analysis behind every view: the options as the menus and bars set
  // them, the parts a command needs recomputed in their fixed order, and the
  // charts drawn from the result. ViewRebuild runs the sequences.
  friend class ViewRebuild;
  MeasurementOptions measurementOptions() const;
  void Analyse(AnalysisRequest request);
  // The analysis the charts last drew (kept by ViewRebuild).
  MeasurementAnalysis& analysis();
  void DrawStatistics();
  void DrawLinearChart();
  void DrawCircularChart();
  void DrawMapSeries();
  void ShowMapLeftOut();
  void DrawRecordDisplay();
  // The zones and limits on the views (main_window_zone_views.cpp).
  void CreateZoneSeries();
  void DrawLinearZones();
  void DrawCircularZones(bool record);
  void DrawMapMarks();
  void CreateComparisonSeries();
  void DrawLinearComparison();
  void DrawChangeMap();
  void DrawRecordChange(int first, int end);
  void DrawCircularChange(int first, int end);
  QVector<PolarPoint> OverLimitPolarPoints(int first, int end);
  SeriesPoints OverLimitLinearPoints();

  Prompts& m_prompts;
  Clock& m_clock;
  std::unique_ptr<ViewRebuild> m_rebuild;
  InstrumentSession* m_session = nullptr;  // a child of the window
  bool m_keepsRecentFiles = false;

 public:
  // Opening a measurement file (main_window_files.cpp). A large file is read
  // in the background with its progress in the status bar; Escape cancels it,
  // and the commands that would change the data wait until it ends.
  // MeasurementFileOpened runs once the rows are in the document.
  void MeasurementFileOpened(const QString& path);
  bool OpeningFile() const;
  void CancelFileOpening();  // Escape: the read stops, the window stays as it was
  void StopFileOpening();    // the window closes: the read stops, waited for
  // The memory a file is checked against, and the size from which a file is
  // read in the background (tests set both).
  void SetMemoryProbe(std::unique_ptr<MemoryProbe> probe);
  void SetOneStepOpenBytes(qint64 bytes);
  void SetOpeningGate(std::function<void()> gate);

 private:
  FileOpening& opening();
  bool refuseTooLarge(const QString& path, qint64 fileBytes);
  void openInBackground(const QString& path);
  void showOpeningProgress(qint64 bytesDone, qint64 bytesTotal);
  void fileOpeningEnded();
  void holdDataCommands(bool hold);
  void leaveLinkForFile();
  std::unique_ptr<FileOpening> m_opening;

 public:
  // Limits and zones (main_window_zones.cpp). The document's zone settings
  // follow the survey record (or, where it sets no limit, the last limits
  // used, kept in Config.ini); a change of them finds the zones anew and
  // draws every view, and the statistics tip and the Zones window follow.
  void CreateZoneControls();
  void Limitsandzones1Click();  // Math > Limits and zones...
  void Zones1Click();           // View > Zones...
  void ApplySurveyZones();
  void RedrawZones();
  // The zones were found anew (by any rebuild).
  void ZonesAnalysed();
  // A row of the Zones window: its record on the linear chart.
  void ShowZone(int index);
  void ShowOutsideCount(int index);
  // The statistics tip from its parts: the figures, the verdict, the survey.
  void ComposeStatisticsToolTip();

 private:
  ZoneSettings LimitDefaults() const;
  void StoreLimitDefaults(const ZoneLimits& limits, bool stress);
  void WriteLimitsBeside();
  void FillZonesWindow();
  void ShowRecordRows(int record, int firstRow, int lastRow);
  QAction* Limitsandzones1 = nullptr;
  QAction* Zones1 = nullptr;
  class ZonesWindow* m_zonesWindow = nullptr;
  ZoneSettings m_analysedZones;  // the settings the zones on display were found with
  bool m_zonesRedrawPending = false;
  QString m_statisticsTip;  // the figures of the statistics tip
};
