/*
 * Loads UI packages, keeps them in one registry and turns their items into objects. Package text
 * is parsed into a description, and the constructor builds an item table that points into it;
 * lookups by id, name or URL scan the registry in load order. Creation first resolves an item,
 * then makes an image directly or asks the factory for a component and has it build itself. The
 * factory's class map is separate, so clearing it leaves the packages loaded.
 */
#include "uikit/UIPackage.h"

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "uikit/GButton.h"
#include "uikit/GImage.h"
#include "uikit/GProgressBar.h"
#include "uikit/UIObjectFactory.h"

namespace uikit {

namespace {
// Built on first use, so static initialisation order doesn't matter. Packages are held by pointer
// and keep their addresses when the vector grows.
std::vector<std::unique_ptr<UIPackage>>& Registry()
{
    static std::vector<std::unique_ptr<UIPackage>> packages;
    return packages;
}
std::string& RootDir()
{
    static std::string dir;
    return dir;
}
}  // namespace

UIPackage::UIPackage(pkg::PackageDesc s) : desc(std::move(s))
{
    // Items point into desc.items, not into s, which has been moved from. desc.items must
    // therefore not grow or be reordered once the table is built.
    for (auto& is : desc.items) {
        auto item = std::make_unique<PackageItem>();
        item->owner = this;
        item->desc = &is;
        item->id = is.id;
        item->name = is.name;
        item->type = is.type;
        item->extension = is.extension;
        item->width = is.width;
        item->height = is.height;
        items.push_back(std::move(item));
    }
}

void UIPackage::SetResourceRoot(const std::string& dir)
{
    RootDir() = dir;
}

std::string UIPackage::ResourceRoot()
{
    return RootDir().empty() ? engine::ResourceDir() : RootDir();
}

UIPackage* UIPackage::AddPackage(const std::string& resourcePath)
{
    namespace fs = std::filesystem;
    const std::string base = ResourceRoot() + "/" + resourcePath;
    std::string found;
    // The first existing file wins: the "_fui.xml" one, then the exact path, then the ".xml" one.
    for (const std::string& candidate : {base + "_fui.xml", base, base + ".xml"})
        if (fs::is_regular_file(candidate)) {
            found = candidate;
            break;
        }
    if (found.empty()) {
        engine::Log::Error("uikit: no UI package at " + base);
        return nullptr;
    }
    std::ifstream in(found, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The picture root is the folder part: "UIPackage/LaunchPack" gives "res:UIPackage", and a
    // path with no slash gives "res:".
    const auto slash = resourcePath.rfind('/');
    return AddPackageFromText(ss.str(), found, "res:" + (slash == std::string::npos ? std::string() : resourcePath.substr(0, slash)));
}

UIPackage* UIPackage::AddPackageFromText(const std::string& text, const std::string& sourceName, const std::string& pictureRoot)
{
    pkg::PackageDesc desc;
    try {
        desc = pkg::ParseText(text, sourceName);
    } catch (const pkg::ParseError& e) {
        engine::Log::Error(std::string("uikit: ") + e.what());
        return nullptr;
    }
    // The id is known only after parsing. If it is already loaded, the new description is dropped
    // and the existing package keeps its pictureRoot; replacing content needs RemovePackage first.
    if (UIPackage* existing = GetById(desc.id))
        return existing;
    Registry().push_back(std::make_unique<UIPackage>(std::move(desc)));
    Registry().back()->pictureRoot = pictureRoot;
    return Registry().back().get();
}

void UIPackage::RemovePackage(const std::string& idOrName)
{
    // Ids and names both match, so one call can remove several packages. The packageItem pointers
    // of objects built from them dangle afterwards.
    std::erase_if(Registry(), [&](const std::unique_ptr<UIPackage>& p) { return p->id() == idOrName || p->name() == idOrName; });
}

void UIPackage::RemoveAllPackages()
{
    Registry().clear();
}

UIPackage* UIPackage::GetById(const std::string& pid)
{
    for (auto& p : Registry())
        if (p->id() == pid)
            return p.get();
    return nullptr;
}

UIPackage* UIPackage::GetByName(const std::string& n)
{
    // Loading checks ids but not names for duplicates; the earliest loaded match wins.
    for (auto& p : Registry())
        if (p->name() == n)
            return p.get();
    return nullptr;
}

std::vector<UIPackage*> UIPackage::GetPackages()
{
    std::vector<UIPackage*> out;
    for (auto& p : Registry())
        out.push_back(p.get());
    return out;
}

const PackageItem* UIPackage::GetItem(const std::string& itemId) const
{
    for (auto& i : items)
        if (i->id == itemId)
            return i.get();
    return nullptr;
}

const PackageItem* UIPackage::GetItemByName(const std::string& itemName) const
{
    for (auto& i : items)
        if (i->name == itemName)
            return i.get();
    return nullptr;
}

std::string UIPackage::GetItemURL(const std::string& pkgName, const std::string& itemName)
{
    UIPackage* p = GetByName(pkgName);
    if (!p)
        return {};
    const PackageItem* item = p->GetItemByName(itemName);
    return item ? URLOf(*item) : std::string();
}

std::string UIPackage::URLOf(const PackageItem& item)
{
    return std::string(URL_PREFIX) + item.owner->id() + item.id;
}

const PackageItem* UIPackage::GetItemByURL(const std::string& url)
{
    if (url.rfind(URL_PREFIX, 0) != 0)
        return nullptr;
    const std::string rest = url.substr(5);
    // Package ids have 8 characters here, but any length works: try every loaded package.
    for (auto& p : Registry())
        if (rest.size() > p->id().size() && rest.compare(0, p->id().size(), p->id()) == 0)
            if (auto* item = p->GetItem(rest.substr(p->id().size())))
                return item;
    // "ui://Package/Item" by names.
    auto slash = rest.find('/');
    if (slash != std::string::npos)
        if (UIPackage* p = GetByName(rest.substr(0, slash)))
            return p->GetItemByName(rest.substr(slash + 1));
    return nullptr;
}

std::unique_ptr<GObject> UIPackage::CreateFromItem(const PackageItem& item)
{
    // Images bypass the factory, so a class registered for an image's URL isn't used.
    if (item.type == pkg::ItemType::Image) {
        auto img = std::make_unique<GImage>();
        img->SetImageURL(URLOf(item));
        img->SetSize(item.width, item.height);
        img->sourceSize = img->initSize = {item.width, item.height};
        img->name = item.name;
        return img;
    }
    std::unique_ptr<GComponent> com = UIObjectFactory::NewComponent(item);
    // ConstructFromResource gets no argument, so the item must be in place before the call.
    com->packageItem = &item;
    com->ConstructFromResource();
    return com;
}

std::unique_ptr<GObject> UIPackage::CreateObject(const std::string& pkgName, const std::string& itemName)
{
    UIPackage* p = GetByName(pkgName);
    const PackageItem* item = p ? p->GetItemByName(itemName) : nullptr;
    if (!item) {
        engine::Log::Error("uikit: no item " + itemName + " in package " + pkgName);
        return nullptr;
    }
    return CreateFromItem(*item);
}

std::unique_ptr<GObject> UIPackage::CreateObjectFromURL(const std::string& url)
{
    const PackageItem* item = GetItemByURL(url);
    if (!item) {
        engine::Log::Error("uikit: no package item at " + url);
        return nullptr;
    }
    return CreateFromItem(*item);
}

bool UIPackage::Construct(GComponent& obj, const std::string& pkgName, const std::string& itemName)
{
    UIPackage* p = GetByName(pkgName);
    const PackageItem* item = p ? p->GetItemByName(itemName) : nullptr;
    // An existing object can be filled from a component item only. On failure obj is left
    // untouched; on success it keeps its own class, as the factory isn't asked.
    if (!item || item->type != pkg::ItemType::Component) {
        engine::Log::Error("uikit: no component " + itemName + " in package " + pkgName);
        return false;
    }
    obj.packageItem = item;
    obj.ConstructFromResource();
    return true;
}

// --- factory ---

namespace {
std::map<std::string, ComponentCreator>& Extensions()
{
    static std::map<std::string, ComponentCreator> map;
    return map;
}
}  // namespace

void UIObjectFactory::SetPackageItemExtension(const std::string& url, ComponentCreator creator)
{
    Extensions()[url] = std::move(creator);
}

bool UIObjectFactory::HasExtension(const std::string& url)
{
    return Extensions().count(url) > 0;
}

void UIObjectFactory::Clear()
{
    Extensions().clear();
}

size_t UIObjectFactory::Count()
{
    return Extensions().size();
}

std::unique_ptr<GComponent> UIObjectFactory::NewComponent(const PackageItem& item)
{
    auto it = Extensions().find(UIPackage::URLOf(item));
    if (it != Extensions().end())
        return it->second();
    switch (item.extension) {
    case pkg::Extension::Button: return std::make_unique<GButton>();
    case pkg::Extension::ProgressBar: return std::make_unique<GProgressBar>();
    default: return std::make_unique<GComponent>();
    }
}

}  // namespace uikit
