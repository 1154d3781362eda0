#include "qt_prompt.h"
#include "sound_cue.h"
#include "tarvo_main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tarvo::ui::QtPrompt prompt;
    tarvo::device::SilentCue sound;
    tarvo::ui::TarvoMain mainScreen(prompt, sound);
    prompt.setParent(&mainScreen);
    mainScreen.startUp(QCoreApplication::applicationDirPath());
    mainScreen.show();
    return app.exec();
}
