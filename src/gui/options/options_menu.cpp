#include "gui/options/options_menu.h"

#include "gui/options/options_prompt.h"

namespace tarvo::admin {

MenuEntry showOptionsMenu(Station& station, QWidget* parent) {
    OptionsPrompt prompt(station, parent);
    prompt.exec();
    return MenuEntry(station.state.optionsChoice);
}

} // namespace tarvo::admin
