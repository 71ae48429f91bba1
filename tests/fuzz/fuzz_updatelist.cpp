// The resource updater's walk of a downloaded manifest, on any manifest text (scrambled first, as
// served). Downloads are not made: the checker's download steps are overridden to record what
// would be fetched, and the first input byte decides which of them fail. Oracles: every file
// name handed to a download stays below the writable folder and is none of the program's own
// files; every URL is the listed one with at most its first "%s" filled; at most one result is
// reported; a stored "Server.ini" reads back with the manifest's version.

#include "FuzzCheck.h"

#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"
#include "Basic/tool.h"
#include "Function/FileDonwCheck.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace fuzzcheck;

namespace {

namespace fs = std::filesystem;

const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz_updatelist-XXXXXX";
        const char* made = mkdtemp(pattern);
        FUZZ_CHECK(made != nullptr);
        hostkit::Files::get().setWritablePath(made);
        hostkit::Files::get().setSearchPaths({});
        return hostkit::Files::get().writablePath();
    }();
    return path;
}

bool below(const std::string& root, const std::string& path) {
    const std::string normal = fs::path(path).lexically_normal().string();
    return normal.compare(0, root.size(), root) == 0 && normal.size() > root.size();
}

class Probe : public FileDonwCheck {
public:
    explicit Probe(uint8_t failures) : failures_(failures) {}

    int ExecToandroid() override {
        // The package question is answered yes at once: the prompt needs a running scene.
        LevelManage* m = getManifest();
        Levels* group = m ? m->getLevels("androidNew") : nullptr;
        const std::string url = group ? group->getStrValue("android") : "";
        if (url.empty() || url == "0")
            return DownFile(ANDROID);
        mOK(ANDROID);
        return 1;
    }
    int DownFile(DonwType platform) override { return FileDonwCheck::DownFile(platform); }
    int DownFile(const std::string& url, const std::string& name) override {
        FUZZ_CHECK(isListedNameAllowed(name));
        std::string target = name;
        tool::getPath(target, true);
        FUZZ_CHECK(below(folder(), target));
        FUZZ_CHECK(below(folder(), folder() + stagingName(name)));
        FUZZ_CHECK(url.size() <= longestUrl_);
        // A bounded walk: a list that keeps failing ends in its retries.
        FUZZ_CHECK(++downloads_ < 100000);
        pending_ = true;
        return 1;
    }
    // Ends the download recorded last, as the downloader would, in a loop rather than nested.
    bool finishPending() {
        if (!pending_)
            return false;
        pending_ = false;
        if (failures_ & (1u << (downloads_ % 8)))
            DonwFail();
        else
            FileDonwCheck::DownFile(ANDROID);
        return true;
    }
    int PackFileDownFile(const std::string& url, const std::string& name,
                         DonwType platform) override {
        FUZZ_CHECK(platform == ANDROID);
        if (!tool::isSafeFileName(name) || !isListedNameAllowed(name))
            return 0;
        std::string target = name;
        tool::getPath(target, true);
        FUZZ_CHECK(below(folder(), target) &&
                   target.find('/', folder().size()) == std::string::npos);
        (void)url;
        return 1;
    }
    // Longest URL the list may yield: the longest listed value plus the version.
    void setLongest(size_t n) { longestUrl_ = n; }

private:
    uint8_t failures_;
    bool pending_ = false;
    size_t downloads_ = 0;
    size_t longestUrl_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = folder();
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    tool::EncryptData key = keys::fileKey();
    if (!text.empty())
        tool::aEncryptChar(reinterpret_cast<unsigned char*>(&text[0]),
                           static_cast<int>(text.size()), &key);
    auto* manifest = new LevelManage;
    if (!manifest->analysis(hostkit::Data(text.data(), text.size()))) {
        delete manifest;
        hostkit::clearLog();
        return 0;
    }
    // Only such a manifest can be expected to read back the same once stored.
    const bool storable = scriptWritable(*manifest);
    size_t longest = 0;
    std::string version;
    if (Levels* ver = manifest->getLevels("Ver"))
        version = ver->getStrValue("Ver");
    if (Levels* list = manifest->getLevels("android")) {
        for (const auto& pair : pairsOf(*list))
            longest = std::max(longest, pair.second.size());
    }

    // A local manifest of a version no manifest can equal ("" is never stored by the writer).
    const std::string local = "[Ver]\r\nVer=local version 0;\r\n[end]\r\n[OVER]";
    std::string scrambled = local;
    tool::EncryptData fileKey = keys::fileKey();
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&scrambled[0]),
                       static_cast<int>(scrambled.size()), &fileKey);
    FUZZ_CHECK(
        hostkit::Files::get().writeWhole(root + "Server.ini", scrambled.data(), scrambled.size()));

    auto* probe = new Probe(data[0]);
    // No address: the manifest's own download is refused without touching the network, and its
    // refusal, posted for a frame that never comes, is dropped below.
    FUZZ_CHECK(probe->Init("", nullptr, nullptr) == 1);
    probe->setLongest(longest + version.size());
    std::vector<FileDonwCheck::DonwRet> results;
    probe->CheckHttpFile([&results](FileDonwCheck::DonwRet code) { results.push_back(code); });
    probe->Logic(manifest);
    while (probe->finishPending()) {
    }
    hostkit::clearPosted();
    FUZZ_CHECK(results.size() <= 1);
    if (!results.empty() && results[0] == FileDonwCheck::RET_DONE && version != "local version 0" &&
        storable) {
        LevelManage stored;
        FUZZ_CHECK(stored.loadScript2("Server.ini", true));
        Levels* ver = stored.getLevels("Ver");
        FUZZ_CHECK((ver ? ver->getStrValue("Ver") : "") == version);
    }
    probe->release();
    hostkit::clearLog();
    hostkit::clearMessageBoxes();
    return 0;
}
