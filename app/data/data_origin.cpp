#include "data/data_origin.h"

#include "common/formats.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SerialMark = QStringLiteral("  SN");

}  // namespace

QString unpaddedFileName(const QString& listedName)
{
  const qsizetype dot = listedName.lastIndexOf(u'.');
  if (dot < 0)
    return listedName.trimmed();
  const QString extension = listedName.mid(dot + 1).trimmed();
  const QString name = listedName.left(dot).trimmed();
  return extension.isEmpty() ? name : name + u'.' + extension;
}

DataOrigin DataOrigin::fromFile(const QString& path)
{
  DataOrigin origin;
  origin.path = QFileInfo(path).absoluteFilePath();
  return origin;
}

DataOrigin DataOrigin::fromInstrument(const QString& deviceText, const QString& listedName,
                                      const QDateTime& received)
{
  DataOrigin origin;
  const qsizetype mark = deviceText.lastIndexOf(SerialMark);
  origin.model = (mark < 0 ? deviceText : deviceText.left(mark)).trimmed();
  if (mark >= 0)
    origin.serialNumber = deviceText.mid(mark + SerialMark.size()).trimmed();
  origin.instrumentFile = listedName;
  origin.received = received;
  return origin;
}

QString DataOrigin::fileName() const
{
  return path.isEmpty() ? unpaddedFileName(instrumentFile) : QFileInfo(path).fileName();
}

QString DataOrigin::fileText() const
{
  if (!path.isEmpty())
    return QDir::toNativeSeparators(path);
  if (instrumentFile.isEmpty())
    return QString();
  return fileName() + QStringLiteral(", received from the instrument ") +
         numfmt::formatDateTime(received);
}

QString DataOrigin::instrumentText() const
{
  if (!path.isEmpty() || model.isEmpty())
    return QString();
  return serialNumber.isEmpty() ? model : model + SerialMark + serialNumber;
}
