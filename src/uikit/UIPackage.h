// UI packages: loaded from the built-in resource store or from an asset pack, looked up by
// id or name, their items reached by "ui://" + package id + item id or by package and item
// name; objects are created from items (as the class the object factory maps the item to).
// Ownership: the package registry owns every loaded package for the run (or until removed);
// PackageItem pointers stay valid while their package is loaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/package/PackageModel.h"

namespace uikit {

class GObject;
class GComponent;
class UIPackage;

struct PackageItem {
    UIPackage* owner = nullptr;
    const pkg::ItemDesc* desc = nullptr;
    std::string id;
    std::string name;
    pkg::ItemType type = pkg::ItemType::Image;
    pkg::Extension extension = pkg::Extension::None;
    float width = 0, height = 0;
};

class UIPackage {
public:
    static constexpr const char* URL_PREFIX = "ui://";

    // Loads a package from the resource store: path relative to the resource folder, with
    // or without the "_fui.xml" ending ("UIPackage/LaunchPack"). Already loaded: the same.
    // A missing or malformed package is logged and gives nullptr.
    static UIPackage* AddPackage(const std::string& resourcePath);
    // Loads a package from its text (an asset pack's entry, a test's fixture).
    // pictureRoot prefixes the package's picture files ("pack:menu", "res:UIPackage").
    static UIPackage* AddPackageFromText(const std::string& text, const std::string& sourceName,
                                         const std::string& pictureRoot = {});
    static void RemovePackage(const std::string& idOrName);
    static void RemoveAllPackages();
    static UIPackage* GetById(const std::string& id);
    static UIPackage* GetByName(const std::string& name);
    static std::vector<UIPackage*> GetPackages();

    // "ui://" + package id + item id, or "" when unknown.
    static std::string GetItemURL(const std::string& pkgName, const std::string& itemName);
    static const PackageItem* GetItemByURL(const std::string& url);
    static std::string URLOf(const PackageItem& item);
    // Creates an object from an item, as its registered class (nullptr and logged when unknown).
    static std::unique_ptr<GObject> CreateObject(const std::string& pkgName, const std::string& itemName);
    static std::unique_ptr<GObject> CreateObjectFromURL(const std::string& url);
    // Creates item as class T (bindings' CreateInstance); T must derive from GComponent.
    template <class T>
    static std::unique_ptr<T> CreateObjectAs(const std::string& pkgName, const std::string& itemName)
    {
        auto obj = std::make_unique<T>();
        if (!Construct(*obj, pkgName, itemName))
            return obj;  // empty, sized 0; the failure is logged
        return obj;
    }
    // Builds a created object from an item.
    static bool Construct(GComponent& obj, const std::string& pkgName, const std::string& itemName);
    static std::unique_ptr<GObject> CreateFromItem(const PackageItem& item);

    // Where package files are read from (default: engine::ResourceDir()).
    static void SetResourceRoot(const std::string& dir);
    static std::string ResourceRoot();

    const std::string& id() const { return desc.id; }
    const std::string& name() const { return desc.name; }
    const PackageItem* GetItem(const std::string& itemId) const;
    const PackageItem* GetItemByName(const std::string& itemName) const;
    const std::vector<std::unique_ptr<PackageItem>>& Items() const { return items; }
    const pkg::PackageDesc& Desc() const { return desc; }
    // Where the package's pictures are: "res:<folder>" in the resource store, "pack:<name>" in
    // an asset pack; a picture key is this + "/" + the image item's file.
    std::string pictureRoot;

    explicit UIPackage(pkg::PackageDesc desc);

private:
    pkg::PackageDesc desc;
    std::vector<std::unique_ptr<PackageItem>> items;
};

}  // namespace uikit
