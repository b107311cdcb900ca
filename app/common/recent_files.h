#pragma once
// The files last opened or saved, newest first, as File > "Recent files" lists
// them: section [Recent] of the settings file, keys File1..File8.

#include "common/profile.h"

#include <QStringList>

#include <functional>

namespace RecentFiles {

inline constexpr int Limit = 8;

QStringList read(const Profile& profile);
// All eight keys are written, the unused ones empty, so that a list that grew
// shorter leaves no old name behind.
void write(Profile& profile, const QStringList& files);

// path at the front, once, the list cut to its limit. A name the settings file
// could not give back as it is (a line break, blanks at its ends) is left out.
QStringList added(QStringList files, const QString& path);

// The settings file's list changed by `change` and written back at once, so
// that it survives a crash and the next start sees it; false + *reason when
// the file cannot be written (the list is then as the file held it).
bool update(const QString& settingsPath,
            const std::function<QStringList(const QStringList&)>& change,
            QString* reason = nullptr);

}  // namespace RecentFiles
