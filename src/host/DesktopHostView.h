// Draws what the desktop host shows over the game: the full-screen advert screens (a product
// card, a countdown, the close button once it may be pressed), the banner strip and native
// adverts at their layout. A renderer layer above everything; main thread only.
#pragma once

namespace engine {
class Renderer;
}

namespace host {

class DesktopHost;

// Adds the host's layer to the renderer (once); it draws nothing while nothing is shown.
void AttachHostView(DesktopHost& host, engine::Renderer& renderer);
// Draws the host's overlays now (the layer calls this).
void DrawHostView(const DesktopHost& host, engine::Renderer& renderer);

}  // namespace host
