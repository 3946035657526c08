// Scene objects: name, tag, active flag, parent and children, a transform, components,
// registered message handlers and the survives-scene-change flag. Created and owned by the
// World; destruction is deferred to the end of the frame (the object stays valid until then).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

// Position, rotation (Euler degrees) and scale relative to the parent. The world placement
// composes the parents' placements as a 2-D affine map (rotation about z).
class Transform {
public:
    explicit Transform(GameObject& o) : object(o) {}

    Vec3 localPosition;
    Vec3 localEulerAngles;
    Vec3 localScale = Vec3::One();

    GameObject& gameObject() const { return object; }
    Transform* parent() const;
    // Re-parents; with keepWorld the world placement is kept, otherwise the local values are.
    void SetParent(Transform* newParent, bool keepWorld = true);

    Vec3 position() const;
    void SetPosition(Vec3 world);
    float WorldRotationZ() const;
    Vec2 LossyScale() const;
    // Maps a local point to world space and back.
    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;

private:
    GameObject& object;
};

using MessageHandler = std::function<void(const std::string& payload)>;

class GameObject : public Lived {
public:
    GameObject(World& w, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag;

    World& world() const { return owner; }
    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }

    bool activeSelf() const { return active; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    bool survivesSceneChange = false;

    GameObject* parent() const { return parentObject; }
    const std::vector<GameObject*>& children() const { return childObjects; }
    // Re-parents under newParent (nullptr: a root object). keepWorld keeps the world placement.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    GameObject* FindChild(const std::string& childName) const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }

    // The first live component of type T (or derived), or nullptr.
    template <class T>
    T* GetComponent() const
    {
        for (auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get()))
                    out.push_back(t);
        return out;
    }

    // Message handlers receive named text messages sent to this object by name; a handler
    // registered with an owner component goes away with that component.
    void AddMessageHandler(const std::string& method, MessageHandler handler, Component* ownerComponent = nullptr);
    // Calls every handler of the method; returns false when there is none.
    bool DeliverMessage(const std::string& method, const std::string& payload);

    // Marks this object and its children for destruction at the end of the frame.
    void Destroy();
    bool IsMarkedForDestroy() const { return markedForDestroy; }

private:
    friend class World;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    void CollectDestroy();

    World& owner;
    Transform xform;
    bool active = true;
    bool markedForDestroy = false;
    GameObject* parentObject = nullptr;
    std::vector<GameObject*> childObjects;
    std::vector<std::unique_ptr<Component>> components;
    struct HandlerEntry {
        std::string method;
        MessageHandler handler;
        Handle<Component> ownerComponent;
        bool hasOwner = false;
    };
    std::vector<HandlerEntry> handlers;
};

}  // namespace engine
