// The UI package format: one XML file per package (see content/ui/README.md). This is the
// parsed, checked model shared by the build tool (compiler and binding generator) and the
// toolkit's loader. It depends on nothing but pugixml. Parse errors name the file, the line
// and what is wrong.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace uikit::pkg {

struct ParseError : std::runtime_error {
    ParseError(const std::string& file, int line, const std::string& what);
    std::string file;
    int line;
};

// Attributes of one element, in file order, with the element's line for later messages.
struct Attrs {
    std::vector<std::pair<std::string, std::string>> list;
    std::string file;
    int line = 0;

    const std::string* Find(const std::string& key) const;
    std::string Get(const std::string& key, const std::string& def = {}) const;
    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    float Float(const std::string& key, float def = 0) const;
    int Int(const std::string& key, int def = 0) const;
    bool Bool(const std::string& key, bool def = false) const;
    // "x,y"
    std::pair<float, float> Pair(const std::string& key, std::pair<float, float> def = {0, 0}) const;
    // "#RRGGBB" or "#RRGGBBAA" as 0xRRGGBBAA
    uint32_t Color(const std::string& key, uint32_t def = 0xFFFFFFFF) const;
};

// Value formats (throw ParseError through Attrs' file and line when malformed).
bool ParseFloat(const std::string& s, float& out);
bool ParsePair(const std::string& s, float& a, float& b);
bool ParseColor(const std::string& s, uint32_t& rgba);
bool ParseBool(const std::string& s, bool& out);

enum class ItemType : int { Image = 0, Component = 1 };
// What a component item extends.
enum class Extension : int { None = 0, Button = 1, ProgressBar = 2 };

struct ControllerDesc {
    std::string name;
    std::vector<std::string> pages;
    int selected = 0;
    int line = 0;
};

struct GearDesc {
    std::string type;  // display, xy, size, look, color, text, icon
    std::string controller;
    std::vector<std::string> pages;                          // display: pages shown
    std::vector<std::pair<std::string, std::string>> values;  // page → value
    std::string defaultValue;                                  // empty: the object's own
    float tweenDuration = 0;                                   // > 0: tweened change
    std::string ease = "Quad.Out";
    int line = 0;
};

struct RelationDesc {
    std::vector<std::string> sides;  // "left-left", "width-width", ...
    int line = 0;
};

// One child of a component (or the list of its predeclared items).
struct ObjectDesc {
    std::string tag;  // image, graph, text, richtext, input, loader, list, group, component
    std::string name;
    std::string id;
    Attrs attrs;
    std::vector<RelationDesc> relations;
    std::vector<GearDesc> gears;
    std::vector<Attrs> listItems;  // <li> of a list
    int line = 0;
};

struct TransitionItemDesc {
    float time = 0;
    std::string target;  // child name; empty: the component itself
    std::string type;    // xy, size, scale, alpha, rotation, visible, color, controller, sound, transition, pivot
    float tween = 0;     // > 0: tween duration
    std::string ease = "Quad.Out";
    std::string from, to;  // tweened values
    std::string value;     // keyframe value
    std::string label, label2;
    int repeat = 0;
    bool yoyo = false;
    int line = 0;
};

struct TransitionDesc {
    std::string name;
    bool autoPlay = false;
    int autoPlayTimes = 1;
    float autoPlayDelay = 0;
    std::vector<TransitionItemDesc> items;
    int line = 0;
};

struct ItemDesc {
    ItemType type = ItemType::Image;
    std::string id;
    std::string name;
    float width = 0, height = 0;
    int line = 0;
    // Image
    Attrs image;  // file, color, shape, radius, border, scale9
    // Component
    Extension extension = Extension::None;
    Attrs component;   // size, opaque, pivot...
    Attrs extAttrs;    // <button .../> or <progressbar .../>
    std::vector<ControllerDesc> controllers;
    std::vector<ObjectDesc> children;
    std::vector<TransitionDesc> transitions;
};

struct PackageDesc {
    std::string file;
    std::string id;
    std::string name;
    std::vector<ItemDesc> items;

    const ItemDesc* ItemById(const std::string& id) const;
    const ItemDesc* ItemByName(const std::string& name) const;
};

// Parses and checks one package file (or text, named as a file for messages).
PackageDesc ParseFile(const std::string& path);
PackageDesc ParseText(const std::string& text, const std::string& fileName);

// Checks what spans packages: every src names an item of its package (or of pkg=...).
// Throws ParseError at the first dangling reference.
void CheckReferences(const std::vector<const PackageDesc*>& packages);

}  // namespace uikit::pkg
