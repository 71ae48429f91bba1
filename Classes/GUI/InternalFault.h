#pragma once
// The untitled platform message box of an internal fault, naming where it was met:
// "LINE = <line>: FILE = <file>". The caller then abandons what it was doing.

void showInternalFault(int line, const char* file);
