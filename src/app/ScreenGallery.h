// `vossik --gallery DIR`: every screen of the game as a player meets it, with a representative
// account (coins, energy, cash, level, tasks, piggy bank and star box partly filled), over what
// it opens on (the loading screen, the main menu or a running level), at 1080 × 1920, 9:21
// and 3:4, in the five languages: DIR/<language>/<aspect>/<View>.png. The UI packages'
// components alone, as the designer left them, go to DIR/parts/. Runs headless in worlds of its
// own, with no server.
#pragma once

#include <string>

namespace screengallery {
// lang: one language ("ru_RU") or empty for all five. Returns the process exit code.
int Run(const std::string& dir, const std::string& lang);
}
