/*
 * Runs the layer base class and its sprite helper in a live scene and checks the state they leave
 * after a known number of frames. The fixture starts a scene through its frame driver; most tests
 * create nodes, add them to that scene and step the driver so that scheduled work runs. Events go
 * over one shared bus, so the fixture drops the listeners of the name used here before and after
 * each test. Fades share one static counter, so the opacity a layer shows depends on what other
 * layers did in the same frame.
 */
#include "LobbyScene.h"
#include "Managers.h"

#include "GUI/Base/VXLayer.h"
#include "GUI/Base/VXSprite.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Sprite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using hostkit::Value;

const std::string kName = "test.layer.event";

// A layer that registers two listeners on one name in its BindEvent.
class ListeningLayer : public VX::VXLayer {
public:
    // Runs during create, before the layer joins a scene: binds is already 1 right after it. Both
    // lambdas capture this, so they must be off the bus before the layer dies.
    void BindEvent() override {
        ++binds;
        AddEventListener(kName, [this](Value) { ++heard; });
        // Kept beside the first listener rather than replacing it, so one trigger raises heard by
        // 2.
        AddEventListener(kName, [this](Value) { ++heard; });
    }
    void onKeyReleased(int keyCode) override { keys.push_back(keyCode); }
    int binds = 0;
    int heard = 0;
    std::vector<int> keys;
};

// Writes an all-zero RGBA picture as a PNG and returns its path. The name is appended straight to
// folder.path(), with no separator added here.
std::string writePicture(const hktest::TestFolder& folder, const std::string& name, int w, int h) {
    // Four bytes per pixel; the cast comes first so that the product is computed in size_t and not
    // in int.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 0);
    std::string error;
    std::vector<unsigned char> png = hostkit::encodePng(w, h, rgba.data(), &error);
    std::string path = folder.path() + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return path;
}

class LayerBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        lobbytest::bus()->RemoveAllEventListener(kName);
    }
    void TearDown() override { lobbytest::bus()->RemoveAllEventListener(kName); }

    hktest::FrameDriver driver_;
    hostkit::Scene* scene_ = nullptr;
};

// Two layers with two listeners each make 4. Removing one layer takes its two away, and the second
// trigger lifts staying from 2 to 4. The removed layer is not read again, as it may be destroyed
// by then.
TEST_F(LayerBaseTest, ListenersGoWithTheirLayer) {
    ListeningLayer* going = hostkit::create<ListeningLayer>();
    ListeningLayer* staying = hostkit::create<ListeningLayer>();
    ASSERT_TRUE(going && staying);
    EXPECT_EQ(going->binds, 1);
    EXPECT_EQ(going->anchor(), hostkit::Point(0.5f, 0.5f));
    scene_->add(going);
    scene_->add(staying);
    driver_.step();
    lobbytest::bus()->TriggerEvent(kName, Value(0));
    EXPECT_EQ(going->heard, 2);
    EXPECT_EQ(lobbytest::bus()->getController()->ListenerCount(kName), 4u);

    going->removeFromParent();
    driver_.step();
    EXPECT_EQ(lobbytest::bus()->getController()->ListenerCount(kName), 2u);
    lobbytest::bus()->TriggerEvent(kName, Value(0));
    EXPECT_EQ(staying->heard, 4);
}

TEST_F(LayerBaseTest, LayerRemovedFromItsOwnListenerDuringATrigger) {
    class ClosingLayer : public VX::VXLayer {
    public:
        void BindEvent() override {
            AddEventListener(kName, [this](Value) { removeFromParent(); });
        }
    };
    ClosingLayer* layer = hostkit::create<ClosingLayer>();
    scene_->add(layer);
    driver_.step();
    int after = 0;
    // Must be registered after the layer's own listener. Erasing entry 0 moves this one from 1 to
    // 0 while the walk goes on to 1, so the first trigger misses it and the second reaches it.
    lobbytest::bus()->AddEventListener(kName, [&after](Value) { ++after; });
    lobbytest::bus()->TriggerEvent(kName, Value(0));
    // No frame is stepped first: the child and its listener are gone as soon as the trigger
    // returns.
    EXPECT_EQ(scene_->childCount(), 0u);
    EXPECT_EQ(lobbytest::bus()->getController()->ListenerCount(kName), 1u);
    // The removal shifted the other listener into the walked position.
    EXPECT_EQ(after, 0);
    lobbytest::bus()->TriggerEvent(kName, Value(0));
    EXPECT_EQ(after, 1);
}

TEST_F(LayerBaseTest, ShadeFadesInTenFramesThenStops) {
    VX::VXLayer* layer = hostkit::create<VX::VXLayer>();
    scene_->add(layer);
    layer->startShade(100);
    ASSERT_NE(layer->getShade(), nullptr);
    EXPECT_EQ(layer->getShade()->localZ(), 1);
    EXPECT_EQ(layer->getShade()->opacity(), 0);
    std::vector<int> seen;
    // Each frame adds 10, so the target of 100 is reached on frame 10; the two extra frames show
    // that the opacity then holds.
    for (int i = 0; i < 12; ++i) {
        driver_.step();
        seen.push_back(layer->getShade()->opacity());
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}));
    EXPECT_FALSE(layer->isScheduled("update"));
    // The counter has to be back at 0 when a fade ends, or the next layer's fade would begin part
    // way.
    EXPECT_EQ(VX::VXLayer::shadeCounter(), 0);

    // A second start on a layer that has its shade changes only the target.
    hostkit::Node* shade = layer->getShade();
    layer->startShade(50);
    EXPECT_EQ(layer->getShade(), shade);
    EXPECT_EQ(layer->getShadeTarget(), 50);
    EXPECT_FALSE(layer->isScheduled("update"));
}

TEST_F(LayerBaseTest, ShadeToFullOpacityEnds) {
    VX::VXLayer* layer = hostkit::create<VX::VXLayer>();
    scene_->add(layer);
    layer->startShade(255);
    // 255 is no multiple of 10: 25 frames give 250 and the 26th would give 260. The fade must
    // therefore end on passing its target, with the opacity held at 255, and not wait for an exact
    // match.
    driver_.step(26);
    EXPECT_EQ(layer->getShade()->opacity(), 255);
    EXPECT_FALSE(layer->isScheduled("update"));
}

TEST_F(LayerBaseTest, TwoFadesShareOneCounter) {
    VX::VXLayer* a = hostkit::create<VX::VXLayer>();
    VX::VXLayer* b = hostkit::create<VX::VXLayer>();
    scene_->add(a);
    scene_->add(b);
    a->startShade(100);
    b->startShade(100);
    // Five frames with two layers make ten steps of 10, so the count reaches 100 on b's turn in
    // the fifth frame, just after a has shown 90.
    driver_.step(5);
    // Each frame both layers step the one counter: a shows 10, 30, ... and b 20, 40, ... 100.
    EXPECT_EQ(a->getShade()->opacity(), 90);
    EXPECT_EQ(b->getShade()->opacity(), 100);
    EXPECT_TRUE(a->isScheduled("update"));
    EXPECT_FALSE(b->isScheduled("update"));
    // b's end put the counter back to 0, so a starts over.
    driver_.step();
    EXPECT_EQ(a->getShade()->opacity(), 10);
}

TEST_F(LayerBaseTest, QuickShadeIsAtItsOpacityAtOnce) {
    VX::VXLayer* layer = hostkit::create<VX::VXLayer>();
    // The layer is in no scene and no frame is stepped, so the opacity has to be set by the call
    // itself.
    layer->quicklyShade(200);
    ASSERT_NE(layer->getShade(), nullptr);
    EXPECT_EQ(layer->getShade()->opacity(), 200);
    EXPECT_FALSE(layer->isScheduled("update"));
}

TEST_F(LayerBaseTest, BackgroundStretchesOverTheVisibleArea) {
    std::string picture = writePicture(driver_.folder(), "half.png", 568, 320);
    VX::VXLayer* layer = hostkit::create<VX::VXLayer>();
    // 150 + 256 is 406, of which only the low eight bits count as opacity: 406 - 256 = 150.
    hostkit::Sprite* bg = layer->setBackGroundImage(picture, 150 + 256);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->name(), "BackGround");
    EXPECT_EQ(bg->localZ(), -1);
    EXPECT_EQ(bg->parent(), layer);
    // The visible area is 1136 by 640, so a picture of 568 by 320 is doubled both ways, and 568,
    // 320 is the middle of that area.
    EXPECT_FLOAT_EQ(bg->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(bg->scaleY(), 2.0f);
    EXPECT_EQ(bg->position(), hostkit::Point(568, 320));
    EXPECT_EQ(bg->opacity(), 150);

    // A picture that cannot be loaded gives null and adds no child; the earlier background stays
    // the single one.
    EXPECT_EQ(layer->setBackGroundImage("no/such.png", 150), nullptr);
    EXPECT_EQ(layer->childCount(), 1u);
}

TEST_F(LayerBaseTest, KeyboardReachesTheLayersKeyHandler) {
    ListeningLayer* layer = hostkit::create<ListeningLayer>();
    scene_->add(layer);
    layer->enableKeyboard();
    driver_.pressBack();
    EXPECT_EQ(layer->keys, (std::vector<int>{hostkit::kKeyBack}));
}

TEST_F(LayerBaseTest, NodeTakesThePlaceOfANamedWidget) {
    VX::VXLayer* layer = hostkit::create<VX::VXLayer>();
    hostkit::Node* holder = hostkit::create<hostkit::Node>();
    hostkit::Node* inner = hostkit::create<hostkit::Node>();
    hostkit::Node* widget = hostkit::create<hostkit::Node>();
    holder->add(inner);
    // The widget sits two levels below holder, so the switch has to search the subtree. The new
    // node still becomes a direct child of holder, with the widget's tag, order, position, scale
    // and anchor values.
    inner->add(widget, 4, "slot");
    widget->setTag(7);
    widget->setPosition(30, 40);
    widget->setScale(2, 3);
    widget->setAnchor(hostkit::Point(0.25f, 1));
    hostkit::Node* node = hostkit::create<hostkit::Node>();
    EXPECT_FALSE(layer->switchToLayoutControl(holder, "other", node));
    ASSERT_TRUE(layer->switchToLayoutControl(holder, "slot", node));
    EXPECT_EQ(node->parent(), holder);
    EXPECT_EQ(node->tag(), 7);
    EXPECT_EQ(node->localZ(), 4);
    EXPECT_EQ(node->position(), hostkit::Point(30, 40));
    EXPECT_EQ(node->scaleX(), 2);
    EXPECT_EQ(node->scaleY(), 3);
    EXPECT_EQ(node->anchor(), hostkit::Point(0.25f, 1));
    // The factor is the visible size over the given size: 1136 / 568 and 640 / 320.
    EXPECT_FLOAT_EQ(layer->getRealScaleX(568), 2.0f);
    EXPECT_FLOAT_EQ(layer->getRealScaleY(320), 2.0f);
}

TEST_F(LayerBaseTest, SpriteFromAPictureOrNull) {
    std::string picture = writePicture(driver_.folder(), "card.png", 80, 110);
    VX::VXSprite* sprite = VX::VXSprite::create(picture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->contentSize(), hostkit::Size(80, 110));
    EXPECT_EQ(VX::VXSprite::create("no/such.png"), nullptr);
}

} // namespace
