/*
 * Loads a BMP through SDL, converts it to four bytes per pixel in R, G, B, A order and copies it
 * into an Image, freeing each SDL surface once it is no longer needed.
 */
#include "engine/render/image_io.h"

#include <SDL.h>

#include <cstring>

#include "engine/log/log.h"

namespace tug {

bool LoadBmp(const std::string& path, Image& out) {
    out = Image{};
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) {
        Log::Warningf("IMAGE: cannot load {}: {}", path, SDL_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        Log::Warningf("IMAGE: cannot convert {}: {}", path, SDL_GetError());
        return false;
    }
    out.Resize(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copies row by row because the surface's pitch may exceed w * 4, while the image's rows
        // follow each other without padding.
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace tug
