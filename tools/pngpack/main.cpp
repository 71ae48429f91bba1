// pngpack OUT WIDTH HEIGHT [RRGGBBAA]
// Writes an RGBA picture of the given size in one colour, with a two-pixel outline and the
// file's name written across it, so a screenshot of a layout tells which picture is where.
// Without a colour one is derived from the file name, so neighbouring pictures of the sample
// pack look different when drawn.

#include "hostkit/files/Files.h"
#include "hostkit/render/Renderer.h"
#include "hostkit/scene/Picture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool parseSize(const char* text, unsigned& out) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 4096)
        return false;
    out = static_cast<unsigned>(v);
    return true;
}

bool parseColour(const std::string& text, uint8_t rgba[4]) {
    if (text.size() != 8)
        return false;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        std::string part = text.substr(static_cast<size_t>(i) * 2, 2);
        unsigned long v = std::strtoul(part.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        rgba[i] = static_cast<uint8_t>(v);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    unsigned width = 0, height = 0;
    uint8_t rgba[4];
    if (argc < 4 || argc > 5 || !parseSize(argv[2], width) || !parseSize(argv[3], height) ||
        (argc == 5 && !parseColour(argv[4], rgba))) {
        std::fprintf(stderr, "usage: pngpack OUT WIDTH HEIGHT [RRGGBBAA]  (sizes 1 to 4096)\n");
        return 2;
    }
    const std::string outPath = argv[1];
    const std::string name = outPath.substr(outPath.find_last_of('/') + 1);
    if (argc == 4) {
        const hostkit::Color4 c = hostkit::standInColour(name);
        rgba[0] = c.r;
        rgba[1] = c.g;
        rgba[2] = c.b;
        rgba[3] = c.a;
    }

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    hostkit::paintStandIn(pixels.data(), static_cast<int>(width), static_cast<int>(height),
                          hostkit::Color4{rgba[0], rgba[1], rgba[2], rgba[3]}, name);
    std::string error;
    std::vector<unsigned char> bytes = hostkit::encodePng(
        static_cast<int>(width), static_cast<int>(height), pixels.data(), &error);
    if (bytes.empty()) {
        std::fprintf(stderr, "pngpack: cannot encode %s: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    if (!hostkit::Files::get().writeWhole(outPath, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "pngpack: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
