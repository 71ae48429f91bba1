// pngpack OUT WIDTH HEIGHT [RRGGBBAA]
// Writes a solid-colour RGBA picture of the given size. Without a colour one is derived from the
// file name, so neighbouring pictures of the sample pack look different when drawn.

#include "hostkit/files/Files.h"

#include <png.h>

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

void colourFromName(const std::string& name, uint8_t rgba[4]) {
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    rgba[0] = static_cast<uint8_t>(h);
    rgba[1] = static_cast<uint8_t>(h >> 8);
    rgba[2] = static_cast<uint8_t>(h >> 16);
    rgba[3] = 255;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

bool encode(unsigned width, unsigned height, const uint8_t rgba[4],
            std::vector<unsigned char>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < 4; ++c)
            row[x * 4 + c] = rgba[c];
    // libpng reports errors by jumping back here; nothing with a destructor is created below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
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
    if (argc == 4)
        colourFromName(outPath.substr(outPath.find_last_of('/') + 1), rgba);

    std::vector<unsigned char> bytes;
    if (!encode(width, height, rgba, bytes)) {
        std::fprintf(stderr, "pngpack: cannot encode %s\n", outPath.c_str());
        return 1;
    }
    if (!hostkit::Files::get().writeWhole(outPath, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "pngpack: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
