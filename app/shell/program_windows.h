#pragma once
// The program's windows as the start-up makes them: the main window over the
// measurement document, the About window, the device dialog and the stress
// database window, wired to one another. The start-up, the window tests and
// the tools that draw make them here, so that all of them see one wiring; from
// outside, the main window is a QMainWindow whose controls carry their form
// names (main_window_controls.h).

#include "analysis/measurement_analysis.h"
#include "export/report_settings.h"

#include <QString>

#include <memory>

class Clock;
class FileHandOver;
class MemoryProbe;
class InstrumentSession;
class MeasurementDocument;
class Prompts;
class QMainWindow;
class QWidget;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

class ProgramWindows {
 public:
  // about: the splash the start-up has shown already; one is made when none
  // is given. The document outlives the windows.
  ProgramWindows(MeasurementDocument& document, Prompts& prompts, Clock& clock,
                 TForm2* about = nullptr);
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  QMainWindow& mainWindow();
  TForm2& about();
  TForm3& deviceDialog();
  TForm4& stressDatabase();
  MeasurementDocument& document();
  InstrumentSession& session();

  // What the views show, as last computed.
  const MeasurementAnalysis& analysis() const;

  // Config.ini beside the program, applied as at start-up.
  void applySettings();
  // The measurement file at path, opened as File > Open file opens the one
  // chosen.
  void openFile(const QString& path);
  // A file from outside the program (its command line, a second start): the
  // window comes to the front and asks about unsaved changes first.
  void openFromDesktop(const QString& path);
  // Files opened and saved from now on go to File > "Recent files" (the
  // program's start-up; the tools that draw do not).
  void keepRecentFiles();
  // Files a second start hands over through channel are opened so.
  void openHandedOverFiles(FileHandOver& channel);
  // The document's grid was filled from outside (a test's counts): the views
  // follow as after a load, with statusText in the status bar.
  void showLoadedMeasurements(const QString& statusText);
  // The inspection report of what the window shows now; false and *error when
  // it cannot be written.
  bool writeReport(const QString& path, const ReportPeople& people, QString* error);
  // The map chart the export buttons use in the view on display: the contour
  // plot, or the 3D surface.
  QWidget* mapPictureChart();
  // A large file is read in the background: whether a read is under way, the
  // memory a file is checked against, and the size from which a file is read
  // in the background (openFile waits for the read in every case).
  bool openingFile() const;
  void setMemoryProbe(std::unique_ptr<MemoryProbe> probe);
  void setOneStepOpenBytes(qint64 bytes);
  // Called on the reader's thread after each progress report (tests hold a read there).
  void setOpeningGate(std::function<void()> gate);

 private:
  std::unique_ptr<TForm2> m_ownAbout;
  std::unique_ptr<TForm1> m_main;
  std::unique_ptr<TForm3> m_devices;
  std::unique_ptr<TForm4> m_stress;
  TForm2* m_about = nullptr;
};
