#pragma once
// What the launcher plays against: the stand-in login and game servers (with bots, so a table
// can fill), the stand-in update server and the stand-in WeChat open API, all on 127.0.0.1 with
// ports the system picks, and the game pointed at them.
//
// Pointing the game: a folder searched before the sample pack holds the pack's "Config" script
// with "Server" naming the update stand-in, and the pack's "Server.ini" with "Logging" naming the
// login server. The update stand-in serves that same "Server.ini", the pack's own version, so the
// check finds nothing to update. A "Server.ini" that an earlier update stored in the writable
// folder gets the same "Logging", or its stale address would win. With another login server
// (HOST:PORT) only the stand-in login and game servers stay off.

#include "localserver/LocalServers.h"
#include "localserver/OpenApiServer.h"
#include "localserver/UpdateServer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace play {

struct PlayOptions {
    std::string loginServer; // "HOST:PORT" of another login server; "" starts the stand-ins
    uint32_t seed = 1;
    hostkit::Micros botDelay = hostkit::kMicrosPerSecond; // bots act at human speed
    std::string appId; // the WeChat application id the game sends
};

class PlayServers {
public:
    PlayServers();
    ~PlayServers();
    PlayServers(const PlayServers&) = delete;
    PlayServers& operator=(const PlayServers&) = delete;

    // Starts the servers and writes the folder `overlay` (made if missing) from the scripts
    // the resource search paths hold now. False with a reason; nothing is left running then.
    bool start(const PlayOptions& options, const std::string& overlay, std::string* error);
    void stop();

    const std::string& loginHost() const { return loginHost_; }
    uint16_t loginPort() const { return loginPort_; }
    std::string manifestUrl() const { return update_.manifestUrl(); }
    // Scheme, host and port of the open-API stand-in, as the WeChat login's API host.
    std::string openApiHost() const { return openApi_ ? openApi_->url() : ""; }
    // The application id and secret the open-API stand-in accepts; the secret is made fresh
    // for each run, so none is written anywhere.
    const std::string& appId() const { return appId_; }
    const std::string& appSecret() const { return appSecret_; }

    localserver::LocalServers* servers() const { return servers_.get(); }
    localserver::UpdateServer& update() { return update_; }
    localserver::OpenApiServer* openApi() const { return openApi_.get(); }

    // "HOST:PORT" with a port from 1 to 65535.
    static bool parseHostPort(const std::string& text, std::string& host, uint16_t& port);

private:
    bool pointGame(const std::string& overlay, std::string* error);

    std::unique_ptr<localserver::LocalServers> servers_;
    localserver::UpdateServer update_;
    std::unique_ptr<localserver::OpenApiServer> openApi_;
    std::string loginHost_;
    uint16_t loginPort_ = 0;
    std::string appId_;
    std::string appSecret_;
};

} // namespace play
