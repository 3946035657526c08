// The built-in player: plays the running level through the taps a person makes — a tap on
// each tile of a pair through BoardView::TapTile, TapInterval seconds apart, only
// while the board is free. On level 1 it follows the tutorial's guided pairs (the hand on screen when GuidedPair is set); otherwise it
// picks pairs with Strategy (Lookahead unless told otherwise). Add it to any object; it stops
// with that object. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "game/board/PairChooser.h"
#include "game/core/OptimizedBehaviour.h"

class AutoPlayer : public OptimizedBehaviour {
public:
    boardrules::PlayStrategy Strategy = boardrules::PlayStrategy::Lookahead;
    float TapInterval = 0.3f;  // seconds between two taps
    // True while a screen covers the board (a person cannot reach the tiles then); empty: never.
    std::function<bool()> BoardCovered;
    // The pair a guide on screen points at (the tutorial's hand), or none while it points at
    // nothing; when set, the tutorial's pairs are taken from it instead of from the tutorial.
    std::function<std::optional<boardrules::Move>()> GuidedPair;

    int Taps() const { return taps; }
    void Update() override;

private:
    void Tap(int x, int y);

    struct Cell {
        int x, y;
    };
    std::optional<Cell> secondTap;
    float sinceTap = 0;
    int taps = 0;
};
