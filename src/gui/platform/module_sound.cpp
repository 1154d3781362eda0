#include "gui/platform/module_sound.h"

#include <QFile>
#include <QLibrary>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvo::ui {

namespace {

using Make = device::SoundCue* (*)();
struct Entry {
    Make make;
};

// The module's entry, from a copy of its bytes in memory: the dynamic
// loader maps it from a memory file, as it would from the disk.
Result<Entry> entryOfCarried(const QString& resource) {
    QFile carried(resource);
    if (!carried.open(QIODevice::ReadOnly))
        return Failure{ELIBACC, QStringLiteral("The program carries no sound module")};
    const QByteArray bytes = carried.readAll();
    const int fd = ::memfd_create("tarvo-sound.so", MFD_CLOEXEC);
    if (fd < 0)
        return Failure{errno, QString::fromLocal8Bit(std::strerror(errno))};
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return Failure{error, QString::fromLocal8Bit(std::strerror(error))};
        }
        written += n;
    }
    // Kept loaded to the program's end, as a QLibrary keeps it; the mapping
    // outlives the memory file's descriptor.
    void* module = ::dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(),
                            RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!module)
        return Failure{ELIBACC, QString::fromLocal8Bit(::dlerror())};
    const auto make = reinterpret_cast<Make>(::dlsym(module, soundModuleEntry));
    if (!make)
        return Failure{ELIBACC, QString::fromLocal8Bit(::dlerror())};
    return Entry{make};
}

} // namespace

ModuleSound::ModuleSound() = default;

ModuleSound::ModuleSound(const QString& modulePath) : modulePath_(modulePath) {}

// The module itself stays loaded to the program's end: a QLibrary unloads
// nothing when it goes.
ModuleSound::~ModuleSound() = default;

Result<void> ModuleSound::load(const QString& path) {
    if (!device_) {
        Make make = nullptr;
        if (modulePath_.isEmpty()) {
            const Result<Entry> carried = entryOfCarried(QLatin1StringView(carriedSoundModule));
            if (!carried)
                return carried.failure();
            make = carried->make;
        } else {
            QLibrary module(modulePath_);
            make = reinterpret_cast<Make>(module.resolve(soundModuleEntry));
            if (!make)
                return Failure{ELIBACC, module.errorString()};
        }
        device_.reset(make());
    }
    return device_->load(path);
}

void ModuleSound::play() {
    if (device_)
        device_->play();
}

void ModuleSound::unload() {
    if (device_)
        device_->unload();
}

} // namespace tarvo::ui
