#pragma once
// The stand-in update server: serves the update manifest (a script file scrambled with the file
// key, as the game stores "Server.ini") and the files it lists, over HTTP on 127.0.0.1. Anything
// else answers 404. Tests add files, serve a newer version, a wrong digest, a failing or broken
// transfer (HttpStandIn), and read the request log.
//
//   UpdateServer update;
//   update.start(0, &error);
//   update.setManifestFromScript(clearText);             // or setManifest(manager)
//   update.setFile("/v2/Script/Config.txt", bytes);
//   config "Server" = update.manifestUrl();

#include "localserver/HttpStandIn.h"

#include <map>
#include <mutex>
#include <string>

class LevelManage;

namespace localserver {

class UpdateServer : public HttpStandIn {
public:
    static constexpr const char* kManifestPath = "/Server.ini";

    UpdateServer();
    ~UpdateServer() override;

    // The address the game's "Server" value names.
    std::string manifestUrl() const { return url(kManifestPath); }
    // Serves the manager as the game writes a script file (clear text, CR LF, "[OVER]" last),
    // scrambled with the file key.
    void setManifest(const LevelManage& manifest);
    // The same from clear script text (LF or CR LF); false when the game's parser refuses it.
    bool setManifestFromScript(const std::string& clearText);
    // Exactly these bytes, for manifests the parser would refuse.
    void setManifestBytes(const std::string& bytes);
    void setFile(const std::string& path, const std::string& bytes);
    void removeFile(const std::string& path);

    // The digest text a manifest lists for these bytes (the game's MD5 text form).
    static std::string digestOf(const std::string& bytes);
    // Clear script text scrambled with the file key, as a stored script file.
    static std::string scramble(std::string text);

protected:
    Reply serve(const HttpRequestRecord& request) override;

private:
    std::mutex filesMutex_;
    std::map<std::string, std::string> files_;
};

} // namespace localserver
