// The screens the player data opens, in one place: each goes through UIManager.
#pragma once

#include <cstdint>
#include <string>

namespace playerdataviews {
// The offer for a prop that has run out (GetPropUI_UIView, with the prop id).
void OpenPropOffer(int32_t propId);
// The energy screen (GetFrequencyUI_UIView).
void OpenEnergyScreen();
// The rating prompt (StarUI_UIView).
void OpenRatingPrompt();
// The background detail (GetThemeUI_UIView) for background id, isNew right after an unlock.
void OpenBackgroundScreen(int32_t id, bool isNew);
// A short message that fades on its own (TipUI_UIView), already localised.
void ShowTip(const std::string& text);
} // namespace playerdataviews
