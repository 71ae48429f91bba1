#include "Basic/AvatarDownloads.h"

#include "Basic/AvatarFile.h"
#include "hostkit/files/Files.h"
#include "hostkit/net/Downloader.h"

#include <algorithm>

AvatarDownloads::AvatarDownloads() = default;

AvatarDownloads::~AvatarDownloads() {
    cancelAll();
}

void AvatarDownloads::cancelAll() {
    // Destroying a downloader cancels its task without further callbacks.
    downloads_.clear();
}

bool AvatarDownloads::fetch(const std::string& account, const std::string& url,
                            std::function<void(const std::string& path)> shown) {
    const std::string path = AvatarFile::pathFor(account);
    if (path.empty() || !AvatarFile::isDownloadUrl(url))
        return false;
    auto owned = std::make_unique<hostkit::Downloader>();
    hostkit::Downloader* downloader = owned.get();
    downloader->onFileTaskSuccess = [this, downloader, shown, path](const hostkit::DownloadTask&) {
        if (path.find("png") != std::string::npos)
            shown(path);
        forget(downloader);
    };
    downloader->onTaskError = [this, downloader, shown, path](const hostkit::DownloadTask&, int,
                                                              int, const std::string&) {
        // An earlier copy of the avatar still serves.
        if (hostkit::Files::get().exists(path))
            shown(path);
        forget(downloader);
    };
    downloader->onDataTaskSuccess = [this, downloader](const hostkit::DownloadTask&,
                                                       std::vector<unsigned char>&) {
        // A file task never ends here; a picture made of the bytes would not be shown.
        forget(downloader);
    };
    downloads_.push_back(std::move(owned));
    downloader->createDownloadFileTask(url, path, account);
    return true;
}

void AvatarDownloads::forget(hostkit::Downloader* downloader) {
    // Runs inside the downloader's own callback, which may destroy it.
    auto it = std::find_if(downloads_.begin(), downloads_.end(),
                           [downloader](const auto& d) { return d.get() == downloader; });
    if (it != downloads_.end())
        downloads_.erase(it);
}
