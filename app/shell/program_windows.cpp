#include "shell/program_windows.h"

#include "data/measurement_document.h"
#include "shell/about_window.h"
#include "shell/device_dialog.h"
#include "shell/file_handover.h"
#include "shell/main_window.h"
#include "shell/stress_db_window.h"
#include "shell/view_rebuild.h"

#include "common/memory_probe.h"

#include <QCoreApplication>

ProgramWindows::ProgramWindows(MeasurementDocument& document, Prompts& prompts, Clock& clock,
                               TForm2* about)
    : m_main(std::make_unique<TForm1>(document, prompts, clock))
{
  if (!about) {
    m_ownAbout = std::make_unique<TForm2>();
    about = m_ownAbout.get();
  }
  m_about = about;
  m_devices = std::make_unique<TForm3>(m_main.get());
  m_stress = std::make_unique<TForm4>(m_main.get());
  m_main->SetOtherWindows(m_about, m_devices.get(), m_stress.get());
  document.grid().setCell(0, 0, FileNameHeader);
  document.grid().setCell(0, 1, SizeHeader);
  m_devices->setListHeaders(QStringLiteral(" Device name"), QStringLiteral(" Port"),
                            QStringLiteral(" Date and time"));
}

ProgramWindows::~ProgramWindows()
{
  // The other windows hold the main window; they go first.
  m_main->SetOtherWindows(nullptr, nullptr, nullptr);
  m_stress.reset();
  m_devices.reset();
  m_main.reset();
}

QMainWindow& ProgramWindows::mainWindow()
{
  return *m_main;
}

TForm2& ProgramWindows::about()
{
  return *m_about;
}

TForm3& ProgramWindows::deviceDialog()
{
  return *m_devices;
}

TForm4& ProgramWindows::stressDatabase()
{
  return *m_stress;
}

MeasurementDocument& ProgramWindows::document()
{
  return m_main->document();
}

InstrumentSession& ProgramWindows::session()
{
  return m_main->session();
}

const MeasurementAnalysis& ProgramWindows::analysis() const
{
  return m_main->Analysis();
}

void ProgramWindows::applySettings()
{
  m_main->ApplySettingsFile();
}

void ProgramWindows::openFile(const QString& path)
{
  m_main->LoadMeasurementFile(path);
  // The background read posts its progress and its end to this thread.
  while (m_main->OpeningFile())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ProgramWindows::openFromDesktop(const QString& path)
{
  m_main->OpenFileFromDesktop(path);
}

void ProgramWindows::keepRecentFiles()
{
  m_main->KeepRecentFiles();
}

void ProgramWindows::openHandedOverFiles(FileHandOver& channel)
{
  QObject::connect(&channel, &FileHandOver::fileReceived, m_main.get(),
                   [this](const QString& path) { openFromDesktop(path); });
}

void ProgramWindows::showLoadedMeasurements(const QString& statusText)
{
  m_main->rebuild().enterMeasurementMode(statusText, true);
}

bool ProgramWindows::writeReport(const QString& path, const ReportPeople& people, QString* error)
{
  return m_main->WriteInspectionReport(path, people, error);
}

QWidget* ProgramWindows::mapPictureChart()
{
  return m_main->MapPictureChart();
}

bool ProgramWindows::openingFile() const
{
  return m_main->OpeningFile();
}

void ProgramWindows::setMemoryProbe(std::unique_ptr<MemoryProbe> probe)
{
  m_main->SetMemoryProbe(std::move(probe));
}

void ProgramWindows::setOneStepOpenBytes(qint64 bytes)
{
  m_main->SetOneStepOpenBytes(bytes);
}

void ProgramWindows::setOpeningGate(std::function<void()> gate)
{
  m_main->SetOpeningGate(std::move(gate));
}
