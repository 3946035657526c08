/*
 * Draws images, shapes, triangles and text onto an SDL renderer, a window's or a headless one.
 * Draw calls pass through the view and the clip stack and end in SDL or, on a software renderer,
 * in direct blending into the frame. In retained mode the layers first record their draws as
 * hashed commands, and those touching changed regions are then replayed through the same methods.
 * Text rasters, scaled pictures and shape masks are cached between frames. Direct writes share the
 * surface with SDL's queue, which must be flushed before them.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/Compositor.h"
#include "engine/render/RetainedFrame.h"
#include "engine/render/Shapes.h"
#include "engine/text/Fonts.h"
#include "engine/pack/MediaCheck.h"

namespace engine {

// What textures need to know about their renderer: whether it is still there.
struct RenderDevice {
    SDL_Renderer* renderer = nullptr;
    // Cleared by ~Impl. Textures that outlive the renderer read it before touching SDL.
    bool alive = true;
};

namespace {
// Incremented before use, so the first texture gets 1; DrawTriangles hashes 0 for a draw without a
// texture. Caches key on the serial and not the address, since a freed address can come back for
// another picture.
uint64_t gTextureSerial = 0;
}

Texture::Texture(std::shared_ptr<RenderDevice> d, SDL_Texture* t, int w, int h, std::string n)
    : device(std::move(d)), serial(++gTextureSerial), texture(t), width(w), height(h), name(std::move(n))
{
}

Texture::~Texture()
{
    // Once the device is marked dead the handle is left to SDL, which frees textures along with
    // their renderer; destroying it here could touch freed memory.
    if (texture && device && device->alive)
        SDL_DestroyTexture(texture);
}

SDL_Texture* Texture::Native() const { return device && device->alive ? texture : nullptr; }

namespace {
// The renderer constructed last. The destructor clears it only if it still names that renderer, so
// destroying an older one does not unset a newer.
Renderer* gCurrent = nullptr;

constexpr float kPi = 3.14159265358979f;

// Clamps to 0…1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255
// instead of overflowing.
SDL_Color ToSdl(Color c)
{
    auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}


// The pixel size is part of the key, so a text at two zoom levels takes two entries, while a zoom
// too small to move the rounded size reuses one.
struct TextKey {
    std::string text;
    TextStyle style;
    int pixelSize;
    bool operator==(const TextKey&) const = default;
};

// Hashes the text and part of the style. Fields left out, such as bold, at worst make keys share a
// bucket; operator== compares the style as well.
struct TextKeyHash {
    size_t operator()(const TextKey& k) const
    {
        size_t h = std::hash<std::string>()(k.text);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>()(k.style.font));
        mix(std::hash<int>()(k.pixelSize));
        mix(std::hash<float>()(k.style.outline));
        mix(std::hash<float>()(k.style.wrapWidth));
        mix(static_cast<size_t>(k.style.align));
        mix(std::hash<float>()(k.style.color.r * 3 + k.style.color.g * 5 + k.style.color.b * 7 + k.style.color.a));
        return h;
    }
};

// A picture's source rectangle at a drawn size; w = h = 0 keys what is known of the rectangle
// itself (whether it is one colour).
struct ScaledKey {
    uint64_t serial;
    int sx, sy, sw, sh, w, h;
    bool operator==(const ScaledKey&) const = default;
};

struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const
    {
        size_t h = std::hash<uint64_t>()(k.serial);
        for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h})
            h ^= static_cast<size_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
};

struct ScaledCopy {
    std::vector<uint32_t> pixels;  // premultiplied, w × h
    bool uniform = false;          // the rectangle is one colour (then no pixels are kept)
    uint32_t colour = 0;           // that colour, straight ARGB
    std::list<ScaledKey>::iterator lru;
};

// What decides a recorded draw's pixels, folded into one number.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    static uint64_t Mix(uint64_t h, const uint8_t* at)
    {
        uint64_t w;
        std::memcpy(&w, at, 8);
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }
    // Chains onto the current value, so the order of calls matters as well as the content. A run
    // of 70 bytes takes two rounds of 32 in the lanes and its last 6 bytes singly.
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        size_t i = 0;
        if (n >= 64) {  // vertex lists are long: four words at a time, in four independent lanes
            // The lanes start one apart and are folded with different weights (31³, 31², 31, 1),
            // so that words swapped between lanes change the result.
            uint64_t l0 = h, l1 = h + 1, l2 = h + 2, l3 = h + 3;
            for (; i + 32 <= n; i += 32) {
                l0 = Mix(l0, b + i);
                l1 = Mix(l1, b + i + 8);
                l2 = Mix(l2, b + i + 16);
                l3 = Mix(l3, b + i + 24);
            }
            h = ((l0 * 31 + l1) * 31 + l2) * 31 + l3;
        }
        for (; i + 8 <= n; i += 8)
            h = Mix(h, b + i);
        for (; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    // Only for types without padding (floats, ints and structs of them).
    template <class... T>
    void Add(const T&... v)
    {
        (Bytes(&v, sizeof v), ...);
    }
};

// Multiplies with rounding: 200 by 128 is (25600 + 127) / 255 = 100, and 255 leaves the channel
// unchanged.
uint8_t Modulate(uint32_t v, uint8_t by) { return static_cast<uint8_t>((v * by + 127) / 255); }

struct CachedText {
    TextureRef texture;
    float scale = 1;  // raster pixels per local unit
    size_t bytes = 0;
    std::list<TextKey>::iterator lru;
};
}  // namespace

// State shared by the draw methods, and the SDL calls beneath them. The text and picture caches
// pair a hash map with a least-recently-used list whose iterators the entries hold; map, list and
// byte total must change together.
struct Renderer::Impl {
    std::shared_ptr<RenderDevice> device = std::make_shared<RenderDevice>();
    SDL_Surface* surface = nullptr;  // headless target (owned)
    bool headless = false;
    bool software = false;          // the SDL renderer draws with the CPU (headless, or a window's)
    SDL_Window* window = nullptr;   // a software renderer's window: its frame is the window surface
    TextureRef white;

    struct Layer {
        int id;
        int order;
        std::function<void(Renderer&)> draw;
    };
    std::vector<Layer> layers;
    int nextLayerId = 1;

    // Output-pixel rectangles, innermost last. PushClip intersects a new one with the one below
    // it, so the last entry alone is the clip in force.
    std::vector<SDL_Rect> clips;

    World* world = nullptr;
    int hookId = 0;
    struct Capture {
        long frame;
        std::string path;
    };
    std::vector<Capture> captures;

    // Text cache: least recently used at the front of `lru`.
    std::unordered_map<TextKey, CachedText, TextKeyHash> texts;
    std::list<TextKey> lru;
    size_t textBytes = 0;
    size_t maxTexts = 512;
    size_t maxTextBytes = 32u << 20;
    unsigned fontGeneration = 0;  // Fonts::Generation the cached texts were drawn at

    RenderStats stats;
    std::vector<SDL_Vertex> scratch;

    PixelPath pixelPath = PixelPath::Cached;

    // Retained frames.
    bool retained = true;
    // Set while the layers run in RenderRetained: draw methods then store a command instead of
    // touching the frame. The replay runs the same methods with it off.
    bool recording = false;
    bool showDirty = false;
    bool wholeNext = true;  // the frame does not hold the last recorded frame's pixels
    retained::Frame history;  // the draws of this frame and the last, the static layer
    std::vector<Vertex> recordedVertices;  // this frame's raw triangles, replayed from here
    Color lastClear;
    int lastW = 0, lastH = 0;

    // The output box of points placed by m, widened a pixel for edges and rounding.
    static compose::Box BoundsOf(std::initializer_list<Vec2> pts, const Affine2D& m)
    {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vec2 p : pts) {
            const Vec2 q = m.Apply(p);
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        // Clamped first, because converting a float outside int's range is undefined in C++. 1e8
        // leaves room for the widening below.
        auto i = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
        // A span of 10.2 to 20.5 becomes 9 to 23 (exclusive): floor and ceil give 10 and 21, then
        // one more before and two after. Too small a box would leave stale edges on the frame; too
        // big a one costs some redrawing.
        return {i(std::floor(x0)) - 1, i(std::floor(y0)) - 1, i(std::ceil(x1)) + 2, i(std::ceil(y1)) + 2};
    }

    // While the layers are recorded: keeps the draw (true, the caller stops there).
    bool Record(Hasher& h, const Affine2D& view, compose::Box bounds, std::function<void()> draw)
    {
        if (!recording)
            return false;
        // The same call under another view or clip gives other pixels, so both go into the hash;
        // left out, a scrolled draw would pass for unchanged.
        const compose::Box clip = ClipBox();
        h.Add(view, clip);
        // A draw wholly outside the clip is not stored, yet the caller still gets true, or it
        // would go on to draw during the recording.
        bounds = bounds.Intersect(clip);
        if (!bounds.Empty())
            history.commands.push_back({h.h, bounds, clip, std::move(draw)});
        return true;
    }

    ShapeMasks shapeMasks;  // the shapes' coverage, drawn once per size on the output grid
    bool shapeMasksOn = true;
    std::vector<int> shapeCorners;  // scratch: a polygon's corners on whole pixels

    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled;
    std::list<ScaledKey> scaledLru;
    size_t scaledBytes = 0;
    // Room for 20 copies of 1080 × 1920 pixels, at 8294400 bytes each.
    size_t maxScaledBytes = 160u << 20;

    // The frame a software renderer draws on, when it is 32-bit with the colours where the
    // compositor puts them.
    SDL_Surface* Target() const
    {
        if (surface)
            return surface;
        if (!window)
            return nullptr;
        // Asked for anew each time: SDL replaces a window's surface when the window is resized, so
        // a kept pointer could dangle.
        SDL_Surface* s = SDL_GetWindowSurface(window);
        // RGB888 has red, green and blue in the same places as ARGB8888, with the top byte unused,
        // so the compositor can write to either.
        if (!s || (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
            return nullptr;
        return s;
    }

    // Our own compositor draws on the frame of a software renderer.
    bool Composites() const { return software && pixelPath == PixelPath::Cached && Target(); }

    compose::Surface Frame() const
    {
        SDL_Surface* t = Target();
        return {static_cast<uint32_t*>(t->pixels), t->w, t->h, t->pitch / 4};
    }

    // The innermost clip cut to the frame. The off-screen pixel that PushClip stores for an empty
    // clip comes out empty here.
    compose::Box ClipBox() const
    {
        SDL_Surface* t = Target();
        compose::Box all{0, 0, t->w, t->h};
        if (clips.empty())
            return all;
        const SDL_Rect& c = clips.back();
        return all.Intersect({c.x, c.y, c.x + c.w, c.y + c.h});
    }

    // A texture from an ARGB8888 surface. A software renderer's are streaming, so that the
    // compositor can read their pixels back (locking one hands out its own pixels, no copy).
    SDL_Texture* Upload(SDL_Surface* argb)
    {
        if (!software)
            return SDL_CreateTextureFromSurface(device->renderer, argb);
        SDL_Texture* t = SDL_CreateTexture(device->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           argb->w, argb->h);
        if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        return t;
    }

    // Drops the least recently used entries until the total fits. That can include the entry just
    // added, when it alone exceeds the limit.
    void EvictScaled()
    {
        while (!scaledLru.empty() && scaledBytes > maxScaledBytes) {
            auto it = scaled.find(scaledLru.front());
            if (it != scaled.end()) {
                scaledBytes -= it->second.pixels.size() * 4;
                scaled.erase(it);
            }
            scaledLru.pop_front();
        }
    }

    // The cached entry for key, made by `make` (false: the picture cannot be read back).
    template <class Make>
    ScaledCopy* Cached(const ScaledKey& key, Make make)
    {
        // A hit moves the entry's node to the back of the list; splice keeps iterators valid, so
        // the stored one needs no update.
        if (auto it = scaled.find(key); it != scaled.end()) {
            scaledLru.splice(scaledLru.end(), scaledLru, it->second.lru);
            return &it->second;
        }
        ScaledCopy c;
        if (!make(c))
            return nullptr;
        scaledLru.push_back(key);
        c.lru = std::prev(scaledLru.end());
        scaledBytes += c.pixels.size() * 4;
        // The address survives the eviction below, since erasing other elements of an
        // unordered_map does not move this one. The second lookup tells whether this entry was
        // itself evicted.
        ScaledCopy* entry = &scaled.emplace(key, std::move(c)).first->second;
        EvictScaled();
        auto it = scaled.find(key);
        return it == scaled.end() ? nullptr : entry;
    }

    // Draws an axis-aligned piece of a picture with our own compositor. The destination lands on
    // the same whole pixels SDL's software renderer puts it on; false: SDL must draw it.
    bool Composite(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color c,
                   BlendMode blend)
    {
        // Truncates toward zero: a destination at 10.7 with width 5.9 covers the 5 pixels from 10
        // to 14.
        const int dx = static_cast<int>(dst.x), dy = static_cast<int>(dst.y);
        const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
        // The code below reads the texture's pixels directly, and a source reaching past the edge
        // would read outside the buffer.
        if (src.x < 0 || src.y < 0 || src.x + src.w > texture.Width() || src.y + src.h > texture.Height())
            return false;
        // Nothing would show, so the draw counts as done and is not passed on to SDL.
        if (dw <= 0 || dh <= 0 || c.a == 0)
            return true;
        void* locked = nullptr;
        int pitch = 0;
        // Unlocks on whichever return is taken, and so before Blit falls back to SDL, which
        // expects an unlocked texture. It refers to the pointer because the lock is taken later,
        // if at all.
        struct Unlock {
            SDL_Texture* t;
            void*& locked;
            ~Unlock()
            {
                if (locked)
                    SDL_UnlockTexture(t);
            }
        } unlock{tex, locked};
        // Locks at the first use and keeps the lock for the second. When both cache entries are
        // present the texture is not locked at all.
        auto withPixels = [&](auto use) {
            if (!locked && SDL_LockTexture(tex, nullptr, &locked, &pitch) != 0)
                return false;
            use(static_cast<uint32_t*>(locked), pitch / 4);
            return true;
        };
        // A size of zero cannot clash with a copy's key, because dw and dh are above 0 by now.
        // While the entry stays cached, the rectangle is not scanned again.
        const ScaledKey infoKey{texture.serial, src.x, src.y, src.w, src.h, 0, 0};
        ScaledCopy* info = Cached(infoKey, [&](ScaledCopy& out) {
            return withPixels([&](const uint32_t* px, int stride) {
                const uint32_t first = px[static_cast<size_t>(src.y) * stride + src.x];
                bool same = true;
                for (int y = src.y; y < src.y + src.h && same; ++y) {
                    const uint32_t* row = px + static_cast<size_t>(y) * stride;
                    same = std::all_of(row + src.x, row + src.x + src.w, [first](uint32_t p) { return p == first; });
                }
                out.uniform = same;
                out.colour = first;
            });
        });
        if (!info)
            return false;
        // SDL queues its draws. Earlier ones must reach the frame before the compositor writes to
        // it, or they would land on top of this picture.
        SDL_RenderFlush(device->renderer);
        const bool additive = blend == BlendMode::Additive;
        const compose::Box box{dx, dy, dx + dw, dy + dh};
        // One colour stays the same at any size, so no stretched copy is needed. The entry is read
        // before the second Cached call, which could evict it. Fill takes a straight colour, so
        // the channels are modulated without premultiplying.
        if (info->uniform) {
            const uint32_t p = info->colour;
            compose::Fill(Frame(), box, ClipBox(), Modulate((p >> 16) & 255, c.r), Modulate((p >> 8) & 255, c.g),
                          Modulate(p & 255, c.b), Modulate(p >> 24, c.a), additive);
        } else {
            const ScaledKey key{texture.serial, src.x, src.y, src.w, src.h, dw, dh};
            ScaledCopy* copy = Cached(key, [&](ScaledCopy& out) {
                return withPixels([&](uint32_t* px, int stride) {
                    out.pixels.resize(static_cast<size_t>(dw) * dh);
                    if (dw == src.w && dh == src.h) {
                        for (int y = 0; y < dh; ++y)
                            std::copy_n(px + static_cast<size_t>(src.y + y) * stride + src.x, dw,
                                        out.pixels.begin() + static_cast<ptrdiff_t>(y) * dw);
                    } else {
                        // The same bilinear stretch SDL's renderer makes per draw, made once.
                        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(px, texture.Width(), texture.Height(),
                                                                               32, stride * 4, SDL_PIXELFORMAT_ARGB8888);
                        // Wraps the output vector, so the stretch writes straight into it; freeing
                        // the surface leaves the pixels, which SDL does not own.
                        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.pixels.data(), dw, dh, 32, dw * 4,
                                                                             SDL_PIXELFORMAT_ARGB8888);
                        SDL_Rect s = src;
                        if (from && to)
                            SDL_SoftStretchLinear(from, &s, to, nullptr);
                        if (from)
                            SDL_FreeSurface(from);
                        if (to)
                            SDL_FreeSurface(to);
                    }
                    // Done once per copy. The tint is applied at the blend, so a changing tint
                    // needs no new copy.
                    compose::Premultiply(out.pixels.data(), out.pixels.size());
                });
            });
            // Either the texture could not be locked or the copy alone is larger than the cache
            // limit; SDL then draws the picture.
            if (!copy)
                return false;
            compose::Blend(Frame(), copy->pixels.data(), dw, dw, dh, dx, dy, ClipBox(), {c.r, c.g, c.b, c.a}, additive);
        }
        stats.composited++;
        return true;
    }

    ~Impl()
    {
        // Textures go while the device is still alive, so their destructors free them through SDL.
        // The headless renderer follows, then the surface it draws on. Textures still held
        // elsewhere, by a caller or a recorded draw, find alive false afterwards. A window's
        // renderer is not owned and is left alone.
        texts.clear();
        scaled.clear();
        white.reset();
        if (device->renderer && headless)
            SDL_DestroyRenderer(device->renderer);
        device->alive = false;
        if (surface)
            SDL_FreeSurface(surface);
    }

    void Submit(const std::vector<SDL_Vertex>& v, SDL_Texture* tex, BlendMode blend)
    {
        // DrawImage also arrives here with an empty list when the blitter took its pieces.
        if (v.size() < 3)
            return;
        SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        // SDL_RenderGeometry takes the blend mode from the texture, or from the renderer's draw
        // state when there is none.
        if (tex)
            SDL_SetTextureBlendMode(tex, mode);
        else
            SDL_SetRenderDrawBlendMode(device->renderer, mode);
        SDL_RenderGeometry(device->renderer, tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
        stats.drawCalls++;
        stats.triangles += static_cast<int>(v.size() / 3);
    }

    // Raw triangles in view space onto the output.
    void SubmitTriangles(const Vertex* vertices, size_t n, SDL_Texture* tex, BlendMode blend, const Affine2D& view)
    {
        scratch.clear();
        scratch.reserve(n);
        // n / 3 * 3 drops an incomplete last triangle: 8 vertices draw as 6.
        for (size_t i = 0; i < n / 3 * 3; ++i) {
            const Vertex& v = vertices[i];
            const Vec2 p = view.Apply(v.position);
            scratch.push_back({{p.x, p.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
        }
        Submit(scratch, tex, blend);
    }

    // An axis-aligned textured rectangle as one copy: the software renderer blits these far
    // faster than it fills triangles, and most of a frame (backgrounds, panels, tiles) is such.
    void Blit(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color c,
              BlendMode blend)
    {
        // Composite returns false before it has written to the frame, so the SDL copy below can
        // draw the whole piece.
        if (Composites() && Composite(texture, tex, src, dst, c, blend)) {
            stats.drawCalls++;
            stats.triangles += 2;
            return;
        }
        SDL_SetTextureBlendMode(tex, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(device->renderer, tex, &src, &dst);
        // The mods are state of the texture, which other draws share, so they are put back to
        // neutral.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        stats.drawCalls++;
        stats.triangles += 2;
    }

    void ApplyClip()
    {
        if (clips.empty())
            SDL_RenderSetClipRect(device->renderer, nullptr);
        else
            SDL_RenderSetClipRect(device->renderer, &clips.back());
    }

    // Drops the oldest texts until both count and bytes fit. The newest may go too if it alone is
    // too large, so callers of TextRaster hold their own reference across this call.
    void EvictTexts()
    {
        while (!lru.empty() && (texts.size() > maxTexts || textBytes > maxTextBytes)) {
            auto it = texts.find(lru.front());
            if (it != texts.end()) {
                textBytes -= it->second.bytes;
                texts.erase(it);
            }
            lru.pop_front();
        }
    }
};

Renderer::Renderer(std::unique_ptr<Impl> i) : impl(std::move(i))
{
    gCurrent = this;
    SDL_SetRenderDrawBlendMode(impl->device->renderer, SDL_BLENDMODE_BLEND);
    const uint8_t px[4] = {255, 255, 255, 255};
    impl->white = CreateTexture(1, 1, px, "white");
    RefitIfNeeded();
}

Renderer::~Renderer()
{
    // The world's frame hook holds this pointer, so it has to go before the object does.
    Detach();
    if (gCurrent == this)
        gCurrent = nullptr;
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Renderer* sdlRenderer)
{
    if (!sdlRenderer)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->device->renderer = sdlRenderer;
    SDL_RendererInfo info{};
    // If the query fails the renderer counts as a hardware one, and SDL does the drawing.
    if (SDL_GetRendererInfo(sdlRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        impl->software = true;
        impl->window = SDL_RenderGetWindow(sdlRenderer);
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::CreateHeadless(int width, int height)
{
    auto impl = std::make_unique<Impl>();
    impl->headless = true;
    impl->software = true;
    // ARGB8888 is the software renderer's own format: its blits and blends take the fast paths.
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) {
        Log::Error(std::string("cannot create the headless frame: ") + SDL_GetError());
        return nullptr;
    }
    impl->device->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->device->renderer) {
        Log::Error(std::string("cannot create the software renderer: ") + SDL_GetError());
        // The surface already belongs to impl, whose destructor frees it on this return.
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer* Renderer::Current() { return gCurrent; }

bool Renderer::Headless() const { return impl->headless; }

// --- textures ---

namespace {
// Greys an ARGB8888 surface in place, keeping each pixel's alpha.
void Desaturate(SDL_Surface* argb)
{
    if (SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) != 0)
        return;
    for (int y = 0; y < argb->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const uint32_t p = row[x];
            // Weighted brightness: pure green (0, 255, 0) gives 150.45, which rounds to 150. The
            // weights add up to 1, and the min keeps a rounding error on white from spilling into
            // the next channel.
            const float l = 0.3f * static_cast<float>((p >> 16) & 255) + 0.59f * static_cast<float>((p >> 8) & 255) +
                            0.11f * static_cast<float>(p & 255);
            const uint32_t g = std::min<uint32_t>(255, static_cast<uint32_t>(l + 0.5f));
            row[x] = (p & 0xff000000u) | (g << 16) | (g << 8) | g;
        }
    }
    if (SDL_MUSTLOCK(argb))
        SDL_UnlockSurface(argb);
}
}  // namespace

TextureRef Renderer::LoadTexture(const uint8_t* data, size_t size, const std::string& name, std::string* error,
                                 PictureFilter filter)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "cannot decode picture '" + name + "': " + why;
        return TextureRef();
    };
    if (!data || size == 0)
        return fail("no bytes");
    // Checked whole first: the image library may never return from a cut-off picture.
    std::string why;
    if (!mediacheck::CheckPicture(data, size, why))
        return fail(why);
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes IMG_Load_RW close the stream, on failure too, so rw is not freed here.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s)
        return fail(IMG_GetError());
    // Desaturate and the compositor read 32-bit ARGB, whatever format the picture was decoded to.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!rgba)
        return fail(SDL_GetError());
    if (filter == PictureFilter::Grayscale)
        Desaturate(rgba);
    SDL_Texture* t = impl->Upload(rgba);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    if (!t)
        return fail(SDL_GetError());
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return TextureRef(new Texture(impl->device, t, w, h, name));
}

TextureRef Renderer::CreateTexture(int width, int height, const uint8_t* rgba, const std::string& name)
{
    if (width <= 0 || height <= 0 || !rgba)
        return nullptr;
    // Wraps the caller's bytes without copying; the const_cast is for SDL's signature, and the
    // pixels are only read. The conversion copies them, so the caller's buffer can go once this
    // returns.
    SDL_Surface* wrapped = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* s = wrapped ? SDL_ConvertSurfaceFormat(wrapped, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (wrapped)
        SDL_FreeSurface(wrapped);
    if (!s)
        return nullptr;
    SDL_Texture* t = impl->Upload(s);
    SDL_FreeSurface(s);
    if (!t)
        return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return TextureRef(new Texture(impl->device, t, width, height, name));
}

const TextureRef& Renderer::WhiteTexture() { return impl->white; }

// --- view ---

Vec2 Renderer::OutputSize() const
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl->device->renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::SetDesignSize(Vec2 size)
{
    // At least 1 on both sides, because RefitIfNeeded divides by them.
    designSize = {std::max(1.0f, size.x), std::max(1.0f, size.y)};
    fitView = true;
    // Forgets the size last fitted for; otherwise RefitIfNeeded would see an unchanged output and
    // keep the old scale.
    fittedFor = {};
    RefitIfNeeded();
}

void Renderer::SetViewTransform(const Affine2D& viewToOutput)
{
    // Switches the automatic fitting off until SetDesignSize is called again.
    fitView = false;
    view = viewToOutput;
}

// Recomputes only when the output's size has changed, so draw methods can call it freely. The
// design is scaled evenly and centred: an output of 1080 × 1920 with a design of 540 × 1200 gives
// s = min(2, 1.6) = 1.6, a left margin of (1080 − 864) / 2 = 108 and none at the top.
void Renderer::RefitIfNeeded()
{
    if (!fitView)
        return;
    Vec2 out = OutputSize();
    if (out == fittedFor)
        return;
    fittedFor = out;
    const float s = std::min(out.x / designSize.x, out.y / designSize.y);
    view = Affine2D::Translate({(out.x - designSize.x * s) * 0.5f, (out.y - designSize.y * s) * 0.5f}) *
           Affine2D::Scale({s, s});
}

// --- drawing ---

namespace {
SDL_Vertex V(const Affine2D& m, Vec2 p, SDL_Color c, Vec2 uv)
{
    Vec2 q = m.Apply(p);
    return {{q.x, q.y}, c, {uv.x, uv.y}};
}

// Appends a quad (two triangles) from local rect r with uv rect [u0,u1]×[v0,v1].
void Quad(std::vector<SDL_Vertex>& out, const Affine2D& m, float x0, float y0, float x1, float y1, float u0,
          float v0, float u1, float v1, SDL_Color c)
{
    // Empty pieces add no vertices, such as the border of a sliced picture whose width is 0.
    if (x1 <= x0 || y1 <= y0)
        return;
    SDL_Vertex a = V(m, {x0, y0}, c, {u0, v0}), b = V(m, {x1, y0}, c, {u1, v0});
    SDL_Vertex d = V(m, {x1, y1}, c, {u1, v1}), e = V(m, {x0, y1}, c, {u0, v1});
    out.insert(out.end(), {a, b, d, a, d, e});
}

// The point where a ray from the centre of [0,1]² at angle `ang` (radians, 0 = +x, y down,
// increasing clockwise on screen) leaves the unit box around centre c.
Vec2 RayToBox(Vec2 c, float ang)
{
    // Takes the nearest edge in the direction of travel. Components below 1e-6 are ignored because
    // cos(π/2) is not exactly 0 in floats: going straight up from the corner (0, 1), a dx of about
    // −4e-8 would give t = 0 and stop the ray at its start instead of at (0, 0).
    const float dx = std::cos(ang), dy = std::sin(ang);
    float t = 1e9f;
    if (dx > 1e-6f)
        t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-6f)
        t = std::min(t, -c.x / dx);
    if (dy > 1e-6f)
        t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-6f)
        t = std::min(t, -c.y / dy);
    return {std::clamp(c.x + dx * t, 0.0f, 1.0f), std::clamp(c.y + dy * t, 0.0f, 1.0f)};
}
}  // namespace

// Splits a picture into pieces (the whole, nine slices, a cut strip or a fan of triangles) and
// sends them to the blitter or the vertex list. During recording it stores its arguments instead,
// and the replay calls it again with them.
void Renderer::DrawImage(const Texture& texture, const Rect& dest, const Affine2D& m, const ImageDraw& how)
{
    SDL_Texture* tex = texture.Native();
    if (!tex || dest.w <= 0 || dest.h <= 0)
        return;
    RefitIfNeeded();
    const Affine2D mm = view * m;
    if (impl->recording) {
        // The command may run after the caller has dropped the texture, so it needs an owning
        // reference. A texture not held by a shared_ptr cannot give one and is not drawn.
        auto keep = texture.weak_from_this().lock();
        if (!keep)
            return;
        // The leading 1 marks an image; FillRect uses 2 and DrawTriangles 6, to keep equal
        // arguments of different draws apart. A new ImageDraw field that affects the pixels has to
        // be added here, or changing it would cause no redraw.
        Hasher h;
        h.Add(1, texture.serial, dest, m, how.source, how.tint, how.fill.method, how.fill.origin, how.fill.amount,
              how.fill.clockwise, how.sliceLeft, how.sliceTop, how.sliceRight, how.sliceBottom, how.flipX, how.flipY,
              how.blend);
        const Rect d = dest;
        impl->Record(h, view, Impl::BoundsOf({{d.x, d.y}, {d.x + d.w, d.y}, {d.x, d.y + d.h}, {d.x + d.w, d.y + d.h}}, mm),
                     [this, keep, d, m, how] { DrawImage(*keep, d, m, how); });
        return;
    }
    const SDL_Color col = ToSdl(how.tint);
    const float tw = static_cast<float>(texture.Width()), th = static_cast<float>(texture.Height());
    Rect src = how.source;
    if (src.w <= 0 || src.h <= 0)
        src = {0, 0, tw, th};
    float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
    if (how.flipX)
        std::swap(u0, u1);
    if (how.flipY)
        std::swap(v0, v1);
    auto& out = impl->scratch;
    out.clear();
    const float amount = std::clamp(how.fill.amount, 0.0f, 1.0f);
    const float x0 = dest.x, y0 = dest.y, x1 = dest.x + dest.w, y1 = dest.y + dest.h;

    // Unrotated, unflipped placements go through the blitter; anything else is triangles.
    const bool axisAligned = std::fabs(mm.b) < 1e-6f && std::fabs(mm.c) < 1e-6f && mm.a > 0 && mm.d > 0;
    auto emit = [&](float qx0, float qy0, float qx1, float qy1, float qu0, float qv0, float qu1, float qv1) {
        if (axisAligned && qu0 <= qu1 && qv0 <= qv1) {
            if (qx1 <= qx0 || qy1 <= qy0)
                return;
            const Vec2 p0 = mm.Apply({qx0, qy0}), p1 = mm.Apply({qx1, qy1});
            // Back from texture fractions to whole texels. A strip under half a texel rounds to
            // nothing and is skipped: 1% of a 20-texel picture is 0.2.
            const SDL_Rect srcRect{static_cast<int>(std::lround(qu0 * tw)), static_cast<int>(std::lround(qv0 * th)),
                                   static_cast<int>(std::lround((qu1 - qu0) * tw)),
                                   static_cast<int>(std::lround((qv1 - qv0) * th))};
            if (srcRect.w <= 0 || srcRect.h <= 0)
                return;
            impl->Blit(texture, tex, srcRect, SDL_FRect{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y}, col, how.blend);
            return;
        }
        Quad(out, mm, qx0, qy0, qx1, qy1, qu0, qv0, qu1, qv1, col);
    };

    switch (how.fill.method) {
    case FillMethod::None: {
        const bool sliced = how.sliceLeft > 0 || how.sliceTop > 0 || how.sliceRight > 0 || how.sliceBottom > 0;
        if (!sliced) {
            emit(x0, y0, x1, y1, u0, v0, u1, v1);
            break;
        }
        // Borders keep their source size unless the box is too small for both, then shrink evenly.
        float l = how.sliceLeft, r = how.sliceRight, t = how.sliceTop, b = how.sliceBottom;
        // Borders of 30 + 30 in a box 40 wide get k = 40 / 60, so both shrink to about 20 and the
        // middle column closes up.
        if (l + r > dest.w) {
            const float k = dest.w / (l + r);
            l *= k;
            r *= k;
        }
        if (t + b > dest.h) {
            const float k = dest.h / (t + b);
            t *= k;
            b *= k;
        }
        const float xs[4] = {x0, x0 + l, x1 - r, x1};
        const float ys[4] = {y0, y0 + t, y1 - b, y1};
        // Texture fraction per source pixel, negative for a flipped picture, so borders are still
        // measured inwards. The unshrunk slice sizes are used: a shrunk border squeezes its source
        // and does not crop it.
        const float du = (u1 - u0) / src.w, dv = (v1 - v0) / src.h;
        const float us[4] = {u0, u0 + how.sliceLeft * du, u1 - how.sliceRight * du, u1};
        const float vs[4] = {v0, v0 + how.sliceTop * dv, v1 - how.sliceBottom * dv, v1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                emit(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
        break;
    }
    case FillMethod::Horizontal: {
        // At amount 0.25 a box 200 wide shows 50 of its width and the matching quarter of the
        // source, so the picture is cut, not squeezed. Origin 1 keeps the right end, other values
        // the left.
        const float cut = dest.w * amount, ucut = (u1 - u0) * amount;
        if (how.fill.origin == 1)
            emit(x1 - cut, y0, x1, y1, u1 - ucut, v0, u1, v1);
        else
            emit(x0, y0, x0 + cut, y1, u0, v0, u0 + ucut, v1);
        break;
    }
    case FillMethod::Vertical: {
        // The same cut on the height: origin 1 keeps the bottom, other values the top.
        const float cut = dest.h * amount, vcut = (v1 - v0) * amount;
        if (how.fill.origin == 1)
            emit(x0, y1 - cut, x1, y1, u0, v1 - vcut, u1, v1);
        else
            emit(x0, y0, x1, y0 + cut, u0, v0, u1, v0 + vcut);
        break;
    }
    case FillMethod::Radial90:
    case FillMethod::Radial180:
    case FillMethod::Radial360: {
        if (amount <= 0)
            break;
        // Work in the unit box (y down), then map to dest and uv. Angles: 0 = right, clockwise.
        Vec2 centre{0.5f, 0.5f};
        float start = 0, span = 2 * kPi;
        // Brings any origin into the tables' range 0…3: −1 % 4 is −1 in C++, and becomes 3 here.
        const int o = ((how.fill.origin % 4) + 4) % 4;
        if (how.fill.method == FillMethod::Radial360) {
            const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // top, right, bottom, left
            start = starts[o];
        } else if (how.fill.method == FillMethod::Radial180) {
            const Vec2 centres[4] = {{0.5f, 1}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}};  // bottom, left, top, right
            const float starts[4] = {kPi, -kPi / 2, 0, kPi / 2};
            centre = centres[o];
            start = starts[o];
            span = kPi;
        } else {
            const Vec2 centres[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};  // bottom-left, top-left, top-right, bottom-right
            const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
            centre = centres[o];
            start = starts[o];
            span = kPi / 2;
        }
        float dir = 1;
        if (!how.fill.clockwise) {
            // Anticlockwise sweeps from the other end of the same span.
            start = start + span;
            dir = -1;
        }
        const float sweep = span * amount;
        // Sample the boundary at the box corners crossed and at the two ends.
        std::vector<float> angles{0.0f};
        // The fan needs a vertex at a corner the sweep passes, or the straight edge between two
        // samples would cut that corner off.
        const Vec2 corners[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        for (Vec2 cp : corners) {
            // Radial90 has its centre on a corner, which has no direction from itself.
            if (cp == centre)
                continue;
            float a = std::atan2(cp.y - centre.y, cp.x - centre.x);
            float rel = (a - start) * dir;
            // atan2 answers in −π…π; this turns the angle into one measured from the start in the
            // sweep's direction.
            while (rel < 0)
                rel += 2 * kPi;
            while (rel >= 2 * kPi)
                rel -= 2 * kPi;
            // Corners at either end are covered by the end samples. A clockwise Radial360 from the
            // top at amount 0.25 sweeps π/2: the top-right corner at π/4 is kept, the others at
            // 3π/4 and beyond are not, so the angles 0, π/4, π/2 give two triangles.
            if (rel > 1e-5f && rel < sweep - 1e-5f)
                angles.push_back(rel);
        }
        angles.push_back(sweep);
        std::sort(angles.begin(), angles.end());
        auto map = [&](Vec2 p) {
            Vec2 local{x0 + p.x * dest.w, y0 + p.y * dest.h};
            Vec2 uv{u0 + (u1 - u0) * p.x, v0 + (v1 - v0) * p.y};
            return V(mm, local, col, uv);
        };
        const SDL_Vertex c = map(centre);
        for (size_t i = 0; i + 1 < angles.size(); ++i) {
            Vec2 p = RayToBox(centre, start + dir * angles[i]);
            Vec2 q = RayToBox(centre, start + dir * angles[i + 1]);
            out.insert(out.end(), {c, map(p), map(q)});
        }
        break;
    }
    }
    impl->Submit(out, tex, how.blend);
}

void Renderer::FillRect(const Rect& r, const Affine2D& m, Color color)
{
    RefitIfNeeded();
    const Affine2D mm = view * m;
    if (impl->recording) {
        Hasher h;
        h.Add(2, r, m, color);
        impl->Record(h, view, Impl::BoundsOf({{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}}, mm),
                     [this, r, m, color] { FillRect(r, m, color); });
        return;
    }
    if (impl->Composites() && std::fabs(mm.b) < 1e-6f && std::fabs(mm.c) < 1e-6f && mm.a > 0 && mm.d > 0) {
        // Tested before the size is rounded, since max(1, …) would turn an empty rectangle into
        // one pixel.
        if (r.w <= 0 || r.h <= 0)
            return;
        // The whole pixels SDL's software renderer fills for a rectangle.
        const Vec2 p0 = mm.Apply({r.x, r.y}), p1 = mm.Apply({r.x + r.w, r.y + r.h});
        const int x = static_cast<int>(p0.x), y = static_cast<int>(p0.y);
        const int w = std::max(1, static_cast<int>(p1.x - p0.x)), h = std::max(1, static_cast<int>(p1.y - p0.y));
        const SDL_Color c = ToSdl(color);
        SDL_RenderFlush(impl->device->renderer);
        compose::Fill(impl->Frame(), {x, y, x + w, y + h}, impl->ClipBox(), c.r, c.g, c.b, c.a, false);
        impl->stats.drawCalls++;
        impl->stats.composited++;
        return;
    }
    auto& out = impl->scratch;
    out.clear();
    Quad(out, view * m, r.x, r.y, r.x + r.w, r.y + r.h, 0, 0, 1, 1, ToSdl(color));
    impl->Submit(out, nullptr, BlendMode::Alpha);
}

// The shapes' geometry lives in Shapes.cpp; here they are recorded and drawn.
void Renderer::DrawShape(const Shape& shape, const Affine2D& m, Color color, const std::vector<Vec2>* outline)
{
    RefitIfNeeded();
    const Affine2D mm = view * m;
    if (impl->recording) {
        Hasher h;
        h.Add(static_cast<int>(shape.kind), shape, m, color);
        if (outline)
            h.Bytes(outline->data(), outline->size() * sizeof(Vec2));
        const auto e = shapes::Extent(shape);
        // The command keeps its own copy of the outline, because the caller's list may be gone at
        // the replay.
        impl->Record(h, view, Impl::BoundsOf({e[0], e[1], e[2], e[3]}, mm),
                     [this, shape, m, color, keep = outline ? *outline : std::vector<Vec2>{}] {
                         DrawShape(shape, m, color, &keep);
                     });
        return;
    }
    shapes::MaskKey key;
    int x = 0, y = 0;
    std::vector<int>& corners = impl->shapeCorners;
    // KeyOf decides whether the placed shape can use a cached coverage mask and fills in its key
    // and pixel position; otherwise the shape becomes triangles. The colour is applied afterwards,
    // so one mask serves several colours.
    if (impl->Composites() && impl->shapeMasksOn && shapes::KeyOf(shape, mm, key, x, y, outline, corners)) {
        const SDL_Color c = ToSdl(color);
        SDL_RenderFlush(impl->device->renderer);
        shapes::Composite(impl->Frame(), impl->shapeMasks.Get(key, corners), x, y, impl->ClipBox(),
                          {c.r, c.g, c.b, c.a});
        impl->stats.drawCalls++;
        impl->stats.composited++;
        return;
    }
    std::vector<Vec2> tris;
    // Placed with mm already, so the points go to SDL without another transform.
    shapes::Triangles(shape, mm, tris, outline);
    const SDL_Color c = ToSdl(color);
    auto& out = impl->scratch;
    out.clear();
    for (Vec2 p : tris)
        out.push_back({{p.x, p.y}, c, {0, 0}});
    impl->Submit(out, nullptr, BlendMode::Alpha);
}

namespace {
// The box the vertices span (non-empty list).
Rect Extent(const std::vector<Vertex>& vertices)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vertex& v : vertices) {
        const float x = v.position.x, y = v.position.y;
        x0 = x < x0 ? x : x0;
        y0 = y < y0 ? y : y0;
        x1 = x > x1 ? x : x1;
        y1 = y > y1 ? y : y1;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

void Renderer::DrawTriangles(const std::vector<Vertex>& vertices, const Texture* texture, BlendMode blend)
{
    RefitIfNeeded();
    SDL_Texture* tex = texture ? texture->Native() : nullptr;
    // A texture whose renderer is gone must not pass on as null, which would draw the triangles
    // untextured.
    if (texture && !tex)
        return;
    if (!impl->recording) {
        impl->SubmitTriangles(vertices.data(), vertices.size(), tex, blend, view);
        return;
    }
    std::shared_ptr<const Texture> keep = texture ? texture->weak_from_this().lock() : nullptr;
    if ((texture && !keep) || vertices.empty())
        return;
    Hasher h;
    h.Add(6, texture ? texture->serial : 0, blend);
    h.Bytes(vertices.data(), vertices.size() * sizeof(Vertex));
    const Rect box = Extent(vertices);
    const float x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    // The vertices wait for the replay in the frame's own store: no list copied per draw.
    auto& store = impl->recordedVertices;
    // The command keeps an offset, not a pointer, because later draws append to the store and may
    // move it. Store and commands are cleared together when a recording starts.
    const size_t first = store.size(), n = vertices.size();
    store.insert(store.end(), vertices.begin(), vertices.end());
    impl->Record(h, view, Impl::BoundsOf({{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}, view),
                 [this, keep, first, n, blend] {
                     SDL_Texture* t = keep ? keep->Native() : nullptr;
                     if (!keep || t)
                         impl->SubmitTriangles(impl->recordedVertices.data() + first, n, t, blend, view);
                 });
}

// --- clipping ---

void Renderer::PushClip(const Rect& r, const Affine2D& m)
{
    RefitIfNeeded();
    const Affine2D mm = view * m;
    // SDL clips to upright rectangles, so the four placed corners are boxed. Under a rotation the
    // clip is therefore wider than the rectangle itself.
    Vec2 p[4] = {mm.Apply({r.x, r.y}), mm.Apply({r.x + r.w, r.y}), mm.Apply({r.x + r.w, r.y + r.h}),
                 mm.Apply({r.x, r.y + r.h})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // Rounded outwards, so partly covered pixels stay inside: 10.3 to 20.2 keeps pixels 10 to 20.
    SDL_Rect box{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)), 0, 0};
    box.w = std::max(0, static_cast<int>(std::ceil(maxX)) - box.x);
    box.h = std::max(0, static_cast<int>(std::ceil(maxY)) - box.y);
    if (!impl->clips.empty()) {
        SDL_Rect out{};
        if (!SDL_IntersectRect(&box, &impl->clips.back(), &out))
            out = {impl->clips.back().x, impl->clips.back().y, 0, 0};
        box = out;
    }
    // SDL treats an empty clip rectangle as "no clipping": keep one pixel outside the output instead.
    if (box.w <= 0 || box.h <= 0)
        box = {-10, -10, 1, 1};
    impl->clips.push_back(box);
    impl->ApplyClip();
}

void Renderer::PopClip()
{
    if (impl->clips.empty()) {
        Log::Warning("renderer: PopClip without PushClip");
        return;
    }
    impl->clips.pop_back();
    impl->ApplyClip();
}

size_t Renderer::ClipDepth() const { return impl->clips.size(); }

// --- text ---

TextMetrics Renderer::MeasureText(const std::string& utf8, const TextStyle& style) const
{
    return engine::MeasureText(utf8, style);
}

namespace {
// Renders a laid-out text block into one RGBA surface at pixel size px.
SDL_Surface* RasteriseText(const std::string& utf8, const TextStyle& st, int px, float scale)
{
    TTF_Font* font = Fonts::Get(st.font, px, st.bold, st.italic, st.underline);
    if (!font)
        return nullptr;
    // At least one pixel, so a thin outline does not vanish on small text: 0.3 at scale 1 would
    // round to 0.
    const int outline = st.outline > 0 ? std::max(1, static_cast<int>(std::lround(st.outline * scale))) : 0;
    TTF_Font* outlineFont = outline > 0 ? Fonts::Get(st.font, px, st.bold, st.italic, st.underline, outline) : nullptr;
    // The outline takes room on both sides, so it is subtracted before wrapping: width 200 with
    // outline 2 at scale 2 wraps at 392 pixels, and 4 pixels on either side bring it back to 400.
    const float wrap = st.wrapWidth > 0 ? std::max(1.0f, (st.wrapWidth - 2 * std::max(0.0f, st.outline)) * scale) : 0;
    auto lines = LayoutLines(font, utf8, wrap);
    const int skip = TTF_FontLineSkip(font);
    const int spacing = static_cast<int>(std::lround(st.lineSpacing * scale));
    int maxW = 0;
    for (auto& l : lines)
        maxW = std::max(maxW, static_cast<int>(std::ceil(l.width)));
    const int n = static_cast<int>(lines.size());
    const int w = std::max(1, maxW + 2 * outline);
    // Two lines with skip 30, spacing 4 and outline 2 need 60 + 4 + 4 = 68: spacing lies between
    // lines, the outline around the block.
    const int h = std::max(1, n * skip + (n - 1) * spacing + 2 * outline);
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block)
        return nullptr;
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 0));
    const SDL_Color fill = ToSdl(st.color);
    const SDL_Color edge = ToSdl(st.outlineColor);
    for (int i = 0; i < n; ++i) {
        // An empty line draws nothing but keeps its height, since y counts from i.
        if (lines[i].text.empty())
            continue;
        const int lw = static_cast<int>(std::ceil(lines[i].width));
        int x = outline;
        if (st.align == TextAlign::Center)
            x += (maxW - lw) / 2;
        else if (st.align == TextAlign::Right)
            x += maxW - lw;
        const int y = outline + i * (skip + spacing);
        // The outline goes down first and the fill over it. Its glyphs reach further out by the
        // outline's width, hence the shifted position.
        if (outlineFont) {
            if (SDL_Surface* o = TTF_RenderUTF8_Blended(outlineFont, lines[i].text.c_str(), edge)) {
                SDL_Rect at{x - outline, y - outline, o->w, o->h};
                SDL_SetSurfaceBlendMode(o, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(o, nullptr, block, &at);
                SDL_FreeSurface(o);
            }
        }
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].text.c_str(), fill)) {
            SDL_Rect at{x, y, s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(s, nullptr, block, &at);
            SDL_FreeSurface(s);
        }
    }
    return block;
}
}  // namespace

// Finds or makes the texture of a text and reports its raster scale. It does not evict, so the
// cache may exceed its limits until the caller runs EvictTexts. Callers must have checked
// style.size > 0, which the division below needs. On failure it returns null and caches nothing.
TextureRef Renderer::TextRaster(const std::string& utf8, const TextStyle& style, const Affine2D& m, float& scale)
{
    RefitIfNeeded();
    const Affine2D mm = view * m;
    // Rasterise at the size the text lands at on the output, so it stays crisp when scaled.
    const float s = std::max(0.05f, mm.UniformScale());
    const int px = std::max(1, static_cast<int>(std::lround(style.size * s)));
    TextKey key{utf8, style, px};
    if (impl->fontGeneration != Fonts::Generation()) {
        // A font name now draws other glyphs (another face): texts drawn before are stale.
        ClearTextCache();
        impl->fontGeneration = Fonts::Generation();
    }
    CachedText* entry = nullptr;
    if (auto it = impl->texts.find(key); it != impl->texts.end()) {
        entry = &it->second;
        impl->lru.splice(impl->lru.end(), impl->lru, entry->lru);
        impl->stats.textCacheHits++;
    } else {
        impl->stats.textCacheMisses++;
        // The raster's true scale after rounding: size 20 under a view scale of 1.33 gives 26.6,
        // so px = 27 and a scale of 1.35. DrawText divides by it to get the local size back.
        const float rasterScale = static_cast<float>(px) / style.size;
        SDL_Surface* surf = RasteriseText(utf8, style, px, rasterScale);
        if (!surf)
            return nullptr;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surf);
        if (!argb)
            return nullptr;
        SDL_Texture* t = impl->Upload(argb);
        const int w = argb->w, h = argb->h;
        SDL_FreeSurface(argb);
        if (!t)
            return nullptr;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        CachedText c;
        c.texture = TextureRef(new Texture(impl->device, t, w, h, "text"));
        c.scale = rasterScale;
        c.bytes = static_cast<size_t>(w) * h * 4;
        impl->lru.push_back(key);
        c.lru = std::prev(impl->lru.end());
        impl->textBytes += c.bytes;
        entry = &impl->texts.emplace(key, std::move(c)).first->second;
    }
    scale = entry->scale;
    return entry->texture;
}

void Renderer::PrepareText(const std::string& utf8, const TextStyle& style, const Affine2D& m)
{
    if (utf8.empty() || style.size <= 0)
        return;
    float scale = 1;
    // The result is dropped; a later DrawText with the same text, style and pixel size finds the
    // raster in the cache.
    TextRaster(utf8, style, m, scale);
    impl->EvictTexts();
}

void Renderer::DrawText(const std::string& utf8, const TextStyle& style, const Rect& box, const Affine2D& m,
                        Color tint)
{
    if (utf8.empty() || style.size <= 0)
        return;
    float scale = 1;
    // Keep a reference: eviction below may drop the entry.
    TextureRef tex = TextRaster(utf8, style, m, scale);
    if (!tex)
        return;
    // Back from raster pixels to local units: 270 wide at scale 1.35 is 200.
    const float w = tex->Width() / scale, h = tex->Height() / scale;
    float x = box.x, y = box.y;
    // A centred text wider than its box spills over on both sides: box 100 and text 140 give an
    // offset of −20.
    if (style.align == TextAlign::Center)
        x += (box.w - w) * 0.5f;
    else if (style.align == TextAlign::Right)
        x += box.w - w;
    if (style.vAlign == TextVAlign::Middle)
        y += (box.h - h) * 0.5f;
    else if (style.vAlign == TextVAlign::Bottom)
        y += box.h - h;
    // Can run before the draw because tex holds the texture, and a recorded draw takes a reference
    // of its own.
    impl->EvictTexts();
    ImageDraw how;
    how.tint = tint;
    // DrawImage applies the view again; hand it the local placement.
    DrawImage(*tex, {x, y, w, h}, m, how);
}

void Renderer::SetTextCacheLimit(size_t maxEntries, size_t maxBytes)
{
    impl->maxTexts = std::max<size_t>(1, maxEntries);
    impl->maxTextBytes = maxBytes;
    impl->EvictTexts();
}

void Renderer::ClearTextCache()
{
    impl->texts.clear();
    impl->lru.clear();
    impl->textBytes = 0;
}

// --- frame ---

int Renderer::AddLayer(int order, std::function<void(Renderer&)> draw)
{
    const int id = impl->nextLayerId++;
    auto& ls = impl->layers;
    // upper_bound puts the layer after those of equal order, so the one added later is drawn later
    // and on top.
    auto pos = std::upper_bound(ls.begin(), ls.end(), order, [](int o, const Impl::Layer& l) { return o < l.order; });
    ls.insert(pos, {id, order, std::move(draw)});
    return id;
}

void Renderer::RemoveLayer(int id)
{
    std::erase_if(impl->layers, [id](const Impl::Layer& l) { return l.id == id; });
}

void Renderer::Attach(World& world)
{
    // Without this an earlier hook would go on drawing as well.
    Detach();
    impl->world = &world;
    impl->hookId = world.AddFrameHook(FramePhase::Render, [this] {
        const long frame = static_cast<long>(impl->world->clock().FrameCount());
        bool capture = false;
        for (auto& c : impl->captures)
            capture |= c.frame == frame;
        // A capture forces a draw even when frames are otherwise skipped.
        if (!drawEveryFrame && !capture)
            return;
        RenderFrame();
        for (auto it = impl->captures.begin(); it != impl->captures.end();) {
            if (it->frame == frame) {
                std::string err;
                if (SavePng(it->path, &err))
                    Log::Info("screenshot of frame " + std::to_string(frame) + " written to " + it->path);
                else
                    Log::Error(err);
                // Removed on failure too, since the frame has passed and a retry could not show
                // it.
                it = impl->captures.erase(it);
            } else {
                ++it;
            }
        }
    });
}

void Renderer::Detach()
{
    // The world is called only while World::HasCurrent() reports one; otherwise the stored pointer
    // is merely forgotten.
    if (impl->world && impl->hookId && World::HasCurrent())
        impl->world->RemoveFrameHook(impl->hookId);
    impl->world = nullptr;
    impl->hookId = 0;
}

void Renderer::CaptureAtFrame(long frame, std::string pngPath) { impl->captures.push_back({frame, std::move(pngPath)}); }

void Renderer::RenderFrame()
{
    Fonts::Trim();
    RefitIfNeeded();
    impl->stats.drawCalls = 0;
    impl->stats.triangles = 0;
    impl->stats.composited = 0;
    impl->stats.dirtyRegions = 0;
    // A clip pushed outside a frame must not crop this one.
    impl->clips.clear();
    impl->ApplyClip();
    if (impl->retained && impl->Composites()) {
        RenderRetained();
        return;
    }
    // This path draws straight to the frame and leaves the history behind, so a later retained
    // frame cannot build on it.
    impl->wholeNext = true;
    {
        const Vec2 out = OutputSize();
        impl->stats.redrawnPixels = static_cast<long>(out.x) * static_cast<long>(out.y);
    }
    const SDL_Color c = ToSdl(clearColor);
    SDL_SetRenderDrawColor(impl->device->renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(impl->device->renderer);
    // A layer may add or remove layers while drawing: walk a copy.
    auto layers = impl->layers;
    for (auto& l : layers)
        l.draw(*this);
    if (!impl->clips.empty()) {
        Log::Warning("renderer: " + std::to_string(impl->clips.size()) + " clip(s) left pushed at the end of a frame");
        impl->clips.clear();
        impl->ApplyClip();
    }
    if (impl->headless)
        SDL_RenderFlush(impl->device->renderer);
}

// Records the layers, asks the history which regions differ from the last frame and redraws those.
// Commands before index below form the static layer, whose pixels are kept and restored; the rest
// are replayed over it. Composites() must be true, which RenderFrame checks.
void Renderer::RenderRetained()
{
    Impl& im = *impl;
    retained::Frame& history = im.history;
    history.commands.clear();
    im.recordedVertices.clear();
    im.recording = true;
    auto layers = im.layers;
    for (auto& l : layers)
        l.draw(*this);
    im.recording = false;
    if (!im.clips.empty()) {
        Log::Warning("renderer: " + std::to_string(im.clips.size()) + " clip(s) left pushed at the end of a frame");
        im.clips.clear();
    }
    SDL_Surface* target = im.Target();
    const int w = target->w, h = target->h;
    // Partial redraws need a frame that still holds the last result at the same size and clear
    // colour; otherwise the whole of it is redrawn.
    const bool whole = im.wholeNext || w != im.lastW || h != im.lastH || !(clearColor == im.lastClear);
    const auto regions = history.DirtyRegions(w, h, whole);
    const size_t below = history.StaticDraws();
    SDL_RenderFlush(im.device->renderer);
    const SDL_Color cc = ToSdl(clearColor);
    long pixels = 0, restored = 0;
    // Replays the commands from index from up to, not including, to inside one region. Clipping to
    // the region keeps a draw that crosses its border off pixels that are not being rebuilt. The
    // recorded order is kept, since blending depends on it.
    auto replay = [&](const compose::Box& r, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const retained::Command& c = history.commands[i];
            const compose::Box in = c.clip.Intersect(r);
            if (c.bounds.Intersect(r).Empty() || in.Empty())
                continue;
            // Set directly and not through PushClip: the recorded clip is already in output pixels
            // and includes its outer clips.
            im.clips.assign(1, SDL_Rect{in.x0, in.y0, in.x1 - in.x0, in.y1 - in.y0});
            im.ApplyClip();
            c.draw();
        }
    };
    for (const compose::Box& r : regions) {
        const long area = static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
        pixels += area;
        if (history.StaticLayerHolds(r)) {
            // What lies under the draws that changed is kept: start from it.
            history.RestoreStaticLayer(im.Frame(), r);
            restored += area;
        } else {
            // Cleared first, because blending over last frame's pixels would add the draws a
            // second time.
            compose::Fill(im.Frame(), r, r, cc.r, cc.g, cc.b, 255, false);
            if (below > 0) {
                replay(r, 0, below);
                // KeepStaticLayer reads the frame, so SDL's queued draws must be in it by now, and
                // the changing draws not yet.
                SDL_RenderFlush(im.device->renderer);
                history.KeepStaticLayer(im.Frame(), r);
            }
        }
        replay(r, below, history.commands.size());
    }
    im.clips.clear();
    im.ApplyClip();
    SDL_RenderFlush(im.device->renderer);
    history.tinted.clear();
    if (im.showDirty) {
        for (const compose::Box& r : regions)
            compose::Fill(im.Frame(), r, r, 255, 0, 200, 70, false);
        // The tint spoils these pixels for the next frame, so the history is told where it lies.
        history.tinted = regions;
    }
    im.stats.redrawnPixels = pixels;
    im.stats.restoredPixels = restored;
    im.stats.dirtyRegions = static_cast<int>(regions.size());
    im.stats.staticDraws = static_cast<int>(below);
    history.EndFrame();
    // From here the frame and the history agree, for the size and clear colour stored below.
    im.wholeNext = false;
    im.lastW = w;
    im.lastH = h;
    im.lastClear = clearColor;
}

void Renderer::SetRetained(bool on)
{
    impl->retained = on;
    // Frame and history may disagree after the switch, so the next retained frame is drawn whole.
    impl->wholeNext = true;
}

void Renderer::SetShowDirty(bool on)
{
    impl->showDirty = on;
    impl->wholeNext = true;
}

std::vector<uint8_t> Renderer::ReadPixels(int* width, int* height) const
{
    Vec2 sz = OutputSize();
    const int w = static_cast<int>(sz.x), h = static_cast<int>(sz.y);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    SDL_RenderFlush(impl->device->renderer);
    // A failed read returns an empty vector while width and height are still set; SavePng tests
    // for the empty one.
    if (SDL_RenderReadPixels(impl->device->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0)
        px.clear();
    if (width)
        *width = w;
    if (height)
        *height = h;
    return px;
}

bool Renderer::SavePng(const std::string& path, std::string* error) const
{
    int w = 0, h = 0;
    auto px = ReadPixels(&w, &h);
    if (px.empty()) {
        if (error)
            *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // The surface uses px in place, so the alpha loop below changes what is written, and px must
    // not be resized until the surface is freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error)
            *error = std::string("cannot wrap the frame: ") + SDL_GetError();
        return false;
    }
    // The frame is opaque; a stray alpha below 255 would make the PNG look washed out.
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error)
            *error = "cannot write the screenshot " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

RenderStats Renderer::Stats() const
{
    RenderStats s = impl->stats;
    s.textCacheEntries = impl->texts.size();
    s.textCacheBytes = impl->textBytes;
    s.scaledCopies = 0;
    // One-colour entries hold no pixels and are not counted as copies.
    for (auto& [key, copy] : impl->scaled)
        s.scaledCopies += copy.pixels.empty() ? 0 : 1;
    s.scaledBytes = impl->scaledBytes;
    s.shapeMasks = impl->shapeMasks.Count();
    s.shapeMaskBytes = impl->shapeMasks.Bytes();
    s.shapeMaskHits = impl->shapeMasks.Hits();
    s.shapeMaskMisses = impl->shapeMasks.Misses();
    return s;
}

void Renderer::SetPixelPath(PixelPath p)
{
    impl->pixelPath = p;
    // The path is not part of a command's hash, so without a full redraw unchanged draws would
    // keep the former path's pixels.
    impl->wholeNext = true;
}

PixelPath Renderer::GetPixelPath() const { return impl->pixelPath; }

void Renderer::SetShapeMasks(bool on)
{
    impl->shapeMasksOn = on;
    impl->wholeNext = true;
}

void Renderer::SetScaledCacheLimit(size_t maxBytes)
{
    impl->maxScaledBytes = maxBytes;
    // Takes effect at once. With a limit of 0 a stretched copy is evicted as soon as it is made
    // and SDL draws the picture, while one-colour rectangles are still filled directly.
    impl->EvictScaled();
}

}  // namespace engine
