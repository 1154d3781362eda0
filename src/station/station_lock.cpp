#include "station/station_lock.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvo {

Result<void> holdProgramFolder(const QString& appPath) {
    // A record lock belongs to the process, and closing any descriptor of
    // the file drops it: each folder's file is opened once and stays open.
    // Taken again on the open descriptor, it holds for this process and
    // not for a child that inherited the descriptor.
    static QHash<QString, int> held;
    const QString path = appPath + QStringLiteral("tarvo.lock");
    const int fd = held.contains(path) ? held.value(path)
                                       : ::open(QFile::encodeName(path).constData(),
                                                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return Failure{errno,
                       QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path};
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        if (!held.contains(path))
            ::close(fd);
        const bool busy = error == EACCES || error == EAGAIN;
        return Failure{error, busy ? QStringLiteral("Tarvo Station is already running in this "
                                                    "folder: ") +
                                         appPath
                                   : QString::fromLocal8Bit(std::strerror(error)) +
                                         QStringLiteral(": ") + path};
    }
    held.insert(path, fd);
    return {};
}

} // namespace tarvo
