// Where the UI's pictures come from in the game: the lookup installed before (the UI manager's,
// for the packages' own pictures) first, then the built-in resource store
// ("DefaultBack/MainBg"), then "<pack>/<name>" through the asset packs of the resource lookup
// ("gameback/背景3"), then the UI packs' own pictures ("tiles/fruit1" in gamestage, "ui/star" in
// menu). Installed once the packs are loaded. Main thread only.
#pragma once

namespace stagepictures {
void Install();
}
