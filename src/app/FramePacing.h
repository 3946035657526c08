// The app's frame loop. Headless, a frame lasts 1/60 s of game time and no real time — except
// while the game waits on something outside (the asset packs being read, a server answer): then
// each frame also lasts 1/60 s of real time, so the game clock never runs ahead of the world
// while it waits (the server's clock and the client's energy refill stay together).
#pragma once

namespace engine {
class World;
class Platform;
}  // namespace engine

namespace framepacing {
// True while the packs are being read or a server exchange is in flight.
bool WaitingOutside();
// One frame: input, step, present; headless and waiting, sleeps the frame's length.
void Frame(engine::World& world, engine::Platform& platform);
// Frames until quit is requested or maxFrames (if ≥ 0) have run.
void Run(engine::World& world, engine::Platform& platform, long maxFrames);
}  // namespace framepacing
