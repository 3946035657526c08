// Registers the meta screens (lottery, piggy bank, reward box, rating prompt, tasks, background
// list and detail, settings) and the currency screens (shop, prop offer, energy, wallet, cash-out) with the UI manager, so screens and models that name them as data
// can open them.
#pragma once

namespace menuscreens {

void RegisterViews();

}  // namespace menuscreens
