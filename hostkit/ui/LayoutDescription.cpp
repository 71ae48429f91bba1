/*
 * Turns JSON text into checked plain structs for layouts and sprite sheets. The text is parsed
 * into a rapidjson document, each object's keys are checked, and the values are copied out, with
 * readNode recursing through the children. The helpers report a fault by throwing Malformed; the
 * two parse functions catch it, log one line and return null, so a half-filled result is dropped.
 * The load functions put a file lookup in front of them. One table of kinds supplies the names,
 * the extra keys and the default anchors.
 */
#include "hostkit/ui/LayoutDescription.h"

#include "hostkit/base/Data.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <stdexcept>

namespace hostkit {

namespace {

// Nodes nested deeper than this are refused, so a hostile file cannot exhaust the stack.
const int kMaxDepth = 64;

// One row per kind. A new kind-specific key needs both an entry in its row and a branch in
// readNode: without the entry the key is refused, and without the branch it is accepted but its
// value is dropped.
struct KindInfo {
    LayoutKind kind;
    const char* name;
    std::set<std::string> keys; // keys beyond the common ones
    bool anchorAtOrigin;        // default anchor (0, 0) instead of the centre
};

const std::vector<KindInfo>& kinds() {
    // Built on the first call and kept for the rest of the run, so kindOf can hand out references
    // to its rows.
    static const std::vector<KindInfo> table = {
        {LayoutKind::Node, "node", {}, true},
        {LayoutKind::Sprite, "sprite", {"picture"}, false},
        {LayoutKind::Layout, "layout", {}, true},
        {LayoutKind::Button,
         "button",
         {"picture", "pressedPicture", "disabledPicture", "text", "font", "fontSize"},
         false},
        {LayoutKind::Text, "text", {"text", "font", "fontSize"}, false},
        {LayoutKind::AtlasText,
         "atlasText",
         {"text", "charMap", "itemWidth", "itemHeight", "startChar"},
         false},
        {LayoutKind::BitmapText, "bitmapText", {"text", "font", "fontSize"}, false},
        {LayoutKind::Image, "image", {"picture"}, false},
        {LayoutKind::ListView, "listView", {"innerSize"}, true},
        {LayoutKind::ScrollView, "scrollView", {"innerSize"}, true},
        {LayoutKind::CheckBox, "checkBox", {"picture", "selected"}, false},
        {LayoutKind::TextField, "textField", {"text", "font", "fontSize"}, false},
        {LayoutKind::LoadingBar, "loadingBar", {"picture", "percent"}, false},
    };
    return table;
}

// "kind" and "name" must be listed although the key loop in readNode has no branch for them: they
// are read before the loop, which would otherwise refuse them as unknown.
const std::set<std::string>& commonKeys() {
    static const std::set<std::string> keys = {"kind",     "name",    "tag",          "z",
                                               "position", "anchor",  "size",         "scale",
                                               "visible",  "enabled", "touchEnabled", "children"};
    return keys;
}

// A fault in the description; `what` is the message after the file name.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Value = rapidjson::Value;

// An empty `where` means the document as a whole. For example, "root/title" and "unknown key" give
// "root/title: unknown key". Since it never returns, callers may use a pointer right after the
// null check that calls it.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Malformed(where.empty() ? what : where + ": " + what);
}

std::string quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// Null when the key is absent. The object must already be checked with IsObject, and the pointer
// is good only while the document lives.
const Value* member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

float number(const Value& v, const std::string& where, const std::string& key) {
    if (!v.IsNumber()) {
        fail(where, quoted(key) + " must be a number");
    }
    // The range is checked as a double, before narrowing, because converting a value beyond
    // float's range is undefined. 1e39 is a valid JSON number but is refused here, as FLT_MAX is
    // about 3.4e38.
    const double d = v.GetDouble();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        fail(where, quoted(key) + " is out of range");
    }
    return static_cast<float>(d);
}

int integer(const Value& v, const std::string& where, const std::string& key) {
    // IsInt goes by how the number was written and by its range: 3 passes, while 3.0 is held as a
    // double and 3000000000 does not fit an int, so both are refused.
    if (!v.IsInt()) {
        fail(where, quoted(key) + " must be a whole number");
    }
    return v.GetInt();
}

std::string text(const Value& v, const std::string& where, const std::string& key) {
    if (!v.IsString()) {
        fail(where, quoted(key) + " must be a text");
    }
    return std::string(v.GetString(), v.GetStringLength());
}

bool boolean(const Value& v, const std::string& where, const std::string& key) {
    if (!v.IsBool()) {
        fail(where, quoted(key) + " must be true or false");
    }
    return v.GetBool();
}

LayoutPair pair(const Value& v, const std::string& where, const std::string& key) {
    // The array test comes first since Size() may only be asked of an array. [10, 20] gives x = 10
    // and y = 20; a list of one or three is refused.
    if (!v.IsArray() || v.Size() != 2) {
        fail(where, quoted(key) + " must be a list of two numbers");
    }
    return LayoutPair{number(v[0], where, key), number(v[1], where, key)};
}

// A pair for sizes and origins: zero is accepted, only values below it are refused.
LayoutPair extent(const Value& v, const std::string& where, const std::string& key) {
    LayoutPair p = pair(v, where, key);
    if (p.x < 0.0f || p.y < 0.0f) {
        fail(where, quoted(key) + " must not be negative");
    }
    return p;
}

// JSON allows a key twice and the reader would keep one of the values unseen, so it is a fault.
void keysOnce(const Value& obj, const std::string& where) {
    std::set<std::string> seen;
    for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        // insert() answers false in `second` when the key is already in the set, which marks the
        // second appearance.
        if (!seen.insert(key).second) {
            fail(where, quoted(key) + " appears twice");
        }
    }
}

// Finds the table row for the node's "kind". It runs before keysOnce, so of two "kind" keys the
// first found is used here, and the repeat is refused right afterwards. The match is
// case-sensitive.
const KindInfo& kindOf(const Value& obj, const std::string& where) {
    const Value* k = member(obj, "kind");
    if (k == nullptr) {
        fail(where, "a node needs a \"kind\"");
    }
    const std::string name = text(*k, where, "kind");
    for (const auto& info : kinds()) {
        if (name == info.name) {
            return info;
        }
    }
    fail(where, "unknown kind " + quoted(name));
}

// Fills `node` in place from one JSON object and calls itself for the children. A fault throws
// midway and leaves the node partly filled, so the caller must discard the whole tree.
void readNode(const Value& obj, const std::string& where, int depth, LayoutNode& node) {
    if (!obj.IsObject()) {
        fail(where, "a node must be an object");
    }
    // The root has depth 0, so 64 levels below it are accepted and the 65th is refused. The check
    // comes before the children are read, which bounds the recursion.
    if (depth > kMaxDepth) {
        fail(where, "nodes nested deeper than " + std::to_string(kMaxDepth));
    }
    const KindInfo& info = kindOf(obj, where);
    node.kind = info.kind;
    // Set before the key loop so that an "anchor" in the file overrides it wherever the key
    // stands. The kinds not handled here keep the struct's (0, 0).
    if (!info.anchorAtOrigin) {
        node.anchor = LayoutPair{0.5f, 0.5f};
    }
    // The name first, so later messages can point at the node by it.
    std::string here = where;
    if (const Value* n = member(obj, "name")) {
        node.name = text(*n, where, "name");
        if (!node.name.empty()) {
            // Swaps the last path step for the name: "root/[2]" with the name "title" becomes
            // "root/title". A path without a slash is replaced entirely, because rfind gives npos
            // and npos + 1 wraps to 0, so a root named "home" is reported as "home".
            here = where.substr(0, where.rfind('/') + 1) + node.name;
        }
    }
    keysOnce(obj, here);
    for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        // Checked against this kind's own row, so "percent" passes on a loadingBar but is a fault
        // on a sprite.
        if (commonKeys().count(key) == 0 && info.keys.count(key) == 0) {
            fail(here, "unknown key " + quoted(key) + " for a " + info.name);
        }
        const Value& v = it->value;
        if (key == "tag") {
            node.tag = integer(v, here, key);
        } else if (key == "z") {
            node.z = integer(v, here, key);
        } else if (key == "position") {
            node.position = pair(v, here, key);
        } else if (key == "anchor") {
            node.anchor = pair(v, here, key);
        } else if (key == "size") {
            node.size = extent(v, here, key);
        } else if (key == "innerSize") {
            node.innerSize = extent(v, here, key);
        } else if (key == "scale") {
            // A single number scales both axes: 2 gives (2, 2). Anything else must be a pair, so a
            // text here is reported as a bad list of two numbers.
            if (v.IsNumber()) {
                const float s = number(v, here, key);
                node.scale = LayoutPair{s, s};
            } else {
                node.scale = pair(v, here, key);
            }
        } else if (key == "visible") {
            node.visible = boolean(v, here, key);
        } else if (key == "enabled") {
            node.enabled = boolean(v, here, key);
        } else if (key == "touchEnabled") {
            node.touchEnabled = boolean(v, here, key);
        } else if (key == "selected") {
            node.selected = boolean(v, here, key);
        } else if (key == "picture") {
            node.picture = text(v, here, key);
        } else if (key == "pressedPicture") {
            node.pressedPicture = text(v, here, key);
        } else if (key == "disabledPicture") {
            node.disabledPicture = text(v, here, key);
        } else if (key == "text") {
            node.text = text(v, here, key);
        } else if (key == "font") {
            node.font = text(v, here, key);
        } else if (key == "charMap") {
            node.charMap = text(v, here, key);
        } else if (key == "fontSize") {
            node.fontSize = number(v, here, key);
            if (node.fontSize <= 0.0f) {
                fail(here, "\"fontSize\" must be above 0");
            }
        } else if (key == "itemWidth" || key == "itemHeight") {
            const float f = number(v, here, key);
            if (f <= 0.0f) {
                fail(here, quoted(key) + " must be above 0");
            }
            (key == "itemWidth" ? node.itemWidth : node.itemHeight) = f;
        } else if (key == "startChar") {
            const std::string s = text(v, here, key);
            // The size counts bytes, so a character that takes several bytes in UTF-8 fails the
            // first test. A lone byte from 0x80 up fails one of the others whether char is signed
            // (negative, below 0x20) or unsigned (above 0x7E).
            if (s.size() != 1 || s[0] < 0x20 || s[0] > 0x7E) {
                fail(here, "\"startChar\" must be one printable ASCII character");
            }
            node.startChar = s[0];
        } else if (key == "percent") {
            node.percent = number(v, here, key);
            if (node.percent < 0.0f || node.percent > 100.0f) {
                fail(here, "\"percent\" must lie within 0..100");
            }
        } else if (key == "children") {
            if (!v.IsArray()) {
                fail(here, "\"children\" must be a list of nodes");
            }
            // Sized once before the loop, so the reference to each element stays valid while the
            // recursion fills it; deeper calls only resize their own node's list.
            node.children.resize(v.Size());
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                // The index stands in the path until the child's own name is known: the third
                // child of "home" starts as "home/[2]".
                readNode(v[i], here + "/[" + std::to_string(i) + "]", depth + 1, node.children[i]);
            }
        }
    }
    // Must wait until the loop is done, since keys may come in any order. Widths and heights of 0
    // or less were refused there, so a 0 here means the key was missing; "charMap" may be missing
    // or empty.
    if (node.kind == LayoutKind::AtlasText &&
        (node.charMap.empty() || node.itemWidth <= 0.0f || node.itemHeight <= 0.0f)) {
        fail(here, "an atlasText needs \"charMap\", \"itemWidth\" and \"itemHeight\"");
    }
}

void parseDocument(rapidjson::Document& doc, const std::string& json) {
    // The iterative parser keeps its state on the heap instead of recursing. This matters because
    // kMaxDepth is only applied later, in readNode, when the whole text has already been parsed.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        throw Malformed(
            "not JSON: " + std::string(rapidjson::GetParseError_En(doc.GetParseError())) +
            " at byte " + std::to_string(doc.GetErrorOffset()));
    }
    // The callers go straight on to look up members, which rapidjson allows only on an object; a
    // top-level list or number stops here.
    if (!doc.IsObject()) {
        throw Malformed("the file must hold one JSON object");
    }
}

// Repeated keys are looked for first, so an unknown key given twice is reported as a repeat.
void onlyKeys(const Value& obj, const std::set<std::string>& allowed, const std::string& where) {
    keysOnce(obj, where);
    for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        if (allowed.count(key) == 0) {
            fail(where, "unknown key " + quoted(key));
        }
    }
}

// Reads a whole file found along the search paths; false (logged) when it is missing.
bool readFile(const std::string& fileName, const char* what, std::string& out) {
    Files& files = Files::get();
    const std::string path = files.fullPath(fileName);
    if (path.empty()) {
        log("%s %s: file not found", what, fileName.c_str());
        return false;
    }
    // An empty or unreadable file reads as no bytes, which the parser reports as empty.
    Data data = files.readAll(path);
    if (!data.isNull()) {
        out.assign(reinterpret_cast<const char*>(data.bytes()), data.size());
    }
    return true;
}

} // namespace

const char* layoutKindName(LayoutKind kind) {
    for (const auto& info : kinds()) {
        if (info.kind == kind) {
            return info.name;
        }
    }
    // Reached only by a value without a row in the table; each kind in the enum has one.
    return "node";
}

// The result holds copies of all texts and numbers, so it outlives the JSON document, which ends
// with the try block. Only Malformed is caught; other exceptions, such as running out of memory,
// pass through to the caller.
std::unique_ptr<LayoutDescription> parseLayoutDescription(const std::string& json,
                                                          const std::string& source) {
    try {
        rapidjson::Document doc;
        parseDocument(doc, json);
        onlyKeys(doc, {"root", "timeline"}, "");
        auto out = std::make_unique<LayoutDescription>();
        const Value* root = member(doc, "root");
        if (root == nullptr) {
            throw Malformed("no \"root\" node");
        }
        readNode(*root, "root", 0, out->root);
        // The timeline is optional; without it out->timeline stays empty, which the loader tells
        // apart from a timeline with bad values.
        if (const Value* t = member(doc, "timeline")) {
            if (!t->IsObject()) {
                fail("timeline", "must be an object");
            }
            onlyKeys(*t, {"frameCount", "frameRate"}, "timeline");
            LayoutTimeline timeline;
            const Value* count = member(*t, "frameCount");
            if (count == nullptr) {
                fail("timeline", "needs \"frameCount\"");
            }
            timeline.frameCount = integer(*count, "timeline", "frameCount");
            // Without "frameRate" the struct's default of 60 stays, so a lone "frameCount" of 30
            // describes half a second.
            if (const Value* rate = member(*t, "frameRate")) {
                timeline.frameRate = integer(*rate, "timeline", "frameRate");
            }
            if (timeline.frameCount <= 0 || timeline.frameRate <= 0) {
                fail("timeline", "\"frameCount\" and \"frameRate\" must be above 0");
            }
            out->timeline = timeline;
        }
        return out;
    } catch (const Malformed& e) {
        log("layout %s: %s", source.c_str(), e.what());
        return nullptr;
    }
}

// Works like parseLayoutDescription, with a flat list in place of a tree. "frames" must be present
// but may be empty, which gives a sheet without frames.
std::unique_ptr<SpriteSheetDescription> parseSpriteSheetDescription(const std::string& json,
                                                                    const std::string& source) {
    try {
        rapidjson::Document doc;
        parseDocument(doc, json);
        onlyKeys(doc, {"frames", "picture"}, "");
        const Value* frames = member(doc, "frames");
        if (frames == nullptr || !frames->IsArray()) {
            throw Malformed("\"frames\" must be a list of frames");
        }
        auto out = std::make_unique<SpriteSheetDescription>();
        if (const Value* picture = member(doc, "picture")) {
            out->picture = text(*picture, "", "picture");
        }
        // Kept for this sheet only. Names must differ because loadSpriteSheet files each frame in
        // the sprite-frame cache under its name.
        std::set<std::string> names;
        for (rapidjson::SizeType i = 0; i < frames->Size(); ++i) {
            const Value& f = (*frames)[i];
            std::string where = "frames/[" + std::to_string(i) + "]";
            if (!f.IsObject()) {
                fail(where, "a frame must be an object");
            }
            onlyKeys(f, {"name", "size", "origin"}, where);
            const Value* name = member(f, "name");
            const Value* size = member(f, "size");
            // Both are tested before either is dereferenced below; "origin" may be left out and
            // then stays (0, 0).
            if (name == nullptr || size == nullptr) {
                fail(where, "a frame needs \"name\" and \"size\"");
            }
            SpriteFrameDescription frame;
            frame.name = text(*name, where, "name");
            if (frame.name.empty()) {
                fail(where, "a frame needs a non-empty \"name\"");
            }
            where = "frames/" + frame.name;
            if (!names.insert(frame.name).second) {
                fail(where, "the name appears twice");
            }
            frame.size = extent(*size, where, "size");
            if (const Value* origin = member(f, "origin")) {
                frame.origin = extent(*origin, where, "origin");
            }
            out->frames.push_back(std::move(frame));
        }
        return out;
    } catch (const Malformed& e) {
        log("sprite sheet %s: %s", source.c_str(), e.what());
        return nullptr;
    }
}

std::unique_ptr<LayoutDescription> loadLayoutDescription(const std::string& fileName) {
    std::string json;
    if (!readFile(fileName, "layout", json)) {
        return nullptr;
    }
    return parseLayoutDescription(json, fileName);
}

std::unique_ptr<SpriteSheetDescription> loadSpriteSheetDescription(const std::string& fileName) {
    std::string json;
    if (!readFile(fileName, "sprite sheet", json)) {
        return nullptr;
    }
    return parseSpriteSheetDescription(json, fileName);
}

} // namespace hostkit
