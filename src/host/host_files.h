#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace tarvo::host {

// File operations on the shared host folder. Other stations and the host read
// these folders while this station writes, so nothing ever appears half
// written under a real name.

// Renames a file without ever replacing an existing one and without falling
// back to copy-and-delete: the rename is the only lock between stations.
// A rename reported as failed that did happen (a network file system can do
// that) counts as done.
Result<void> renameNoReplace(const QString& from, const QString& to);

// Renames a file to a name that carries a token only this station makes (a
// claim's or a return's hidden name), with a plain rename: no one else
// renames into that name, and of several stations renaming one source only
// one succeeds, on every file system. The target there after a failure
// answered by the file system proves the rename happened.
Result<void> renameToOwnName(const QString& from, const QString& to);

// File names: a name that is not plain ASCII is opened, renamed and deleted
// by the bytes the folder holds it under, UTF-8 or the host's code page
// (Windows-1252); a new name takes the form of the name it comes from, or
// the code page (see nativeName in host_files.cpp).

// Whether the station can claim a queue file of this name and give the
// names it makes from it back in a form the host reads: every character one
// of the code page's (names in UTF-8 included). A name holding a byte the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D), or a character
// it lacks, is refused with the reason, naming the file (EILSEQ).
Result<void> checkHostFileName(const QString& name);

// Whether a file (or folder) is there under the name.
bool fileExists(const QString& path);
// The same, with the failure of the look (ENOENT: it is not there).
Result<void> lookUpFile(const QString& path);

// Deletes a note of the station's own folder when it is there, and flushes
// the folder: a note back after a power loss would be acted on again.
void forgetLocalNote(const QString& path);

// Renames a file over the target, replacing it in one step.
Result<void> replaceFile(const QString& from, const QString& to);

// Writes the bytes under a temporary hidden name in the target's folder,
// flushes them to disk and renames the file over the target, so the target
// holds either the whole new file or what it held before.
// A new target's name takes the byte form (UTF-8 or code page) of the file
// at `like` when one is given, else UTF-8.
Result<void> writeFileAtomically(const QString& target, const QByteArray& bytes,
                                 const QString& like = {});

// The one temporary name of a target whose write must be found again
// without a listing, which a share can cut short: a write cut off by a stop
// is replaced by the next write of the target, or deleted by name.
QString fixedTemporary(const QString& target);

// The first half of writeFileAtomically: the bytes whole and flushed under
// the temporary name beside the target (a leftover of that name replaced
// when asked), its name in the form of the target's, or of `like`'s for a
// new target. A failure names the target.
Result<void> writeTemporaryAs(const QString& target, const QString& temporary,
                              const QByteArray& bytes, bool replaceLeftover,
                              const QString& like = {});

// The target of a temporary that a write leaves while it runs ("." + the
// target's name + "." + 8 hex digits + ".tmp"); none for another name.
std::optional<QString> temporaryTarget(const QString& name);

// Deletes the temporaries that writes of this target left when the station
// stopped in the middle of one.
void removeStaleTemporaries(const QString& target);
// The same for every target of a folder that only this station writes.
void removeStaleTemporariesIn(const QString& folder);

// Copies a file the same way, replacing the target.
Result<void> copyFileAtomically(const QString& source, const QString& target);

// Deletes a file; a file that does not exist is a failure.
Result<void> deleteFile(const QString& path);

// The station reads only the regular files of its folders: a symbolic link
// is never followed (ELOOP), so that no name in the host or program folder
// leads it to a file elsewhere.

// Reads a whole file.
Result<QByteArray> readFile(const QString& path);

// Opens a file for reading into `file`, which then owns it; a failure
// carries the errno.
Result<void> openForReading(QFile& file, const QString& path);

// The failure for the last system call, naming the file.
Failure systemFailure(int error, const QString& path);

} // namespace tarvo::host
