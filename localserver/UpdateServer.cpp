/*
 * Keeps an in-memory map from request path to bytes and answers HTTP GET requests from it. The
 * manifest is just another entry in that map, stored as finished bytes; two of its setters
 * scramble clear text first. filesMutex_ guards the map, so files can be replaced while requests
 * are being answered.
 */
#include "localserver/UpdateServer.h"

#include "Basic/CMD5Checksum.h"
#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/NKTToolsEncrypt.h"

namespace localserver {

UpdateServer::UpdateServer() = default;

UpdateServer::~UpdateServer() {
    // Stops here, while files_, filesMutex_ and the serve() override still exist; they are gone by
    // the time the base destructor runs.
    stop();
}

std::string UpdateServer::digestOf(const std::string& bytes) {
    return CMD5Checksum::GetMD5(reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<unsigned>(bytes.size()));
}

std::string UpdateServer::scramble(std::string text) {
    tool::EncryptData key = keys::fileKey();
    if (!text.empty())
        tool::aEncryptChar(reinterpret_cast<unsigned char*>(&text[0]),
                           static_cast<int>(text.size()), &key);
    return text;
}

void UpdateServer::setManifest(const LevelManage& manifest) {
    setManifestBytes(scramble(manifest.scriptText()));
}

bool UpdateServer::setManifestFromScript(const std::string& clearText) {
    std::string text;
    for (size_t i = 0; i < clearText.size(); ++i) {
        const char c = clearText[i];
        // Only a bare LF gains a CR: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (c == '\n' && (i == 0 || clearText[i - 1] != '\r'))
            text += '\r';
        text += c;
    }
    if (text.find("[OVER]") == std::string::npos)
        text += "[OVER]";
    const std::string bytes = scramble(text);
    // Parses the scrambled bytes, exactly what would be served. A refused script returns before
    // the map is touched, so the previous manifest stays in place.
    LevelManage check;
    if (!check.analysis(hostkit::Data(bytes.data(), bytes.size())))
        return false;
    setManifestBytes(bytes);
    return true;
}

void UpdateServer::setManifestBytes(const std::string& bytes) {
    setFile(kManifestPath, bytes);
}

void UpdateServer::setFile(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(filesMutex_);
    files_[path] = bytes;
}

void UpdateServer::removeFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(filesMutex_);
    files_.erase(path);
}

HttpStandIn::Reply UpdateServer::serve(const HttpRequestRecord& request) {
    Reply reply;
    std::lock_guard<std::mutex> lock(filesMutex_);
    auto it = files_.find(request.path);
    // The path must match a key exactly, and another method on a known path gets the same answer
    // as an unknown one.
    if (it == files_.end() || request.method != "GET") {
        reply.body = "not found";
        return reply;
    }
    reply.status = 200;
    reply.body = it->second;
    reply.contentType = "application/octet-stream";
    return reply;
}

} // namespace localserver
