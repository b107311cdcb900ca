#include "common/recent_files.h"

#include <QDir>
#include <QFileInfo>

namespace RecentFiles {

namespace {

const QString Section = QStringLiteral("Recent");

QString key(int i)
{
  return QStringLiteral("File") + QString::number(i + 1);
}

QString normalised(const QString& path)
{
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool storable(const QString& path)
{
  return !path.isEmpty() && !path.contains(u'\n') && !path.contains(u'\r') &&
         path.trimmed() == path;
}

}  // namespace

QStringList read(const Profile& profile)
{
  QStringList files;
  for (int i = 0; i < Limit; ++i) {
    const QString v = profile.value(Section, key(i)).value_or(QString());
    if (!v.isEmpty() && !files.contains(v))
      files << v;
  }
  return files;
}

void write(Profile& profile, const QStringList& files)
{
  for (int i = 0; i < Limit; ++i)
    profile.setValue(Section, key(i), files.value(i));
}

QStringList added(QStringList files, const QString& path)
{
  const QString p = normalised(path);
  if (!storable(p))
    return files;
  files.removeAll(p);
  files.prepend(p);
  while (files.size() > Limit)
    files.removeLast();
  return files;
}

bool update(const QString& settingsPath,
            const std::function<QStringList(const QStringList&)>& change, QString* reason)
{
  Profile profile = Profile::read(settingsPath);
  const QStringList before = read(profile);
  const QStringList after = change(before);
  if (after == before)
    return true;
  write(profile, after);
  return profile.save(settingsPath, reason);
}

}  // namespace RecentFiles
