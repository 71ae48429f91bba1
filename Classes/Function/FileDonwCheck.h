#pragma once
// The resource updater the login scene runs before login. It downloads the update manifest
// (the server's "Server.ini", fetched as "Server1.ini") from the configuration's "Server"
// address, compares its version with the local "Server.ini", brings every listed file of the
// platform's list up to date by its digest, offers a new package when one is published, and
// finally stores the manifest as the new local "Server.ini". One result code ends a run.
//
//   FileDonwCheck* check = FileDonwCheck::create();
//   check->Init(config->getServer(), bar, text);         // 0: no local "Server.ini"
//   scene->add(check);
//   check->CheckHttpFile([scene](FileDonwCheck::DonwRet code) { scene->sUpdate(code); });
//
// Downloads are checked before they are used: a listed name must be a relative path inside the
// writable folder that names none of the program's own state files; a file is downloaded beside
// its target and replaces it only after its digest matched, so a failed, cut or damaged download
// leaves the old file as it was; the manifest is stored only once every file is in place.
// Main thread: the downloader's callbacks arrive there.

#include "Basic/LevelManage.h"
#include "hostkit/scene/Node.h"
#include "hostkit/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hostkit {
class Downloader;
class LoadingBar;
class Text;
struct DownloadTask;
} // namespace hostkit

class FileDonwCheck : public hostkit::Node {
public:
    // Sections of the manifest: the file list and package of each platform.
    enum DonwType : int32_t { WIN = 0, ANDROID = 1, IOS = 2 };

    enum DonwRet : int32_t {
        RET_DONE = 0,            // up to date, or the update finished
        RET_MANIFEST_FAILED = 1, // the manifest's download or parse failed
        RET_PACKAGE_FAILED = 2,  // the Android package failed or was declined
        RET_OTHER_PACKAGE_FAILED = 3,
        RET_IOS_LINK = 4,      // getUpdateLink() holds the iOS update link
        RET_PACKAGE_READY = 5, // getMasterPath() names the downloaded Android package
        RET_OTHER_PACKAGE_READY = 6,
        RET_FILE_FAILED = 7, // a file still failed after its retries, or was refused
    };

    using ResultCallback = std::function<void(DonwRet)>;

    // Retries of one file before RET_FILE_FAILED.
    static constexpr int kRetries = 5;

    static FileDonwCheck* create();

    FileDonwCheck();
    ~FileDonwCheck() override;

    // Reports RET_MANIFEST_FAILED whatever the text (which says what failed).
    virtual void FunError(const std::string& text);
    // Loads the local "Server.ini" (writable folder, else resources), keeps the address and the
    // widgets (either may be null) and makes a new downloader. 0 when no "Server.ini" loads.
    virtual int Init(const std::string& manifestUrl, hostkit::LoadingBar* bar, hostkit::Text* text);
    // Starts the check: the manifest's download. 1.
    virtual int CheckHttpFile(ResultCallback callback);
    // Takes ownership of the downloaded manifest and decides what to fetch.
    virtual int Logic(LevelManage* manifest);
    virtual int PackFileDownFile(const std::string& url, const std::string& name,
                                 DonwType platform);
    // The next entry of the platform's file list (or the end of it); 0 for an unknown platform.
    virtual int DownFile(DonwType platform);
    // One file's download into the writable folder under name. 1.
    virtual int DownFile(const std::string& url, const std::string& name);
    virtual int Exec();
    virtual int ExecToandroid();
    // Yes and no of the package question (type 1: Android).
    virtual void mOK(int type);
    virtual void mCancel(int type);
    virtual int ExecToios();
    // Whether the file (writable folder, else resources) has the digest; never for "0".
    virtual bool checkMD5(const std::string& name, const std::string& digest);
    virtual void DonwFail();

    // "" until a package has downloaded; then its full path in the writable folder.
    std::string getMasterPath() const;
    const std::string& getUpdateLink() const { return updateLink_; }

    // --- what the checker holds (tests and the login scene read it) ---
    const std::string& getManifestUrl() const { return manifestUrl_; }
    LevelManage* getManifest() const { return manifest_.get(); }
    LevelManage* getLocalManifest() const { return localManifest_.get(); }
    int getFileCounter() const { return fileCounter_; }
    int getRetryCount() const { return retryCount_; }
    hostkit::Downloader* getDownloader() const { return downloader_.get(); }

    // The manifest text with its first "%s" replaced by arg and "%%" by "%"; every other
    // character, "%" included, is kept as it is. Manifest texts are never printf formats.
    static std::string fillFirst(const std::string& format, const std::string& arg);
    // Whether a listed file name may be written: a relative path below the writable folder that
    // is not one of the program's own state files, nor a download's working name.
    static bool isListedNameAllowed(const std::string& name);
    // The working name a file downloads under before its digest is checked.
    static std::string stagingName(const std::string& name);

private:
    enum class Stage { None, Manifest, File, Package };

    void report(DonwRet code);
    // Stores the manifest as "Server.ini" and reports 0; the end of a file list.
    int finish();
    bool loadLocal();
    void onProgress(const hostkit::DownloadTask& task, std::int64_t received,
                    std::int64_t expected);
    void onFileSuccess(const hostkit::DownloadTask& task);
    void onError(const hostkit::DownloadTask& task, int code, const std::string& message);
    void manifestArrived(const hostkit::DownloadTask& task);
    void fileArrived();
    void packageArrived();
    // Whether the callback is about the task running now (a cancelled one's is not).
    bool isCurrent(const hostkit::DownloadTask& task) const;
    void startTask(Stage stage, const std::string& url, const std::string& path,
                   const std::string& identifier);
    std::string valueOf(const std::string& group, const std::string& key) const;

    std::string manifestUrl_;
    int fileCounter_ = 0;
    int retryCount_ = 0;
    std::unique_ptr<LevelManage> manifest_;
    std::unique_ptr<LevelManage> localManifest_;
    hostkit::RefPtr<hostkit::LoadingBar> bar_;
    hostkit::RefPtr<hostkit::Text> text_;
    std::unique_ptr<hostkit::Downloader> downloader_;
    ResultCallback callback_;
    DonwType platform_ = ANDROID;
    std::string packageName_;
    std::string updateLink_;

    Stage stage_ = Stage::None;
    std::uint64_t taskId_ = 0;
    // The file being fetched: its listed name and digest.
    std::string fileName_;
    std::string fileDigest_;
    // The package being fetched: its name and the platform it is for.
    std::string pendingPackage_;
    DonwType packagePlatform_ = ANDROID;
};
