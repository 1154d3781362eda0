#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarvo::tools {

// One name of a host folder as it stands, read without changing anything.
struct FolderEntry {
    QString name; // decoded as the host writes names
    QDateTime modified;
    bool regular = false; // a regular file; links and folders are not
    int openError = 0;    // errno of opening it for reading; 0 when it opens
};

struct FolderListing {
    int error = 0; // errno of listing the folder; 0 when it was listed
    QList<FolderEntry> entries;
};

// Every name of the folder, hidden ones included, with its time. A regular
// file is opened for reading and closed at once to learn whether it can be
// read; nothing is read from it, written or renamed.
FolderListing readFolder(const QString& folder);

} // namespace tarvo::tools
