// The login scene's own behaviour: a failed update check and its retry, the updater's other
// results, the notice lines, the back key, the reconnect-failed prompt, the agreement and about
// dialogs, the local address it reports, the nickname filter and the first-login nickname rules.

#include "LoginFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/AboutUSWidget.h"
#include "GUI/XRich.h"
#include "Scene/NoticeLayer.h"
#include "Scene/UpdateLayer.h"
#include "Scene/cAgreement.h"
#include "hostkit/scene/Application.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Texts.h"

#include <filesystem>

namespace {

using localserver::kLoginServer;
using logintest::LoginFixture;

class LoginSceneTest : public LoginFixture {
protected:
    // Looked up afresh on each call, so null means that no prompt is open now; a node of another
    // type under the same tag also gives null. A pointer from here must not be used after
    // closePrompts().
    GamePromptLayer* prompt() const {
        return dynamic_cast<GamePromptLayer*>(
            driver_.scene()->childByTag(GamePromptLayer::kPromptTag));
    }
    // Loops because prompts can share the one tag. It goes by the tag alone, without the type
    // check that prompt() makes.
    void closePrompts() {
        while (driver_.scene()->childByTag(GamePromptLayer::kPromptTag))
            driver_.scene()->removeByTag(GamePromptLayer::kPromptTag);
    }
    // Searches the direct children of parent, not deeper levels, and returns the first match in
    // child order, or null. A dialog is therefore found only when the exact node it was added to
    // is passed in.
    template <class T>
    T* childOf(hostkit::Node* parent) const {
        for (hostkit::Node* child : parent->children())
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }
};

TEST(LoginSceneAddress, TheLocalAddressIsTheFirstLongOneElseTheLast) {
    const std::string v6 = "fe80::1c2d:3e4f:5a6b:7c8d%1"; // 25+ characters
    struct Case {
        std::vector<std::string> list;
        std::string picked;
    };
    // In the first case the long address wins although a short one follows it. In the second none
    // is long enough, so the last entry is taken. An empty list falls back to the loopback
    // address.
    const std::vector<Case> cases = {
        {{"192.168.1.20", v6, "10.0.0.7"}, v6},
        {{"192.168.1.20", "10.0.0.7"}, "10.0.0.7"},
        {{}, "127.0.0.1"},
        {{v6}, v6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginScene::pickLocalAddress(c.list), c.picked);
}

TEST(LoginNickname, TheFilterKeepsLettersDigitsAtAndMultiByteCharacters) {
    // Spaces, punctuation and control bytes are dropped without a replacement, so the third input
    // closes up to ten letters. In the mixed name the ASCII space goes while the bytes of the two
    // Chinese characters stay. An input with nothing to keep gives an empty string, not a default
    // name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann@42", "Ann@42"},
        {"   ", ""},
        {"a b,c[d]e=f^g:h}i;j", "abcdefghij"},
        {"tab\tnew\nline\r\x1e\x1f\x7f!", "tabnewline"},
        {"~`{|}?<>/\\_-+*&%$#\"'", ""},
        {"张三 Zhang", "张三Zhang"},
        {std::string("\x01\x1d", 2) + "x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginAccountLayer::filterNickname(c.first), c.second) << c.first;
}

// The manifest cannot be had: "Error_8", and its OK checks again, which then finds the pack
// up to date and shows the account panel.
TEST_F(LoginSceneTest, AFailedUpdateCheckIsRetriedFromItsPrompt) {
    // Set before the scene is entered, because the check starts on entry. One failure is enough:
    // the retry must get a normal answer.
    update_.failNext("/Server.ini", 1);
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step();
    ASSERT_TRUE(hktest::stepUntil(driver_, [this] { return prompt() != nullptr; }));
    EXPECT_EQ(prompt()->getContentText()->text(), text("Error_8"));
    EXPECT_EQ(prompt()->getPromptType(), 1);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(loginScene()->isPumping());
    // Button_3 is the OK of a one-button prompt; the yes of a two-button prompt is Button_2.
    ASSERT_TRUE(driver_.tapNode("Button_3"));
    ASSERT_TRUE(hktest::stepUntil(driver_, [this] { return panel() != nullptr; }));
    // One failed request plus one retry. A count of 1 would mean that the panel appeared without a
    // second check.
    EXPECT_EQ(update_.requestCount("/Server.ini"), 2u);
    EXPECT_FALSE(loginScene()->getUpdatePanel()->isVisible());
}

// Without any "Server.ini" the checker cannot start: the scene stays without panels.
TEST_F(LoginSceneTest, WithoutServerIniTheSceneShowsNoPanel) {
    namespace fs = std::filesystem;
    // The file has to be gone from the writable folder as well as from the resources, or the
    // checker could still find a copy.
    hostkit::Files::get().remove(hostkit::Files::get().writablePath() + "Server.ini");
    const std::string pack = driver_.folder().file("pack");
    // The resources are copied to the driver's own folder first, so that deleting from them leaves
    // the shared resource directory intact for other tests.
    fs::copy(HK_RES_DIR, pack, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(pack + "/Server.ini"));
    // Both settings must change before the scene is entered: an old search path could still lead
    // to the original Server.ini.
    hostkit::Files::get().setSearchPaths({});
    hostkit::Files::get().setResourceRoot(pack);
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step(3);
    // Shows that the scene was really entered; otherwise the null checks below would prove
    // nothing.
    ASSERT_NE(loginScene(), nullptr);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(loginScene()->getUpdateChecker(), nullptr);
    EXPECT_EQ(update_.requestCount("/Server.ini"), 0u);
}

// The updater's other results.
TEST_F(LoginSceneTest, TheUpdateResultsEachHaveTheirReaction) {
    // With this set the entry skips its own update check, so the results passed to sUpdate() by
    // hand are the only ones the scene gets.
    config_.setLoginAttempted(true);
    enterLoginScene();
    LoginScene* scene = loginScene();
    for (FileDonwCheck::DonwRet code :
         {FileDonwCheck::RET_MANIFEST_FAILED, FileDonwCheck::RET_PACKAGE_FAILED,
          FileDonwCheck::RET_OTHER_PACKAGE_FAILED, FileDonwCheck::RET_FILE_FAILED}) {
        SCOPED_TRACE(code);
        scene->sUpdate(code);
        ASSERT_NE(prompt(), nullptr);
        EXPECT_EQ(prompt()->getContentText()->text(), text("Error_8"));
        EXPECT_FALSE(prompt()->isTwoButtons());
        // Closed in each round, so that the next round's prompt cannot be mistaken for this one.
        closePrompts();
    }
    // Clears what was recorded on entry, so the counts below belong to the calls made here.
    hostkit::JavaBridge::get().clearCalls();
    hostkit::Application::clearOpenedUrls();
    scene->sUpdate(FileDonwCheck::RET_OTHER_PACKAGE_READY);
    scene->sUpdate(static_cast<FileDonwCheck::DonwRet>(8));
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_TRUE(hktest::javaMisses().empty());
    // No checker on this entry: the package's path is empty.
    scene->sUpdate(FileDonwCheck::RET_PACKAGE_READY);
    // The list was empty just before, so this one entry comes from the RET_PACKAGE_READY call: it
    // reached the Java bridge even with an empty path.
    ASSERT_EQ(hktest::javaMisses().size(), 1u);
    EXPECT_NE(hktest::javaMisses()[0].find("Command"), std::string::npos);
    // The account panel's login button goes only for prompt type 10.
    scene->mOK(1);
    // Type 1 is the one the failed update check's prompt carries, so confirming that prompt must
    // leave the buttons alone.
    EXPECT_TRUE(panel()->getLoginButton()->isVisible());
    scene->mOK(10);
    EXPECT_FALSE(panel()->getLoginButton()->isVisible());
    EXPECT_FALSE(panel()->getGuestButton()->isVisible());
}

// Later entries skip the check and the notices; a failed reconnect is said once.
TEST_F(LoginSceneTest, ALaterEntryGoesStraightToTheAccountPanel) {
    config_.setLoginAttempted(true);
    config_.setReconnectFailed(true);
    enterLoginScene();
    EXPECT_EQ(update_.requestCount("/Server.ini"), 0u);
    EXPECT_EQ(loginScene()->getUpdatePanel(), nullptr);
    EXPECT_EQ(noticePanel(), nullptr);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->getContentText()->text(), text("Error_12"));
    // Showing the prompt uses up the flag. The second entry below relies on this: with the flag
    // still set, Error_12 would appear again.
    EXPECT_FALSE(config_.isReconnectFailed());
    closePrompts();
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step();
    EXPECT_EQ(prompt(), nullptr);
}

// Lines are read as text1, text2 and so on. With text2 absent, text3 is never reached and the
// holder gets one child, not two.
TEST_F(LoginSceneTest, NoticeLinesStopAtTheFirstMissingOne) {
    Levels notice;
    notice.insert("text1", "First line.");
    notice.insert("text3", "Third line.");
    config_.setLoginAttempted(true);
    enterLoginScene();
    NoticeLayer* layer = NoticeLayer::create(&notice);
    ASSERT_NE(layer, nullptr);
    auto* holder = dynamic_cast<hostkit::Text*>(layer->findByName("gg1"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->childCount(), 1u);
    auto* line = dynamic_cast<XRich*>(holder->children()[0]);
    ASSERT_NE(line, nullptr);
    // The top left corner of the line sits at the top left of the holder: anchor y is 1 and the
    // position is the holder's full height, since y grows upwards.
    EXPECT_EQ(line->anchor(), hostkit::Point(0, 1));
    EXPECT_EQ(line->position(), hostkit::Point(0, holder->contentSize().height));
    EXPECT_EQ(line->contentSize().width, holder->contentSize().width);
    EXPECT_TRUE(layer->getScrollView()->clipping());
    EXPECT_TRUE(layer->getScrollView()->bounce());

    // Many long lines: the inner container grows to hold them.
    Levels many;
    // Twelve keys without a gap, so all of them are read, each long enough to make the content
    // tall.
    for (int n = 1; n <= 12; ++n)
        many.insert("text" + std::to_string(n), std::string(120, 'w'));
    NoticeLayer* tall = NoticeLayer::create(&many);
    ASSERT_NE(tall, nullptr);
    auto* tallHolder = dynamic_cast<hostkit::Text*>(tall->findByName("gg1"));
    EXPECT_EQ(tallHolder->childCount(), 12u);
    EXPECT_GT(tall->getScrollView()->innerSize().height, 300);
    EXPECT_EQ(tallHolder->anchor(), hostkit::Point(0, 0));
}

TEST(LoginNotice, TagsOfTheNoticeLinesAreCheckedAgainstTheResources) {
    // There is no fixture here, so the driver is created for its lifetime alone; the image names
    // are looked up in the resources.
    hktest::FrameDriver driver;
    EXPECT_TRUE(NoticeLayer::allowsTags("plain text"));
    EXPECT_TRUE(NoticeLayer::allowsTags("<Text,1,Arial,20>hi</Text><Image>loading.png</Image>"));
    EXPECT_FALSE(NoticeLayer::allowsTags("<Image>/etc/passwd</Image>"));
    EXPECT_FALSE(NoticeLayer::allowsTags("<Image>../secret.png</Image>"));
    EXPECT_FALSE(NoticeLayer::allowsTags("<Image>not/in/the/pack.png</Image>"));
    EXPECT_FALSE(NoticeLayer::allowsTags("<Json,a,b>anim.json</Json>"));
}

// The back key closes an open prompt; without one it asks, and yes ends the application.
TEST_F(LoginSceneTest, TheBackKeyClosesAPromptOrAsksToQuit) {
    config_.setLoginAttempted(true);
    enterLoginScene();
    driver_.pressBack();
    ASSERT_NE(prompt(), nullptr);
    EXPECT_TRUE(prompt()->isTwoButtons());
    EXPECT_EQ(prompt()->getContentText()->text(), text("Question_3"));
    // The same key must close the question, not put a second one on top of it.
    driver_.pressBack();
    EXPECT_EQ(prompt(), nullptr) << "the back key closed the question";
    EXPECT_FALSE(hostkit::Director::get().hasEnded());
    // The second press closed the question, so a third is needed to bring it back before yes can
    // be tapped.
    driver_.pressBack();
    ASSERT_TRUE(driver_.tapNode("Button_2"));
    driver_.step();
    EXPECT_TRUE(hostkit::Director::get().hasEnded());
}

// Unticking the agreement disables the buttons; its button opens the agreement, which closes;
// the about button opens the about dialog; the foreground takes a stale overlay away.
TEST_F(LoginSceneTest, AgreementAboutAndForeground) {
    config_.setLoginAttempted(true);
    enterLoginScene();
    hostkit::CheckBox* box = panel()->getAgreementBox();
    ASSERT_TRUE(driver_.tap(hktest::FrameDriver::centreOf(box)));
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(panel()->getLoginButton()->isEnabled());
    EXPECT_FALSE(panel()->getGuestButton()->isEnabled());
    // The result of the tap is left unchecked, since the button is disabled. What counts is that
    // no login starts: the attempted flag was set at the beginning, so the expectation below rests
    // on isPumping().
    driver_.tapNode("denglu");
    driver_.step();
    EXPECT_FALSE(config_.isLoginAttempted() && loginScene()->isPumping()) << "disabled";
    driver_.tap(hktest::FrameDriver::centreOf(box));
    EXPECT_TRUE(panel()->getLoginButton()->isEnabled());

    ASSERT_TRUE(driver_.tapNode("xieyi"));
    // The agreement is added to the account panel, but the about dialog further down to the scene.
    // childOf() sees direct children only, so the parent passed in matters.
    ASSERT_NE(childOf<cAgreement>(panel()), nullptr);
    ASSERT_TRUE(driver_.tapNode("close"));
    EXPECT_EQ(childOf<cAgreement>(panel()), nullptr);

    ASSERT_TRUE(driver_.tapNode("about"));
    EXPECT_NE(childOf<AboutUSWidget>(driver_.scene()), nullptr);

    LoadingLayer::createLoading(driver_.scene(), "", "loading.png");
    // No frame is stepped before the check, so the overlay has to be gone by the time the dispatch
    // returns.
    hostkit::Director::get().events().dispatchCustom("applicationWillEnterForeground");
    EXPECT_FALSE(loadingShown());
}

// A first login of a WeChat account: its nickname after the filter, "default" when nothing is
// left, and the nickname panel for more than 24 bytes.
TEST_F(LoginSceneTest, TheFirstLoginNicknameRules) {
    struct Case {
        std::string nickname;
        std::string sent; // "" when the panel opens
    };
    // Three spaces filter down to nothing and become "default". Each Chinese character takes 3
    // bytes, so eight give 24, which still passes, and nine give 27, which opens the panel. The
    // last name loses its dot, space and hyphen.
    const std::vector<Case> cases = {
        {"   ", "default"},
        {"八个汉字八个汉字", "八个汉字八个汉字"}, // 24 bytes
        {"九个汉字九个汉字九", ""},               // 27 bytes
        {"Mr. Smith-Jones", "MrSmithJones"},
    };
    config_.setLoginAttempted(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nickname);
        enterLoginScene();
        // A new account in each round, wx1 to wx4, keeps every one a first login.
        const std::string account = "wx" + std::to_string(++n);
        ASSERT_EQ(loginScene()->OnLoggingSrv(), 1);
        hostkit::ValueMap profile;
        profile["nickname"] = hostkit::Value(c.nickname);
        profile["headimgurl"] = hostkit::Value("http://127.0.0.1/h.png");
        profile["openid"] = hostkit::Value(account);
        profile["unionid"] = hostkit::Value("u-" + account);
        profile["sex"] = hostkit::Value(1);
        // Sent messages add up over the rounds, so each round compares with the count it started
        // from.
        const size_t before = sent(MSG_NICKNAME).size();
        panel()->loginSucceed(hostkit::Value(profile));
        if (c.sent.empty()) {
            ASSERT_TRUE(pumpUntil([this] { return panel()->findByName("nameStr") != nullptr; }));
            EXPECT_EQ(sent(MSG_NICKNAME).size(), before);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return sent(MSG_NICKNAME).size() > before; }));
            // The nickname travels in the field "pid".
            EXPECT_EQ(fields(sent(MSG_NICKNAME).back())->getStrValue("pid"), c.sent);
            EXPECT_EQ(sent(MSG_NICKNAME).back().name.empty(), false);
        }
        // Settings and the stored login are wiped so that the next round does not start with this
        // account's data.
        config_.clear();
        hostkit::Files::get().remove(hostkit::Files::get().writablePath() +
                                     LoginAccountLayer::kStoredLogin);
        scenes_.witchScene(CCSceneList::SceneId_Login, false);
        driver_.step();
    }
}

// A WeChat answer without the union id sends nothing, and nothing of the last login either.
TEST_F(LoginSceneTest, ALoginWithoutAPasswordSendsNothing) {
    config_.setLoginAttempted(true);
    enterLoginScene();
    ASSERT_EQ(loginScene()->OnLoggingSrv(), 1);
    // A complete login goes first, so that there is an earlier name and password which the next
    // attempt could wrongly send again.
    EXPECT_TRUE(panel()->sendLogging("", "someone", "secret"));
    LoadingLayer::createLoading(driver_.scene(), "", "loading.png");
    hostkit::ValueMap profile;
    profile["nickname"] = hostkit::Value("X");
    profile["openid"] = hostkit::Value("other");
    // The union id serves as the password here, so an empty one makes the login incomplete.
    profile["unionid"] = hostkit::Value("");
    panel()->loginSucceed(hostkit::Value(profile));
    EXPECT_FALSE(loadingShown()) << "the failed attempt takes the overlay away";
    // Waits for the first login to arrive before counting. The total of 1 below then means that
    // the second attempt sent nothing, not that a message was still on its way.
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_LOGIN, 1));
    driver_.step();
    EXPECT_EQ(sent(MSG_LOGIN).size(), 1u);
    EXPECT_FALSE(hostkit::Files::get().exists(hostkit::Files::get().writablePath() +
                                              LoginAccountLayer::kStoredLogin));
    // The shared template keeps its shipped values.
    Levels* user = db_.getdatatoC()->getLevels("User");
    // Still "0" after a login with real values, so sendLogging() did not write the name and
    // password into the shared "User" entry.
    EXPECT_EQ(user->getStrValue("name"), "0");
    EXPECT_EQ(user->getStrValue("pass"), "0");
}

} // namespace
