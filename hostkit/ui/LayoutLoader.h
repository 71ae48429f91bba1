#pragma once
// The layout loader: builds node trees from our layout descriptions (LAYOUT_FORMAT.md), found by
// file name along the search paths ("Home05.csb", "Common/commontips.json"). Every load answers
// a new tree (autoreleased: add it somewhere or retain it), or null with one log line when the
// file is missing, unreadable or malformed. Kinds map to classes: node Node, sprite Sprite,
// layout Panel, button Button, text Text, atlasText AtlasText, bitmapText BitmapText, image Image,
// listView ListView, scrollView ScrollView, checkBox CheckBox, textField TextField, loadingBar
// LoadingBar; so a lookup followed by dynamic_cast to the expected class succeeds.
//
// A picture named in a layout that cannot be loaded leaves that node without a picture (and
// its size from "size" or zero), with a log line; the rest of the tree is built.
//
// Parsed descriptions are cached by full path (a changed file is read again); purgeUiCaches()
// drops them and the armature registry, and loading works as before afterwards.
//
// Sprite sheets: loadSpriteSheet adds every frame of a sheet description to the sprite-frame
// cache under the sheet's file name, all or nothing; removeSpriteSheet drops them again.

#include "hostkit/scene/Action.h"
#include "hostkit/scene/Node.h"
#include "hostkit/ui/LayoutDescription.h"
#include "hostkit/ui/Widget.h"

#include <string>

namespace hostkit {

class LayoutLoader {
public:
    static Node* load(const std::string& fileName);
    // For readers that expect a widget at the root: null (with a log line) when it is not one.
    static Widget* loadWidget(const std::string& fileName);
    // The file's timeline, ready for Timeline::play on the file's root; null (with a log line)
    // when the file has none. The caller retains it.
    static Timeline* loadTimeline(const std::string& fileName);
    // A tree from a description already read; `source` names it in log lines.
    static Node* build(const LayoutDescription& description, const std::string& source);
    static size_t cachedCount();
    static void purgeCache();
};

// False (one log line, nothing added) when the sheet is missing or malformed.
bool loadSpriteSheet(const std::string& fileName);
void removeSpriteSheet(const std::string& fileName);

// The purge the scenes call on exit: cached layout descriptions and armature data.
void purgeUiCaches();

} // namespace hostkit
