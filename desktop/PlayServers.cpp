/*
 * Brings up the local servers for one run and rewrites the game's scripts so that it connects to
 * them. start() first settles the login address, from its own login server or from the given
 * option, then starts the update and open-API servers, and last lets pointGame() write the
 * addresses into the overlay folder. A failure on the way ends with the servers stopped. The login
 * host and port are kept in members because pointGame() copies them into each script that names
 * the login server.
 */
#include "PlayServers.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "hostkit/files/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace play {

namespace {

// A fresh random text: the secret only this run's stand-in and game share.
std::string freshSecret() {
    std::random_device device;
    std::string secret;
    static const char kHex[] = "0123456789abcdef";
    // Each draw gives one hex digit, so the secret is 32 characters long and carries 128 bits.
    for (int i = 0; i < 32; ++i)
        secret += kHex[device() % 16];
    return secret;
}

// The pack's test account ("freeID") signs in at once: the stand-in knows it with a nickname, as
// a returning player, so its first login needs no nickname the test account cannot give.
void addTestAccount(localserver::LocalServers& servers) {
    LevelManage freeId;
    Levels* id = freeId.loadScript2("Script/freeID.txt", false) ? freeId.getLevels("ID") : nullptr;
    const std::string account = id ? id->getStrValue("OpenID") : "";
    // A script that did not load, or has no "ID" group, leaves id null and the account empty, so
    // this return also guards the use of id below.
    if (account.empty() || account == "0")
        return;
    localserver::AccountInfo info;
    info.account = account;
    info.password = id->getStrValue("Pass");
    info.nickname = "Local player";
    info.gold = 1000;
    info.cards = 10;
    servers.addAccount(info);
}

// Sets key of the group, making either when missing.
void setValue(LevelManage& script, const std::string& group, const std::string& key,
              const std::string& value) {
    Levels* levels = script.getLevels(group);
    if (levels == nullptr) {
        levels = new Levels;
        script.insert(group, levels);
    }
    // A result of 0 is taken to mean that the key is not there yet, so it is inserted instead.
    if (levels->changeStrValue(key, value) == 0)
        levels->insert(key, value);
}

bool writeScript(const LevelManage& script, const std::string& path) {
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, the write below fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string bytes = localserver::UpdateServer::scramble(script.scriptText());
    return hostkit::Files::get().writeWhole(path, bytes.data(), bytes.size());
}

} // namespace

PlayServers::PlayServers() = default;

PlayServers::~PlayServers() {
    stop();
}

bool PlayServers::parseHostPort(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    const std::string digits = text.substr(colon + 1);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // strtol accepts a sign, hence the separate tests for one. A number too long for it comes back
    // as the largest long and fails the upper limit.
    if (*end != '\0' || digits[0] == '-' || digits[0] == '+' || value < 1 || value > 65535)
        return false;
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

bool PlayServers::start(const PlayOptions& options, const std::string& overlay,
                        std::string* error) {
    // A second start begins from nothing, whatever the earlier one left running.
    stop();
    if (options.loginServer.empty()) {
        localserver::ServerOptions serverOptions;
        serverOptions.seed = options.seed;
        serverOptions.autoBots = true;
        serverOptions.botDelay = options.botDelay;
        servers_ = std::make_unique<localserver::LocalServers>(serverOptions);
        if (!servers_->start(error)) {
            servers_.reset();
            return false;
        }
        addTestAccount(*servers_);
        loginHost_ = "127.0.0.1";
        loginPort_ = servers_->loginPort();
    } else if (!parseHostPort(options.loginServer, loginHost_, loginPort_)) {
        if (error)
            *error = "not HOST:PORT: " + options.loginServer;
        return false;
    }
    appId_ = options.appId;
    appSecret_ = freshSecret();
    openApi_ = std::make_unique<localserver::OpenApiServer>(appId_, appSecret_);
    // The order matters: port 0 lets the system pick, so the update server must be running before
    // pointGame() asks for its URL. stop() then ends whichever of them did start.
    if (!update_.start(0, error) || !openApi_->start(0, error) || !pointGame(overlay, error)) {
        stop();
        return false;
    }
    return true;
}

bool PlayServers::pointGame(const std::string& overlay, std::string* error) {
    // Used twice below, for the pack's manifest and for the stored one, so that both name the same
    // login server.
    const std::string logging[][2] = {{"Ipv4", loginHost_}, {"port", std::to_string(loginPort_)}};
    LevelManage config;
    LevelManage manifest;
    if (!config.loadScript2("Script/Config.txt", false) ||
        !manifest.loadScript2("Server.ini", false)) {
        if (error)
            *error = "the sample pack has no Script/Config.txt or Server.ini";
        return false;
    }
    setValue(config, "Config", "Server", update_.manifestUrl());
    for (const auto& [key, value] : logging)
        setValue(manifest, "Logging", key, value);
    // "out" becomes "out/", while an empty overlay stays empty and gives relative paths rather
    // than ones from the root.
    const std::string dir = overlay.empty() || overlay.back() == '/' ? overlay : overlay + "/";
    if (!writeScript(config, dir + "Script/Config.txt") ||
        !writeScript(manifest, dir + "Server.ini")) {
        if (error)
            *error = "cannot write " + dir;
        return false;
    }
    // Handed over after "Logging" is set, so the served manifest matches the one just written to
    // the overlay.
    update_.setManifest(manifest);

    LevelManage stored;
    // No stored manifest is the normal case on a fresh writable folder and not an error.
    if (stored.loadScript2("Server.ini", true)) {
        for (const auto& [key, value] : logging)
            setValue(stored, "Logging", key, value);
        if (!stored.SaveToFile("Server.ini", true)) {
            if (error)
                *error = "cannot update the stored Server.ini";
            return false;
        }
    }
    return true;
}

// Stops in the reverse order of the start. It may run with nothing started or twice in a row,
// since the pointers are reset; update_ is a plain member and is only stopped. The login address
// and the secret keep their last values.
void PlayServers::stop() {
    if (openApi_) {
        openApi_->stop();
        openApi_.reset();
    }
    update_.stop();
    if (servers_) {
        servers_->stop();
        servers_.reset();
    }
}

} // namespace play
