#include "ShotTaker.h"

#include "hostkit/render/Renderer.h"
#include "hostkit/scene/Director.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace play {

namespace {

// Class names only, but a file name must never leave the folder.
std::string fileSafe(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out;
}

} // namespace

ShotTaker::ShotTaker(std::string folder, Output output)
    : folder_(std::move(folder)), output_(std::move(output)) {
    // The player's folder, so against the working folder: the screenshot writer would put a
    // relative path into the game's writable folder.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder_, ec);
    if (!ec)
        folder_ = absolute.lexically_normal().string();
    std::filesystem::create_directories(folder_, ec);
    if (ec && output_)
        output_("[shot] cannot make the folder " + folder_ + ": " + ec.message());
    hostkit::Director::get().scheduler().scheduleEveryFrame(this, "shots",
                                                            [this](float) { frame(); });
}

ShotTaker::~ShotTaker() {
    hostkit::Director::get().scheduler().unscheduleAll(this);
}

void ShotTaker::appeared(const std::vector<std::string>& what) {
    // Each opening gets its time: a scene switched in just before the picture was due would
    // be pictured in the middle of its own opening.
    due_ = hostkit::Clock::get().now() + hostkit::secondsToMicros(kSettleSeconds);
    for (const std::string& w : what) {
        if (std::find(pending_.begin(), pending_.end(), w) == pending_.end())
            pending_.push_back(w);
    }
}

void ShotTaker::frame() {
    if (pending_.empty() || hostkit::Clock::get().now() < due_)
        return;
    std::string name;
    for (const std::string& w : pending_)
        name += (name.empty() ? "" : "+") + fileSafe(w);
    pending_.clear();
    char number[16];
    std::snprintf(number, sizeof number, "%04zu-", ++number_);
    // Long enough to tell, short enough for any file system.
    const std::string path =
        (std::filesystem::path(folder_) / (number + name.substr(0, 120) + ".png")).string();
    if (hostkit::saveScreenshot(path)) {
        ++taken_;
        if (output_)
            output_("[shot] " + path);
    } else if (output_) {
        output_("[shot] " + path + " not taken (see the log line above)");
    }
}

} // namespace play
