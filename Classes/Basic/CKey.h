#pragma once
// An empty class; its one static instance only registers itself with the singleton registry.

#include "CConfig/Singleton.h"

class CKey : public Singleton<CKey> {
public:
    CKey() : Singleton<CKey>(this) {}
};
