/*
 * Answers the pairs in force by looking up seed and key separately, so a setting for just one of
 * them is joined with the built-in other half.
 */
#include "Basic/EncryptKeys.h"

#include "hostkit/files/Settings.h"

namespace keys {

tool::EncryptData fileKey() {
    auto& settings = hostkit::Settings::get();
    return {settings.getInt(kFileKeySeedSetting, kFileKeyDefault.seed),
            settings.getInt(kFileKeyKeySetting, kFileKeyDefault.key)};
}

tool::EncryptData packetKey() {
    auto& settings = hostkit::Settings::get();
    return {settings.getInt(kPacketKeySeedSetting, kPacketKeyDefault.seed),
            settings.getInt(kPacketKeyKeySetting, kPacketKeyDefault.key)};
}

} // namespace keys
