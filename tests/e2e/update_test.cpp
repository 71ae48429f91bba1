// The resource updater against the stand-in update server on loopback: a first launch with
// nothing to do, an update with files to fetch (digests checked before a file is replaced), bad
// digests, broken and failing transfers, hostile names, the package question, and where the new
// manifest is stored.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTToolsEncrypt.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "DBConfig/DBConfig.h"
#include "Function/FileDonwCheck.h"
#include "PackScene.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Texts.h"
#include "localserver/UpdateServer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Ret = FileDonwCheck::DonwRet;
using localserver::UpdateServer;

// A manifest of version `ver` whose android list is `list` (lines "Url1=...;" and so on).
std::string manifest(const std::string& ver, const std::string& list,
                     const std::string& android = "0", const std::string& extraPackage = "") {
    // `list` and `extraPackage` are spliced in as they are, so a caller ends every line in them
    // with ";\n", or the next key or "[end]" would run into it. `extraPackage` lands inside
    // [androidNew], which is how a package gets a digest of its own, apart from the FileMD5 keys
    // of the file list.
    return "[Ver]\nVer=" + ver +
           ";\n[end]\n[WinNew]\nWin=0;\n[end]\n[androidNew]\nandroid=" + android +
           ";\nFileSize=12 MB;\n" + extraPackage + "[end]\n[IosNew]\nIOS=0;\n[end]\n[android]\n" +
           list + "[end]\n[Logging]\nIpv4=127.0.0.1;\nport=9000;\n[end]\n";
}

std::string entry(int n, const std::string& url, const std::string& file,
                  const std::string& digest) {
    // The number ties the three keys of a file together: entry(2, u, "0", "0") gives "Url2=u;",
    // "File2=0;" and "FileMD52=0;", each on its own line. The tests number their entries from 1
    // without gaps.
    const std::string k = std::to_string(n);
    return "Url" + k + "=" + url + ";\nFile" + k + "=" + file + ";\nFileMD5" + k + "=" + digest +
           ";\n";
}

// Shared ground for the tests: a game standing at its login scene, a running server, and one
// checker at a time. A test first gives the server its files and manifest, then calls run(), then
// looks at three places: the codes in results_, the server's request counts and the writable
// folder. Before a second run() the test takes the old checker out of the scene.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper returns from that helper alone. The wrapper ends
        // SetUp() too, so nothing below works on a scene that was not set up.
        ASSERT_NO_FATAL_FAILURE(e2etest::startAtThePackLogin(driver_, scenes_, config_, db_));
        std::string error;
        ASSERT_TRUE(server_.start(0, &error)) << error;
        bar_ = hostkit::create<hostkit::LoadingBar>();
        text_ = hostkit::create<hostkit::Text>();
        driver_.scene()->add(bar_);
        driver_.scene()->add(text_);
    }
    // A test that removes its checker and may end before another run() sets check_ to null,
    // because this would otherwise call through a pointer to a node already taken out.
    void TearDown() override {
        // The checker's downloads end with it, before the server goes.
        if (check_ != nullptr)
            check_->removeFromParent();
        driver_.step();
    }

    // Starts a check of the server's manifest and steps frames until it reports.
    std::optional<Ret> run() {
        check_ = FileDonwCheck::create();
        // The URL comes from the running server, so the server must be started first. The bar and
        // the text are the fixture's own nodes, which lets a test read the progress after the run.
        EXPECT_EQ(check_->Init(server_.manifestUrl(), bar_, text_), 1);
        driver_.scene()->add(check_);
        // Cleared before the check starts, since a code left from an earlier run would end the
        // wait below at once and be returned as this run's result.
        results_.clear();
        // Codes are collected in a list instead of one variable, so a test can also see a check
        // that reports twice; results_.size() is compared with 1 for that.
        check_->CheckHttpFile([this](Ret code) { results_.push_back(code); });
        // A package question also ends the wait, as no code comes until the player answers. This
        // is a non-fatal check because a fatal one cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(hktest::stepUntil(driver_, [&] { return !results_.empty() || prompt(); }))
            << "the check neither reported nor asked";
        // No value stands for "asked, not reported" and equally for a timeout; the timeout has
        // already been recorded as a failure above. An empty optional equals none of the codes, so
        // EXPECT_EQ(run(), code) fails in both cases.
        if (results_.empty())
            return std::nullopt;
        return results_.front();
    }
    // A check whose question is answered with the download, which fails: no package to install.
    void downloadThePackageAndSeeItFail() {
        // The result is dropped because the question is what matters here; the next line stops the
        // helper if none came up.
        run();
        ASSERT_NE(prompt(), nullptr);
        // Button_2 is the "yes" of the question, Button_1 the "no".
        driver_.tapNode("Button_2");
        ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return !results_.empty(); }));
        EXPECT_EQ(results_, std::vector<Ret>{Ret::RET_PACKAGE_FAILED});
        EXPECT_EQ(check_->getMasterPath(), "");
    }
    // Looked up afresh on each call, because one prompt can take the place of another under the
    // same tag. The result is null both when no node has the tag and when the node is of another
    // type.
    GamePromptLayer* prompt() const {
        return dynamic_cast<GamePromptLayer*>(
            driver_.scene()->childByTag(GamePromptLayer::kPromptTag));
    }
    std::string writable(const std::string& name) const { return driver_.folder().file(name); }
    void writeOld(const std::string& name, const std::string& bytes) const {
        // A name such as "Script/Extra.txt" needs its folder in place before the file can be
        // written.
        fs::create_directories(fs::path(writable(name)).parent_path());
        driver_.folder().write(name, bytes);
    }
    // The stored "Server.ini" of the writable folder, read back as the game reads it.
    std::optional<std::string> storedVersion() const {
        LevelManage stored;
        // No value means that no stored file could be loaded, while an empty string means a file
        // that loads but has no [Ver] group. Tests that expect nothing stored check for the first.
        if (!stored.loadScript2("Server.ini", true))
            return std::nullopt;
        Levels* ver = stored.getLevels("Ver");
        return ver ? ver->getStrValue("Ver") : "";
    }
    // Goes through the resource lookup instead of straight to the writable folder, so it can find
    // a file that came with the game.
    std::string resourceBytes(const std::string& name) const {
        return hostkit::Files::get().readText(hostkit::Files::get().fullPath(name));
    }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    DBConfig db_;
    CCConfig config_;
    CCSceneList scenes_;
    // Members are destroyed in reverse order, so the server goes while driver_ and its scene still
    // exist. That is why TearDown() takes the checker out of the scene beforehand.
    UpdateServer server_;
    hostkit::LoadingBar* bar_ = nullptr;
    hostkit::Text* text_ = nullptr;
    FileDonwCheck* check_ = nullptr;
    std::vector<Ret> results_;
};

TEST_F(UpdateTest, TheSamplePacksOwnVersionIsUpToDateWithoutAnyFileRequest) {
    LevelManage shipped;
    ASSERT_TRUE(shipped.loadScript2("Server.ini", false));
    // The server hands back the very manifest the game came with, so both versions are equal and
    // the file list is not acted on.
    server_.setManifest(shipped);
    EXPECT_EQ(run(), Ret::RET_DONE);
    EXPECT_EQ(results_.size(), 1u);
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].path, UpdateServer::kManifestPath);
    EXPECT_FALSE(storedVersion().has_value()) << "nothing new to store";
    EXPECT_TRUE(driver_.folder().has("Server1.ini")) << "the manifest's download";
}

TEST_F(UpdateTest, AnUpdateFetchesChangedFilesChecksTheirDigestsAndThenStoresTheVersion) {
    const std::string config = "[Extra]\nkey=new value;\n[end]\n[OVER]";
    const std::string notes = "release notes";
    // Read before the run, so the digest in the third entry belongs to the copy the game has at
    // that moment.
    const std::string message = resourceBytes("Script/Message.txt");
    ASSERT_FALSE(message.empty());
    // These bytes have another digest than the served ones, which makes this the file that has to
    // be replaced.
    writeOld("Script/Extra.txt", "the old bytes");
    server_.setFile("/v2.0/Script/Extra.txt", config);
    server_.setFile("/v2.0/notes.txt", notes);
    // Served with other bytes than the digest names, so a needless fetch would show in the request
    // count and could not pass as a good file.
    server_.setFile("/v2.0/Script/Message.txt", "never fetched");
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest("2.0", entry(1, server_.url("/v%s/Script/Extra.txt"), "Script/Extra.txt",
                              UpdateServer::digestOf(config)) +
                            // "0": the name is the URL's last part, and the file is always fetched.
                            entry(2, server_.url("/v%s/notes.txt"), "0", "0") +
                            // The shipped copy already has this digest.
                            entry(3, server_.url("/v%s/Script/Message.txt"), "Script/Message.txt",
                                  UpdateServer::digestOf(message)))));

    EXPECT_EQ(run(), Ret::RET_DONE);
    EXPECT_EQ(results_.size(), 1u);
    // The "%s" in each URL was filled with the manifest's version, "/v%s/notes.txt" becoming
    // "/v2.0/notes.txt"; the request counts below rely on the filled form.
    EXPECT_EQ(driver_.folder().read("Script/Extra.txt"), config);
    EXPECT_EQ(driver_.folder().read("notes.txt"), notes);
    EXPECT_EQ(server_.requestCount("/v2.0/Script/Extra.txt"), 1u);
    EXPECT_EQ(server_.requestCount("/v2.0/notes.txt"), 1u);
    EXPECT_EQ(server_.requestCount("/v2.0/Script/Message.txt"), 0u);
    EXPECT_FALSE(driver_.folder().has("Script/Message.txt"));
    EXPECT_FALSE(driver_.folder().has(FileDonwCheck::stagingName("Script/Extra.txt")));
    EXPECT_EQ(storedVersion(), "2.0");
    // Stored scrambled: the clear text is nowhere in the file.
    EXPECT_EQ(driver_.folder().read("Server.ini").find("[Ver]"), std::string::npos);
    EXPECT_FLOAT_EQ(bar_->percent(), 100.0f);
    // The two fetched bodies are 35 and 13 bytes long, 48 together, which is less than one
    // kilobyte.
    EXPECT_EQ(text_->text(), "100.0%[total 0 KB]");
    EXPECT_EQ(check_->getFileCounter(), 0);

    // The next launch: the stored version is the server's, and nothing is fetched again.
    const size_t before = server_.requests().size();
    check_->removeFromParent();
    EXPECT_EQ(run(), Ret::RET_DONE);
    // The one extra request is the manifest itself. The second entry has digest "0" and would be
    // fetched whenever the list is worked through, so this also shows that the version is compared
    // before the list.
    EXPECT_EQ(server_.requests().size(), before + 1);
}

TEST_F(UpdateTest, ABadDigestIsRefusedAfterItsRetriesAndTheOldFileStays) {
    writeOld("Script/Extra.txt", "the old bytes");
    // The transfer itself succeeds in full; the digest alone tells that the bytes are wrong.
    server_.setFile("/v3/Script/Extra.txt", "damaged bytes");
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest("3", entry(1, server_.url("/v%s/Script/Extra.txt"), "Script/Extra.txt",
                            UpdateServer::digestOf("the right bytes")))));
    EXPECT_EQ(run(), Ret::RET_FILE_FAILED);
    EXPECT_EQ(results_.size(), 1u);
    // The first attempt is not counted as a retry, hence the 1 added to kRetries.
    EXPECT_EQ(server_.requestCount("/v3/Script/Extra.txt"), 1u + FileDonwCheck::kRetries);
    EXPECT_EQ(driver_.folder().read("Script/Extra.txt"), "the old bytes");
    EXPECT_FALSE(driver_.folder().has(FileDonwCheck::stagingName("Script/Extra.txt")));
    EXPECT_FALSE(storedVersion().has_value()) << "the version waits for every file";
}

TEST_F(UpdateTest, ABrokenTransferIsRetriedAndLeavesTheOldFileUntilAGoodOneArrives) {
    const std::string good(5000, 'g');
    driver_.folder().write("big.bin", "old");
    server_.setFile("/v4/big.bin", good);
    // The first two answers break off after 1000 of the 5000 bytes and the third is whole, which
    // gives the three requests expected below.
    server_.cutNext("/v4/big.bin", 2, 1000);
    ASSERT_TRUE(server_.setManifestFromScript(manifest(
        "4", entry(1, server_.url("/v%s/big.bin"), "big.bin", UpdateServer::digestOf(good)))));
    EXPECT_EQ(run(), Ret::RET_DONE);
    EXPECT_EQ(server_.requestCount("/v4/big.bin"), 3u);
    EXPECT_EQ(driver_.folder().read("big.bin"), good);
    // The count goes back to zero after a success, so the two broken attempts do not weigh on a
    // later file.
    EXPECT_EQ(check_->getRetryCount(), 0);
    EXPECT_EQ(storedVersion(), "4");
}

TEST_F(UpdateTest, ALaterFileThatFailsKeepsTheVersionUnstored) {
    server_.setFile("/v5/a.txt", "a");
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest("5", entry(1, server_.url("/v%s/a.txt"), "a.txt", UpdateServer::digestOf("a")) +
                          entry(2, server_.url("/v%s/missing.txt"), "missing.txt", "0"))));
    EXPECT_EQ(run(), Ret::RET_FILE_FAILED);
    // Files are replaced one by one as they arrive, so the first stays although the update as a
    // whole failed. With the version unstored, the next launch works through the list again.
    EXPECT_EQ(driver_.folder().read("a.txt"), "a");
    EXPECT_FALSE(driver_.folder().has("missing.txt"));
    EXPECT_FALSE(storedVersion().has_value());
}

TEST_F(UpdateTest, FiveFailuresASuccessAndFiveFailuresAreNoFailureButSixInARowAre) {
    server_.setFile("/v6/one.txt", "1");
    server_.setFile("/v6/two.txt", "2");
    // Ten failures in all, but the success of one.txt in between resets the count, so neither file
    // goes past five retries.
    server_.failNext("/v6/one.txt", 5);
    server_.failNext("/v6/two.txt", 5);
    const std::string list = entry(1, server_.url("/v%s/one.txt"), "one.txt", "0") +
                             entry(2, server_.url("/v%s/two.txt"), "two.txt", "0");
    ASSERT_TRUE(server_.setManifestFromScript(manifest("6", list)));
    EXPECT_EQ(run(), Ret::RET_DONE);
    // Five failed requests and the sixth that succeeds.
    EXPECT_EQ(server_.requestCount("/v6/two.txt"), 6u);

    check_->removeFromParent();
    server_.failNext("/v6/one.txt", 6);
    // Version 6 is now stored, so the same number would fetch nothing. The new number also moves
    // the requests to "/v7/", where the files and failures have to be set up separately.
    ASSERT_TRUE(server_.setManifestFromScript(manifest("7", list)));
    server_.setFile("/v7/one.txt", "1");
    server_.failNext("/v7/one.txt", 6);
    EXPECT_EQ(run(), Ret::RET_FILE_FAILED);
    EXPECT_EQ(server_.requestCount("/v7/one.txt"), 6u);
    // The list is worked through in order and stops at the first file given up, so the second one
    // is not asked for.
    EXPECT_EQ(server_.requestCount("/v7/two.txt"), 0u);
}

TEST_F(UpdateTest, UnsafeOrOwnFileNamesAreRefusedWithoutARequest) {
    const std::string outside = driver_.folder().path() + "../outside.txt";
    // The names fall into groups: paths that leave the writable folder or are absolute, malformed
    // ones (an empty part, a lone dot, a backslash), and names the game keeps for itself, such as
    // the stored manifest "Server.ini" and its download "Server1.ini".
    const std::vector<std::string> names = {
        "../outside.txt", "/tmp/absolute.txt", "a/../../outside.txt", "a//b.txt",    ".",
        "Server.ini",     "Server1.ini",       "Information.txt",     "settings.db", "1.2-1#1.db",
        "share.png",      "x.txt.download",    "back\\slash.txt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The URL is good and the file is there, so the name is the one thing that can make the
        // run fail.
        server_.setFile("/v8/file", "bytes");
        ASSERT_TRUE(server_.setManifestFromScript(
            manifest("8", entry(1, server_.url("/v8/file"), name, "0"))));
        EXPECT_EQ(run(), Ret::RET_FILE_FAILED);
        // The count adds up over the rounds, so zero here also covers the names before this one.
        EXPECT_EQ(server_.requestCount("/v8/file"), 0u);
        check_->removeFromParent();
        check_ = nullptr;
    }
    // A URL ending in "/" leaves "0" no name.
    ASSERT_TRUE(
        server_.setManifestFromScript(manifest("8", entry(1, server_.url("/v8/"), "0", "0"))));
    EXPECT_EQ(run(), Ret::RET_FILE_FAILED);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(storedVersion().has_value());
}

TEST_F(UpdateTest, AnEmptyFirstEntryStoresTheManifestAtOnce) {
    // No Url1 means no files, so the new version has nothing to wait for.
    ASSERT_TRUE(server_.setManifestFromScript(manifest("9", "")));
    EXPECT_EQ(run(), Ret::RET_DONE);
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(storedVersion(), "9");
}

TEST_F(UpdateTest, ManifestFailuresReportOne) {
    // Nothing served.
    EXPECT_EQ(run(), Ret::RET_MANIFEST_FAILED);
    check_->removeFromParent();
    // Served, but not a script file.
    server_.setManifestBytes("this is not a script file");
    EXPECT_EQ(run(), Ret::RET_MANIFEST_FAILED);
    check_->removeFromParent();
    // A server error, then a cut body.
    ASSERT_TRUE(server_.setManifestFromScript(manifest("10", "")));
    // A single failure is enough to end the check: unlike the files of the list, the manifest is
    // not requested again.
    server_.failNext(UpdateServer::kManifestPath, 1);
    EXPECT_EQ(run(), Ret::RET_MANIFEST_FAILED);
    check_->removeFromParent();
    // The manifest on the server is a good one here, so the failure comes from the cut after 10
    // bytes and not from the content.
    server_.cutNext(UpdateServer::kManifestPath, 1, 10);
    EXPECT_EQ(run(), Ret::RET_MANIFEST_FAILED);
    EXPECT_FALSE(storedVersion().has_value());
}

TEST_F(UpdateTest, TheManifestsUrlIsNeverAFormat) {
    // Only the first "%s" takes the version and "%%" is "%"; every other conversion stays text.
    EXPECT_EQ(FileDonwCheck::fillFirst("/v%s/%n%d/a%s%%.txt", "11"), "/v11/%n%d/a%s%.txt");
    // A lone "%" at the end has nothing after it to look at and is kept.
    EXPECT_EQ(FileDonwCheck::fillFirst("no conversion%", "11"), "no conversion%");
    server_.setFile("/v11/a.txt", "x");
    // The second URL becomes "/v11/%n%s%s%x.txt": the version fills the first "%s" and the rest is
    // asked for as plain text.
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest("11", entry(1, server_.url("/v%s/a.txt"), "a.txt", "0") +
                           entry(2, server_.url("/v%s/%n%s%s%x.txt"), "b.txt", "0"))));
    EXPECT_EQ(run(), Ret::RET_FILE_FAILED) << "no such file on the server";
    EXPECT_EQ(driver_.folder().read("a.txt"), "x");
}

TEST_F(UpdateTest, APackageIsOfferedAndDownloadedOnYes) {
    const std::string package = "package bytes";
    server_.setFile("/pkg/game-2.apk", package);
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest("12", "", server_.url("/pkg/game-2.apk"),
                 "FileMD5=" + UpdateServer::digestOf(package) + ";\n")));
    // The file list is empty in this manifest, yet the run does not end at once: the package
    // question comes before the list.
    EXPECT_EQ(run(), std::nullopt) << "the question waits for the player";
    ASSERT_NE(prompt(), nullptr);
    EXPECT_TRUE(prompt()->isTwoButtons());
    EXPECT_EQ(prompt()->getPromptType(), 1);
    EXPECT_EQ(prompt()->getContentText()->text(),
              "A new version (12 MB) is available. Download it?");
    // The path stays empty until the download has finished and passed its digest, so a caller
    // cannot pick up a package too early.
    EXPECT_EQ(check_->getMasterPath(), "");
    driver_.tapNode("Button_2");
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return !results_.empty(); }));
    EXPECT_EQ(results_, std::vector<Ret>{Ret::RET_PACKAGE_READY});
    // The file takes the last part of the package's URL as its name.
    EXPECT_EQ(check_->getMasterPath(), writable("game-2.apk"));
    EXPECT_EQ(driver_.folder().read("game-2.apk"), package);
    EXPECT_FALSE(storedVersion().has_value()) << "the new package brings its own files";
}

TEST_F(UpdateTest, APackageThatDoesNotMatchItsDigestIsNotHandedOn) {
    // An older package under the same name, to show that a refused download does not overwrite it.
    writeOld("game-3.apk", "the package of an earlier download");
    server_.setFile("/pkg/game-3.apk", "tampered");
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest("13", "", server_.url("/pkg/game-3.apk"),
                 "FileMD5=" + UpdateServer::digestOf("genuine") + ";\n")));
    ASSERT_NO_FATAL_FAILURE(downloadThePackageAndSeeItFail());
    EXPECT_EQ(driver_.folder().read("game-3.apk"), "the package of an earlier download");
    EXPECT_FALSE(driver_.folder().has(FileDonwCheck::stagingName("game-3.apk")));
}

TEST_F(UpdateTest, APackageThatFailsOrHasNoPlainNameReportsTwo) {
    // The first URL has a name but nothing behind it on the server; the second ends in "/" and
    // gives no name to save under, so it must fail without a request.
    for (const std::string& url : {server_.url("/pkg/missing.apk"), server_.url("/pkg/")}) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(server_.setManifestFromScript(manifest("15", "", url)));
        ASSERT_NO_FATAL_FAILURE(downloadThePackageAndSeeItFail());
        // Gives the answered question time to close. run() stops at a prompt found under the tag,
        // so one left over would be taken for the next round's question.
        driver_.advance(1);
        check_->removeFromParent();
        check_ = nullptr;
    }
    EXPECT_EQ(server_.requestCount("/pkg/"), 0u) << "no name, no download";
}

TEST_F(UpdateTest, DecliningThePackageShowsErrorEightAndReportsTwo) {
    ASSERT_TRUE(server_.setManifestFromScript(manifest("14", "", server_.url("/pkg/x.apk"))));
    run();
    ASSERT_NE(prompt(), nullptr);
    driver_.tapNode("Button_1");
    driver_.advance(1); // the question's closing animation
    EXPECT_EQ(results_, std::vector<Ret>{Ret::RET_PACKAGE_FAILED});
    // This is a second prompt under the same tag, the error message with one button, which has
    // replaced the question.
    ASSERT_NE(prompt(), nullptr);
    EXPECT_FALSE(prompt()->isTwoButtons());
    EXPECT_EQ(prompt()->getContentText()->text(), "The update failed. Please restart the game.");
    EXPECT_EQ(server_.requestCount("/pkg/x.apk"), 0u);
}

TEST_F(UpdateTest, AManifestOfTheInstalledVersionFetchesOnlyFiles) {
    // The stored version is older than the installed package's own.
    LevelManage old;
    ASSERT_TRUE(old.loadScript2("Server.ini", false));
    // With 0.9 stored, the server's manifest counts as new and its files are fetched, although the
    // installed package already has that version.
    old.getLevels("Ver")->changeStrValue("Ver", "0.9");
    ASSERT_TRUE(old.SaveToFile("Server.ini", true));
    // The path holds the version config_.getVer() is expected to give; if the installed version
    // changes, this path has to change with it.
    server_.setFile("/v1.0.0/a.txt", "a");
    ASSERT_TRUE(server_.setManifestFromScript(
        manifest(config_.getVer(), entry(1, server_.url("/v%s/a.txt"), "a.txt", "0"),
                 server_.url("/pkg/never.apk"))));
    EXPECT_EQ(run(), Ret::RET_DONE);
    EXPECT_EQ(prompt(), nullptr) << "no package question";
    EXPECT_EQ(driver_.folder().read("a.txt"), "a");
    EXPECT_EQ(storedVersion(), config_.getVer());
    EXPECT_EQ(server_.requestCount("/pkg/never.apk"), 0u);
}

} // namespace

// A script file that is no manifest (no version in it) is refused like an unreadable one: stored,
// it would replace the login server's address and every other group of the good "Server.ini".
TEST_F(UpdateTest, AManifestWithoutAVersionIsRefusedAndTheStoredOneStays) {
    LevelManage good;
    ASSERT_TRUE(good.loadScript2("Server.ini", false));
    ASSERT_TRUE(good.SaveToFile("Server.ini", true));
    // The raw bytes are kept and compared after each round, so a change to any group shows, not
    // just one to the version.
    const std::string stored = driver_.folder().read("Server.ini");
    // One script has no [Ver] group at all, the other has the group with an empty value; both
    // count as having no version.
    for (const std::string& script : {std::string("[Notice]\ntext1=hello;\n[end]\n"),
                                      std::string("[Ver]\nVer=;\n[end]\n[android]\n[end]\n")}) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(server_.setManifestFromScript(script));
        EXPECT_EQ(run(), Ret::RET_MANIFEST_FAILED);
        EXPECT_EQ(results_.size(), 1u);
        EXPECT_EQ(driver_.folder().read("Server.ini"), stored);
        check_->removeFromParent();
        check_ = nullptr;
    }
}
