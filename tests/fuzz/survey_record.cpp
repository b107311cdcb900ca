// A survey record as it comes from disk: whatever the bytes, the reader gives
// a record (and perhaps a note), and what the program writes for it reads back
// as the same record, whole and with no note.

#include "data/survey_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString note;
  const SurveyRecord read = parseSurveyRecord(bytes, &note);
  const QByteArray written = surveyFileText(read, bytes);
  QString again;
  const SurveyRecord back = parseSurveyRecord(written, &again);
  for (int i = 0; i < SurveyKeyCount; ++i) {
    const auto key = static_cast<SurveyKey>(i);
    if (back.value(key) != read.value(key))
      std::abort();
  }
  // Written over nothing, the record alone reads back exactly.
  QString fresh;
  if (!(parseSurveyRecord(surveyFileText(read), &fresh) == read) || !fresh.isEmpty())
    std::abort();
  return 0;
}
