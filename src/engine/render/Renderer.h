// The drawing API of the engine, used by the UI toolkit, the particle system and the effects.
//
// Every draw call takes a local rectangle or points and an Affine2D that places them in view
// space; the renderer then maps view space (the 1080 × 1920 design units by default) onto its
// output with the view transform. Drawing happens in the world's Render phase: the renderer
// clears to its clear colour and calls its layers in order. Windowed it draws on the
// platform's SDL renderer; headless on a software renderer over a surface, so headless frames
// have real pixels and can be written as PNG files.
//
// Threading: main thread only. Ownership: the renderer owns its textures' GPU side; a
// TextureRef may outlive the renderer (it then draws nothing). Renderer::Current() is the
// renderer most recently created and still alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Affine2D.h"
#include "engine/text/TextStyle.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class World;
struct RenderDevice;
struct Shape;

// A picture on the renderer. Created by Renderer::LoadTexture / CreateTexture.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    const std::string& Name() const { return name; }
    // Engine-internal: the SDL texture, or nullptr once the renderer is gone.
    SDL_Texture* Native() const;

private:
    friend class Renderer;
    Texture(std::shared_ptr<RenderDevice> device, SDL_Texture* texture, int w, int h, std::string name);
    std::shared_ptr<RenderDevice> device;
    uint64_t serial = 0;  // never reused: keys the cache of scaled copies
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::string name;
};
using TextureRef = std::shared_ptr<Texture>;

enum class BlendMode : int { Alpha = 0, Additive = 1 };

// What is done to a picture's pixels as it is made: nothing, or each pixel turned into its grey
// of the same brightness (0.3 R + 0.59 G + 0.11 B, as the toolkit greys its shapes), alpha kept.
enum class PictureFilter : int { None = 0, Grayscale = 1 };

// Partial drawing of an image, as progress bars and countdown rings need.
enum class FillMethod : int { None = 0, Horizontal = 1, Vertical = 2, Radial90 = 3, Radial180 = 4, Radial360 = 5 };
// Where the filled part begins:
//   Horizontal: 0 left, 1 right.        Vertical: 0 top, 1 bottom.
//   Radial90:   the corner the sweep turns about: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
//   Radial180:  the edge whose midpoint it turns about: 0 bottom, 1 left, 2 top, 3 right.
//   Radial360:  the direction from the centre the sweep starts at: 0 top, 1 right, 2 bottom, 3 left.
struct ImageFill {
    FillMethod method = FillMethod::None;
    int origin = 0;
    float amount = 1.0f;     // 0 … 1 of the image shown
    bool clockwise = true;   // radial sweeps only
};

struct ImageDraw {
    Rect source;                  // in texture pixels; w or h ≤ 0: the whole texture
    Color tint = Color::White();  // multiplies the texture's colour and alpha
    ImageFill fill;
    // Nine-slice borders in source pixels (left, top, right, bottom); all 0: plain stretch.
    // The borders keep their size (in local units) and the middle stretches. Ignored with a fill.
    float sliceLeft = 0, sliceTop = 0, sliceRight = 0, sliceBottom = 0;
    bool flipX = false;
    bool flipY = false;
    BlendMode blend = BlendMode::Alpha;
};

// One vertex of raw geometry: view-space position (after the caller's Affine2D), colour, uv 0…1.
struct Vertex {
    Vec2 position;
    Color color = Color::White();
    Vec2 uv;
};

struct RenderStats {
    int drawCalls = 0;      // geometry submissions this frame
    int triangles = 0;
    size_t textCacheEntries = 0;
    size_t textCacheBytes = 0;
    size_t textCacheHits = 0;    // since start
    size_t textCacheMisses = 0;  // since start
    size_t scaledCopies = 0;     // pictures kept scaled to the size they are drawn at
    size_t scaledBytes = 0;
    int composited = 0;          // draws our own compositor made this frame
    size_t shapeMasks = 0;       // shapes kept as coverage masks on the output grid
    size_t shapeMaskBytes = 0;
    size_t shapeMaskHits = 0;    // since start
    size_t shapeMaskMisses = 0;  // since start
    long redrawnPixels = 0;      // pixels of the frame drawn this frame (all of them unless retained)
    int dirtyRegions = 0;        // rectangles redrawn this frame (retained frames)
    long restoredPixels = 0;     // of the redrawn pixels, those started from the static layer
    int staticDraws = 0;         // leading draws of the frame the static layer holds
};

// How a software frame (headless, or a window on the software renderer) makes its pixels.
//   Cached: each picture is scaled once to the size it is drawn at and kept (least recently used
//           copies dropped past a budget); a piece that is one colour (a nine-slice centre, a
//           plain panel) is filled; our own premultiplied SIMD compositor blends the rest.
//           Rounded rectangles, circles, ellipses, polygons and lines are drawn once as
//           anti-aliased coverage masks on the output grid (their corners on the whole pixels
//           SDL puts them on; kept per size, radius and, for curves, position within a pixel)
//           and blended in their colour.
//   Sdl:    every draw goes to SDL's software renderer, scaling and blending per draw. It is the
//           reference the cached path is checked against.
// Rotated, flipped and partly filled images, and shapes under a rotation the masks cannot serve
// (a turned rectangle, a sheared line) go to SDL's renderer either way.
enum class PixelPath { Cached, Sdl };

class Renderer {
public:
    // Draws on a window's SDL renderer (not owned; it must outlive this renderer).
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Renderer* sdlRenderer);
    // Draws on a software renderer over an RGBA surface of this size in pixels.
    static std::unique_ptr<Renderer> CreateHeadless(int width, int height);
    // The renderer most recently created and still alive, or nullptr.
    static Renderer* Current();

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool Headless() const;

    // --- textures ---
    // Decodes PNG (or any format SDL_image reads) bytes. nullptr with *error set when undecodable.
    TextureRef LoadTexture(const uint8_t* data, size_t size, const std::string& name, std::string* error = nullptr,
                           PictureFilter filter = PictureFilter::None);
    TextureRef LoadTexture(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error = nullptr,
                           PictureFilter filter = PictureFilter::None)
    {
        return LoadTexture(bytes.data(), bytes.size(), name, error, filter);
    }
    // From straight (not premultiplied) RGBA pixels, row by row, 4 bytes a pixel.
    TextureRef CreateTexture(int width, int height, const uint8_t* rgba, const std::string& name);
    // A 1 × 1 white texture (solid shapes, untextured particles).
    const TextureRef& WhiteTexture();

    // --- view ---
    // Output size in pixels (the window's drawable or the headless surface).
    Vec2 OutputSize() const;
    // The design size view space is laid out in (1080 × 1920 unless set).
    Vec2 DesignSize() const { return designSize; }
    // Sets the design size and the view transform to fit it into the output: uniform scale,
    // centred, the bars left in the clear colour. Re-fitted when the output size changes.
    void SetDesignSize(Vec2 size);
    // Replaces the fit with the caller's own view → output map (kept until SetDesignSize).
    void SetViewTransform(const Affine2D& viewToOutput);
    const Affine2D& ViewTransform() const { return view; }
    // Output pixels → view units (for input).
    Vec2 OutputToView(Vec2 pixel) const { return view.Inverse().Apply(pixel); }

    // --- drawing (view space, in the current clip) ---
    void DrawImage(const Texture& texture, const Rect& dest, const Affine2D& m, const ImageDraw& how = {});
    void FillRect(const Rect& r, const Affine2D& m, Color color);
    void FillRoundedRect(const Rect& r, float radius, const Affine2D& m, Color color);
    void FillCircle(Vec2 centre, float radius, const Affine2D& m, Color color);
    // The ellipse inscribed in box.
    void FillEllipse(const Rect& box, const Affine2D& m, Color color);
    // A closed outline (a star, a heart), filled; SDL's rasteriser is handed it as a fan of
    // triangles about centre.
    void FillPolygon(const std::vector<Vec2>& outline, Vec2 centre, const Affine2D& m, Color color);
    // A segment of this thickness, square-ended.
    void DrawLine(Vec2 from, Vec2 to, float thickness, const Affine2D& m, Color color);
    // Raw triangles (three vertices each) in view space; texture may be null (solid).
    void DrawTriangles(const std::vector<Vertex>& vertices, const Texture* texture, BlendMode blend = BlendMode::Alpha);

    // Clip to a rectangle placed by m (its axis-aligned bounding box in the output), intersected
    // with the enclosing clip. Every push needs its pop within the frame.
    void PushClip(const Rect& r, const Affine2D& m);
    void PopClip();
    size_t ClipDepth() const;

    // --- text ---
    // Measures without drawing (same as engine::MeasureText).
    TextMetrics MeasureText(const std::string& utf8, const TextStyle& style) const;
    // Draws the text laid out in box (local units) per style's alignment; tint multiplies.
    // Rasterised at the scale the text lands at, and cached.
    void DrawText(const std::string& utf8, const TextStyle& style, const Rect& box, const Affine2D& m,
                  Color tint = Color::White());
    // Rasterises the text into the cache as DrawText under m would, drawing nothing, so a later
    // DrawText of it is a cache hit (a screen's texts made ahead of its first frame).
    void PrepareText(const std::string& utf8, const TextStyle& style, const Affine2D& m);
    // Bounds the text cache (least recently used texts are dropped first).
    void SetTextCacheLimit(size_t maxEntries, size_t maxBytes);
    void ClearTextCache();

    // --- frame ---
    // Layers are drawn each frame in ascending order (equal orders in adding order).
    int AddLayer(int order, std::function<void(Renderer&)> draw);
    void RemoveLayer(int id);
    void SetClearColor(Color c) { clearColor = c; }
    // Hooks RenderFrame into the world's Render phase (until Detach or destruction). The world
    // must outlive the attachment: detach (or destroy the renderer) before destroying the world.
    void Attach(World& world);
    void Detach();
    // With false, attached frames are skipped unless a capture is pending (fast headless runs).
    void SetDrawEveryFrame(bool every) { drawEveryFrame = every; }
    bool DrawsEveryFrame() const { return drawEveryFrame; }
    // Writes a PNG of the frame rendered when the world's frame count reaches `frame`.
    void CaptureAtFrame(long frame, std::string pngPath);
    // Draws one frame now: clear, layers, clip reset.
    void RenderFrame();
    // Writes the current output as a PNG file; false with *error set on failure.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    // The current output as RGBA bytes, row by row.
    std::vector<uint8_t> ReadPixels(int* width = nullptr, int* height = nullptr) const;
    RenderStats Stats() const;
    // Software frames only; a windowed hardware renderer always draws through SDL.
    void SetPixelPath(PixelPath p);
    PixelPath GetPixelPath() const;
    // The cached path's shapes as anti-aliased masks (on, the default), or handed to SDL's
    // rasteriser as the reference path does (to compare the rest of the frame pixel for pixel).
    void SetShapeMasks(bool on);
    // Bounds the memory the scaled copies may take.
    void SetScaledCacheLimit(size_t maxBytes);
    // Retained frames (software frames on the cached path, on by default): the layers' draws are
    // recorded, compared with the last frame's, and only the regions where a draw appeared,
    // went, moved or changed are drawn again; a frame where nothing changed draws nothing. The
    // leading draws that stand unchanged (background, frames, panels) are kept composited in a
    // static layer that redrawn regions start from. Off: every frame is drawn whole.
    void SetRetained(bool on);
    // Tints the regions redrawn each frame (the --show-dirty debug view).
    void SetShowDirty(bool on);

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    void RefitIfNeeded();
    void RenderRetained();
    // The cached raster of the text as drawn under m (made when missing), with its raster pixels
    // per local unit in scale; null when it cannot be rasterised.
    TextureRef TextRaster(const std::string& utf8, const TextStyle& style, const Affine2D& m, float& scale);
    void DrawShape(const Shape& shape, const Affine2D& m, Color color, const std::vector<Vec2>* outline = nullptr);
    std::unique_ptr<Impl> impl;
    Vec2 designSize{1080.0f, 1920.0f};
    bool fitView = true;
    Vec2 fittedFor;
    Affine2D view;
    Color clearColor = Color::Black();
    bool drawEveryFrame = true;
};

}  // namespace engine
