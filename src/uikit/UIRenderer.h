// The toolkit's drawing through the engine's renderer: shapes, pictures (with their stand-in
// shapes while a picture is missing), texts and rich texts, and clipping. Attach() draws the
// UI root as a renderer layer every frame and installs the engine's text measuring.
// Main thread only; the renderer must outlive the attachment.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "uikit/Draw.h"

namespace uikit {

class GObject;
class GRoot;

class UIRenderer : public Renderer2D {
public:
    explicit UIRenderer(engine::Renderer& r) : renderer(r) {}

    void DrawShape(const Affine& m, engine::Rect local, const ShapeStyle& s, float alpha, bool grayed) override;
    void DrawImage(const Affine& m, engine::Rect local, const ImageStyle& s, float alpha, bool grayed) override;
    void DrawText(const Affine& m, engine::Rect box, const std::string& text, const TextStyle& s, float alpha,
                  bool grayed) override;
    void DrawRichText(const Affine& m, engine::Rect box, const std::vector<TextRun>& runs, const TextStyle& base,
                      float alpha, bool grayed) override;
    void PushClip(const Affine& m, engine::Rect local) override;
    void PopClip() override;

    // Where pictures come from: a picture name ("ui/star") to a texture, or null. The default
    // reads "res:<path>" as "<path>.png" from the built-in resource store.
    static inline std::function<engine::TextureRef(const std::string& picture)> pictureSource;
    // The same picture in grey, drawn for a greyed object, or null (the colour picture is then
    // drawn). The default reads "res:<path>" like the picture source does.
    static inline std::function<engine::TextureRef(const std::string& picture)> grayPictureSource;
    static void ClearPictureCache();

    // Draws the root as a layer of the renderer (order 100) and measures texts with the
    // engine's fonts; returns the layer id.
    static int Attach(engine::Renderer& r, int order = 100);

private:
    friend class DrawAhead;
    static engine::TextureRef Picture(const std::string& name);
    static engine::TextureRef GrayPicture(const std::string& name);
    engine::Renderer& renderer;
};

// What the first draw of an object would make: its pictures looked up (decoded) and its texts
// rasterised at the size they land at. Noted at once, made a piece at a time, so a screen's
// first frame can be made ahead; a piece made already costs nothing. Texts a screen sets when
// it opens are not known here, but their font sizes are then ready. Main thread only; the
// renderer must outlive it.
class DrawAhead {
public:
    // The object's draw as a child of the root on this renderer (null: its pictures only).
    DrawAhead(const GObject& object, engine::Renderer* renderer);
    size_t Count() const { return pieces.size(); }
    // Makes the next piece; false when every piece is made.
    bool MakeNext();

    struct Piece {
        std::string picture;  // or else a text:
        bool grayed = false;  // the picture's grey copy too
        std::string text;
        engine::TextStyle style;
        engine::Affine2D m;
    };
    const std::vector<Piece>& Pieces() const { return pieces; }

private:
    engine::Renderer* renderer;
    std::vector<Piece> pieces;
    size_t next = 0;
};

engine::TextStyle ToEngine(const TextStyle& s, float alpha, bool grayed, float wrap);

}  // namespace uikit
