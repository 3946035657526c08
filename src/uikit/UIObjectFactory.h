// The object factory: maps item URLs to classes, so whenever the toolkit makes that item
// (directly, as a child of another component, as a list item or a loader's content) it
// makes the registered class. Registering the same URL again replaces the mapping.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace uikit {

class GComponent;
struct PackageItem;

using ComponentCreator = std::function<std::unique_ptr<GComponent>()>;

class UIObjectFactory {
public:
    static void SetPackageItemExtension(const std::string& url, ComponentCreator creator);
    template <class T>
    static void SetPackageItemExtension(const std::string& url)
    {
        SetPackageItemExtension(url, [] { return std::unique_ptr<GComponent>(std::make_unique<T>()); });
    }
    static bool HasExtension(const std::string& url);
    static void Clear();
    // The registered class for the item, or the plain class of its kind.
    static std::unique_ptr<GComponent> NewComponent(const PackageItem& item);
    static size_t Count();
};

}  // namespace uikit
