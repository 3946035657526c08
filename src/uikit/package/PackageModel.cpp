/*
 * Turns a package's XML text into a PackageDesc and rejects malformed input with a ParseError that
 * carries file and line. ParseFile reads the bytes and passes them to ParseText, which runs a
 * one-off Parser over them. The parser reads each item into Attrs, checks names and values as it
 * goes, and checks cross-references once the things they point to have been read. References into
 * other packages need a separate CheckReferences call after all the packages are parsed. The Attrs
 * getters are used again when objects are built, with the file and line stored at parse time.
 */
#include "uikit/package/PackageModel.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <pugixml.hpp>

namespace uikit::pkg {

ParseError::ParseError(const std::string& f, int l, const std::string& what)
    : std::runtime_error(f + ":" + std::to_string(l) + ": " + what), file(f), line(l)
{
}

// The number must reach to the end of the string, so "12" passes and "12px" fails. Empty text
// leaves out untouched, but other failures may still have written to it, so callers should use out
// only after true.
bool ParseFloat(const std::string& s, float& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0';
}

bool ParsePair(const std::string& s, float& a, float& b)
{
    auto comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    // Splits at the first comma, so "1,2,3" fails because "2,3" is not a number. When the first
    // half fails, b is not written.
    return ParseFloat(s.substr(0, comma), a) && ParseFloat(s.substr(comma + 1), b);
}

// Accepts "#RRGGBB" or "#RRGGBBAA" and gives 0xRRGGBBAA. The length is checked first, which makes
// reading s[0] valid.
bool ParseColor(const std::string& s, uint32_t& rgba)
{
    if (s.size() != 7 && s.size() != 9)
        return false;
    if (s[0] != '#')
        return false;
    uint32_t v = 0;
    auto r = std::from_chars(s.data() + 1, s.data() + s.size(), v, 16);
    // from_chars stops at the first character that is not a hex digit, so the end pointer must be
    // checked as well: "#12G456" would otherwise pass as 0x12.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    // Six digits are shifted up to make room for a full alpha: "#FF8000" is read as 0xFF8000 and
    // becomes 0xFF8000FF. Eight digits already include the alpha.
    rgba = s.size() == 7 ? (v << 8) | 0xFF : v;
    return true;
}

// Only these four spellings count, in lower case. On anything else out keeps its value.
bool ParseBool(const std::string& s, bool& out)
{
    if (s == "true" || s == "1") {
        out = true;
        return true;
    }
    if (s == "false" || s == "0") {
        out = false;
        return true;
    }
    return false;
}

// A linear search that returns the first match. The pointer refers into list, so it must not be
// kept once the list changes or the Attrs goes away.
const std::string* Attrs::Find(const std::string& key) const
{
    for (auto& [k, v] : list)
        if (k == key)
            return &v;
    return nullptr;
}

std::string Attrs::Get(const std::string& key, const std::string& def) const
{
    auto* v = Find(key);
    return v ? *v : def;
}

// The default covers only a missing attribute. One that is present but malformed, an empty one
// included, throws with the element's file and line. Bool, Pair and Color follow the same rule.
float Attrs::Float(const std::string& key, float def) const
{
    auto* v = Find(key);
    if (!v)
        return def;
    float f = 0;
    if (!ParseFloat(*v, f))
        throw ParseError(file, line, "attribute " + key + "=\"" + *v + "\" is not a number");
    return f;
}

int Attrs::Int(const std::string& key, int def) const
{
    // Goes through Float, so a fraction is cut towards zero ("2.9" gives 2) and malformed text
    // throws the same error. Whole numbers beyond 2^24 may lose precision on the way.
    return static_cast<int>(Float(key, static_cast<float>(def)));
}

bool Attrs::Bool(const std::string& key, bool def) const
{
    auto* v = Find(key);
    if (!v)
        return def;
    bool b = false;
    if (!ParseBool(*v, b))
        throw ParseError(file, line, "attribute " + key + "=\"" + *v + "\" is not true or false");
    return b;
}

std::pair<float, float> Attrs::Pair(const std::string& key, std::pair<float, float> def) const
{
    auto* v = Find(key);
    if (!v)
        return def;
    float a = 0, b = 0;
    if (!ParsePair(*v, a, b))
        throw ParseError(file, line, "attribute " + key + "=\"" + *v + "\" is not a pair \"x,y\"");
    return {a, b};
}

uint32_t Attrs::Color(const std::string& key, uint32_t def) const
{
    auto* v = Find(key);
    if (!v)
        return def;
    uint32_t c = 0;
    if (!ParseColor(*v, c))
        throw ParseError(file, line, "attribute " + key + "=\"" + *v + "\" is not a colour #RRGGBB or #RRGGBBAA");
    return c;
}

// Returns a pointer into items, or null when there is no match. It stays valid only while that
// vector is unchanged, so don't hold it while items are still being added.
const ItemDesc* PackageDesc::ItemById(const std::string& itemId) const
{
    for (auto& i : items)
        if (i.id == itemId)
            return &i;
    return nullptr;
}

// Item names are what src attributes refer to. Run makes sure that they are unique within a
// package, so the first match is the only one.
const ItemDesc* PackageDesc::ItemByName(const std::string& itemName) const
{
    for (auto& i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

namespace {

using Set = std::set<std::string>;

// Attributes that every child object may carry, whatever its tag. ReadObject allows these plus the
// tag's own set from kKindAttrs.
const Set kCommon = {"name", "id", "xy", "size", "pivot", "anchor", "scale", "rotation", "alpha", "visible",
                     "touchable", "grayed", "data", "group", "sortingOrder"};
const Set kTextAttrs = {"text", "font", "fontSize", "color", "align", "valign", "autoSize", "bold", "stroke",
                        "strokeSize", "singleLine", "leading", "shadow"};
// The keys double as the list of child tags: ReadComponentItem treats a tag found here as an
// object, and ReadObject looks up its attributes. A new kind of child must be added here to be
// accepted. The map copies kTextAttrs, so that set must stay defined above it for the order of
// initialisation to hold.
const std::map<std::string, Set> kKindAttrs = {
    {"image", {"src", "pkg", "color", "fillMethod", "fillAmount", "fillOrigin", "flip"}},
    {"graph", {"shape", "fill", "line", "lineSize", "radius"}},
    {"text", kTextAttrs},
    {"richtext", kTextAttrs},
    {"input", [] {
         Set s = kTextAttrs;
         s.insert({"prompt", "maxLength", "password", "keyboard"});
         return s;
     }()},
    {"loader", {"url", "src", "pkg", "fill", "align", "valign", "color", "fillMethod", "fillAmount", "shrinkOnly"}},
    {"list", {"item", "pkg", "layout", "lineCount", "columnCount", "lineGap", "colGap", "align", "valign",
              "selection", "autoResizeItem", "items"}},
    {"group", {}},
    {"component", {"src", "pkg", "title", "icon", "selected", "value", "max", "pages"}},
};
// Each entry is a whole relation as written in sides="...", so a pair that is not listed, such as
// "left-top", is refused.
const Set kSides = {"left-left", "left-center", "left-right", "center-center", "right-left", "right-center",
                    "right-right", "top-top", "top-middle", "top-bottom", "middle-middle", "bottom-top",
                    "bottom-middle", "bottom-bottom", "width-width", "height-height", "leftext-left",
                    "leftext-right", "rightext-left", "rightext-right", "topext-top", "topext-bottom",
                    "bottomext-top", "bottomext-bottom", "size"};
// For most of these types CheckGearValue has a format to check, while "text" and "icon" take free
// text. The "display" type holds pages and no values.
const Set kGearTypes = {"display", "xy", "size", "look", "color", "text", "icon"};
const Set kTransTypes = {"xy", "size", "scale", "alpha", "rotation", "visible", "color", "controller", "sound",
                         "transition", "pivot"};
// Builds "Linear" plus nine families with three endings each, 28 names in all, such as "Quad.Out".
// Gears and transition items are both checked against this set.
const Set kEases = [] {
    Set s = {"Linear"};
    for (const char* f : {"Sine", "Quad", "Cubic", "Quart", "Quint", "Expo", "Back", "Elastic", "Bounce"})
        for (const char* k : {".In", ".Out", ".InOut"})
            s.insert(std::string(f) + k);
    return s;
}();

// Reads one document and is then thrown away. The private readers throw at the first problem, so a
// PackageDesc is returned only when the whole text has passed.
class Parser {
public:
    Parser(const std::string& text, std::string fileName) : file(std::move(fileName)), buffer(text)
    {
        // Records where each line starts, for LineOf. The text "ab\ncd" gives offsets 0 and 3. The
        // list is built in ascending order, which the binary search there needs.
        lineStarts.push_back(0);
        for (size_t i = 0; i < buffer.size(); ++i)
            if (buffer[i] == '\n')
                lineStarts.push_back(i + 1);
    }

    PackageDesc Run()
    {
        pugi::xml_document doc;
        // Whitespace between elements is dropped, but whitespace that is an element's only content
        // is kept as a text node. The readers therefore skip nodes that are not elements.
        auto res = doc.load_buffer(buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!res)
            throw ParseError(file, LineOf(res.offset), std::string("malformed XML: ") + res.description());
        auto root = doc.child("package");
        // The <package> element must be the first node. The default flags drop comments and the
        // XML declaration, so those may stand before it.
        if (!root || doc.first_child() != root)
            throw ParseError(file, 1, "the root element must be <package>");
        PackageDesc p;
        p.file = file;
        auto a = Read(root, {"id", "name"});
        p.id = Required(a, "id");
        p.name = Required(a, "name");
        CheckId(a, p.id, "package id");
        for (auto n : root.children()) {
            if (n.type() != pugi::node_element)
                continue;
            std::string tag = n.name();
            if (tag == "image")
                p.items.push_back(ReadImageItem(n));
            else if (tag == "component")
                p.items.push_back(ReadComponentItem(n));
            else
                throw ParseError(file, Line(n), "unknown package item <" + tag + "> (expected <image> or <component>)");
        }
        std::set<std::string> ids, names;
        // Images and components share one space of ids and one of names, so an image and a
        // component may not have the same name. The error points at the later of the two.
        for (auto& item : p.items) {
            if (!ids.insert(item.id).second)
                throw ParseError(file, item.line, "item id \"" + item.id + "\" is used twice");
            if (!names.insert(item.name).second)
                throw ParseError(file, item.line, "item name \"" + item.name + "\" is used twice");
        }
        // Runs after all items are read, so a component may use an item that is declared further
        // down.
        for (auto& item : p.items)
            for (auto& c : item.children)
                CheckLocalRef(p, c);
        return p;
    }

private:
    int LineOf(ptrdiff_t offset) const
    {
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<size_t>(std::max<ptrdiff_t>(0, offset)));
        return static_cast<int>(it - lineStarts.begin());
    }
    int Line(const pugi::xml_node& n) const { return LineOf(n.offset_debug()); }

    // Copies the attributes in their written order and refuses names found in neither set, so a
    // misspelt attribute is an error and not silently ignored. File and line are stored in the
    // result because its getters need them for their own errors.
    Attrs Read(const pugi::xml_node& n, const Set& allowed, const Set* more = nullptr)
    {
        Attrs a;
        a.file = file;
        a.line = Line(n);
        for (auto at : n.attributes()) {
            std::string k = at.name();
            if (!allowed.count(k) && !(more && more->count(k)))
                throw ParseError(file, a.line, "<" + std::string(n.name()) + "> has no attribute \"" + k + "\"");
            a.list.emplace_back(k, at.value());
        }
        return a;
    }

    std::string Required(const Attrs& a, const std::string& key)
    {
        auto* v = a.Find(key);
        // An empty value counts as missing.
        if (!v || v->empty())
            throw ParseError(file, a.line, "missing attribute \"" + key + "\"");
        return *v;
    }

    void CheckId(const Attrs& a, const std::string& id, const std::string& what)
    {
        // Applied to package and item ids. The ids of child objects don't pass through here.
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
            throw ParseError(file, a.line, what + " \"" + id + "\" must be lower-case letters and digits");
    }

    // The getters are called only for the error they throw, and the results are dropped. Missing
    // attributes pass, so one list serves all kinds of child.
    void CheckValues(const Attrs& a)
    {
        // Touch every typed attribute once so that malformed values fail here, not at run time.
        for (const char* k : {"xy", "size", "pivot", "scale"})
            a.Pair(k);
        for (const char* k : {"rotation", "alpha", "fontSize", "lineSize", "radius", "fillAmount", "lineCount",
                              "columnCount", "lineGap", "colGap", "strokeSize", "leading", "value", "max",
                              "maxLength", "sortingOrder", "items", "fillOrigin"})
            a.Float(k);
        for (const char* k : {"anchor", "visible", "touchable", "grayed", "bold", "singleLine", "autoResizeItem",
                              "selected", "password", "shrinkOnly", "opaque"})
            a.Bool(k);
        for (const char* k : {"color", "fill", "line", "stroke", "shadow"}) {
            // Only values starting with "#" are parsed as colours, because "fill" is a colour on a
            // graph but the name of a scaling mode on a loader.
            if (auto* v = a.Find(k); v && !v->empty() && (*v)[0] == '#')
                a.Color(k);
        }
        Enum(a, "align", {"left", "center", "right"});
        Enum(a, "valign", {"top", "middle", "bottom"});
        Enum(a, "autoSize", {"none", "both", "height", "shrink"});
        Enum(a, "shape", {"rect", "ellipse", "star", "diamond", "heart", "bolt", "none", "pause", "plus", "cross", "check"});
        Enum(a, "fillMethod", {"none", "horizontal", "vertical", "radial"});
        Enum(a, "layout", {"column", "row", "flow_h", "flow_v"});
        Enum(a, "selection", {"single", "multiple", "none"});
        Enum(a, "flip", {"none", "horizontal", "vertical", "both"});
    }

    // A missing attribute passes. The error lists the allowed values in alphabetical order, since
    // they come from a std::set.
    void Enum(const Attrs& a, const std::string& key, const Set& values)
    {
        auto* v = a.Find(key);
        if (!v)
            return;
        if (key == "fill" && !v->empty() && (*v)[0] == '#')
            return;
        if (!values.count(*v)) {
            std::string list;
            for (auto& s : values)
                list += (list.empty() ? "" : ", ") + s;
            throw ParseError(file, a.line, "attribute " + key + "=\"" + *v + "\" must be one of: " + list);
        }
    }

    ItemDesc ReadImageItem(const pugi::xml_node& n)
    {
        ItemDesc item;
        item.type = ItemType::Image;
        item.line = Line(n);
        item.image = Read(n, {"id", "name", "size", "file", "color", "shape", "radius", "border", "scale9", "line", "lineSize",
                              "glyph", "glyphColor"});
        item.id = Required(item.image, "id");
        item.name = Required(item.image, "name");
        CheckId(item.image, item.id, "item id");
        // The default of {0, 0} makes a missing size fail the same test as a zero or negative one.
        auto [w, h] = item.image.Pair("size", {0, 0});
        if (w <= 0 || h <= 0)
            throw ParseError(file, item.line, "image \"" + item.name + "\" needs a positive size=\"w,h\"");
        item.width = w;
        item.height = h;
        // The results of these calls are dropped. They make a bad value fail now, with its line,
        // instead of when an object is built from the item.
        item.image.Color("color");
        item.image.Color("border", 0);
        item.image.Color("line", 0);
        Enum(item.image, "shape", {"rect", "ellipse", "star", "diamond", "heart", "bolt", "none", "pause", "plus", "cross", "check"});
        item.image.Float("radius");
        item.image.Color("glyphColor");
        Enum(item.image, "glyph", {"none", "pause", "plus", "cross", "check", "star", "bolt", "heart", "diamond", "ellipse"});
        item.image.Float("lineSize");
        if (n.first_child())
            throw ParseError(file, item.line, "<image> items have no child elements");
        return item;
    }

    ItemDesc ReadComponentItem(const pugi::xml_node& n)
    {
        ItemDesc item;
        item.type = ItemType::Component;
        item.line = Line(n);
        item.component = Read(n, {"id", "name", "size", "kind", "opaque", "pivot", "anchor", "designOnly"});
        item.id = Required(item.component, "id");
        item.name = Required(item.component, "name");
        CheckId(item.component, item.id, "item id");
        auto [w, h] = item.component.Pair("size", {0, 0});
        // Unlike an image, a component may be 0 wide or high, but the size has to be written out.
        // Has tells a missing size from an explicit "0,0".
        if (w < 0 || h < 0 || !item.component.Has("size"))
            throw ParseError(file, item.line, "component \"" + item.name + "\" needs size=\"w,h\"");
        item.width = w;
        item.height = h;
        item.component.Bool("opaque");
        item.component.Pair("pivot");
        // The kind is settled before the children are read, because the <button> and <progressbar>
        // settings below are accepted only for the matching kind.
        std::string kind = item.component.Get("kind", "component");
        if (kind == "component")
            item.extension = Extension::None;
        else if (kind == "button")
            item.extension = Extension::Button;
        else if (kind == "progressbar")
            item.extension = Extension::ProgressBar;
        else
            throw ParseError(file, item.line, "kind=\"" + kind + "\" must be component, button or progressbar");

        std::set<std::string> controllerNames, childIds;
        for (auto c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            std::string tag = c.name();
            if (tag == "controller") {
                ControllerDesc cs;
                auto a = Read(c, {"name", "pages", "selected"});
                cs.line = a.line;
                cs.name = Required(a, "name");
                cs.pages = Split(Required(a, "pages"));
                // The selected page is an index counted from 0. With pages="up,down" the values 0
                // and 1 are valid, and 2 is refused.
                cs.selected = a.Int("selected", 0);
                if (cs.selected < 0 || cs.selected >= static_cast<int>(cs.pages.size()))
                    throw ParseError(file, a.line, "controller \"" + cs.name + "\": selected page is out of range");
                if (!controllerNames.insert(cs.name).second)
                    throw ParseError(file, a.line, "controller \"" + cs.name + "\" is declared twice");
                item.controllers.push_back(cs);
            } else if (tag == "button") {
                // Here <button> holds settings for the component itself. It is not a child object,
                // so a button placed inside a component is written as <component> with a src.
                if (item.extension != Extension::Button)
                    throw ParseError(file, Line(c), "<button> settings belong to a component of kind=\"button\"");
                item.extAttrs = Read(c, {"mode", "title", "icon", "sound", "selected", "downEffect"});
                Enum(item.extAttrs, "mode", {"common", "check", "radio"});
                item.extAttrs.Bool("selected");
            } else if (tag == "progressbar") {
                if (item.extension != Extension::ProgressBar)
                    throw ParseError(file, Line(c), "<progressbar> settings belong to a component of kind=\"progressbar\"");
                item.extAttrs = Read(c, {"min", "max", "value", "titleType", "reverse"});
                item.extAttrs.Float("min");
                item.extAttrs.Float("max");
                item.extAttrs.Float("value");
                Enum(item.extAttrs, "titleType", {"percent", "valueAndMax", "value", "max"});
            } else if (tag == "transition") {
                item.transitions.push_back(ReadTransition(c));
            } else if (kKindAttrs.count(tag)) {
                item.children.push_back(ReadObject(c));
            } else {
                throw ParseError(file, Line(c), "unknown element <" + tag + "> in component \"" + item.name + "\"");
            }
        }
        // Ids default to "n" + index; names default to the id.
        for (size_t i = 0; i < item.children.size(); ++i) {
            auto& ch = item.children[i];
            // The index counts child objects only, not controllers or transitions. A default can
            // collide with a written id: if the first child has id="n1" and the second has none,
            // the second also becomes "n1" and is reported as used twice.
            if (ch.id.empty())
                ch.id = "n" + std::to_string(i);
            if (ch.name.empty())
                ch.name = ch.id;
            if (!childIds.insert(ch.id).second)
                throw ParseError(file, ch.line, "child id \"" + ch.id + "\" is used twice in \"" + item.name + "\"");
        }
        // Gears, groups and transition targets are checked only now, when all controllers and
        // children are known and the default ids are filled in. The order of elements in the file
        // therefore doesn't matter.
        for (auto& ch : item.children) {
            for (auto& g : ch.gears) {
                auto it = std::find_if(item.controllers.begin(), item.controllers.end(),
                                       [&](const ControllerDesc& cs) { return cs.name == g.controller; });
                if (it == item.controllers.end())
                    throw ParseError(file, g.line, "gear refers to controller \"" + g.controller + "\", which \"" + item.name + "\" does not have");
                auto checkPage = [&](const std::string& page) {
                    if (std::find(it->pages.begin(), it->pages.end(), page) != it->pages.end())
                        return;
                    // A page may also be given by its index. With pages "up,down", "1" is accepted
                    // and "2" is not. Names are tried first, so a page that is itself named "1"
                    // passes by name.
                    float idx = 0;
                    if (ParseFloat(page, idx) && idx >= 0 && idx < it->pages.size())
                        return;
                    throw ParseError(file, g.line, "controller \"" + g.controller + "\" has no page \"" + page + "\"");
                };
                for (auto& p : g.pages)
                    checkPage(p);
                for (auto& v : g.values)
                    checkPage(v.first);
            }
            if (!ch.attrs.Get("group").empty()) {
                auto g = ch.attrs.Get("group");
                // A group may be named by its id or its name, but only a child with the <group>
                // tag counts.
                bool found = std::any_of(item.children.begin(), item.children.end(),
                                         [&](const ObjectDesc& o) { return o.tag == "group" && (o.id == g || o.name == g); });
                if (!found)
                    throw ParseError(file, ch.line, "group \"" + g + "\" is not a group of \"" + item.name + "\"");
            }
        }
        for (auto& t : item.transitions)
            for (auto& ti : t.items) {
                // An empty target is allowed and skips the lookup. Otherwise the target must be a
                // child's name or id.
                if (!ti.target.empty() &&
                    std::none_of(item.children.begin(), item.children.end(), [&](const ObjectDesc& o) { return o.name == ti.target || o.id == ti.target; }))
                    throw ParseError(file, ti.line, "transition \"" + t.name + "\" targets \"" + ti.target + "\", which is no child of \"" + item.name + "\"");
                if (ti.type == "controller") {
                    // target is a child component (its own controllers are checked at run time) or this one
                    if (ti.target.empty()) {
                        // The value has the form "name=page", so "tab=1" gives "tab".
                        // CheckTransValue has already made sure that the "=" is there. Only the
                        // controller's name is checked here, not the page.
                        auto ctl = ti.value.substr(0, ti.value.find('='));
                        if (!controllerNames.count(ctl))
                            throw ParseError(file, ti.line, "controller item names \"" + ctl + "\", which \"" + item.name + "\" does not have");
                    }
                }
            }
        return item;
    }

    // Empty parts between separators are kept, but an empty part at the end is not: "a,,b" gives
    // three parts and "a,b," gives two. Spaces are not trimmed, and an empty string gives no
    // parts.
    static std::vector<std::string> Split(const std::string& s, char sep = ',')
    {
        std::vector<std::string> out;
        std::string cur;
        std::istringstream in(s);
        while (std::getline(in, cur, sep))
            out.push_back(cur);
        return out;
    }

    ObjectDesc ReadObject(const pugi::xml_node& n)
    {
        ObjectDesc o;
        o.tag = n.name();
        o.line = Line(n);
        // at() throws for a tag without an entry in kKindAttrs, so the caller has to test the tag
        // first, as ReadComponentItem does.
        o.attrs = Read(n, kCommon, &kKindAttrs.at(o.tag));
        // Name and id may still be empty here. ReadComponentItem fills in the defaults, as only it
        // knows the child's index.
        o.name = o.attrs.Get("name");
        o.id = o.attrs.Get("id");
        CheckValues(o.attrs);
        if ((o.tag == "component") && o.attrs.Get("src").empty())
            throw ParseError(file, o.line, "<component> child needs src=\"item name\"");
        if (o.tag == "image" && o.attrs.Get("src").empty())
            throw ParseError(file, o.line, "<image> child needs src=\"image item name\"");
        for (auto c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            std::string tag = c.name();
            if (tag == "relation") {
                RelationDesc r;
                auto a = Read(c, {"sides"});
                r.line = a.line;
                // One <relation> can hold several relations, such as sides="left-left,top-top".
                // Each of them must be in kSides.
                r.sides = Split(Required(a, "sides"));
                for (auto& s : r.sides)
                    if (!kSides.count(s))
                        throw ParseError(file, a.line, "unknown relation side \"" + s + "\"");
                o.relations.push_back(r);
            } else if (tag == "gear") {
                GearDesc g;
                auto a = Read(c, {"type", "controller", "pages", "default", "tween", "ease"});
                g.line = a.line;
                g.type = Required(a, "type");
                if (!kGearTypes.count(g.type))
                    throw ParseError(file, a.line, "unknown gear type \"" + g.type + "\"");
                // Only the presence of the name is checked here. Whether the component has this
                // controller and its pages is checked by ReadComponentItem once everything is
                // read.
                g.controller = Required(a, "controller");
                g.defaultValue = a.Get("default");
                g.tweenDuration = a.Float("tween", 0);
                g.ease = a.Get("ease", "Quad.Out");
                if (!kEases.count(g.ease))
                    throw ParseError(file, a.line, "unknown ease \"" + g.ease + "\"");
                // A display gear only says on which pages the object shows, so it needs pages and
                // takes no children. The other types give a value per page in <on> elements.
                if (g.type == "display") {
                    g.pages = Split(Required(a, "pages"));
                    if (c.first_child())
                        throw ParseError(file, a.line, "a display gear lists its pages in pages=\"...\"");
                } else {
                    for (auto p : c.children()) {
                        if (p.type() != pugi::node_element)
                            continue;
                        if (std::string(p.name()) != "on")
                            throw ParseError(file, Line(p), "gear values are <on page=\"...\" value=\"...\"/>");
                        auto pa = Read(p, {"page", "value"});
                        // The pair is stored before its value is checked. This does no harm,
                        // because a failed check throws and the whole result is dropped.
                        g.values.emplace_back(Required(pa, "page"), pa.Get("value"));
                        CheckGearValue(g.type, pa.Get("value"), pa);
                    }
                    // The default is optional, but when given it must have the same format as the
                    // <on> values.
                    if (!g.defaultValue.empty())
                        CheckGearValue(g.type, g.defaultValue, a);
                }
                o.gears.push_back(g);
            } else if (tag == "li" && o.tag == "list") {
                // Only a list takes <li> entries. They are kept as raw attributes, and
                // CheckLocalRef and CheckReferences later check their src.
                o.listItems.push_back(Read(c, {"src", "pkg", "title", "icon", "name", "pages"}));
            } else {
                throw ParseError(file, Line(c), "unknown element <" + tag + "> in <" + o.tag + ">");
            }
        }
        return o;
    }

    // Checks the format only and keeps nothing; x, y and c are scratch. Types without a branch,
    // such as "text" and "icon", accept any value.
    void CheckGearValue(const std::string& type, const std::string& v, const Attrs& a)
    {
        float x, y;
        bool ok = true;
        // A size may be two numbers, "100,50", or four fields, "100,50,1,1". For the longer form
        // only the three commas are counted, not the fields read as numbers, and the same goes for
        // "look".
        if (type == "xy" || type == "size")
            ok = ParsePair(v, x, y) || (type == "size" && std::count(v.begin(), v.end(), ',') == 3);
        else if (type == "look") {
            // alpha,rotation,grayed,touchable
            ok = std::count(v.begin(), v.end(), ',') == 3;
        } else if (type == "color") {
            uint32_t c;
            ok = ParseColor(v, c);
        }
        if (!ok)
            throw ParseError(file, a.line, "gear " + type + " value \"" + v + "\" is malformed");
    }

    // Targets and controller names are not checked here, since the component's children may not
    // all be read yet. ReadComponentItem does that at its end.
    TransitionDesc ReadTransition(const pugi::xml_node& n)
    {
        TransitionDesc t;
        auto a = Read(n, {"name", "autoPlay", "autoPlayTimes", "autoPlayDelay"});
        t.line = a.line;
        t.name = Required(a, "name");
        t.autoPlay = a.Bool("autoPlay");
        t.autoPlayTimes = a.Int("autoPlayTimes", 1);
        t.autoPlayDelay = a.Float("autoPlayDelay", 0);
        for (auto c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (std::string(c.name()) != "item")
                throw ParseError(file, Line(c), "a transition holds <item> elements only");
            auto ia = Read(c, {"time", "target", "type", "tween", "ease", "from", "to", "value", "label", "label2", "repeat", "yoyo"});
            TransitionItemDesc it;
            it.line = ia.line;
            it.time = ia.Float("time", 0);
            it.target = ia.Get("target");
            it.type = Required(ia, "type");
            if (!kTransTypes.count(it.type))
                throw ParseError(file, ia.line, "unknown transition item type \"" + it.type + "\"");
            it.tween = ia.Float("tween", 0);
            it.ease = ia.Get("ease", "Quad.Out");
            if (!kEases.count(it.ease))
                throw ParseError(file, ia.line, "unknown ease \"" + it.ease + "\"");
            it.from = ia.Get("from");
            it.to = ia.Get("to");
            it.value = ia.Get("value");
            it.label = ia.Get("label");
            it.label2 = ia.Get("label2");
            it.repeat = ia.Int("repeat", 0);
            it.yoyo = ia.Bool("yoyo");
            const bool tweenable = it.type == "xy" || it.type == "size" || it.type == "scale" || it.type == "alpha" ||
                                   it.type == "rotation" || it.type == "color" || it.type == "pivot";
            // The tween duration decides which form an item has. Above 0 it runs between from and
            // to, and both are required. At 0, the default, it is a keyframe and uses value.
            if (it.tween > 0) {
                // Types such as "visible", "sound" or "controller" have no steps in between, so
                // they are allowed as keyframes only.
                if (!tweenable)
                    throw ParseError(file, ia.line, "a " + it.type + " item cannot be tweened");
                if (it.from.empty() || it.to.empty())
                    throw ParseError(file, ia.line, "a tweened item needs from=\"...\" and to=\"...\"");
                CheckTransValue(it.type, it.from, ia);
                CheckTransValue(it.type, it.to, ia);
            } else {
                // A sound item may leave its value empty; every other keyframe has to say what it
                // sets.
                if (it.value.empty() && it.type != "sound")
                    throw ParseError(file, ia.line, "a " + it.type + " keyframe needs value=\"...\"");
                CheckTransValue(it.type, it.value, ia);
            }
            t.items.push_back(it);
        }
        return t;
    }

    // The types "sound" and "transition" have no branch and so accept any text. A "controller"
    // value needs an "=", which ReadComponentItem relies on to cut out the controller's name.
    void CheckTransValue(const std::string& type, const std::string& v, const Attrs& a)
    {
        float x, y;
        bool ok = true;
        if (type == "xy" || type == "size" || type == "scale" || type == "pivot")
            ok = ParsePair(v, x, y);
        else if (type == "alpha" || type == "rotation")
            ok = ParseFloat(v, x);
        else if (type == "visible") {
            bool b;
            ok = ParseBool(v, b);
        } else if (type == "color") {
            uint32_t c;
            ok = ParseColor(v, c);
        } else if (type == "controller")
            ok = v.find('=') != std::string::npos;
        if (!ok)
            throw ParseError(file, a.line, "transition " + type + " value \"" + v + "\" is malformed");
    }

    void CheckLocalRef(const PackageDesc& p, const ObjectDesc& o)
    {
        auto check = [&](const std::string& src, const std::string& pkgName, bool wantImage, bool wantComponent) {
            // A reference is local when pkg is empty or names this package. Missing sources also
            // pass here; ReadObject has already refused them for images and components.
            if (src.empty() || (!pkgName.empty() && pkgName != p.name))
                return;  // other packages are checked by CheckReferences
            auto* item = p.ItemByName(src);
            if (!item)
                throw ParseError(file, o.line, "\"" + src + "\" is no item of package " + p.name);
            if (wantImage && item->type != ItemType::Image)
                throw ParseError(file, o.line, "\"" + src + "\" is not an image item");
            if (wantComponent && item->type != ItemType::Component)
                throw ParseError(file, o.line, "\"" + src + "\" is not a component item");
        };
        const std::string pkgName = o.attrs.Get("pkg");
        if (o.tag == "image")
            check(o.attrs.Get("src"), pkgName, true, false);
        else if (o.tag == "component")
            check(o.attrs.Get("src"), pkgName, false, true);
        else if (o.tag == "loader")
            check(o.attrs.Get("src"), pkgName, false, false);
        else if (o.tag == "list") {
            check(o.attrs.Get("item"), pkgName, false, true);
            // Each entry is judged by its own pkg and not by the list's, so an entry without pkg
            // refers to this package.
            for (auto& li : o.listItems)
                check(li.Get("src"), li.Get("pkg"), false, true);
        }
    }

    // The name is copied into each Attrs and ParseError, so results don't depend on the parser.
    std::string file;
    // Holds the same text that is handed to the XML parser, so its node offsets can be matched
    // against lineStarts.
    std::string buffer;
    std::vector<size_t> lineStarts;
};

}  // namespace

// The file name is used only for error messages and is not opened, so text from any source can be
// parsed.
PackageDesc ParseText(const std::string& text, const std::string& fileName)
{
    return Parser(text, fileName).Run();
}

PackageDesc ParseFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are. Lines ending in "\r\n" are still counted once,
    // because only "\n" starts a new line.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ParseError(path, 0, "cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    // An empty file gets this far and is then refused as malformed XML, since it has no root
    // element.
    return ParseText(ss.str(), path);
}

// The second stage of checking, for references that leave their package. Pass all packages that
// refer to each other, without null entries; one that is absent from the list is reported as not
// known. It stops at the first bad reference.
void CheckReferences(const std::vector<const PackageDesc*>& packages)
{
    auto findPkg = [&](const std::string& name) -> const PackageDesc* {
        for (auto* p : packages)
            if (p->name == name)
                return p;
        return nullptr;
    };
    for (auto* p : packages)
        for (auto& item : p->items)
            for (auto& o : item.children) {
                auto check = [&](const std::string& src, const std::string& pkgName) {
                    // References within the package were settled by CheckLocalRef during parsing,
                    // so only those to a differently named package go on.
                    if (src.empty() || pkgName.empty() || pkgName == p->name)
                        return;
                    auto* other = findPkg(pkgName);
                    if (!other)
                        throw ParseError(p->file, o.line, "package \"" + pkgName + "\" is not known");
                    // Only the item's existence is checked across packages, not whether it is an
                    // image or a component.
                    if (!other->ItemByName(src))
                        throw ParseError(p->file, o.line, "\"" + src + "\" is no item of package " + pkgName);
                };
                const std::string pkgName = o.attrs.Get("pkg");
                if (o.tag == "list") {
                    check(o.attrs.Get("item"), pkgName);
                    for (auto& li : o.listItems)
                        check(li.Get("src"), li.Get("pkg"));
                } else {
                    // Kinds that have no src attribute, such as text or graph, give an empty
                    // string here and pass at once.
                    check(o.attrs.Get("src"), pkgName);
                }
            }
}

}  // namespace uikit::pkg
