#pragma once
// Our own descriptions of the game's layout files ("Home05.csb", "Common/commontips.json", ...)
// and sprite sheets ("GPoker/plist/card.plist"), read from JSON into plain data. The format is
// documented in hostkit/ui/LAYOUT_FORMAT.md. The loader turns a description into a node tree;
// this part only reads and checks. A malformed description gives null and one log line naming
// the file, the node path and what is wrong; nothing is half-read.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostkit {

enum class LayoutKind {
    Node,
    Sprite,
    Layout,
    Button,
    Text,
    AtlasText,
    BitmapText,
    Image,
    ListView,
    ScrollView,
    CheckBox,
    TextField,
    LoadingBar,
};

// The kind's name in the files ("node", "atlasText", ...).
const char* layoutKindName(LayoutKind kind);

struct LayoutPair {
    float x = 0.0f;
    float y = 0.0f;
};

struct LayoutNode {
    LayoutKind kind = LayoutKind::Node;
    std::string name;
    int tag = -1; // -1: no tag
    int z = 0;
    LayoutPair position;
    LayoutPair anchor;              // default by kind, see LAYOUT_FORMAT.md
    std::optional<LayoutPair> size; // absent: from the picture or text, or zero
    LayoutPair scale{1.0f, 1.0f};
    bool visible = true;
    bool enabled = true;
    std::optional<bool> touchEnabled; // absent: the kind's default

    // Pictures (file names looked up along the search paths).
    std::string picture;         // sprite, image, button (normal), check box, loading bar
    std::string pressedPicture;  // button
    std::string disabledPicture; // button
    // Texts.
    std::string text;       // text, text field, bitmap and atlas text, button title
    std::string font;       // text, text field, button: font file; bitmap text: ".fnt" file
    float fontSize = 20.0f; // text, text field, button title, bitmap text glyphs
    // Atlas text: a picture of equal glyphs, itemWidth x itemHeight each, from startChar on.
    std::string charMap;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
    char startChar = '0';
    // Other kind-specific state.
    bool selected = false;               // check box
    float percent = 0.0f;                // loading bar, 0..100
    std::optional<LayoutPair> innerSize; // scroll view, list view

    std::vector<LayoutNode> children; // in file order
};

struct LayoutTimeline {
    int frameCount = 0; // frames 0 .. frameCount - 1
    int frameRate = 60;
};

struct LayoutDescription {
    LayoutNode root;
    std::optional<LayoutTimeline> timeline;
};

struct SpriteFrameDescription {
    std::string name;
    LayoutPair size;
    LayoutPair origin; // top left of the frame in the sheet's picture
};

struct SpriteSheetDescription {
    std::string picture;                        // "" for a sheet of stand-in frames
    std::vector<SpriteFrameDescription> frames; // in file order, names unique
};

// `source` names the file in log lines. Null (one log line) when the text is malformed.
std::unique_ptr<LayoutDescription> parseLayoutDescription(const std::string& json,
                                                          const std::string& source);
std::unique_ptr<SpriteSheetDescription> parseSpriteSheetDescription(const std::string& json,
                                                                    const std::string& source);

// Read a file along the search paths (Files::fullPath) and parse it. Null (one log line) when
// the file is missing, unreadable or malformed.
std::unique_ptr<LayoutDescription> loadLayoutDescription(const std::string& fileName);
std::unique_ptr<SpriteSheetDescription> loadSpriteSheetDescription(const std::string& fileName);

} // namespace hostkit
