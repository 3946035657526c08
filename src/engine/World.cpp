/*
 * Owns the scene objects and drives them one frame at a time: messages, clock, early hooks,
 * component updates, waiting routines, late and render hooks, then removals. Destruction is in two
 * stages: marking hides things from lookups and updates at once, and FlushDestroyed frees them
 * later, so pointers held during a frame stay usable. Routines follow a similar pattern, since one
 * stopped while it runs is only flagged and its frame is freed after it suspends. Loops that call
 * game code mostly work on copies, because that code may add or remove entries.
 */
#include "engine/World.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

namespace {
World* current = nullptr;
// Live worlds in creation order: the newest is current, and a world destroyed out of order
// never leaves a dangling current behind.
std::vector<World*>& LiveWorlds()
{
    static std::vector<World*> worlds;
    return worlds;
}
}

World::World(WorldOptions o) : options(o)
{
    if (options.seeded)
        worldRandom.Seed(options.seed);
    worldClock.SetFollowsWallClock(!options.headless);
    LiveWorlds().push_back(this);
    current = this;
}

World::~World()
{
    tearingDown = true;
    for (auto& o : objects)
        MarkForDestroy(*o);
    // Runs while this world is still registered, so OnDestroy handlers can still use it.
    FlushDestroyed();
    // Frees the coroutine frames that no dying component's StopRoutines has already released.
    for (auto& s : routines)
        DestroyRoutine(*s);
    routines.clear();
    std::erase(LiveWorlds(), this);
    current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World& World::Current()
{
    if (!current) {
        Log::Error("World::Current() called with no world");
        std::abort();
    }
    return *current;
}

bool World::HasCurrent() { return current != nullptr; }

GameObject& World::CreateObject(std::string name)
{
    objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    return *objects.back();
}

GameObject* World::Find(const std::string& name) const
{
    for (auto& o : objects)
        if (!o->markedForDestroy && o->name == name && o->activeInHierarchy())
            return o.get();
    return nullptr;
}

GameObject* World::FindIncludingInactive(const std::string& name) const
{
    for (auto& o : objects)
        if (!o->markedForDestroy && o->name == name)
            return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const
{
    for (auto& o : objects)
        if (!o->markedForDestroy && o->tag == tag && o->activeInHierarchy())
            return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindObjectsWithTag(const std::string& tag) const
{
    std::vector<GameObject*> out;
    for (auto& o : objects)
        if (!o->markedForDestroy && o->tag == tag && o->activeInHierarchy())
            out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::RootObjects() const
{
    std::vector<GameObject*> out;
    for (auto& o : objects)
        if (!o->parentObject && !o->markedForDestroy)
            out.push_back(o.get());
    return out;
}

void World::ChangeScene()
{
    // Only the flag on the root counts: a child goes with its root through the recursive marking,
    // whatever its own flag says.
    for (auto* o : RootObjects())
        if (!o->survivesSceneChange)
            MarkForDestroy(*o);
}

// The lower updateOrder goes first and ties go to the earlier registration: (-1, 7) steps before
// (0, 2), which steps before (0, 5).
bool World::StepsBefore(const Component* a, const Component* b)
{
    return a->updateOrder != b->updateOrder ? a->updateOrder < b->updateOrder : a->order < b->order;
}

void World::RegisterComponent(Component& c)
{
    c.order = nextComponentOrder++;
    components.insert(std::upper_bound(components.begin(), components.end(), &c, StepsBefore), &c);
}

// Removes by pointer, not by binary search, because a changed updateOrder may leave the entry out
// of place. The component keeps its registration number, so among equals it returns to its
// creation position.
void World::Reorder(Component& c)
{
    std::erase(components, &c);
    components.insert(std::upper_bound(components.begin(), components.end(), &c, StepsBefore), &c);
}

void World::Step(double unscaledSeconds)
{
    if (unscaledSeconds < 0)
        unscaledSeconds = options.fixedStep;
    // Comes before the clock moves, so message handlers still see the previous frame's time and
    // frame count.
    DeliverMessages();
    worldInput.BeginFrame();
    worldClock.Advance(unscaledSeconds);

    auto runHooks = [this](FramePhase phase) {
        // Copied first so that a hook may add or remove hooks. One removed by an earlier hook in
        // the same phase still runs this time.
        std::vector<std::function<void()>> fns;
        for (auto& h : hooks)
            if (h.phase == phase)
                fns.push_back(h.fn);
        for (auto& f : fns)
            f();
    };
    runHooks(FramePhase::EarlyUpdate);

    // Components made or reordered during the pass take their step from the next frame; none is
    // freed before the frame ends.
    const std::vector<Component*> pass(components);
    for (Component* c : pass) {
        // Checked at each component's turn, since an earlier one may have disabled or marked it
        // during this pass.
        if (c->destroyed || c->markedForDestroy || !c->IsActiveAndEnabled())
            continue;
        // Start is put off until the component's first active frame and runs just before its first
        // Update.
        if (!c->started) {
            c->started = true;
            c->Start();
            // Start itself may have disabled or destroyed the component, in which case Update must
            // not follow.
            if (c->destroyed || c->markedForDestroy || !c->IsActiveAndEnabled())
                continue;
        }
        c->Update();
    }

    ResumeRoutines();
    runHooks(FramePhase::LateUpdate);
    runHooks(FramePhase::Render);
    FlushDestroyed();
}

void World::StepFrames(int n)
{
    for (int i = 0; i < n; ++i)
        Step();
}

void World::StepSeconds(double seconds)
{
    // Rounds up to whole frames: at 1/60 s, 0.51 s is 30.6 and gives 31. The small subtraction
    // keeps a quotient a hair above 30 from costing an extra frame.
    int frames = static_cast<int>(std::ceil(seconds / options.fixedStep - 1e-9));
    StepFrames(frames);
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook)
{
    int id = nextHookId++;
    hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void World::RemoveFrameHook(int id)
{
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

void World::DeliverFocus(bool hasFocus)
{
    // Handlers may create components, which would invalidate iteration over the live list.
    const std::vector<Component*> pass(components);
    for (Component* c : pass) {
        if (!c->destroyed && !c->markedForDestroy)
            c->OnApplicationFocus(hasFocus);
    }
}

// --- messages ---------------------------------------------------------------------------

void World::SendMessage(const std::string& objectName, const std::string& method, const std::string& payload)
{
    std::lock_guard lock(messageMutex);
    messages.push_back({objectName, method, payload});
}

void World::DeliverMessages()
{
    std::vector<Message> batch;
    {
        // The lock covers only the swap. Handlers run without it, so they can call SendMessage
        // without deadlocking, and what they send waits for the next delivery.
        std::lock_guard lock(messageMutex);
        batch.swap(messages);
    }
    for (auto& m : batch) {
        // Looked up per message, so the effects of earlier handlers count. Find skips inactive
        // objects, so a message to one is dropped with the warning below.
        GameObject* o = Find(m.object);
        if (!o) {
            Log::Warning("message " + m.method + " for missing object " + m.object);
            continue;
        }
        if (!o->DeliverMessage(m.method, m.payload))
            Log::Warning("message " + m.method + " has no handler on " + m.object);
    }
}

// --- routines ---------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine, std::string name)
{
    if (!routine.Valid())
        return {};
    if (owner.destroyed || owner.markedForDestroy || !owner.gameObject().activeInHierarchy() ||
        owner.gameObject().markedForDestroy) {
        Log::Error("routine '" + name + "' couldn't be started because '" + owner.gameObject().name +
                   "' is inactive or being destroyed");
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->id = nextRoutineId++;
    s->name = std::move(name);
    s->owner = &owner;
    // Ownership of the frame passes to the state here, leaving the Routine parameter empty.
    s->root = routine.Release();
    s->root.promise().state = s.get();
    s->current = s->root;
    // Listed before the first resume so that StopRoutines can find it while its opening part runs.
    routines.push_back(s);
    Resume(s);
    return RoutineHandle(s);
}

void World::Resume(const std::shared_ptr<RoutineState>& s)
{
    if (s->Done() || !s->current)
        return;
    // Clears the finished wait before the body runs, because the body may set up its next one
    // before resume() returns.
    s->wait = WaitKind::None;
    s->condition = nullptr;
    s->running = true;
    // This is the innermost frame, which may belong to a nested routine and not to root.
    s->current.resume();
    s->running = false;
    // Rethrowing is how a stored exception is examined. It ends in the log, so a failing routine
    // does not break the frame loop.
    if (s->finished && s->root && s->root.promise().exception) {
        try {
            std::rethrow_exception(s->root.promise().exception);
        } catch (const std::exception& e) {
            Log::Error("routine '" + s->name + "' failed: " + e.what());
        } catch (...) {
            Log::Error("routine '" + s->name + "' failed with an unknown exception");
        }
    }
    // Also completes a stop requested from inside the body, which DestroyRoutine had to leave
    // while running was set.
    if (s->Done())
        DestroyRoutine(*s);
}

void World::DestroyRoutine(RoutineState& s)
{
    if (s.running)
        return;  // destroyed when it next suspends
    if (s.root) {
        // The handles are cleared before destroy(), so a destructor in the frame that stops this
        // routine again finds nothing to free twice.
        auto h = s.root;
        s.root = nullptr;
        s.current = nullptr;
        h.destroy();
    }
    s.condition = nullptr;
}

void World::ResumeRoutines()
{
    // Holds shared references, so states outlive the loop and routines started by a resumed one
    // can be appended safely; those are not visited until the next frame.
    auto snapshot = routines;
    const double gameTime = worldClock.GameTime();
    const double unscaled = worldClock.UnscaledTime();
    const int64_t frame = worldClock.FrameCount();
    // Summed frame times drift slightly: a wait due at 0.5 ends when the sum reads 0.49999999, not
    // one frame later.
    constexpr double eps = 1e-7;
    for (auto& s : snapshot) {
        if (s->Done() || s->suspendedInFrame == frame)
            continue;
        bool ready = false;
        switch (s->wait) {
        case WaitKind::None: ready = true; break;
        case WaitKind::Seconds: ready = gameTime + eps >= s->waitUntilTime; break;
        case WaitKind::RealSeconds: ready = unscaled + eps >= s->waitUntilTime; break;
        case WaitKind::Frames: ready = frame >= s->waitUntilFrame; break;
        // An empty condition counts as met.
        case WaitKind::Until: ready = !s->condition || s->condition(); break;
        }
        // The condition is game code and may have stopped this very routine.
        if (ready && !s->Done())
            Resume(s);
    }
    std::erase_if(routines, [](const std::shared_ptr<RoutineState>& s) { return s->Done() && !s->running; });
}

void World::StopRoutine(const RoutineHandle& handle)
{
    auto s = handle.Lock();
    if (!s || s->Done())
        return;
    // Set before the destroy attempt: if the routine is stopping itself, the flag is what makes
    // Resume free it afterwards.
    s->stopped = true;
    DestroyRoutine(*s);
}

// A null name stops all of the owner's routines. Entries stay in the list until ResumeRoutines
// sweeps them.
void World::StopRoutines(Component& owner, const std::string* name)
{
    for (auto& s : routines) {
        if (s->owner != &owner || s->Done())
            continue;
        if (name && s->name != *name)
            continue;
        s->stopped = true;
        DestroyRoutine(*s);
    }
}

// Stopped and finished entries can linger until the sweep, so the list's size would overcount.
size_t World::RunningRoutineCount() const
{
    return static_cast<size_t>(std::count_if(routines.begin(), routines.end(),
                                             [](const std::shared_ptr<RoutineState>& s) { return !s->Done(); }));
}

// --- destruction ------------------------------------------------------------------------

void World::MarkForDestroy(GameObject& o)
{
    if (o.markedForDestroy)
        return;
    o.markedForDestroy = true;
    // Marking the components too makes the running pass skip them in this same frame.
    for (auto& c : o.components)
        c->markedForDestroy = true;
    for (auto* ch : o.childObjects)
        MarkForDestroy(*ch);
    destroyPending = true;
}

void World::MarkForDestroy(Component& c)
{
    c.markedForDestroy = true;
    destroyPending = true;
}

void World::FlushDestroyed()
{
    // OnDestroy may mark more things; repeat until nothing is pending.
    for (int round = 0; destroyPending && round < 64; ++round) {
        // Cleared before any OnDestroy runs, so a mark made there sets it again and starts another
        // round. After 64 rounds the rest stays pending for the next flush.
        destroyPending = false;
        std::vector<Component*> dying;
        for (Component* c : components)
            if (c->markedForDestroy && !c->destroyed)
                dying.push_back(c);
        for (Component* c : dying) {
            // The order matters: routines stop first, and with destroyed set before OnDestroy,
            // StartRoutine refuses new ones for this component.
            StopRoutines(*c, nullptr);
            c->destroyed = true;
            c->OnDestroy();
            c->MarkDead();
        }
        // The update list holds plain pointers, so they must go before the owning entries are
        // freed below.
        std::erase_if(components, [](Component* c) { return c->destroyed; });

        // Components removed from live objects.
        for (auto& o : objects)
            if (!o->markedForDestroy)
                std::erase_if(o->components, [](const std::unique_ptr<Component>& c) { return c->destroyed; });

        // Objects: detach, then free.
        for (auto& o : objects) {
            if (!o->markedForDestroy)
                continue;
            o->MarkDead();
            // Only a surviving parent needs its child list corrected; a dying one is freed in the
            // same round.
            if (o->parentObject && !o->parentObject->markedForDestroy) {
                auto& sib = o->parentObject->childObjects;
                sib.erase(std::remove(sib.begin(), sib.end(), o.get()), sib.end());
            }
        }
        // Moved out first, so the objects list is already compacted when the destructors run.
        std::vector<std::unique_ptr<GameObject>> freed;
        for (auto& o : objects)
            if (o->markedForDestroy)
                freed.push_back(std::move(o));
        std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
        freed.clear();
    }
}

}  // namespace engine
