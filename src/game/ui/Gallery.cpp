/*
 * Renders the registered components of the loaded UI packages to PNG pictures, once per screen
 * shape, and counts objects that reach past the screen edges. For each shape, Run makes a fresh
 * world and headless renderer, sizes the shared GRoot and has UIManager load the packages from the
 * asset packs. Each component is then created, placed on the root over a backdrop, stepped,
 * rendered, saved, measured if it is a full screen, and removed. Measuring has to come before the
 * removal, since it reads the placed object through a reference the root owns.
 */
#include "game/ui/Gallery.h"

#include <cstdio>
#include <filesystem>

#include "engine/World.h"
#include "engine/render/Renderer.h"
#include "game/ui/UIBindingRegistry.h"
#include "game/ui/UIManager.h"
#include "uikit/GImage.h"
#include "uikit/GLoader.h"
#include "uikit/GRoot.h"
#include "uikit/Relations.h"
#include "uikit/UIPackage.h"
#include "uikit/UIRenderer.h"

namespace gallery {
namespace {

// Visible objects whose bounds leave the screen (screens only; a dialog's dim layer may).
void FindOverflow(const uikit::GObject& o, const engine::Rect& screen, const std::string& path, std::vector<std::string>& out)
{
    if (!o.InternalVisible())
        return;
    // An object with no area or almost no opacity is not measured itself, but its children still
    // are.
    if (o.width() > 0 && o.height() > 0 && o.alpha() > 0.01f) {
        engine::Rect b = o.RootBounds();
        const float slack = 2;
        // With a screen 1080 wide, a right edge at 1082 passes and one at 1083 is reported, so
        // small rounding differences do not count.
        if (b.x < screen.x - slack || b.y < screen.y - slack || b.x + b.w > screen.x + screen.w + slack ||
            b.y + b.h > screen.y + screen.h + slack) {
            char buf[160];
            std::snprintf(buf, sizeof buf, " (%.0f,%.0f %.0fx%.0f)", b.x, b.y, b.w, b.h);
            out.push_back(path + buf);
            return;  // its children follow it
        }
    }
    if (auto* c = dynamic_cast<const uikit::GComponent*>(&o))
        for (auto& ch : c->Children())
            FindOverflow(*ch, screen, path + "/" + ch->name, out);
    if (auto* l = dynamic_cast<const uikit::GLoader*>(&o))
        if (auto* lc = l->component())
            FindOverflow(*lc, screen, path + "/" + lc->name, out);
}

}  // namespace

int Run(const std::string& dir)
{
    struct Aspect {
        const char* name;
        int w, h;
    };
    const Aspect aspects[] = {{"1080x1920", 1080, 1920}, {"9x21", 1080, 2520}, {"3x4", 1440, 1920}};
    int written = 0, overflowing = 0;
    for (const Aspect& a : aspects) {
        const std::string out = dir + "/" + a.name;
        std::filesystem::create_directories(out);
        engine::World world;
        world.input().screenSize = {static_cast<float>(a.w), static_cast<float>(a.h)};
        auto renderer = engine::Renderer::CreateHeadless(a.w, a.h);
        renderer->SetClearColor(engine::Color::FromHex(0x3b2470));
        auto& root = uikit::GRoot::Instance();
        root.ApplyWindowSize(world.input().screenSize);
        UIManager::Instance();
        UIManager::Instance().LoadABPackage();
        uikit::UIRenderer::Attach(*renderer);
        for (auto& cls : uibind::ComponentClasses()) {
            if (!uikit::UIPackage::GetByName(cls.package))
                continue;
            auto com = cls.createInstance();
            // Taken before SetSize below changes the size. Only a component made at exactly the
            // design size is stretched to the root and checked for overflow.
            const bool screen = com->width() == UIManager::designWidth && com->height() == UIManager::designHeight;
            // A backdrop like the game's background, then the component.
            auto back = std::make_unique<uikit::GGraph>();
            back->DrawRect(root.width(), root.height(), 0, {}, engine::Color::FromHex(0x4b2c83));
            root.AddChild(std::move(back));
            if (screen) {
                com->SetSize(root.width(), root.height());
            } else {
                // Shrinks to 90% of the root but never enlarges. On a 1080 × 1920 root, a 1200 ×
                // 600 component gets min(1, 972/1200, 1728/600) = 0.81 and lands at x = (1080 −
                // 972) / 2 = 54. The lower bound of 1 keeps a component without size from dividing
                // by zero.
                float s = std::min(1.0f, std::min(root.width() * 0.9f / std::max(1.0f, com->width()),
                                                  root.height() * 0.9f / std::max(1.0f, com->height())));
                com->SetScale(s, s);
                com->SetPosition((root.width() - com->width() * s) / 2, (root.height() - com->height() * s) / 2);
            }
            auto& placed = root.AddChild(std::move(com));
            world.Step();
            renderer->RenderFrame();
            const std::string file = out + "/" + cls.package + "_" + cls.className.substr(4) + ".png";
            std::string error;
            // One failed save ends the whole run; pictures already written stay on disk.
            if (!renderer->SavePng(file, &error)) {
                std::fprintf(stderr, "gallery: %s\n", error.c_str());
                return 1;
            }
            ++written;
            if (screen) {
                std::vector<std::string> over;
                FindOverflow(placed, {0, 0, root.width(), root.height()}, cls.className, over);
                // A space follows the path in each entry, so this skips an object named exactly
                // Back, while "/BackBtn (" is still reported.
                for (auto& o : over)
                    if (o.find("/Back ") == std::string::npos) {
                        std::printf("overflow %s: %s\n", a.name, o.c_str());
                        ++overflowing;
                    }
            }
            root.RemoveChildren();
            world.Step();
        }
    }
    std::printf("gallery: %d pictures, %d objects out of the screen\n", written, overflowing);
    return 0;
}

}  // namespace gallery
