// A seat's avatar fetched through the engine's downloader from a loopback HTTP server: shown
// when it arrives, an older copy shown when the download fails, the old picture kept without
// one, nothing fetched for an unsafe account or address, the stored picture shown when a
// resumed room is entered, and the widget destroyed while its download is held.

#include "table/SeatFixture.h"

#include "Basic/Levels.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Image.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GPoker::PlayerUI;

std::string pngOf(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4), 200);
    std::string error;
    std::vector<unsigned char> png = hostkit::encodePng(width, height, rgba.data(), &error);
    return std::string(png.begin(), png.end());
}

class SeatAvatarE2E : public seattest::SeatTest {
protected:
    void SetUp() override {
        seattest::SeatTest::SetUp();
        http_.answer("/acc2.png", 200, pngOf(40, 20), "image/png");
    }
    hostkit::Sprite* avatar() const { return dynamic_cast<hostkit::Sprite*>(find("Sprite")); }
    std::string stored() const { return hostkit::Files::get().writablePath() + "acc2.png"; }
    void storeOld() const {
        const std::string old = pngOf(10, 10);
        ASSERT_TRUE(hostkit::Files::get().writeWhole(stored(), old.data(), old.size()));
    }

    hktest::HttpTestServer http_;
};

TEST_F(SeatAvatarE2E, ADownloadedAvatarIsStoredAndFittedOverTheFrame) {
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    widget->SetHeadHttp(http_.url("/acc2.png"));
    EXPECT_EQ(widget->downloadsInFlight(), 1u);
    ASSERT_TRUE(driver_.pumpUntil([&] { return widget->downloadsInFlight() == 0; }));
    EXPECT_EQ(http_.requestCount("/acc2.png"), 1u);
    EXPECT_TRUE(driver_.folder().has("acc2.png"));
    EXPECT_EQ(widget->getHeadPath(), stored());
    EXPECT_EQ(avatar()->pictureName(), stored());
    // Stretched separately in x and y over the 80 x 80 avatar frame.
    EXPECT_FLOAT_EQ(avatar()->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(avatar()->scaleY(), 4.0f);
}

TEST_F(SeatAvatarE2E, AFailedDownloadShowsTheCopyAlreadyStored) {
    storeOld();
    http_.failNext("/acc2.png", 1, 500);
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    widget->SendHeadHttp("acc2", http_.url("/acc2.png"));
    ASSERT_TRUE(driver_.pumpUntil([&] { return widget->downloadsInFlight() == 0; }));
    EXPECT_EQ(http_.requestCount("/acc2.png"), 1u);
    EXPECT_EQ(widget->getHeadPath(), stored());
    EXPECT_EQ(avatar()->pictureName(), stored());
    EXPECT_FLOAT_EQ(avatar()->scaleX(), 8.0f);
}

TEST_F(SeatAvatarE2E, AFailedDownloadWithoutACopyKeepsTheOldPicture) {
    http_.failNext("/acc2.png", 1, 404);
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    const std::string before = avatar()->pictureName();
    widget->SendHeadHttp("acc2", http_.url("/acc2.png"));
    ASSERT_TRUE(driver_.pumpUntil([&] { return widget->downloadsInFlight() == 0; }));
    EXPECT_EQ(avatar()->pictureName(), before);
    EXPECT_EQ(widget->getHeadPath(), "");
    EXPECT_FALSE(driver_.folder().has("acc2.png"));
}

// Accounts and avatar addresses come from the servers.
TEST_F(SeatAvatarE2E, UnsafeAccountsAndAddressesFetchNothing) {
    for (const char* account : {"../evil", ".hidden", "a/b", "x\\y", ""}) {
        SCOPED_TRACE(account);
        table_->removeAllChildren();
        PlayerUI* widget = seat(seattest::kSeatLayout, account);
        ASSERT_NE(widget, nullptr);
        widget->SetHeadHttp(http_.url("/acc2.png"));
        EXPECT_EQ(widget->downloadsInFlight(), 0u);
    }
    table_->removeAllChildren();
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    for (const std::string& url : {std::string("ftp://127.0.0.1/acc2.png"),
                                   std::string("file:///etc/passwd"), std::string("")}) {
        widget->SetHeadHttp(url);
        EXPECT_EQ(widget->downloadsInFlight(), 0u) << url;
    }
    driver_.step(5);
    EXPECT_EQ(http_.requestCount("/acc2.png"), 0u);
}

// Entering a resumed room, the picture fetched when the player first sat is shown as it is.
TEST_F(SeatAvatarE2E, WithACachedResumeAnswerTheStoredPictureIsShown) {
    storeOld();
    config_.setResumeAnswer(new Levels());
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    widget->SetHeadHttp(http_.url("/acc2.png"));
    EXPECT_EQ(widget->downloadsInFlight(), 0u);
    EXPECT_EQ(widget->getHeadPath(), stored());
    EXPECT_EQ(avatar()->pictureName(), stored());
    driver_.step(5);
    EXPECT_EQ(http_.requestCount("/acc2.png"), 0u);
    config_.setResumeAnswer(nullptr);
}

// The table closes while the server holds the avatar: the download goes with the widget, and
// the late answer writes nothing and calls nothing.
TEST_F(SeatAvatarE2E, TheWidgetDestroyedWhileItsDownloadIsHeld) {
    http_.hold("/acc2.png");
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    widget->SendHeadHttp("acc2", http_.url("/acc2.png"));
    widget->SendHeadHttp("acc2", http_.url("/acc2.png"));
    EXPECT_EQ(widget->downloadsInFlight(), 2u);
    ASSERT_TRUE(http_.waitForRequests("/acc2.png", 1));
    table_->removeAllChildren();
    driver_.step();
    http_.release("/acc2.png");
    driver_.advance(2.0);
    driver_.step(20);
    EXPECT_FALSE(driver_.folder().has("acc2.png"));
    EXPECT_FALSE(driver_.folder().has("acc2.png.tmp"));
}

// The seat changes hands while the server holds the first player's picture: when it arrives
// late, the new player's face stays, on the seat and in the popup's path.
TEST_F(SeatAvatarE2E, ALateAvatarOfThePlayerWhoLeftIsNotShownOnTheNewOne) {
    http_.hold("/acc2.png");
    http_.answer("/acc3.png", 200, pngOf(20, 20), "image/png");
    PlayerUI* widget = seat();
    ASSERT_NE(widget, nullptr);
    widget->SetHeadHttp(http_.url("/acc2.png"));
    ASSERT_TRUE(http_.waitForRequests("/acc2.png", 1));
    widget->setUserAccount("acc3");
    widget->SetHeadHttp(http_.url("/acc3.png"));
    const std::string third = hostkit::Files::get().writablePath() + "acc3.png";
    ASSERT_TRUE(driver_.pumpUntil([&] { return widget->getHeadPath() == third; }));
    http_.release("/acc2.png");
    ASSERT_TRUE(driver_.pumpUntil([&] { return widget->downloadsInFlight() == 0; }));
    // The picture itself is still stored for the next time acc2 sits.
    EXPECT_TRUE(driver_.folder().has("acc2.png"));
    EXPECT_EQ(widget->getHeadPath(), third);
    EXPECT_EQ(avatar()->pictureName(), third);
}

// The seat goes to a player whose picture cannot be had (no address, a failed download): the
// seat shows the layout's own picture again, not the face of the player who sat there, and the
// popup shows no avatar of the one who left.
TEST_F(SeatAvatarE2E, ANewPlayerWithoutAPictureDoesNotWearTheOldPlayersFace) {
    http_.failNext("/acc3.png", 1, 404);
    for (const std::string& url : {std::string(""), http_.url("/acc3.png")}) {
        SCOPED_TRACE(url);
        table_->removeAllChildren();
        PlayerUI* widget = seat();
        ASSERT_NE(widget, nullptr);
        const std::string layoutPicture = avatar()->pictureName();
        widget->SetHeadHttp(http_.url("/acc2.png"));
        ASSERT_TRUE(driver_.pumpUntil([&] { return widget->getHeadPath() == stored(); }));
        // The same player again keeps the face.
        widget->setUserAccount("acc2");
        EXPECT_EQ(avatar()->pictureName(), stored());
        widget->setUserAccount("acc3");
        widget->SetHeadHttp(url);
        ASSERT_TRUE(driver_.pumpUntil([&] { return widget->downloadsInFlight() == 0; }));
        EXPECT_EQ(avatar()->pictureName(), layoutPicture);
        EXPECT_EQ(widget->getHeadPath(), "");
        widget->HeadClick(nullptr, hostkit::TouchPhase::Ended);
        auto* popup = dynamic_cast<GPoker::GPokerPlayerInfoLayer*>(
            table_->childByName(PlayerUI::kInfoLayerName));
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->getAvatar(), nullptr);
        EXPECT_NE(popup->getAvatar()->pictureName(), stored());
    }
}

// The avatar server answers 200 with something that is no picture to show: the body is stored
// under the avatar's name (the next good answer replaces it), the seat keeps its picture, and
// the popup opens over it without one.
TEST_F(SeatAvatarE2E, AnAnswerThatIsNoPictureLeavesTheSeatsPicture) {
    // A PNG signature and header claiming 2^31-1 pixels a side, and nothing after it.
    std::string huge = pngOf(1, 1).substr(0, 24);
    for (int i : {16, 20}) {
        huge[i] = '\x7f';
        huge[i + 1] = huge[i + 2] = huge[i + 3] = '\xff';
    }
    const std::string bodies[] = {"<html>moved</html>", huge, ""};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.size());
        table_->removeAllChildren();
        http_.answer("/acc2.png", 200, body, "image/png");
        PlayerUI* widget = seat();
        ASSERT_NE(widget, nullptr);
        const std::string before = avatar()->pictureName();
        widget->SetHeadHttp(http_.url("/acc2.png"));
        ASSERT_TRUE(driver_.pumpUntil([&] { return widget->downloadsInFlight() == 0; }));
        EXPECT_EQ(avatar()->pictureName(), before);
        widget->HeadClick(nullptr, hostkit::TouchPhase::Ended);
        EXPECT_NE(table_->childByName(PlayerUI::kInfoLayerName), nullptr);
        driver_.step(2);
    }
}

} // namespace
