/*
 * Checks how an XList adapter fills a ListView from a model widget and passes the list's events
 * on. NumberList is the concrete adapter: it answers the item count, records the items it is
 * handed and logs events as words. Initialize has to succeed before getNewList can append anything
 * or events can arrive. The fixture holds its own references to the model and the adapter, while
 * the list is a child of the scene.
 */
#include "LobbyScene.h"

#include "GUI/XList.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Containers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using hostkit::ListView;
using hostkit::Panel;
using hostkit::Widget;

// Holds `count` items and fills them in turn, failing at the item `failAt` (from 1).
class NumberList : public XList {
public:
    int count = 0;
    // 0 means no failure, because filled already holds at least one item when the comparison runs.
    int failAt = 0;
    std::vector<Widget*> filled;
    std::vector<std::string> events;

    void getItemCount(int& n) override { n = count; }
    // The item is recorded before the verdict, so a failing one counts too: with failAt 2 the
    // second call leaves two entries and returns false.
    bool fillItem(Widget* item) override {
        filled.push_back(item);
        item->setName("item" + std::to_string(filled.size()));
        return static_cast<int>(filled.size()) != failAt;
    }
    void selectedItemEvent(hostkit::Ref*, hostkit::ListEvent event) override {
        events.push_back(event == hostkit::ListEvent::SelectionStarted ? "start" : "end");
    }
    void _selectedItemEvent(hostkit::Ref*, hostkit::ScrollEvent) override {
        events.push_back("scroll");
    }
};

class XListTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        ASSERT_NE(scene_, nullptr);
        list_ = hostkit::create<ListView>();
        list_->setContentSize(hostkit::Size(400, 300));
        list_->setPosition(100, 100);
        scene_->add(list_);
        model_ = hostkit::create<Panel>();
        model_->setContentSize(hostkit::Size(400, 50));
        model_->setName("model");
        adapter_ = hostkit::RefPtr<NumberList>(hostkit::create<NumberList>());
    }

    hktest::FrameDriver driver_;
    hostkit::Scene* scene_ = nullptr;
    ListView* list_ = nullptr;
    hostkit::RefPtr<Panel> model_;
    hostkit::RefPtr<NumberList> adapter_;
};

struct InitCase {
    const char* name;
    int count;
    int failAt;
    bool ok;
    size_t items; // in the list afterwards
    size_t fills;
};

// A count of 0 or less is a success that leaves the old item in place. With a positive count the
// old item goes and the list holds the full count even when filling stops early: failing at item 2
// of 3 leaves 3 items and 2 fills.
TEST_F(XListTest, InitializeMakesAndFillsTheCountedItems) {
    const std::vector<InitCase> cases = {
        {"nothing to show keeps the list", 0, 0, true, 1, 0},
        {"negative count keeps the list", -2, 0, true, 1, 0},
        {"three items", 3, 0, true, 3, 3},
        {"a failed fill stops", 3, 2, false, 3, 2},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        list_->removeAllItems();
        Panel* old = hostkit::create<Panel>();
        list_->pushItem(old);
        // A fresh adapter for each case starts with an empty record, so fills from the previous
        // case cannot count.
        hostkit::RefPtr<NumberList> adapter(hostkit::create<NumberList>());
        adapter->count = c.count;
        adapter->failAt = c.failAt;

        EXPECT_EQ(adapter->Initialize(list_, model_.get(), false), c.ok);
        EXPECT_TRUE(list_->isTouchEnabled());
        EXPECT_EQ(list_->itemModel(), model_.get());
        EXPECT_EQ(adapter->getCount(), c.count);
        ASSERT_EQ(list_->itemCount(), c.items);
        EXPECT_EQ(adapter->filled.size(), c.fills);
        if (c.count <= 0) {
            EXPECT_EQ(list_->itemAt(0), old);
            continue;
        }
        EXPECT_EQ(adapter->getMadeCount(), c.count);
        for (size_t i = 0; i < list_->itemCount(); ++i) {
            Widget* item = list_->itemAt(i);
            EXPECT_NE(item, model_.get());
            EXPECT_EQ(item->contentSize().width, 400);
            // Touch is on for the items that reached fillItem, including the one that failed: with
            // 3 items and 2 fills, 0 and 1 accept touches and 2 does not.
            EXPECT_EQ(item->isTouchEnabled(), i < c.fills) << i;
            if (i < c.fills) {
                EXPECT_EQ(adapter->filled[i], item) << i;
            }
        }
    }
}

// A refused Initialize stores no list, so getNewList has nothing to append to and returns null
// although the count is 2.
TEST_F(XListTest, InitializeRefusesAMissingListOrModel) {
    adapter_->count = 2;
    EXPECT_FALSE(adapter_->Initialize(nullptr, model_.get(), true));
    EXPECT_FALSE(adapter_->Initialize(list_, nullptr, true));
    EXPECT_EQ(adapter_->getListView(), nullptr);
    EXPECT_EQ(list_->itemCount(), 0u);
    EXPECT_EQ(adapter_->getNewList(), nullptr);
}

TEST_F(XListTest, NewItemsAreModelClonesAppended) {
    adapter_->count = 1;
    ASSERT_TRUE(adapter_->Initialize(list_, model_.get(), false));
    Widget* added = adapter_->getNewList();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(list_->itemCount(), 2u);
    EXPECT_EQ(list_->itemAt(1), added);
    // Still the model's name: fillItem would have renamed the widget to item2, so getNewList
    // leaves the filling to its caller.
    EXPECT_EQ(added->name(), "model");
}

TEST_F(XListTest, ListEventsReachTheAdapterUntilItGoes) {
    adapter_->count = 2;
    ASSERT_TRUE(adapter_->Initialize(list_, model_.get(), false));
    driver_.step();
    Widget* second = list_->itemAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(second)));
    EXPECT_EQ(adapter_->events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(list_->selectedIndex(), 1);

    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    hostkit::Point at = hktest::FrameDriver::centreOf(second);
    events.touchBegan(at);
    events.touchMoved(hostkit::Point(at.x, at.y + 20));
    events.touchEnded(hostkit::Point(at.x, at.y + 20));
    EXPECT_NE(std::find(adapter_->events.begin(), adapter_->events.end(), "scroll"),
              adapter_->events.end());

    // The list outlives its adapter: its touches then call nothing.
    adapter_.reset();
    // The tap still lands because the item belongs to the list, which survives the reset.
    EXPECT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(second)));
    driver_.step();
}

} // namespace
