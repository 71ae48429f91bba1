#pragma once
// A seat widget over a seat layout of the test's own (the names the widget looks up), in a
// running 1136 x 640 scene, with the scripts loaded and the player "acc1" signed in.

#include "CConfig/CCConfig.h"
#include "DBConfig/DBConfig.h"
#include "GameTable/GPoker/PlayerUI.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/LayoutDescription.h"
#include "hostkit/ui/LayoutLoader.h"
#include "lobby/LobbyScene.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <string>

namespace seattest {

// One seat as the table's layout holds it: "wanjia1" with every widget of a seat.
inline const char* const kSeatLayout = R"({ "root": { "kind": "node", "children": [
  { "kind": "layout", "name": "wanjia1", "position": [300, 200], "size": [120, 160],
    "children": [
    { "kind": "image", "name": "biankuang", "picture": "game/Avatarbox_2.png",
      "position": [60, 100] },
    { "kind": "image", "name": "touxiang", "picture": "game/head_default.png",
      "position": [60, 100], "size": [80, 80], "children": [
      { "kind": "sprite", "name": "Sprite", "picture": "game/head_default.png",
        "position": [40, 40] } ] },
    { "kind": "image", "name": "zhunbei", "picture": "game/ready.png", "position": [60, 10] },
    { "kind": "text", "name": "name", "text": "Seat", "position": [60, 40] },
    { "kind": "image", "name": "jifen", "picture": "game/info_field.png", "position": [60, 20],
      "children": [
      { "kind": "bitmapText", "name": "jifenshu", "text": "+5", "font": "fnt/shuzi02.fnt" } ] },
    { "kind": "image", "name": "liaotian", "picture": "game/chat_bubble.png",
      "position": [160, 140], "visible": false, "children": [
      { "kind": "text", "name": "hua", "text": "", "position": [80, 28] } ] },
    { "kind": "image", "name": "zhuangtai", "picture": "game/State_01.png",
      "position": [60, 60] },
    { "kind": "node", "name": "RecordNode", "position": [100, 130], "size": [40, 30] } ] } ] } })";

// The same seat with only a name: the rest of the widgets are missing.
inline const char* const kBareSeatLayout = R"({ "root": { "kind": "node", "children": [
  { "kind": "layout", "name": "wanjia1", "position": [300, 200], "size": [120, 160],
    "children": [
    { "kind": "image", "name": "biankuang", "picture": "game/Avatarbox_2.png",
      "position": [60, 100] },
    { "kind": "text", "name": "name", "text": "Seat", "position": [60, 40] } ] } ] } })";

inline hostkit::Node* buildLayout(const std::string& json) {
    auto description = hostkit::parseLayoutDescription(json, "seat.json");
    return description ? hostkit::LayoutLoader::build(*description, "seat.json") : nullptr;
}

class SeatTest : public ::testing::Test {
protected:
    static constexpr const char* kOwn = "acc1";

    void SetUp() override {
        lobbytest::startScene(driver_);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        player_.setAccount(kOwn);
        player_.setUserId("77");
        player_.setAddress("10.0.0.7");
        table_ = hostkit::create<hostkit::Layer>();
        driver_.scene()->add(table_);
    }

    // The seat layout goes on the table, the widget beside it, as the table screen puts them.
    GPoker::PlayerUI* seat(const std::string& layoutJson = kSeatLayout,
                           const std::string& account = "acc2") {
        hostkit::Node* root = buildLayout(layoutJson);
        EXPECT_NE(root, nullptr);
        if (root == nullptr)
            return nullptr;
        table_->add(root);
        layout_ = root->childByName("wanjia1");
        GPoker::PlayerUI* widget = GPoker::PlayerUI::create(account);
        EXPECT_NE(widget, nullptr);
        if (widget == nullptr)
            return nullptr;
        table_->add(widget);
        widget->LoadComponet(layout_);
        widget->saveOriginalPosition(layout_->position());
        return widget;
    }
    hostkit::Node* find(const std::string& name) const { return layout_->findByName(name); }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    CCConfig config_;
    cPlayer player_;
    DBConfig db_;
    hostkit::Layer* table_ = nullptr;
    hostkit::Node* layout_ = nullptr;
};

} // namespace seattest
