/*
 * Runs the options screen modally and returns the choice its menu object holds afterwards.
 */
#include "gui/options/options_menu.h"

#include "gui/options/options_prompt.h"

namespace tarvo::options {

MenuEntry showOptionsMenu(Station& station, QWidget* parent) {
    OptionsPrompt prompt(station, parent);
    prompt.exec();
    return prompt.menu().choice();
}

} // namespace tarvo::options
