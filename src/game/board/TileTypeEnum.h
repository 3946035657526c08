// Kind of a tile; the numbers are the ones the level data and the view use.
#pragma once

enum class TileTypeEnum : int { Normal = 0, Boom = 1, Harmmer = 2 };
