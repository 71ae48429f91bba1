#pragma once
// The avatar downloads of one screen: each fetches a player's picture into the writable
// folder under the name AvatarFile gives it. The screen owns this object; destroying it (or
// cancelAll) drops the downloads still running without any further callback, so a screen that
// goes while the server still holds a picture is never called back. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class Downloader;
}

class AvatarDownloads {
public:
    AvatarDownloads();
    ~AvatarDownloads();
    AvatarDownloads(const AvatarDownloads&) = delete;
    AvatarDownloads& operator=(const AvatarDownloads&) = delete;

    // Fetches url as the avatar of account. `shown` gets the stored path once the picture has
    // arrived, or after a failure when an earlier copy is stored; without one the old picture
    // stays. False, fetching nothing, for an account that cannot name a file or an address
    // that is not http(s).
    bool fetch(const std::string& account, const std::string& url,
               std::function<void(const std::string& path)> shown);
    size_t inFlight() const { return downloads_.size(); }
    void cancelAll();

private:
    void forget(hostkit::Downloader* downloader);

    std::vector<std::unique_ptr<hostkit::Downloader>> downloads_;
};
