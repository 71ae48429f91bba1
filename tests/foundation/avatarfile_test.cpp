// Avatar file names from account names that come from the servers: only plain accounts get a
// file of the writable folder, and only http(s) addresses are fetched.

#include "Basic/AvatarFile.h"
#include "hostkit/files/Files.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An accepted account gives its own text plus ".png", a refused one gives an empty name. Dots
// inside a name pass ("a.b"), but a leading dot does not, which also turns away "." and "..".
TEST(AvatarFile, KeepsPlainAccountsAndRefusesEveryOther) {
    struct Case {
        std::string account;
        std::string file;
    };
    // The row built with length 3 needs the explicit count: a plain literal would end at the zero
    // byte and test "a" instead.
    const std::vector<Case> cases = {
        {"ann", "ann.png"}, {"Ann_01-x@mail.cn", "Ann_01-x@mail.cn.png"},
        {"a.b", "a.b.png"}, {"o9Xc-7Kq_AbZ", "o9Xc-7Kq_AbZ.png"},
        {"", ""},           {".", ""},
        {"..", ""},         {".hidden", ""},
        {"../x", ""},       {"a/b", ""},
        {"a\\b", ""},       {"/etc/passwd", ""},
        {"C:x", ""},        {"a b", ""},
        {"a\nb", ""},       {std::string("a\0b", 3), ""},
        {"名字", ""},       {"a%2e", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarFile::fileNameFor(c.account), c.file) << "account [" << c.account << "]";
}

TEST(AvatarFile, PathsLieInTheWritableFolder) {
    hktest::TestFolder folder; // the writable folder while it lives
    const std::string writable = hostkit::Files::get().writablePath();
    EXPECT_EQ(AvatarFile::pathFor("ann"), writable + "ann.png");
    // A refused account gives an empty path, not the bare folder, so a caller can test for empty.
    EXPECT_EQ(AvatarFile::pathFor("../ann"), "");
    EXPECT_TRUE(AvatarFile::isWritableFile(writable + "ann.png"));
    EXPECT_FALSE(AvatarFile::isWritableFile(writable + "sub/ann.png"));
    EXPECT_FALSE(AvatarFile::isWritableFile(writable + "../ann.png"));
    // The folder's own path has no file name behind it and is refused.
    EXPECT_FALSE(AvatarFile::isWritableFile(writable));
    EXPECT_FALSE(AvatarFile::isWritableFile("/etc/ann.png"));
    EXPECT_FALSE(AvatarFile::isWritableFile("ann.png"));
}

TEST(AvatarFile, FetchesOnlyFromHttpAndHttps) {
    // The scheme matches without regard to case and something must follow "://"; a leading space
    // or a longer scheme such as "httpx" fails.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1/a.png", true},
        {"https://wx.qlogo.cn/a/0", true},
        {"HTTP://host/a.png", true},
        {"http://", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"ftp://host/a.png", false},
        {"/sdcard/a.png", false},
        {"", false},
        {"httpx://host", false},
        {" http://host", false},
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(AvatarFile::isDownloadUrl(url), ok) << url;
}

} // namespace
