#pragma once
// Where a player's avatar picture is kept: the writable folder's file named by the account and
// ".png". Accounts come from the servers and from WeChat, so only accounts of letters, digits
// and "_-@." that do not start with "." get a file; for any other account the avatar is neither
// downloaded nor read. The home panel and the seat widgets both name avatars through here.

#include <string>

class AvatarFile {
public:
    // account + ".png", or "" for an account that cannot name a file.
    static std::string fileNameFor(const std::string& account);
    // The full path in the writable folder, or "" as above.
    static std::string pathFor(const std::string& account);
    // True only for http:// and https:// addresses: the only ones an avatar is fetched from.
    static bool isDownloadUrl(const std::string& url);
    // True when path names a file of the writable folder itself (no subfolder, no ".."), as a
    // stored avatar path does; anything else is not shown as an avatar.
    static bool isWritableFile(const std::string& path);
};
