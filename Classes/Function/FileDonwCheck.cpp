/*
 * Brings the installed files to the version a server manifest names, through downloads run one at
 * a time. CheckHttpFile fetches the manifest, Logic compares versions, and ExecToandroid either
 * asks about a new package or lets DownFile walk the numbered file list. Files and packages arrive
 * under a staging name and are renamed to their target only after the digest check. Outcomes go to
 * the owner through report. finish stores the new manifest as "Server.ini" last, so an update cut
 * short leaves the old version in place and the next check takes it up again.
 */
#include "Function/FileDonwCheck.h"

#include "Basic/CMD5Checksum.h"
#include "Basic/NKTFormat.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GUI/XMessagebox.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/net/Downloader.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Texts.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const char* const kLocalManifest = "Server.ini";
const char* const kRemoteManifest = "Server1.ini";
const char* const kStagingSuffix = ".download";
const char* const kTextSection = "Text_China";

const char* sectionOf(FileDonwCheck::DonwType platform) {
    switch (platform) {
    case FileDonwCheck::WIN:
        return "WIN";
    case FileDonwCheck::ANDROID:
        return "android";
    case FileDonwCheck::IOS:
        return "IOS";
    }
    return nullptr;
}

std::string afterLastSlash(const std::string& text) {
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A value the manifest leaves out, or sets to "0", means "none".
bool isNone(const std::string& value) {
    return value.empty() || value == "0";
}

// The bytes of a file that exists (possibly empty); false when it does not.
bool readExisting(const std::string& path, hostkit::Data& out) {
    hostkit::Files& files = hostkit::Files::get();
    if (path.empty() || !files.exists(path))
        return false;
    out = files.readAll(path);
    return true;
}

// The result is compared with the manifest's value as plain text, so the letter case of the digest
// matters.
std::string digestOf(const hostkit::Data& bytes) {
    return CMD5Checksum::GetMD5(bytes.bytes(), static_cast<unsigned>(bytes.size()));
}

// Makes the folders a listed name leads through ("Script/x.txt").
bool makeParentFolders(const std::string& fullPath) {
    const std::filesystem::path parent = std::filesystem::path(fullPath).parent_path();
    std::error_code ec;
    // The error code decides, not the return value: create_directories also returns false when the
    // folders already exist.
    std::filesystem::create_directories(parent, ec);
    return !ec;
}

} // namespace

FileDonwCheck* FileDonwCheck::create() {
    return hostkit::create<FileDonwCheck>();
}

FileDonwCheck::FileDonwCheck() = default;

FileDonwCheck::~FileDonwCheck() {
    XMessagebox::destroyInstance();
    // Its tasks end without any further callback.
    downloader_.reset();
}

// Replaces the first "%s" by arg and turns "%%" into "%"; everything else is copied as it stands.
// With arg "1.2", "v%s/a%%b%s" becomes "v1.2/a%b%s". The format comes from a manifest or text
// table, so it is scanned by hand: a stray "%d" or second "%s" would make a printf-style call read
// arguments that are not there.
std::string FileDonwCheck::fillFirst(const std::string& format, const std::string& arg) {
    std::string out;
    out.reserve(format.size() + arg.size());
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's' && !filled) {
                out += arg;
                filled = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool FileDonwCheck::isListedNameAllowed(const std::string& name) {
    // Names with the staging suffix are refused because they could collide with another entry's
    // unfinished download.
    if (!tool::isSafeRelativePath(name) || endsWith(name, kStagingSuffix) || endsWith(name, ".tmp"))
        return false;
    // What the program itself keeps at the top of the writable folder: the manifests, the
    // stored login, the screenshot, and (below) the settings, game records and their index.
    static const char* const kOwn[] = {kLocalManifest, kRemoteManifest, "Information.txt",
                                       "share.png"};
    for (const char* own : kOwn) {
        if (name == own)
            return false;
    }
    // The last rule concerns the top level only: "a.db" is refused, while "data/a.db" passes it.
    const bool topLevel = name.find('/') == std::string::npos;
    return !(topLevel && (endsWith(name, ".db") || endsWith(name, ".conf")));
}

std::string FileDonwCheck::stagingName(const std::string& name) {
    return name + kStagingSuffix;
}

void FileDonwCheck::report(DonwRet code) {
    // The login scene may replace the callback, or let go of this checker, while it runs.
    ResultCallback callback = callback_;
    if (callback)
        callback(code);
}

void FileDonwCheck::FunError(const std::string& text) {
    hostkit::log("FileDonwCheck: the manifest failed (%s)", text.c_str());
    report(RET_MANIFEST_FAILED);
}

// The writable copy comes first because finish stores newer manifests there. The second try uses a
// fresh object so that nothing from a failed read is mixed in, and localManifest_ changes only on
// success.
bool FileDonwCheck::loadLocal() {
    auto local = std::make_unique<LevelManage>();
    if (!local->loadScript2(kLocalManifest, true)) {
        local = std::make_unique<LevelManage>();
        if (!local->loadScript2(kLocalManifest, false))
            return false;
    }
    localManifest_ = std::move(local);
    return true;
}

// Returns 0 without changing anything when no local manifest can be read. The bar and the text may
// each be null; onProgress then leaves them out.
int FileDonwCheck::Init(const std::string& manifestUrl, hostkit::LoadingBar* bar,
                        hostkit::Text* text) {
    if (!loadLocal())
        return 0;
    manifestUrl_ = manifestUrl;
    bar_ = bar;
    text_ = text;
    downloader_ = std::make_unique<hostkit::Downloader>();
    return 1;
}

// The return value only says that the check has started; the outcome comes later through the
// callback. Progress and errors of all three stages pass through the handlers set here.
int FileDonwCheck::CheckHttpFile(ResultCallback callback) {
    callback_ = std::move(callback);
    if (!downloader_)
        downloader_ = std::make_unique<hostkit::Downloader>();
    // A check may be started again after a failed one: it begins with a clean list.
    fileCounter_ = 0;
    retryCount_ = 0;
    hostkit::Downloader& d = *downloader_;
    d.onTaskProgress = [this](const hostkit::DownloadTask& task, std::int64_t, std::int64_t got,
                              std::int64_t expected) { onProgress(task, got, expected); };
    // The tasks here are all started as file downloads, so a result delivered in memory leaves no
    // file to go on with and counts as a failed manifest.
    d.onDataTaskSuccess = [this](const hostkit::DownloadTask& task, std::vector<unsigned char>&) {
        if (!isCurrent(task))
            return;
        hostkit::RefPtr<FileDonwCheck> keep(this);
        stage_ = Stage::None;
        FunError("DataTaskSuccess");
    };
    d.onFileTaskSuccess = [this](const hostkit::DownloadTask& task) { onFileSuccess(task); };
    d.onTaskError = [this](const hostkit::DownloadTask& task, int code, int,
                           const std::string& message) { onError(task, code, message); };
    // The new manifest gets its own file name, so the stored "Server.ini" stays untouched until
    // finish replaces it.
    startTask(Stage::Manifest, manifestUrl_, kRemoteManifest, kRemoteManifest);
    return 1;
}

void FileDonwCheck::startTask(Stage stage, const std::string& url, const std::string& path,
                              const std::string& identifier) {
    // One task at a time: whatever still runs is given up, and its callbacks are ignored.
    if (stage_ != Stage::None)
        downloader_->cancelAll();
    // The success and error handlers set stage_ back to None before they go on, so a follow-up
    // task started from inside one cancels nothing.
    stage_ = stage;
    taskId_ = downloader_->createDownloadFileTask(url, path, identifier)->id;
}

// A late callback from a task that was given up carries another id and is dropped here.
bool FileDonwCheck::isCurrent(const hostkit::DownloadTask& task) const {
    return stage_ != Stage::None && task.id == taskId_;
}

void FileDonwCheck::onProgress(const hostkit::DownloadTask& task, std::int64_t received,
                               std::int64_t expected) {
    if (!isCurrent(task))
        return;
    // A server that announces no size (or 0) shows 0 % rather than dividing by it.
    const double percent =
        expected > 0 ? static_cast<double>(received) * 100.0 / static_cast<double>(expected) : 0.0;
    if (bar_)
        bar_->setPercent(static_cast<float>(percent));
    if (text_) {
        // With 524288 of 2097152 bytes received the text reads "25.0%[total 2048 KB]".
        const long long kb = expected > 0 ? expected / 1024 : 0;
        text_->setText(NKTFormat("%.1f%%[total %d KB]", percent, static_cast<int>(kb)));
    }
}

void FileDonwCheck::onFileSuccess(const hostkit::DownloadTask& task) {
    if (!isCurrent(task))
        return;
    // Holds a reference until the handler returns: the owner's callback may drop its own
    // reference, and the code after that call still uses this object.
    hostkit::RefPtr<FileDonwCheck> keep(this);
    const Stage stage = stage_;
    // Cleared before the dispatch because the handlers may start the next task, and that sets
    // stage_ anew.
    stage_ = Stage::None;
    switch (stage) {
    case Stage::Manifest:
        manifestArrived(task);
        break;
    case Stage::File:
        fileArrived();
        break;
    case Stage::Package:
        packageArrived();
        break;
    case Stage::None:
        break;
    }
}

void FileDonwCheck::onError(const hostkit::DownloadTask& task, int code,
                            const std::string& message) {
    if (!isCurrent(task))
        return;
    hostkit::RefPtr<FileDonwCheck> keep(this);
    const Stage stage = stage_;
    stage_ = Stage::None;
    hostkit::log("FileDonwCheck: download of %s failed (%d: %s)", task.identifier.c_str(), code,
                 message.c_str());
    // Only a listed file is tried again. A failed manifest or package is reported at once.
    switch (stage) {
    case Stage::Manifest:
        FunError("TaskError");
        break;
    case Stage::File:
        DonwFail();
        break;
    case Stage::Package:
        report(packagePlatform_ == ANDROID ? RET_PACKAGE_FAILED : RET_OTHER_PACKAGE_FAILED);
        break;
    case Stage::None:
        break;
    }
}

void FileDonwCheck::manifestArrived(const hostkit::DownloadTask& task) {
    auto manifest = std::make_unique<LevelManage>();
    // The file is first looked up by its bare name in the writable folder, then by the task's path
    // as it stands.
    if (!manifest->loadScript2(afterLastSlash(task.storagePath), true)) {
        manifest = std::make_unique<LevelManage>();
        if (!manifest->loadScript2(task.storagePath, false)) {
            FunError("TaskError");
            return;
        }
    }
    // Logic takes over ownership of the manifest.
    Logic(manifest.release());
}

// Gives "" when the manifest or the group is missing, which isNone treats like "0".
std::string FileDonwCheck::valueOf(const std::string& group, const std::string& key) const {
    Levels* levels = manifest_ ? manifest_->getLevels(group) : nullptr;
    return levels ? levels->getStrValue(key) : "";
}

int FileDonwCheck::Logic(LevelManage* manifest) {
    manifest_.reset(manifest);
    const std::string remote = valueOf("Ver", "Ver");
    // A script without a version is no manifest: stored, it would replace every group of the
    // good "Server.ini" (the login server's address among them).
    if (remote.empty()) {
        FunError("NoVersion");
        return 1;
    }
    // The version to compare with comes from the manifest loaded by Init. If that one has no "Ver"
    // group, the version shipped in the resources stands in for it.
    std::string local;
    Levels* localVer = localManifest_ ? localManifest_->getLevels("Ver") : nullptr;
    if (localVer != nullptr) {
        local = localVer->getStrValue("Ver");
    } else {
        LevelManage shipped;
        if (shipped.loadScript2(kLocalManifest, false)) {
            if (Levels* ver = shipped.getLevels("Ver"))
                local = ver->getStrValue("Ver");
        }
    }
    // Versions are compared for equality only, so a manifest with a lower number also starts an
    // update. Equal versions end the check without looking at a single file.
    if (remote == local) {
        report(RET_DONE);
        return 1;
    }
    // The installed package is the manifest's own version: only files are fetched.
    if (remote == Singleton<CCConfig>::mSingleton->getVer()) {
        const char* const packages[][2] = {
            {"WinNew", "Win"}, {"androidNew", "android"}, {"IosNew", "IOS"}};
        for (const auto& package : packages) {
            // "0" reads as "none" in isNone, so the Exec methods go straight to the file list
            // instead of offering the package.
            if (Levels* group = manifest_ ? manifest_->getLevels(package[0]) : nullptr)
                group->changeStrValue(package[1], "0");
        }
    }
    const int result = ExecToandroid();
    if (result == 0)
        showInternalFault(__LINE__, __FILE__);
    return result;
}

int FileDonwCheck::Exec() {
    const std::string url = valueOf("WinNew", "Win");
    if (isNone(url))
        return DownFile(WIN);
    if (PackFileDownFile(url, afterLastSlash(url), WIN) == 0)
        report(RET_OTHER_PACKAGE_FAILED);
    return 1;
}

// Without a new package this starts the file list at once. Otherwise nothing is downloaded until
// the player answers, and 0 means that the prompt could not be created.
int FileDonwCheck::ExecToandroid() {
    if (isNone(valueOf("androidNew", "android")))
        return DownFile(ANDROID);
    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    if (prompt == nullptr)
        return 0;
    // The prompt's callbacks hold a reference, so this checker still exists when the player
    // answers, even if its owner has let go of it.
    hostkit::RefPtr<FileDonwCheck> self(this);
    prompt->setYesCallBack([self](int type) { self->mOK(type); });
    prompt->setNoCallBack([self](int type) { self->mCancel(type); });
    const std::string question =
        Singleton<DBConfig>::mSingleton->getText2("Question_2", kTextSection);
    prompt->init(1, fillFirst(question, valueOf("androidNew", "FileSize")), "");
    return 1;
}

int FileDonwCheck::ExecToios() {
    const std::string link = valueOf("IosNew", "IOS");
    if (isNone(link))
        return DownFile(IOS);
    // Stored before the report so that the callback can already read the link. Nothing is
    // downloaded on this path.
    updateLink_ = link;
    report(RET_IOS_LINK);
    return 1;
}

void FileDonwCheck::mOK(int type) {
    if (type != ANDROID)
        return;
    const std::string url = valueOf("androidNew", "android");
    if (PackFileDownFile(url, afterLastSlash(url), ANDROID) == 0)
        report(RET_PACKAGE_FAILED);
}

// The refusal is reported right away, without waiting for an answer to the one-button prompt, and
// also when that prompt could not be created.
void FileDonwCheck::mCancel(int) {
    if (GamePromptLayer* prompt = GamePromptLayer::createWithOne()) {
        hostkit::RefPtr<FileDonwCheck> self(this);
        prompt->setYesCallBack([self](int type) { self->mOK(type); });
        prompt->init(0, Singleton<DBConfig>::mSingleton->getText2("Error_8", kTextSection), "");
    }
    report(RET_PACKAGE_FAILED);
}

// Returns 0 without starting a task when the name is refused; the callers turn that into the
// failure code of their platform. An address ending in "/game.apk" gives the name "game.apk",
// which is downloaded as "game.apk.download".
int FileDonwCheck::PackFileDownFile(const std::string& url, const std::string& name,
                                    DonwType platform) {
    // The package lands at the top of the writable folder under its own plain name.
    if (!tool::isSafeFileName(name) || !isListedNameAllowed(name)) {
        hostkit::log("FileDonwCheck: refused the package name %s", name.c_str());
        return 0;
    }
    pendingPackage_ = name;
    packagePlatform_ = platform;
    startTask(Stage::Package, url, stagingName(name), name);
    return 1;
}

void FileDonwCheck::packageArrived() {
    const DonwType platform = packagePlatform_;
    const DonwRet failed = platform == ANDROID ? RET_PACKAGE_FAILED : RET_OTHER_PACKAGE_FAILED;
    std::string staging = stagingName(pendingPackage_);
    tool::getPath(staging, true);
    std::string target = pendingPackage_;
    tool::getPath(target, true);
    // A manifest that gives the package's digest has it checked before anyone installs it.
    const std::string digest = valueOf(platform == ANDROID ? "androidNew" : "WinNew", "FileMD5");
    hostkit::Data bytes;
    bool ok = readExisting(staging, bytes);
    if (ok && !isNone(digest) && digestOf(bytes) != digest) {
        hostkit::log("FileDonwCheck: the package %s did not match its digest",
                     pendingPackage_.c_str());
        ok = false;
    }
    // Both names lie in the same folder, so the rename only swaps the name. If the check or the
    // rename fails, the staging file is removed and the failure reported; packages are not
    // retried.
    if (!ok || std::rename(staging.c_str(), target.c_str()) != 0) {
        hostkit::Files::get().remove(staging);
        report(failed);
        return;
    }
    // Set only after the rename, so getMasterPath gives no path to a package that is still on its
    // way or failed.
    packageName_ = pendingPackage_;
    report(platform == ANDROID ? RET_PACKAGE_READY : RET_OTHER_PACKAGE_READY);
}

int FileDonwCheck::DownFile(DonwType platform) {
    const char* section = sectionOf(platform);
    if (section == nullptr)
        return 0;
    platform_ = platform;
    const std::string version = valueOf("Ver", "Ver");
    // A loop over the entries already up to date, so a long list costs no stack.
    for (;;) {
        // Entries count from 1, and the counter is a member so that the walk goes on at the next
        // entry after each download. The first empty "Url" ends the list: with Url1, Url2 and Url4
        // the fourth is never reached.
        const int n = ++fileCounter_;
        Levels* list = manifest_ ? manifest_->getLevels(section) : nullptr;
        if (list == nullptr)
            return finish();
        // The address may hold a "%s" for the version: "files/%s/a.txt" with version "1.2" becomes
        // "files/1.2/a.txt".
        const std::string url = fillFirst(list->getStrValue("Url" + std::to_string(n)), version);
        if (url.empty())
            return finish();
        std::string name = list->getStrValue("File" + std::to_string(n));
        // "0" stands for the name at the end of the address, here "a.txt" for "files/1.2/a.txt".
        if (name == "0")
            name = afterLastSlash(url);
        const std::string digest = list->getStrValue("FileMD5" + std::to_string(n));
        if (!isListedNameAllowed(name)) {
            // No retry can make the name acceptable.
            hostkit::log("FileDonwCheck: refused the listed file name %s", name.c_str());
            report(RET_FILE_FAILED);
            return 1;
        }
        if (checkMD5(name, digest))
            continue;
        // Kept because fileArrived gets no arguments: it finds the name and the digest of the
        // running download here.
        fileName_ = name;
        fileDigest_ = digest;
        return DownFile(url, name);
    }
}

int FileDonwCheck::DownFile(const std::string& url, const std::string& name) {
    std::string staging = stagingName(name);
    tool::getPath(staging, true);
    // The target lies in the same folder as the staging file, so this also prepares the place for
    // the later rename.
    if (!makeParentFolders(staging))
        hostkit::log("FileDonwCheck: no folder for %s", name.c_str());
    startTask(Stage::File, url, staging, name);
    return 1;
}

void FileDonwCheck::fileArrived() {
    std::string staging = stagingName(fileName_);
    tool::getPath(staging, true);
    std::string target = fileName_;
    tool::getPath(target, true);
    hostkit::Data bytes;
    bool ok = readExisting(staging, bytes);
    // A digest of "0" means the manifest gives none, so there is nothing to compare.
    if (ok && fileDigest_ != "0" && digestOf(bytes) != fileDigest_) {
        hostkit::log("FileDonwCheck: %s did not match its digest", fileName_.c_str());
        ok = false;
    }
    // The rename replaces the old file in one step, and only now that the new one is known good.
    if (ok && std::rename(staging.c_str(), target.c_str()) != 0) {
        hostkit::log("FileDonwCheck: %s could not replace the old file", fileName_.c_str());
        ok = false;
    }
    if (!ok) {
        // The rejected download is removed before the retry, which fetches the file anew.
        hostkit::Files::get().remove(staging);
        DonwFail();
        return;
    }
    // Goes on to the next entry. The count starts again at 0 there, so each file has its own
    // retries.
    if (DownFile(platform_) != 0)
        retryCount_ = 0;
}

void FileDonwCheck::DonwFail() {
    // Allows kRetries further attempts after the first failure, then gives up on the whole update.
    if (retryCount_ <= kRetries - 1) {
        // DownFile raises the counter before it reads an entry, so stepping back repeats the same
        // one: 4 becomes 3, then 4 again.
        --fileCounter_;
        DownFile(platform_);
        ++retryCount_;
        return;
    }
    report(RET_FILE_FAILED);
}

// True when the entry needs no download. The writable copy decides if it exists; the shipped one
// is read only when there is none. A digest of "0" always leads to a download, since nothing shows
// whether the file is current.
bool FileDonwCheck::checkMD5(const std::string& name, const std::string& digest) {
    if (digest == "0")
        return false;
    std::string path = name;
    tool::getPath(path, true);
    hostkit::Data bytes;
    if (!readExisting(path, bytes)) {
        path = name;
        tool::getPath(path, false);
        if (!readExisting(path, bytes))
            return false;
    }
    return digestOf(bytes) == digest;
}

// Reached when the list has run out, so each listed file was either up to date or replaced by
// then. Storing the manifest is what makes its version the local one at the next start.
int FileDonwCheck::finish() {
    if (!manifest_ || !manifest_->SaveToFile(kLocalManifest, true)) {
        showInternalFault(__LINE__, __FILE__);
        return 1;
    }
    fileCounter_ = 0;
    report(RET_DONE);
    return 1;
}

std::string FileDonwCheck::getMasterPath() const {
    if (packageName_.empty())
        return "";
    std::string path = packageName_;
    tool::getPath(path, true);
    return path;
}
