#pragma once
// The main window as a benchmark drives it: its prompts, a clock standing at
// one time, a fresh document and the program's windows over it, shown.

#include "common/clock.h"
#include "data/measurement_document.h"
#include "shell/program_windows.h"
#include "support/main_window_ui.h"

#include <utility>

template <class PromptsT>
struct BenchWindow {
  template <class... PromptArgs>
  explicit BenchWindow(PromptArgs&&... args) : prompts(std::forward<PromptArgs>(args)...)
  {
    form.show();
  }

  PromptsT prompts;
  FixedClock clock{QDateTime(QDate(2026, 12, 10), QTime(10, 0))};
  MeasurementDocument document;
  ProgramWindows windows{document, prompts, clock};
  WindowUnderTest form{windows};
};
