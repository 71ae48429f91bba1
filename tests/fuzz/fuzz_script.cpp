// The script parser on any clear text (scrambled with the file key first, as files are). Oracle:
// a manager whose content the writer can express reads back the same from the writer's file.

#include "FuzzCheck.h"

#include "Basic/EncryptKeys.h"
#include "hostkit/base/Log.h"

#include <cstdint>
#include <string>

using namespace fuzzcheck;

namespace {

hostkit::Data scrambledFile(std::string text) {
    tool::EncryptData key = keys::fileKey();
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&text[0]), static_cast<int>(text.size()),
                       &key);
    return hostkit::Data(text.data(), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelManage first;
    first.setObfuscate(size % 2 == 1);
    const bool ok = first.analysis(scrambledFile(text));
    hostkit::clearLog();
    hostkit::clearMessageBoxes();
    if (!ok || !scriptWritable(first)) {
        return 0;
    }
    const Groups content = [&] {
        Groups all;
        for (const auto& g : first.groups()) {
            all[g.first] = pairsOf(*g.second);
        }
        return all;
    }();
    LevelManage second;
    FUZZ_CHECK(second.analysis(scrambledFile(first.scriptText())));
    Groups back;
    for (const auto& g : second.groups()) {
        back[g.first] = pairsOf(*g.second);
    }
    FUZZ_CHECK(back == content);
    return 0;
}
