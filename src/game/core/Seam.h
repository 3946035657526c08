// The one installed implementation of a seam between layers: the lower layer declares the
// interface (whose own members do nothing) and calls Get(); the layer above installs its
// implementation at start-up. Main thread only.
#pragma once

#include <utility>

template <class Interface>
class Seam {
public:
    // The installed implementation, or the interface's own.
    static Interface& Get() { return installed ? *installed : Default(); }
    // Installs impl (nullptr: none); returns the previous one. impl must outlive its installation.
    static Interface* Install(Interface* impl) { return std::exchange(installed, impl); }

private:
    static Interface& Default()
    {
        static Interface nothing;
        return nothing;
    }
    static inline Interface* installed = nullptr;
};
