// The table the binding generator fills: every GUI_ class of every package (by package and
// class name, with its creation operation) and every package binder. The UI manager finds
// binders and main-component classes here by name, as the naming contract says.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/GComponent.h"

namespace uibind {

struct ComponentClass {
    std::string package;    // "GameStage"
    std::string className;  // "GUI_GameStage"
    std::string url;
    std::function<std::unique_ptr<uikit::GComponent>()> createInstance;
};

struct BinderClass {
    std::string package;    // "GameStage"
    std::string className;  // "GameStageBinder"
    void (*bindAll)();
};

// Generated into the build tree from content/ui/*.xml.
const std::vector<ComponentClass>& ComponentClasses();
const std::vector<BinderClass>& BinderClasses();

}  // namespace uibind
