#pragma once
// The survey record: what was measured, where, by whom, with which instrument,
// when and at what spacing. It lives beside the measurement file, NAME.survey
// for NAME.csv, as a profile file with one section "[Survey]" of key=value
// lines, so the measurement file itself stays exactly in the instrument's
// format. The limits of [Survey] are in mT; those for stress in MPa, kept
// apart because limits are never converted, go in a section "[Survey MPa]"
// under the same key names. A value keeps line breaks, backslashes and blanks at its ends
// through escapes, so it reads back exactly as written.

#include "data/data_origin.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

enum class SurveyKey {
  Object,
  Location,
  Operator,
  Notes,
  Instrument,
  Serial,
  InstrumentFile,
  Measured,
  Step,
  StepAcross,
  StressItem,
  KLimit,
  Upper,
  Lower,
  ChangeLimit,
};
inline constexpr int SurveyKeyCount = 15;

class SurveyRecord {
 public:
  // The keys in the order they are written and printed.
  static const QStringList& keyNames();
  static QString keyName(SurveyKey key);
  static std::optional<SurveyKey> keyOf(const QString& name);  // exact, lower case
  // Keys that hold a number with the decimal comma (or nothing).
  static bool isNumberKey(SurveyKey key);
  // Whether text may stand under key: any text, a number for a number key, an
  // ISO 8601 date and time for `measured`; empty always.
  static bool acceptsValue(SurveyKey key, const QString& text);

  const QString& value(SurveyKey key) const { return m_values[index(key)]; }
  void setValue(SurveyKey key, const QString& text) { m_values[index(key)] = text; }
  bool isEmpty() const;

  // What a download knows: the instrument, its serial number, the file's name
  // in its memory and when it arrived. Empty for a file from disk.
  static SurveyRecord fromOrigin(const DataOrigin& origin);
  // Every empty key takes other's value; unknown keys it lacks are added.
  void fillEmptyFrom(const SurveyRecord& other);

  // The MPa limits ([Survey MPa]): KLimit, Upper, Lower and ChangeLimit only;
  // any other key has none and sets nothing.
  static bool isLimitKey(SurveyKey key);
  QString mpaValue(SurveyKey key) const;
  void setMpaValue(SurveyKey key, const QString& text);

  // Keys of the record this version does not know, as read, in file order.
  QVector<QPair<QString, QString>> unknown;

  bool operator==(const SurveyRecord& other) const = default;

 private:
  static int index(SurveyKey key) { return static_cast<int>(key); }
  std::array<QString, SurveyKeyCount> m_values;
  std::array<QString, 4> m_mpa;  // the limit keys in their order
};

// NAME.survey beside NAME.csv (the last extension replaced).
QString surveyPathFor(const QString& measurementPath);

// The escaped form a value is stored in, and back. unescape gives false (and
// keeps the broken part as it stands) for a backslash that starts no escape.
QString escapeSurveyValue(const QString& value);
bool unescapeSurveyValue(const QString& stored, QString* value);

// The record read from a profile file's bytes; *note says what was wrong with
// them (empty when nothing was): the keys that could be read are given all the
// same.
SurveyRecord parseSurveyRecord(const QByteArray& bytes, QString* note);
// The record at path: empty when the file is missing; *note (empty when all
// was well) is a sentence for the status bar when it is damaged or unreadable.
SurveyRecord readSurveyRecord(const QString& path, QString* note);

// The file's text: the fifteen keys in order, the record's unknown keys after
// them, [Survey MPa] when an MPa limit is set, and the sections and unknown
// keys of `existing` (the file being replaced) kept as they were.
QByteArray surveyFileText(const SurveyRecord& record, const QByteArray& existing = {});
// Written whole to a temporary file beside path, then renamed over it; on
// failure the old record stays and *reason says why.
bool writeSurveyRecord(const QString& path, const SurveyRecord& record, QString* reason);
