// Moved: the ciphers are the library src/wire. Kept only until the server includes
// "wire/Ciphers.h"; nothing of the game includes this.
#pragma once

#include "wire/Ciphers.h"
