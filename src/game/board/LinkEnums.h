// Kinds of link path and segment directions, shared by the judge and the line drawer.
#pragma once

enum class LineLinkType : int { NonePoint = 0, OnePoint = 1, TwoPoint = 2 };
enum class LinkLineDir : int { Vertical = 0, Horizontal = 1 };
