/*
 * Starts the station program: builds the main screen, runs its start-up on the executable's
 * folder, then enters the event loop.
 */
#include "gui/dialogs/qt_prompt.h"
#include "gui/main/tarvo_main.h"
#include "gui/platform/module_sound.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tarvo::ui::QtPrompt prompt;
    tarvo::ui::ModuleSound sound;
    tarvo::ui::TarvoMain mainScreen(prompt, sound);
    prompt.setParent(&mainScreen);
    mainScreen.startUp(QCoreApplication::applicationDirPath());
    mainScreen.show();
    return app.exec();
}
