// Pictures as the renderer takes them: checked whole, then (only when the check passes) decoded
// by the image library. A picture that passes the check must decode in bounded time.
#include <SDL.h>
#include <SDL_image.h>

#include "FuzzInput.h"
#include "engine/pack/MediaCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] { return IMG_Init(IMG_INIT_PNG) != 0; }();
    (void)started;
    std::string why;
    if (!mediacheck::CheckPicture(data, size, why))
        return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (SDL_Surface* s = rw ? IMG_LoadPNG_RW(rw) : nullptr)
        SDL_FreeSurface(s);
    if (rw)
        SDL_RWclose(rw);
    return 0;
}
