#pragma once

namespace about {

// Help, About: shows the About window, creating it on first use.
void showAboutWindow();

} // namespace about
