#pragma once
// An empty class; its one static instance only registers itself with the singleton registry.

class CKey {};
