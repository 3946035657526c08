/*
 * Places objects in a tree and runs their components and message handlers. World placement is
 * worked out on demand by walking the parent chain, so nothing is cached and a changed local value
 * shows at once in the children. Parent and child point at each other, and SetParent updates both
 * sides. Routines, component registration and destruction are handed to the world.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
// 2-D affine map: [a c tx; b d ty].
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine Inverse() const
    {
        float det = a * d - b * c;
        // A zero scale on either axis makes det 0; returning the identity avoids the division and
        // leaves points unchanged.
        if (std::fabs(det) < 1e-12f)
            return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

Affine LocalMatrix(const Transform& t)
{
    float r = t.localEulerAngles.z * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    // Scale acts first, then rotation, then the shift: with z 90 and scale (2, 1), local (1, 0)
    // lands at localPosition plus (0, 2).
    return {cs * t.localScale.x, sn * t.localScale.x, -sn * t.localScale.y, cs * t.localScale.y, t.localPosition.x,
            t.localPosition.y};
}

Affine WorldMatrix(const Transform& t)
{
    Affine m = LocalMatrix(t);
    // Each parent goes on the left because the product applies its right side first.
    for (Transform* p = t.parent(); p; p = p->parent())
        m = LocalMatrix(*p) * m;
    return m;
}
}  // namespace

Transform* Transform::parent() const
{
    GameObject* p = object.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld)
{
    object.SetParent(newParent ? &newParent->gameObject() : nullptr, keepWorld);
}

Vec3 Transform::position() const
{
    Vec2 p = WorldMatrix(*this).Apply({0, 0});
    // Depth is outside the 2-D map, so it is a plain sum, untouched by the parents' scale.
    float z = localPosition.z;
    for (Transform* q = parent(); q; q = q->parent())
        z += q->localPosition.z;
    return {p.x, p.y, z};
}

void Transform::SetPosition(Vec3 world)
{
    Transform* p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    // With an unrotated parent at x 10 and scale 2, world x 14 becomes local 2.
    Vec2 local = WorldMatrix(*p).Inverse().Apply({world.x, world.y});
    localPosition = {local.x, local.y, world.z - p->position().z};
}

float Transform::WorldRotationZ() const
{
    float r = localEulerAngles.z;
    for (Transform* q = parent(); q; q = q->parent())
        r += q->localEulerAngles.z;
    return r;
}

Vec2 Transform::LossyScale() const
{
    Vec2 s{localScale.x, localScale.y};
    for (Transform* q = parent(); q; q = q->parent()) {
        s.x *= q->localScale.x;
        s.y *= q->localScale.y;
    }
    return s;
}

Vec2 Transform::TransformPoint(Vec2 local) const { return WorldMatrix(*this).Apply(local); }

Vec2 Transform::InverseTransformPoint(Vec2 world) const { return WorldMatrix(*this).Inverse().Apply(world); }

GameObject::GameObject(World& w, std::string n) : name(std::move(n)), owner(w), xform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const
{
    for (const GameObject* o = this; o; o = o->parentObject)
        if (!o->active)
            return false;
    return true;
}

void GameObject::SetActive(bool value)
{
    if (active == value)
        return;
    active = value;
    if (!value) {
        // Deactivating an object ends the routines of its components and of its children's.
        std::vector<GameObject*> stack{this};
        // Children keep their own active flag, so they return to their earlier state when this
        // object is switched on again; their routines are not restarted here.
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            for (auto& c : o->components)
                owner.StopRoutines(*c, nullptr);
            for (auto* ch : o->childObjects)
                stack.push_back(ch);
        }
    }
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld)
{
    if (newParent == parentObject)
        return;
    // A cycle would make every walk up the parent chain endless, so it is refused before any link
    // changes.
    for (GameObject* p = newParent; p; p = p->parentObject)
        if (p == this) {
            Log::Error("GameObject::SetParent: '" + name + "' cannot become its own descendant");
            return;
        }
    // These are computed through the current parent, so they must be read before the links change.
    Vec3 worldPos = xform.position();
    float worldRot = xform.WorldRotationZ();
    Vec2 worldScale = xform.LossyScale();
    if (parentObject) {
        auto& sib = parentObject->childObjects;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parentObject = newParent;
    if (newParent)
        newParent->childObjects.push_back(this);
    if (keepWorld) {
        float prot = newParent ? newParent->xform.WorldRotationZ() : 0.0f;
        Vec2 pscale = newParent ? newParent->xform.LossyScale() : Vec2{1, 1};
        xform.localEulerAngles.z = worldRot - prot;
        // World scale 6 under a parent scale of 2 stores 3; under a zero parent scale the world
        // value is stored undivided.
        xform.localScale.x = pscale.x != 0 ? worldScale.x / pscale.x : worldScale.x;
        xform.localScale.y = pscale.y != 0 ? worldScale.y / pscale.y : worldScale.y;
        xform.SetPosition(worldPos);
    }
}

GameObject* GameObject::FindChild(const std::string& childName) const
{
    for (auto* c : childObjects)
        if (c->name == childName)
            return c;
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c)
{
    Component& ref = *c;
    // Owner and registration come before Awake, so that Awake can already reach its object and
    // world.
    ref.owner = this;
    components.push_back(std::move(c));
    owner.RegisterComponent(ref);
    ref.Awake();
}

void GameObject::AddMessageHandler(const std::string& method, MessageHandler handler, Component* ownerComponent)
{
    HandlerEntry e;
    e.method = method;
    e.handler = std::move(handler);
    e.ownerComponent = Handle<Component>(ownerComponent);
    // An empty handle looks the same as a dead one, so this flag keeps ownerless handlers from
    // being dropped.
    e.hasOwner = ownerComponent != nullptr;
    handlers.push_back(std::move(e));
}

bool GameObject::DeliverMessage(const std::string& method, const std::string& payload)
{
    bool any = false;
    // Copy: a handler may add handlers or destroy things.
    auto snapshot = handlers;
    for (auto& h : snapshot) {
        if (h.method != method)
            continue;
        // Checked just before each call, since an earlier handler in this loop may have destroyed
        // the component.
        if (h.hasOwner && !h.ownerComponent.Alive())
            continue;
        any = true;
        h.handler(payload);
    }
    std::erase_if(handlers, [](const HandlerEntry& h) { return h.hasOwner && !h.ownerComponent.Alive(); });
    return any;
}

void GameObject::Destroy() { owner.MarkForDestroy(*this); }

}  // namespace engine
