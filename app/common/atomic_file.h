#pragma once
// Writing a whole file so that it is either complete or not there at all.
//
// The data go to a new file beside the target, every write checked (a full
// disk or the file-size limit shows first as a short write, then as an error),
// then are flushed to the disk and closed, each step checked; only then does the
// new file take the target's name. On any failure the new file is removed and
// an existing file of that name stays exactly as it was.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFileDevice;

// Puts data in place at path. false + *reason (the system's own words, such as
// "No space left on device") when it cannot. A symbolic link is followed: the
// file it names is replaced, the link stays. An existing file keeps its
// permissions; a new one gets those the user's mask allows. A device or a pipe
// is written directly (it cannot be replaced by a file), every write checked.
bool writeFileAtomically(const QString& path, QByteArrayView data, QString* reason = nullptr);

// Writes all of data to an open, unbuffered file, again after every short
// write, until it has gone through or the system gives its reason.
bool writeWhole(QFileDevice& file, QByteArrayView data);

// Why a write to file failed, in the system's words where it gave any.
QString writeFailureReason(const QFileDevice& file);
