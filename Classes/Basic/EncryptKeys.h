#pragma once
// Every key pair of the byte scrambler, in one place.
//
// The scrambler is obfuscation, not protection: only the low 12 bits of its state reach the
// output, so a pair has about 2^11 effective values and anyone with a few scrambled bytes can
// read the rest. Files, packets and in-memory values scrambled with these pairs must be treated
// as clear text; never put a real secret behind them.
//
// The file key and the packet key must match the shipped scripts and the servers. Both are read
// from the settings store on every use, so one installation can be pointed at other servers;
// the built-in pairs below are the defaults. The other pairs never leave the process.

#include "Basic/NKTToolsEncrypt.h"

namespace keys {

// Built-in file key: script files, the game-record index and room files, the manifest, the
// stored login.
constexpr tool::EncryptData kFileKeyDefault{20160518, 7919};
// Built-in packet key: the body of every packet.
constexpr tool::EncryptData kPacketKeyDefault{1357911, 24680};
// Values of an obfuscated record in memory.
constexpr tool::EncryptData kValueKey{11116, 499};
// What a default-constructed scrambler holds; nothing scrambles with it.
constexpr tool::EncryptData kDefaultPair{85, 51};
// Stored in every record manager; nothing reads it.
constexpr tool::EncryptData kManagerPair{102, 119};
// The player store's pair; the store is never written anywhere.
constexpr tool::EncryptData kPlayerStoreKey{7207, 331};

// Settings keys that override the built-in file and packet keys.
constexpr const char* kFileKeySeedSetting = "_FILE_KEY_SEED";
constexpr const char* kFileKeyKeySetting = "_FILE_KEY_KEY";
constexpr const char* kPacketKeySeedSetting = "_PACKET_KEY_SEED";
constexpr const char* kPacketKeyKeySetting = "_PACKET_KEY_KEY";

// The pairs in force: the settings values when present, the built-in pairs otherwise.
tool::EncryptData fileKey();
tool::EncryptData packetKey();

} // namespace keys
