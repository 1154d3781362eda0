#include "options_menu.h"

namespace tarvo::admin {

// The options screen arrives with the sign-on; until then the menu answers
// "Continue Processing".
int showOptionsMenu(Station&, QWidget*) {
    return 0;
}

} // namespace tarvo::admin
