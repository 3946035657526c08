// Moved: the wire form is the library src/wire. Kept only until the server includes
// "wire/Wire.h"; nothing of the game includes this.
#pragma once

#include "wire/Wire.h"
