// Objects that reset themselves when they are returned to a pool.
#pragma once

class IReference {
public:
    virtual ~IReference() = default;
    virtual void Clear() = 0;
};
