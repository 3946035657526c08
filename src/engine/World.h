// The world: every scene object, the clock, input, random numbers, the message queue and the
// routine scheduler. One thread runs it. Tests build a fresh world per test; destroying the
// world destroys every object. World::Current() is the world game code talks to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class KeyValueStore;

// Phases that other layers hook into, in frame order after the per-frame step.
enum class FramePhase : int {
    EarlyUpdate = 0,  // before components (e.g. network polling)
    LateUpdate = 1,   // after routines (tweens, layout)
    Render = 2,       // drawing
};

struct WorldOptions {
    bool headless = true;
    double fixedStep = 1.0 / 60.0;  // headless frame duration
    bool seeded = false;
    uint64_t seed = 0;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (the most recently created live world).
    static World& Current();
    static bool HasCurrent();

    const WorldOptions& Options() const { return options; }
    bool Headless() const { return options.headless; }

    // --- objects ---
    GameObject& CreateObject(std::string name);
    // First active object with this name (searching in creation order), or nullptr.
    GameObject* Find(const std::string& name) const;
    // As Find, but also inactive objects.
    GameObject* FindIncludingInactive(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindObjectsWithTag(const std::string& tag) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects.size(); }
    // Destroys every root object that does not survive scene changes (at the end of the frame).
    void ChangeScene();

    // --- frame ---
    // Runs one frame: messages, clock, per-frame steps, routines, late hooks, render, removals.
    // unscaledSeconds < 0 means the headless fixed step.
    void Step(double unscaledSeconds = -1.0);
    void StepFrames(int n);
    void StepSeconds(double seconds);
    // Destroys what is marked for destruction now (the end-of-frame step).
    void FlushDestroyed();
    // Delivers a focus change to every live component.
    void DeliverFocus(bool hasFocus);

    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    Clock& clock() { return worldClock; }
    const Clock& clock() const { return worldClock; }
    Input& input() { return worldInput; }
    Random& random() { return worldRandom; }

    // The persistent store the app opened (set by the app; tests may set their own).
    void SetStore(KeyValueStore* s) { store = s; }
    KeyValueStore* Store() const { return store; }

    // Queues a named text message for the object of that name; safe from any thread.
    // Delivered on the main thread at the start of the next frame, in sending order.
    void SendMessage(const std::string& objectName, const std::string& method, const std::string& payload);
    void DeliverMessages();

    // --- routines (used by Component) ---
    RoutineHandle StartRoutine(Component& owner, Routine routine, std::string name);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutines(Component& owner, const std::string* name);
    size_t RunningRoutineCount() const;

    // The live components in the order they take their per-frame step.
    const std::vector<Component*>& ComponentsInUpdateOrder() const { return components; }

    // Set by a quit request: the game's own, or a close (below).
    bool QuitRequested() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }
    // The player or the system ends the game (the window closed, SIGTERM, SIGINT or SIGHUP, the
    // platform's quit event): the frame loop stops at once and the run counts as a normal end.
    void RequestClose() { quitRequested = closeRequested = true; }
    bool CloseRequested() const { return closeRequested; }

private:
    friend class GameObject;
    friend class Component;
    void RegisterComponent(Component& c);
    void Reorder(Component& c);
    static bool StepsBefore(const Component* a, const Component* b);
    void MarkForDestroy(GameObject& o);
    void MarkForDestroy(Component& c);
    void ResumeRoutines();
    void Resume(const std::shared_ptr<RoutineState>& s);
    void DestroyRoutine(RoutineState& s);
    void DestroyObjectNow(GameObject& o);

    WorldOptions options;
    Clock worldClock;
    Input worldInput;
    Random worldRandom;
    KeyValueStore* store = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects;  // creation order
    std::vector<Component*> components;                // update order, then creation order
    uint64_t nextComponentOrder = 0;
    bool destroyPending = false;

    std::vector<std::shared_ptr<RoutineState>> routines;  // start order
    uint64_t nextRoutineId = 1;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks;
    int nextHookId = 1;

    struct Message {
        std::string object;
        std::string method;
        std::string payload;
    };
    std::mutex messageMutex;
    std::vector<Message> messages;
    bool quitRequested = false;
    bool closeRequested = false;
    bool tearingDown = false;
};

}  // namespace engine
