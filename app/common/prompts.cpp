#include "common/prompts.h"

#include "export/report_settings.h"

std::optional<ReportPeople> Prompts::reportPeople(const ReportPeople& last)
{
  return last;
}
