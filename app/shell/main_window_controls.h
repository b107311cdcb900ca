/*
 * Lists the main window's controls as an X-macro. Each entry pairs a type with the name the window
 * holds the control under. Code that defines X gets one expansion per entry, in the listed order,
 * so a loop over the controls follows the order written here. The header keeps no state and needs
 * no call order. A new entry whose type is not yet named below may need a declaration added beside
 * the others.
 */
#pragma once
// The main window's controls by type and name: the names of the form, which
// the window gives its controls as object names. Whatever drives the window
// from outside (the window tests, the manuals' pictures) finds a control by
// its name, as an accessibility tool would, and never reaches into the window.
//
// MAIN_WINDOW_CONTROLS(X) calls X(Type, Name) once per control.

class LinearChart;
// Every type the list names is forward-declared here, so including this header pulls in no widget
// headers. An X that only forms pointers or uses the names as text works with these incomplete
// types; one that needs a full type must include that type's header itself.
class MapChart;
class PolarChart;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QWidget;
class StringGridView;
class TPanel;

// clang-format off
#define MAIN_WINDOW_CONTROLS(X) \
  X(QWidget, Client) \
  X(TPanel, Panel1) \
  X(StringGridView, StringGrid1) \
  X(QWidget, ChartArea) \
  X(LinearChart, Chart1) \
  X(PolarChart, Chart2) \
  X(MapChart, Chart3) \
  X(QStatusBar, StatusBar1) \
  X(TPanel, Panel11) \
  X(QPushButton, BitBtn1) \
  X(QPushButton, BitBtn2) \
  X(QPushButton, BitBtn3) \
  X(QPushButton, BitBtn4) \
  X(TPanel, Panel21) \
  X(QScrollBar, ScrollBar7) \
  X(TPanel, Panel22) \
  X(TPanel, Panel23) \
  X(TPanel, Panel2) \
  X(TPanel, Panel8) \
  X(TPanel, Panel9) \
  X(QPushButton, Button5) \
  X(QPushButton, Button6) \
  X(QPushButton, Button7) \
  X(QPushButton, BitBtn5) \
  X(QPushButton, BitBtn6) \
  X(QPushButton, BitBtn7) \
  X(QPushButton, BitBtn8) \
  X(TPanel, Panel24) \
  X(QLabel, Label1) \
  X(QLabel, Label2) \
  X(QMenu, MainFile) \
  X(QAction, N11) \
  X(QAction, N12) \
  X(QAction, N14) \
  X(QMenu, N13) \
  X(QAction, N131) \
  X(QAction, N132) \
  X(QMenu, MainEdit) \
  X(QAction, Undo1) \
  X(QAction, Redo1) \
  X(QActionGroup, ViewGroup) \
  X(QAction, N21) \
  X(QAction, N22) \
  X(QAction, N23) \
  X(QAction, N24) \
  X(QAction, N25) \
  X(QAction, N26) \
  X(QAction, N27) \
  X(QAction, N28) \
  X(QAction, N31) \
  X(QAction, N32) \
  X(QAction, N35) \
  X(QAction, N3D1) \
  X(QAction, G1) \
  X(QAction, N8) \
  X(QAction, N34) \
  X(QAction, Linesbyrecord1) \
  X(QLabel, MapNotShownLabel) \
  X(QAction, N33) \
  X(QAction, Converttostress1) \
  X(QAction, Openstressdatabase1) \
  X(QAction, N41) \
  X(QAction, N42) \
  X(QAction, N43) \
  X(QAction, N44) \
  X(QMenu, PopupMenu1) \
  X(QMenu, N5) \
  X(QMenu, N6) \
  X(QAction, MenuItem11) \
  X(QAction, MenuItem12) \
  X(QAction, MenuItem13) \
  X(QAction, MenuItem14) \
  X(QAction, MenuItem15) \
  X(QAction, MenuItem16) \
  X(QAction, MenuItem17) \
  X(QMenu, PopupMenu2) \
  X(QAction, MenuItem21) \
  X(QAction, MenuItem22) \
  X(QAction, MenuItem23) \
  X(QLineEdit, RecordNumberEdit) \
  X(TPanel, Panel3) \
  X(TPanel, Panel13) \
  X(TPanel, Panel17) \
  X(TPanel, Panel19) \
  X(QScrollBar, ScrollBar1) \
  X(QScrollBar, ScrollBar2) \
  X(QPushButton, Button1) \
  X(QPushButton, Button2) \
  X(QPushButton, Button3) \
  X(QPushButton, Button4) \
  X(TPanel, Panel5) \
  X(TPanel, Panel15) \
  X(TPanel, Panel6) \
  X(QScrollBar, ScrollBar6) \
  X(QScrollBar, ScrollBar3) \
  X(TPanel, Panel20) \
  X(QScrollBar, ScrollBar5) \
  X(TPanel, Panel18) \
  X(QScrollBar, ScrollBar8) \
  X(TPanel, Panel25) \
  X(QScrollBar, ScrollBar9) \
  X(TPanel, Panel26) \
  X(TPanel, Panel10) \
  X(QPushButton, BitBtn9) \
  X(QPushButton, BitBtn10) \
  X(QPushButton, BitBtn11) \
  X(QPushButton, BitBtn12) \
  X(QAction, Inspectionreport1) \
  X(QAction, Surveydetails1) \
  X(QMenu, Recentfiles1) \
  X(QAction, Removemissing1) \
  X(QAction, Limitsandzones1) \
  X(QAction, Zones1) \
  X(QAction, Comparewith1) \
  X(QAction, Endcomparison1) \
  X(QLabel, ComparisonLabel) \
  X(QAction, Showchange1)
// clang-format on
