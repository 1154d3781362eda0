#include "gui/platform/module_sound.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cerrno>

namespace tarvo::ui {

ModuleSound::ModuleSound()
    : ModuleSound(QCoreApplication::applicationDirPath() + u'/' +
                  QLatin1StringView(soundModuleName)) {}

ModuleSound::ModuleSound(const QString& modulePath) : modulePath_(modulePath) {}

// The module itself stays loaded to the program's end: a QLibrary unloads
// nothing when it goes.
ModuleSound::~ModuleSound() = default;

Result<void> ModuleSound::load(const QString& path) {
    if (!device_) {
        QLibrary module(modulePath_);
        using Make = device::SoundCue* (*)();
        const auto make = reinterpret_cast<Make>(module.resolve(soundModuleEntry));
        if (!make)
            return Failure{ELIBACC, module.errorString()};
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
