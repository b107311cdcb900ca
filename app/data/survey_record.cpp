#include "data/survey_record.h"

#include "common/atomic_file.h"
#include "common/formats.h"
#include "common/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

const QString Section = QStringLiteral("Survey");
const QString MpaSection = QStringLiteral("Survey MPa");

// The limit keys in the order [Survey MPa] lists them.
constexpr std::array<SurveyKey, 4> LimitKeys{SurveyKey::KLimit, SurveyKey::Upper, SurveyKey::Lower,
                                             SurveyKey::ChangeLimit};

int limitIndex(SurveyKey key)
{
  for (size_t i = 0; i < LimitKeys.size(); ++i)
    if (LimitKeys[i] == key)
      return static_cast<int>(i);
  return -1;
}

bool sameName(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString hex4(QChar c)
{
  return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
}

// A blank or other white space at either end of a value would be lost to the
// profile reader, which trims both.
bool atEnd(qsizetype i, qsizetype size)
{
  return i == 0 || i == size - 1;
}

// The next escape at stored[i] (a backslash); the characters it stands for
// and how many it takes, or nothing for a broken one.
std::optional<QPair<QChar, int>> escapeAt(const QString& stored, qsizetype i)
{
  if (i + 1 >= stored.size())
    return std::nullopt;
  switch (stored[i + 1].unicode()) {
    case u'\\':
      return QPair<QChar, int>(u'\\', 2);
    case u'n':
      return QPair<QChar, int>(u'\n', 2);
    case u'r':
      return QPair<QChar, int>(u'\r', 2);
    case u't':
      return QPair<QChar, int>(u'\t', 2);
    case u's':
      return QPair<QChar, int>(u' ', 2);
    case u'u': {
      bool ok = false;
      const uint code = stored.mid(i + 2, 4).toUInt(&ok, 16);
      if (!ok || i + 6 > stored.size())
        return std::nullopt;
      return QPair<QChar, int>(QChar(char16_t(code)), 6);
    }
    default:
      return std::nullopt;
  }
}

// What is wrong with the file's lines, for the note: the first fault found.
QString firstFault(const QString& text)
{
  const QStringList lines = text.split(u'\n');
  bool inSurvey = false;
  bool sawSurvey = false;
  for (int n = 0; n < lines.size(); ++n) {
    const QString t = lines[n].trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
      continue;
    if (t.startsWith(u'[') && t.endsWith(u']')) {
      const QString name = t.mid(1, t.size() - 2).trimmed();
      inSurvey = sameName(name, Section) || sameName(name, MpaSection);
      sawSurvey = sawSurvey || sameName(name, Section);
      continue;
    }
    if (inSurvey && t.indexOf(u'=') <= 0)
      return QStringLiteral("line %1 is not a key=value line").arg(n + 1);
  }
  return sawSurvey ? QString() : QStringLiteral("it has no [Survey] section");
}

// The MPa limits of [Survey MPa]; its other keys stay in the file untouched.
void readMpaLimits(const Profile& profile, SurveyRecord* r, QString* fault)
{
  for (const SurveyKey key : LimitKeys) {
    const QString name = SurveyRecord::keyName(key);
    const auto stored = profile.value(MpaSection, name);
    if (!stored)
      continue;
    QString v;
    if (!unescapeSurveyValue(*stored, &v) && fault->isEmpty())
      *fault = QStringLiteral("the value of %1 has a backslash that starts no escape").arg(name);
    if (SurveyRecord::acceptsValue(key, v))
      r->setMpaValue(key, v);
    else if (fault->isEmpty())
      *fault = QStringLiteral("%1 in [%2] is not a number").arg(name, MpaSection);
  }
}

}  // namespace

const QStringList& SurveyRecord::keyNames()
{
  static const QStringList names{QStringLiteral("object"),
                                 QStringLiteral("location"),
                                 QStringLiteral("operator"),
                                 QStringLiteral("notes"),
                                 QStringLiteral("instrument"),
                                 QStringLiteral("serial"),
                                 QStringLiteral("instrument_file"),
                                 QStringLiteral("measured"),
                                 QStringLiteral("step"),
                                 QStringLiteral("step_across"),
                                 QStringLiteral("stress_item"),
                                 QStringLiteral("k_limit"),
                                 QStringLiteral("upper"),
                                 QStringLiteral("lower"),
                                 QStringLiteral("change_limit")};
  return names;
}

QString SurveyRecord::keyName(SurveyKey key)
{
  return keyNames()[index(key)];
}

std::optional<SurveyKey> SurveyRecord::keyOf(const QString& name)
{
  const qsizetype i = keyNames().indexOf(name);
  if (i < 0)
    return std::nullopt;
  return static_cast<SurveyKey>(i);
}

bool SurveyRecord::isNumberKey(SurveyKey key)
{
  switch (key) {
    case SurveyKey::Step:
    case SurveyKey::StepAcross:
    case SurveyKey::KLimit:
    case SurveyKey::Upper:
    case SurveyKey::Lower:
    case SurveyKey::ChangeLimit:
      return true;
    default:
      return false;
  }
}

bool SurveyRecord::acceptsValue(SurveyKey key, const QString& text)
{
  if (text.isEmpty())
    return true;
  double v = 0.0;
  if (isNumberKey(key))
    return numfmt::readReal(text, &v) && std::isfinite(v);
  if (key == SurveyKey::Measured)
    return QDateTime::fromString(text, Qt::ISODate).isValid();
  return true;
}

bool SurveyRecord::isEmpty() const
{
  for (const QString& v : m_values)
    if (!v.isEmpty())
      return false;
  for (const QString& v : m_mpa)
    if (!v.isEmpty())
      return false;
  return unknown.isEmpty();
}

bool SurveyRecord::isLimitKey(SurveyKey key)
{
  return limitIndex(key) >= 0;
}

QString SurveyRecord::mpaValue(SurveyKey key) const
{
  const int i = limitIndex(key);
  return i < 0 ? QString() : m_mpa[i];
}

void SurveyRecord::setMpaValue(SurveyKey key, const QString& text)
{
  const int i = limitIndex(key);
  if (i >= 0)
    m_mpa[i] = text;
}

SurveyRecord SurveyRecord::fromOrigin(const DataOrigin& origin)
{
  SurveyRecord r;
  if (!origin.path.isEmpty() || origin.instrumentFile.isEmpty())
    return r;
  r.setValue(SurveyKey::Instrument, origin.model);
  r.setValue(SurveyKey::Serial, origin.serialNumber);
  r.setValue(SurveyKey::InstrumentFile, unpaddedFileName(origin.instrumentFile));
  if (origin.received.isValid())
    r.setValue(SurveyKey::Measured, origin.received.toString(Qt::ISODate));
  return r;
}

void SurveyRecord::fillEmptyFrom(const SurveyRecord& other)
{
  for (int i = 0; i < SurveyKeyCount; ++i)
    if (m_values[i].isEmpty())
      m_values[i] = other.m_values[i];
  for (size_t i = 0; i < m_mpa.size(); ++i)
    if (m_mpa[i].isEmpty())
      m_mpa[i] = other.m_mpa[i];
  for (const auto& added : other.unknown) {
    const bool known = std::any_of(unknown.cbegin(), unknown.cend(), [&added](const auto& kv) {
      return sameName(kv.first, added.first);
    });
    if (!known)
      unknown.append(added);
  }
}

QString surveyPathFor(const QString& measurementPath)
{
  const QFileInfo info(measurementPath);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString base = dot > 0 ? name.left(dot) : name;
  return QDir(info.path()).filePath(base + QStringLiteral(".survey"));
}

QString escapeSurveyValue(const QString& value)
{
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == u'\\')
      out += QStringLiteral("\\\\");
    else if (c == u'\n')
      out += QStringLiteral("\\n");
    else if (c == u'\r')
      out += QStringLiteral("\\r");
    else if (c == u'\t')
      out += QStringLiteral("\\t");
    else if (c == u' ' && atEnd(i, value.size()))
      out += QStringLiteral("\\s");
    else if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate())
      out += value.mid(i++, 2);
    else if (c.category() == QChar::Other_Control || c.isSurrogate() ||
             (c.isSpace() && atEnd(i, value.size())))
      out += hex4(c);  // a lone surrogate has no UTF-8 form of its own
    else
      out += c;
  }
  return out;
}

bool unescapeSurveyValue(const QString& stored, QString* value)
{
  QString out;
  bool whole = true;
  for (qsizetype i = 0; i < stored.size(); ++i) {
    if (stored[i] != u'\\') {
      out += stored[i];
      continue;
    }
    const auto e = escapeAt(stored, i);
    if (!e) {
      whole = false;
      out += stored[i];
      continue;
    }
    out += e->first;
    i += e->second - 1;
  }
  *value = out;
  return whole;
}

SurveyRecord parseSurveyRecord(const QByteArray& bytes, QString* note)
{
  QStringDecoder decode(QStringDecoder::Utf8);
  const QString text = decode(bytes);
  QString fault = decode.hasError() ? QStringLiteral("it is not UTF-8 text") : firstFault(text);
  const Profile profile = Profile::parse(bytes);
  SurveyRecord r;
  for (const QString& key : profile.keys(Section)) {
    const QString stored = profile.value(Section, key).value_or(QString());
    QString v;
    if (!unescapeSurveyValue(stored, &v) && fault.isEmpty())
      fault = QStringLiteral("the value of %1 has a backslash that starts no escape").arg(key);
    const auto known = SurveyRecord::keyOf(key.toLower());
    if (!known) {
      const bool twice = std::any_of(r.unknown.cbegin(), r.unknown.cend(),
                                     [&](const auto& kv) { return sameName(kv.first, key); });
      if (!twice)
        r.unknown.append({key, v});
    } else if (!r.value(*known).isEmpty()) {
      continue;  // the first of two equal keys stands
    } else if (!SurveyRecord::acceptsValue(*known, v)) {
      if (fault.isEmpty())
        fault = QStringLiteral("%1 is not %2")
                    .arg(key, *known == SurveyKey::Measured ? QStringLiteral("a date and time")
                                                            : QStringLiteral("a number"));
    } else {
      r.setValue(*known, v);
    }
  }
  readMpaLimits(profile, &r, &fault);
  if (note)
    *note = fault;
  return r;
}

SurveyRecord readSurveyRecord(const QString& path, QString* note)
{
  if (note)
    note->clear();
  QFile file(path);
  if (!file.exists())
    return {};
  const QString shown = QDir::toNativeSeparators(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (note)
      *note = QStringLiteral(
                  "The survey record %1 cannot be read (%2); the survey details are "
                  "empty.")
                  .arg(shown, file.errorString());
    return {};
  }
  QString fault;
  SurveyRecord r = parseSurveyRecord(file.readAll(), &fault);
  if (note && !fault.isEmpty())
    *note = QStringLiteral("The survey record %1 is damaged (%2); the details it holds were read.")
                .arg(shown, fault);
  return r;
}

QByteArray surveyFileText(const SurveyRecord& record, const QByteArray& existing)
{
  const Profile old = Profile::parse(existing);
  Profile out;
  for (int i = 0; i < SurveyKeyCount; ++i) {
    const auto key = static_cast<SurveyKey>(i);
    out.setValue(Section, SurveyRecord::keyName(key), escapeSurveyValue(record.value(key)));
  }
  const QStringList known = SurveyRecord::keyNames();
  auto known_ = [&known](const QString& key) { return known.contains(key.toLower()); };
  // The file's own unknown keys first: they stand as the file had them.
  for (const QString& key : old.keys(Section))
    if (!known_(key) && !out.value(Section, key))
      out.setValue(Section, key, old.value(Section, key).value_or(QString()));
  for (const auto& [key, text] : record.unknown)
    if (!known_(key) && !out.value(Section, key))
      out.setValue(Section, key, escapeSurveyValue(text));
  bool anyMpa = false;
  for (const SurveyKey key : LimitKeys)
    anyMpa = anyMpa || !record.mpaValue(key).isEmpty();
  if (anyMpa)
    for (const SurveyKey key : LimitKeys)
      out.setValue(MpaSection, SurveyRecord::keyName(key), escapeSurveyValue(record.mpaValue(key)));
  for (const QString& section : old.sections()) {
    if (sameName(section, Section))
      continue;
    const bool mpa = sameName(section, MpaSection);
    for (const QString& key : old.keys(section)) {
      // The record's MPa limits stand, also where it has none any more.
      const auto limit = SurveyRecord::keyOf(key.toLower());
      if (mpa && limit && SurveyRecord::isLimitKey(*limit))
        continue;
      if (!out.value(section, key))
        out.setValue(section, key, old.value(section, key).value_or(QString()));
    }
  }
  return out.text();
}

bool writeSurveyRecord(const QString& path, const SurveyRecord& record, QString* reason)
{
  QByteArray existing;
  QFile old(path);
  if (old.exists() && old.open(QIODevice::ReadOnly))
    existing = old.readAll();
  return writeFileAtomically(path, surveyFileText(record, existing), reason);
}
