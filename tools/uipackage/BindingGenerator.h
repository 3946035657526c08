// Generates the binding classes of UI packages: per package a header and a source with one
// GUI_<Name> class per component (URL, CreateInstance, one m_ member per named element) and
// the package's Binder, plus the registry the UI manager looks classes up in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "uikit/package/PackageModel.h"

namespace uipackage {

// File paths (relative to the bindings folder) and their texts.
std::vector<std::pair<std::string, std::string>> GenerateBindings(const std::vector<uikit::pkg::PackageDesc>& packages);

// Members of one component in binding order: controllers, children, transitions, with the
// "_2" rule for repeated names. (name, type) pairs; exposed for tests.
struct Member {
    std::string member;  // "m_Boom_2"
    std::string element; // "Boom"
    std::string type;    // "uikit::GImage"
    int kind;            // 0 controller, 1 child, 2 transition
};
std::vector<Member> MembersOf(const uikit::pkg::PackageDesc& pkg, const uikit::pkg::ItemDesc& item,
                              const std::vector<uikit::pkg::PackageDesc>& all);

}  // namespace uipackage
