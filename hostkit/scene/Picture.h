#pragma once
// Pictures are real PNG files found along the search paths (or by absolute path). Their size is
// read from the file's header; the pixels are decoded only when something draws the picture
// (hostkit/render), then kept. The cache keeps one Picture per file and notices when a file
// changes (an avatar downloaded again under the same name).

#include "hostkit/base/Data.h"
#include "hostkit/scene/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hostkit {

class Picture : public Ref {
public:
    Picture(std::string path, int width, int height)
        : path_(std::move(path)), width_(width), height_(height) {}
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // 8-bit RGBA, rows top first, decoded on the first call. Null when the file cannot be
    // decoded (damaged, changed to something else), with one log line per picture.
    const std::vector<unsigned char>* pixels() const;
    // Every pixel fully opaque (known once pixels() has decoded them).
    bool isOpaque() const { return opaque_; }

private:
    std::string path_;
    int width_;
    int height_;
    mutable std::vector<unsigned char> pixels_;
    mutable bool decoded_ = false;
    mutable bool failed_ = false;
    mutable bool opaque_ = false;
};

// The size in a PNG file's header; false (with `error` set) when the bytes are not a PNG.
bool readPngSize(const Data& bytes, int* width, int* height, std::string* error);
// Decodes any PNG into 8-bit RGBA (rows top first); false (with `error` set) when the bytes
// are not a whole, sound PNG.
bool decodePng(const Data& bytes, int* width, int* height, std::vector<unsigned char>* rgba,
               std::string* error);
// Encodes 8-bit RGBA pixels (rows top first) as a PNG; empty with `error` set on failure.
std::vector<unsigned char> encodePng(int width, int height, const unsigned char* rgba,
                                     std::string* error);

class PictureCache {
public:
    static PictureCache& get();
    // Null, with a log line, when the file is missing or not a PNG.
    Picture* load(const std::string& name);
    // Drops pictures nothing but the cache uses.
    void removeUnused();
    void purge();
    size_t count() const { return pictures_.size(); }

private:
    struct Entry {
        RefPtr<Picture> picture;
        long long fileSize = -1;
        long long modified = -1;
    };
    std::map<std::string, Entry> pictures_; // by full path
};

} // namespace hostkit
