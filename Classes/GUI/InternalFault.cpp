/*
 * Formats line and file into one text for the platform's box.
 */
#include "GUI/InternalFault.h"

#include "Basic/NKTFormat.h"
#include "hostkit/base/Log.h"

void showInternalFault(int line, const char* file) {
    hostkit::messageBox(NKTFormat("LINE = %d: FILE = %s", line, file), "");
}
