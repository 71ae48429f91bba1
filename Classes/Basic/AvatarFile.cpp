/*
 * Turns an account into the path of its picture and vets addresses and stored paths, answering ""
 * or false for a refusal, which callers must test before they use the result.
 */
#include "Basic/AvatarFile.h"

#include "Basic/tool.h"
#include "hostkit/files/Files.h"

namespace {

bool isAccountChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '@' || c == '.';
}

bool startsWith(const std::string& text, const char* prefix) {
    // compare clamps the count to the text, so a text shorter than the prefix is unequal and does
    // not throw.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::string AvatarFile::fileNameFor(const std::string& account) {
    if (account.empty() || account[0] == '.')
        return "";
    for (char c : account)
        if (!isAccountChar(c))
            return "";
    return account + ".png";
}

std::string AvatarFile::pathFor(const std::string& account) {
    const std::string name = fileNameFor(account);
    return name.empty() ? "" : hostkit::Files::get().writablePath() + name;
}

bool AvatarFile::isDownloadUrl(const std::string& url) {
    // Scheme names are case-insensitive; a host must follow.
    std::string lower;
    for (size_t i = 0; i < url.size() && i < 8; ++i)
        lower += static_cast<char>(url[i] >= 'A' && url[i] <= 'Z' ? url[i] - 'A' + 'a' : url[i]);
    return (startsWith(lower, "http://") && url.size() > 7) ||
           (startsWith(lower, "https://") && url.size() > 8);
}

bool AvatarFile::isWritableFile(const std::string& path) {
    const std::string folder = hostkit::Files::get().writablePath();
    // compare answers non-zero when the start differs; with folder "/w/", "/w/a.png" leaves
    // "a.png" and "/w/" alone is refused.
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder))
        return false;
    return tool::isSafeFileName(path.substr(folder.size()));
}
