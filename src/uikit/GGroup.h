// A group gathers children of the same component without containing them: moving the group
// moves its members, hiding it hides them.
#pragma once

#include "uikit/GObject.h"

namespace uikit {

class GGroup : public GObject {
public:
    ObjectKind Kind() const override { return ObjectKind::Group; }
    // Members: the parent's children whose group is this one.
    std::vector<GObject*> Members() const;
    void MoveMembers(float dx, float dy);
};

}  // namespace uikit
