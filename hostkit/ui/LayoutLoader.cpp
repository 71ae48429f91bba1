/*
 * Builds live node trees from layout files and fills the sprite-frame cache from sheets. The load
 * functions get a parsed layout from description(), which keeps results by full path and parses
 * again when the file's size or time differs. buildNode then creates each node through makeNode,
 * applies the properties common to all kinds and recurses into the children. Each new node carries
 * one reference that passes upwards: children give theirs up once added, and the root's goes to
 * the autorelease pool.
 */
#include "hostkit/ui/LayoutLoader.h"

#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Armature.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace hostkit {
namespace {

// The description is shared, so an entry can be replaced or purged while a caller is still
// building from it. Size and time are those of the file when it was read.
struct CachedLayout {
    std::shared_ptr<const LayoutDescription> description;
    std::uintmax_t fileSize = 0;
    std::filesystem::file_time_type modified;
};

std::map<std::string, CachedLayout>& layoutCache() {
    static std::map<std::string, CachedLayout> cache;
    return cache;
}

// The description of a file, read again when the file changed; null with a log line.
std::shared_ptr<const LayoutDescription> description(const std::string& fileName) {
    const std::string path = Files::get().fullPath(fileName);
    if (path.empty()) {
        log("layout %s: no such file along the search paths", fileName.c_str());
        return nullptr;
    }
    // Size and time tell a changed file from the cached one; a file whose size or time cannot
    // be read is one that changed under us, so the load fails rather than trust either.
    std::error_code sizeError, timeError;
    // Size and time are taken before the content. If the file is written in between, the entry
    // carries the old stamp, so the next call sees a difference and reads again; taken afterwards,
    // old content could pass as current.
    const auto size = std::filesystem::file_size(path, sizeError);
    const auto modified = std::filesystem::last_write_time(path, timeError);
    auto& cache = layoutCache();
    if (sizeError || timeError) {
        log("layout %s: the file's size or time cannot be read: %s", fileName.c_str(),
            (sizeError ? sizeError : timeError).message().c_str());
        cache.erase(path);
        return nullptr;
    }
    auto it = cache.find(path);
    // Both must match: an edit that keeps the length shows in the time.
    if (it != cache.end() && it->second.fileSize == size && it->second.modified == modified)
        return it->second.description;
    Data bytes = Files::get().readAll(path);
    if (bytes.isNull()) {
        log("layout %s: the file cannot be read", fileName.c_str());
        return nullptr;
    }
    std::string json(reinterpret_cast<const char*>(bytes.bytes()), bytes.size());
    std::shared_ptr<const LayoutDescription> parsed = parseLayoutDescription(json, fileName);
    if (!parsed) {
        // A malformed file is not cached, so each further attempt parses and logs again, and the
        // earlier good version is not served in its place.
        cache.erase(path);
        return nullptr;
    }
    cache[path] = CachedLayout{parsed, size, modified};
    return parsed;
}

Size sizeOf(const LayoutPair& p) {
    return Size(p.x, p.y);
}

// Sets up only what is special to the kind; buildNode applies name, position, size and the rest
// afterwards. The new node's one reference belongs to the caller.
Node* makeNode(const LayoutNode& d, const std::string& source) {
    const std::string who = "layout " + source + ": \"" + d.name + "\"";
    switch (d.kind) {
    case LayoutKind::Node:
        return new Node();
    case LayoutKind::Sprite: {
        auto* s = new Sprite();
        s->init();
        if (!d.picture.empty() && !s->setPicture(d.picture))
            log("%s: picture %s cannot be loaded", who.c_str(), d.picture.c_str());
        return s;
    }
    case LayoutKind::Layout:
        return new Panel();
    case LayoutKind::Button: {
        auto* b = new Button();
        b->init();
        b->setName(d.name);
        b->setPictures(d.picture, d.pressedPicture, d.disabledPicture);
        b->setTitleFont(d.font);
        b->setTitleFontSize(d.fontSize);
        b->setTitle(d.text);
        return b;
    }
    case LayoutKind::Text: {
        auto* t = new Text();
        t->init(d.text, d.font, d.fontSize);
        return t;
    }
    case LayoutKind::AtlasText: {
        auto* t = new AtlasText();
        // When the glyph picture cannot be used, the plain init() still gives an initialised node,
        // so the rest of the tree can be built around it.
        if (!t->init(d.text, d.charMap, d.itemWidth, d.itemHeight, d.startChar))
            t->init();
        return t;
    }
    case LayoutKind::BitmapText: {
        auto* t = new BitmapText();
        t->init(d.text, d.font);
        t->setGlyphSize(d.fontSize);
        return t;
    }
    case LayoutKind::Image: {
        auto* i = new Image();
        i->init();
        // buildNode sets the name again, but loadPicture quotes the widget's name in its log
        // lines, so it has to be known before the picture is loaded.
        i->setName(d.name);
        if (!d.picture.empty())
            i->loadPicture(d.picture);
        return i;
    }
    case LayoutKind::ListView: {
        auto* l = new ListView();
        l->init();
        if (d.innerSize)
            l->setInnerSize(sizeOf(*d.innerSize));
        return l;
    }
    case LayoutKind::ScrollView: {
        auto* s = new ScrollView();
        s->init();
        if (d.innerSize)
            s->setInnerSize(sizeOf(*d.innerSize));
        return s;
    }
    case LayoutKind::CheckBox: {
        auto* c = new CheckBox();
        c->init();
        c->setName(d.name);
        if (!d.picture.empty())
            c->setPicture(d.picture);
        c->setSelected(d.selected);
        return c;
    }
    case LayoutKind::TextField: {
        auto* t = new TextField();
        t->init();
        t->setText(d.text);
        t->setFont(d.font);
        t->setFontSize(d.fontSize);
        return t;
    }
    case LayoutKind::LoadingBar: {
        auto* b = new LoadingBar();
        b->init();
        b->setName(d.name);
        if (!d.picture.empty())
            b->setPicture(d.picture);
        b->setPercent(d.percent);
        return b;
    }
    }
    // Reached only by a value outside the enum, as each case above returns.
    return new Node();
}

// Builds the subtree; the answer holds one reference that the caller takes over.
Node* buildNode(const LayoutNode& d, const std::string& source) {
    Node* n = makeNode(d, source);
    n->setName(d.name);
    n->setTag(d.tag);
    n->setLocalZ(d.z);
    n->setPosition(d.position.x, d.position.y);
    n->setAnchor(Point(d.anchor.x, d.anchor.y));
    // Comes after makeNode has loaded pictures and texts, so a size given in the file wins over
    // the one they led to. Without "size" that one stays.
    if (d.size)
        n->setContentSize(sizeOf(*d.size));
    n->setScale(d.scale.x, d.scale.y);
    n->setVisible(d.visible);
    // On nodes that are not widgets, "enabled" and "touchEnabled" have no effect. An absent
    // "touchEnabled" leaves the class's own default in place.
    if (auto* w = dynamic_cast<Widget*>(n)) {
        w->setEnabled(d.enabled);
        if (d.touchEnabled)
            w->setTouchEnabled(*d.touchEnabled);
    }
    for (const LayoutNode& c : d.children) {
        Node* child = buildNode(c, source);
        n->add(child, c.z);
        // The parent holds the child from here on; without this release the creation reference
        // would remain and the child would never be freed.
        child->release();
    }
    return n;
}

} // namespace

Node* LayoutLoader::build(const LayoutDescription& description, const std::string& source) {
    Node* root = buildNode(description.root, source);
    root->autorelease();
    return root;
}

Node* LayoutLoader::load(const std::string& fileName) {
    // `d` keeps the description alive throughout the build, even if its cache entry goes.
    auto d = description(fileName);
    return d ? build(*d, fileName) : nullptr;
}

Widget* LayoutLoader::loadWidget(const std::string& fileName) {
    auto d = description(fileName);
    if (!d)
        return nullptr;
    // The built class decides, so a kind added later cannot slip through as a widget.
    auto* widget = dynamic_cast<Widget*>(build(*d, fileName)); // autoreleased either way
    if (!widget) {
        log("layout %s: root: the root must be a widget, not a %s", fileName.c_str(),
            layoutKindName(d->root.kind));
        return nullptr;
    }
    return widget;
}

Timeline* LayoutLoader::loadTimeline(const std::string& fileName) {
    auto d = description(fileName);
    if (!d)
        return nullptr;
    if (!d->timeline) {
        log("layout %s: the file has no timeline", fileName.c_str());
        return nullptr;
    }
    // A differing rate is refused, not converted, because the timeline is created from its frame
    // count alone. At 60 frames a second, 30 frames meant for 30 a second would be over in half
    // the time.
    if (d->timeline->frameRate != Timeline::kFrameRate) {
        log("layout %s: timeline: the player runs at %d frames a second, not %d", fileName.c_str(),
            Timeline::kFrameRate, d->timeline->frameRate);
        return nullptr;
    }
    return create<Timeline>(d->timeline->frameCount);
}

size_t LayoutLoader::cachedCount() {
    return layoutCache().size();
}

// Drops only the cache's own hold on the descriptions; the next load of each file reads and parses
// it afresh.
void LayoutLoader::purgeCache() {
    layoutCache().clear();
}

bool loadSpriteSheet(const std::string& fileName) {
    std::unique_ptr<SpriteSheetDescription> sheet = loadSpriteSheetDescription(fileName);
    if (!sheet)
        return false;
    SpriteFrameCache& cache = SpriteFrameCache::get();
    // Done only after the new description has parsed, so a malformed file leaves the frames loaded
    // earlier in place. Removing them first means that frames no longer in the sheet do not linger
    // after a reload.
    cache.removeSheet(fileName);
    for (const SpriteFrameDescription& f : sheet->frames) {
        RefPtr<SpriteFrame> frame(new SpriteFrame());
        frame->release(); // the RefPtr holds it
        // A sheet without a picture gives frames with just a size and a name; their origin is not
        // used.
        if (sheet->picture.empty())
            frame->initStandIn(fileName, Size(f.size.x, f.size.y), f.name);
        else
            frame->init(sheet->picture, Rect(f.origin.x, f.origin.y, f.size.x, f.size.y));
        // Frames are found by their own name; the file name is passed along so that removeSheet
        // can later drop this sheet's frames together.
        cache.add(f.name, frame.get(), fileName);
    }
    return true;
}

void removeSpriteSheet(const std::string& fileName) {
    SpriteFrameCache::get().removeSheet(fileName);
}

void purgeUiCaches() {
    LayoutLoader::purgeCache();
    ArmatureData::get().purge();
}

} // namespace hostkit
