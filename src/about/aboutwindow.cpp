// Stand-in until the About window is built.
#include "aboutwindow.h"

namespace about {

void showAboutWindow() {}

} // namespace about
