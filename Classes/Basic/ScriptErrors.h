#pragma once
// The script parser's error texts, shown to the player as they stand.

namespace scripterror {

// "[end]" without an open block (line number).
constexpr const char* kE1 =
    " script Line:%d not find begin text , you it directly [end] ,it's error, please check";
// Key already in the block (line number, key).
constexpr const char* kE2 =
    " script Line:%d  A configuration file appear 2 begin text tag ,is [%s] , please check";
// Key line after "[end]" (line number).
constexpr const char* kE3 = " script Line:%d find 2 begin text , Must be [end] , please check";
// Key line before any block (line number, current block name).
constexpr const char* kE4 = " script Line:%d  not find begin text tag ,is [%s] , please check";
// Block name used twice (line number, block name).
constexpr const char* kE5 =
    " script Line:%d find begin text appear same Id  ,is [%s] , please check";

} // namespace scripterror
