/*
 * Reads and writes PNG data in memory through libpng, and caches pictures by full path.
 * PictureCache::load parses only a file's header; the pixel data waits for the first pixels()
 * call, which reads the file again. libpng reports errors by longjmp, so headerSize, decodeInto
 * and encodeInto work on plain structs and malloc memory, while their callers free what remains
 * and turn the result into a return value and an error text. That text passes through one shared
 * buffer, which the callers clear before each run.
 */
#include "hostkit/scene/Picture.h"

#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"

#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostkit {
namespace {

struct ReadCursor {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

void readFromCursor(png_structp png, png_bytep out, png_size_t n) {
    auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // A short read is an error: with size 100 and at 96, a request for 8 bytes gives 104 and
    // stops. png_error does not return, so the copy below is not reached.
    if (c->at + n > c->size)
        png_error(png, "truncated PNG");
    std::memcpy(out, c->bytes + c->at, n);
    c->at += n;
}

// Passing a handler, even an empty one, keeps libpng's default from printing warnings to stderr.
void quietWarning(png_structp, png_const_charp) {}

// Holds the last libpng message, cut to 255 characters. If it is still empty after a failure, the
// callers use a fixed text instead.
char g_errorText[256];

// An error handler must not return to libpng, so the message is copied first and the jump then
// goes to the setjmp of the running helper.
void recordError(png_structp png, png_const_charp message) {
    std::snprintf(g_errorText, sizeof g_errorText, "%s", message);
    png_longjmp(png, 1);
}

// Kept free of C++ objects: libpng leaves it by longjmp on errors.
int headerSize(ReadCursor* cursor, png_uint_32* w, png_uint_32* h) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, recordError, quietWarning);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    // A later png_error comes back here with a nonzero value. png and info are set before setjmp
    // and not changed until the jump, so the cleanup can still rely on them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    png_set_read_fn(png, cursor, readFromCursor);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

// What a decode allocates, kept outside the function so it survives libpng's longjmp.
struct DecodeBuffers {
    // Both stay null until allocated, so the caller can free them after a failure at any step.
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
};

// Every colour type and depth becomes 8-bit RGBA. Kept free of C++ objects: libpng leaves it by
// longjmp on errors. On failure the caller frees the buffers.
int decodeInto(ReadCursor* cursor, png_uint_32* w, png_uint_32* h, DecodeBuffers* buffers) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, recordError, quietWarning);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    png_set_read_fn(png, cursor, readFromCursor);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    // Checked before allocating: 16384 x 16384 x 4 bytes is 1 GiB, which still fits a 32-bit
    // size_t.
    if (*w == 0 || *h == 0 || *w > 16384 || *h > 16384)
        png_error(png, "picture size out of range");
    // Palette and low-depth grey images are widened and transparency chunks become alpha; 16-bit
    // samples drop to 8, grey becomes RGB, and images without alpha get 255.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transformations above, since the row size checked next is that of the
    // converted output.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(*w) * 4)
        png_error(png, "unexpected row layout");
    // Stored in the caller's struct at once, so an error during the read below does not lose the
    // blocks.
    buffers->pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(*w) * *h * 4));
    buffers->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * *h));
    if (!buffers->pixels || !buffers->rows)
        png_error(png, "out of memory");
    // One block holds the whole picture: with a width of 10, row 3 starts at byte 120.
    for (png_uint_32 y = 0; y < *h; ++y)
        buffers->rows[y] = buffers->pixels + static_cast<size_t>(y) * *w * 4;
    png_read_image(png, buffers->rows);
    // Reads on to the end chunk, so a file cut off after its pixel data still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

struct WriteSink {
    unsigned char* bytes;
    size_t size;
    size_t capacity;
};

void writeToSink(png_structp png, png_bytep in, png_size_t n) {
    auto* s = static_cast<WriteSink*>(png_get_io_ptr(png));
    // Doubling may need several steps: with 4000 of 4096 bytes used, a write of 5000 needs 9000,
    // so the capacity goes to 8192 and then 16384.
    if (s->size + n > s->capacity) {
        size_t cap = s->capacity ? s->capacity * 2 : 4096;
        while (cap < s->size + n)
            cap *= 2;
        // On failure realloc leaves the old block alone; it stays in the sink and encodePng frees
        // it.
        auto* grown = static_cast<unsigned char*>(std::realloc(s->bytes, cap));
        if (!grown)
            png_error(png, "out of memory");
        s->bytes = grown;
        s->capacity = cap;
    }
    std::memcpy(s->bytes + s->size, in, n);
    s->size += n;
}

// Given a null flush function, libpng would use its default, which treats the sink as a FILE*.
void flushNothing(png_structp) {}

int encodeInto(WriteSink* sink, png_uint_32 w, png_uint_32 h, const unsigned char* rgba) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, recordError, quietWarning);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, sink, writeToSink, flushNothing);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * w * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 1;
}

} // namespace

bool readPngSize(const Data& bytes, int* width, int* height, std::string* error) {
    // The length test comes first because png_sig_cmp reads 8 bytes. The outputs are written only
    // on success, and error may be null.
    if (bytes.size() < 8 || png_sig_cmp(bytes.bytes(), 0, 8) != 0) {
        if (error)
            *error = "not a PNG file";
        return false;
    }
    ReadCursor cursor{bytes.bytes(), bytes.size(), 0};
    png_uint_32 w = 0, h = 0;
    g_errorText[0] = 0;
    if (!headerSize(&cursor, &w, &h)) {
        if (error)
            *error = g_errorText[0] ? g_errorText : "unreadable PNG header";
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool decodePng(const Data& bytes, int* width, int* height, std::vector<unsigned char>* rgba,
               std::string* error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.bytes(), 0, 8) != 0) {
        if (error)
            *error = "not a PNG file";
        return false;
    }
    ReadCursor cursor{bytes.bytes(), bytes.size(), 0};
    png_uint_32 w = 0, h = 0;
    DecodeBuffers buffers;
    g_errorText[0] = 0;
    const int ok = decodeInto(&cursor, &w, &h, &buffers);
    if (ok) {
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        rgba->assign(buffers.pixels, buffers.pixels + static_cast<size_t>(w) * h * 4);
    } else if (error) {
        *error = g_errorText[0] ? g_errorText : "undecodable PNG";
    }
    // Runs after success and failure alike; free accepts the null pointers left by an early
    // failure.
    std::free(buffers.rows);
    std::free(buffers.pixels);
    return ok != 0;
}

const std::vector<unsigned char>* Picture::pixels() const {
    if (!decoded_) {
        // Set before the attempt, so a failed picture is neither read nor logged again.
        decoded_ = true;
        int w = 0, h = 0;
        std::string error;
        if (!decodePng(Files::get().readAll(path_), &w, &h, &pixels_, &error)) {
            failed_ = true;
            logText("picture " + path_ + " not drawn: " + error);
        } else if (w != width_ || h != height_) {
            // The buffer would no longer match width() and height(), so it is dropped instead of
            // handed out.
            failed_ = true;
            pixels_.clear();
            logText("picture " + path_ + " not drawn: its size changed since it was loaded");
        } else {
            opaque_ = true;
            // Alpha sits at bytes 3, 7, 11 and so on; the scan stops at the first one below 255.
            for (size_t i = 3; i < pixels_.size() && opaque_; i += 4)
                opaque_ = pixels_[i] == 255;
        }
    }
    return failed_ ? nullptr : &pixels_;
}

std::vector<unsigned char> encodePng(int width, int height, const unsigned char* rgba,
                                     std::string* error) {
    // Negative sizes must be refused before the unsigned casts below, where -1 would become
    // 4294967295.
    if (width <= 0 || height <= 0 || !rgba) {
        if (error)
            *error = "a PNG needs a positive size and pixels";
        return {};
    }
    WriteSink sink{nullptr, 0, 0};
    g_errorText[0] = 0;
    int ok =
        encodeInto(&sink, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rgba);
    std::vector<unsigned char> out;
    if (ok)
        out.assign(sink.bytes, sink.bytes + sink.size);
    else if (error)
        *error = g_errorText[0] ? g_errorText : "PNG encoding failed";
    std::free(sink.bytes);
    return out;
}

// Never deleted, so the cached pictures are not torn down among other statics at exit.
PictureCache& PictureCache::get() {
    static PictureCache* c = new PictureCache;
    return *c;
}

// The returned pointer carries no reference for the caller. Retain it if it must outlive the
// cache's entry.
Picture* PictureCache::load(const std::string& name) {
    std::string path = Files::get().fullPath(name);
    if (path.empty()) {
        logText("picture not found: " + name);
        return nullptr;
    }
    struct stat st {};
    long long size = -1, modified = -1;
    // Taken before the file is read: if the file changes in between, the older stamp is stored and
    // the next load sees a difference.
    if (::stat(path.c_str(), &st) == 0) {
        size = static_cast<long long>(st.st_size);
        modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    auto it = pictures_.find(path);
    if (it != pictures_.end() && it->second.fileSize == size && it->second.modified == modified)
        return it->second.picture.get();
    Data bytes = Files::get().readAll(path);
    int w = 0, h = 0;
    std::string error;
    if (!readPngSize(bytes, &w, &h, &error)) {
        logText("picture " + name + " unusable: " + error);
        return nullptr;
    }
    // The count goes from 1 to 2 with the cache's RefPtr and back to 1 at release. A stale entry
    // is replaced, but its old Picture lives on while others hold it.
    Picture* p = new Picture(path, w, h);
    pictures_[path] = Entry{RefPtr<Picture>(p), size, modified};
    p->release(); // the cache's RefPtr holds it now
    return p;
}

void PictureCache::removeUnused() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // A count of 1 is the cache's own reference, so a picture just loaded and not yet retained
        // goes too.
        if (it->second.picture->referenceCount() == 1)
            it = pictures_.erase(it);
        else
            ++it;
    }
}

// Pictures held elsewhere survive, but a later load of the same path creates a second Picture.
void PictureCache::purge() {
    pictures_.clear();
}

} // namespace hostkit
