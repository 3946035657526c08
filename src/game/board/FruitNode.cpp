/*
 * Asks the MapManager singleton for the value on each call.
 */
#include "game/board/FruitNode.h"

#include "game/board/MapManager.h"

int32_t FruitNode::GetValue() const { return MapManager::Instance().GetPosValue(X, Y); }
