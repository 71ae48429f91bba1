/*
 * Turns UTF-8 text into bitmaps of 8-bit coverage through one FreeType face that is opened on
 * first use. A render request first passes the ready check, then looks in a cache keyed by text,
 * layout and scale, and draws glyphs only on a miss. Drawing takes one of two paths: fixed cells
 * filled byte by byte, or decoded lines squeezed to the box width. Both measure and blit through
 * the same face, whose size, transform and glyph slot are shared state, so size and squeeze must
 * be set before measuring or drawing.
 */
#include "hostkit/render/TextRaster.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#ifndef HK_FONT_FILE
#error "HK_FONT_FILE names the font file (hostkit/CMakeLists.txt finds it)"
#endif

namespace hostkit {
namespace {

// Rendered texts kept; past this all are dropped (a screen rarely shows more).
constexpr size_t kCacheLimit = 512;
// One rendered text at most this many pixels a side; larger ones are drawn at a lower scale.
constexpr float kMaxSide = 4096;
constexpr float kMaxGlyphPixels = 1024;

// The five floats go in as raw bytes at a fixed length ahead of the text, so digits or any other
// bytes in the text cannot be mistaken for layout values.
std::string cacheKey(const std::string& utf8, const TextLayout& l, float scale) {
    std::string key;
    key.reserve(utf8.size() + 24);
    for (float f : {l.fontSize, l.boxWidth, l.boxHeight, l.cellWidth, scale}) {
        char bytes[sizeof f];
        std::memcpy(bytes, &f, sizeof f);
        key.append(bytes, sizeof f);
    }
    key += utf8;
    return key;
}

} // namespace

struct TextRaster::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::unordered_map<std::string, TextBitmap> cache;

    // The face goes before the library that it belongs to. Null checks let a half-opened Face,
    // left by a failed start, be destroyed too.
    ~Face() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Advance of one glyph at the face's current size and transform, in 26.6 pixels.
    long advanceOf(char32_t cp) {
        // Loading overwrites the face's single glyph slot, so nothing read from an earlier glyph
        // survives this call.
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0)
            return 0;
        return face->glyph->advance.x;
    }

    // Renders the glyph with its pen at (penX, baseline) into the bitmap (26.6 pen x); answers
    // its advance (26.6), 0 when the face cannot give it.
    long blit(char32_t cp, long penX, int baseline, TextBitmap& out) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
            return 0;
        const FT_Bitmap& bm = face->glyph->bitmap;
        const long advance = face->glyph->advance.x;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
            return advance;
        // The shift turns 26.6 units into whole pixels by dropping the fraction: a pen at 100
        // (1.56 pixels) starts at pixel 1.
        const int left = static_cast<int>(penX >> 6) + face->glyph->bitmap_left;
        const int top = baseline - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= out.height)
                continue;
            const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
            unsigned char* dst = &out.coverage[static_cast<size_t>(y) * out.width];
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = left + static_cast<int>(col);
                // Pixels outside the bitmap are clipped, and the larger coverage wins so that
                // overlapping glyphs do not erase each other.
                if (x >= 0 && x < out.width)
                    dst[x] = std::max(dst[x], src[col]);
            }
        }
        return advance;
    }

    // Scales glyphs and their advances horizontally only, in 16.16 fixed point: 0.5 becomes 32768.
    // The setting stays on the face until the next call.
    void setSqueeze(double factor) {
        FT_Matrix m{static_cast<FT_Fixed>(factor * 65536.0), 0, 0, 0x10000};
        FT_Set_Transform(face, &m, nullptr);
    }
};

TextRaster& TextRaster::get() {
    static TextRaster* t = new TextRaster;
    return *t;
}

TextRaster::TextRaster() = default;
TextRaster::~TextRaster() = default;

const char* TextRaster::fontFile() {
    return HK_FONT_FILE;
}

bool TextRaster::ready() {
    if (face_)
        return true;
    if (tried_)
        return false;
    // Set before the attempt, so a failure is logged once and later calls return false without
    // retrying.
    tried_ = true;
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) {
        logText("text drawing: FreeType did not start");
        return false;
    }
    if (FT_New_Face(face->library, HK_FONT_FILE, 0, &face->face) != 0) {
        logText(std::string("text drawing: cannot load the font ") + HK_FONT_FILE +
                "; texts are not drawn");
        return false;
    }
    face_ = std::move(face);
    return true;
}

const TextBitmap* TextRaster::render(const std::string& utf8, const TextLayout& layout,
                                     float pixelsPerUnit) {
    // The negated comparisons turn away NaN as well as zero and negative sizes.
    if (!ready() || !(layout.fontSize > 0) || !(layout.boxWidth > 0) || !(layout.boxHeight > 0) ||
        !(pixelsPerUnit > 0) || utf8.empty())
        return nullptr;
    // A box of 8192 by 100 units at scale 1 drops to 0.5 and gives 4096 by 50 pixels.
    float scale = std::min(pixelsPerUnit, kMaxSide / std::max(layout.boxWidth, layout.boxHeight));
    const std::string key = cacheKey(utf8, layout, scale);
    auto found = face_->cache.find(key);
    if (found != face_->cache.end())
        return &found->second;
    // Clearing frees the stored bitmaps, so a pointer from an earlier call must not be kept across
    // a later render.
    if (face_->cache.size() >= kCacheLimit)
        face_->cache.clear();

    TextBitmap out;
    out.width = std::max(1, static_cast<int>(std::lround(layout.boxWidth * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(layout.boxHeight * scale)));
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);

    FT_Face f = face_->face;
    const float lineHeight = layout.fontSize * scale;
    // A font size far above its box (a pinned small text) is still rendered at a bounded size.
    const unsigned px =
        static_cast<unsigned>(std::clamp(std::round(lineHeight), 1.0f, kMaxGlyphPixels));
    FT_Set_Pixel_Sizes(f, 0, px);
    const double ascender = static_cast<double>(f->size->metrics.ascender) / 64.0;
    // FreeType gives the descender as a negative number below the baseline, hence the sign change.
    const double descender = -static_cast<double>(f->size->metrics.descender) / 64.0;
    // The face's ascent and descent centred in each line's height.
    const double lift = (lineHeight - (ascender + descender)) / 2.0 + ascender;

    if (layout.cellWidth > 0) {
        const double cell = layout.cellWidth * scale;
        face_->setSqueeze(1.0);
        for (size_t i = 0; i < utf8.size(); ++i) {
            const char32_t cp = static_cast<unsigned char>(utf8[i]);
            const long advance = face_->advanceOf(cp);
            double squeeze = 1.0;
            // A glyph 20 pixels wide in a 16-pixel cell gets 0.8; narrower ones keep their width.
            // It is then measured again under the squeeze to centre it.
            if (advance > 0 && static_cast<double>(advance) / 64.0 > cell)
                squeeze = cell * 64.0 / static_cast<double>(advance);
            face_->setSqueeze(squeeze);
            const double width = static_cast<double>(face_->advanceOf(cp)) / 64.0;
            const double penX = static_cast<double>(i) * cell + (cell - width) / 2.0;
            face_->blit(cp, static_cast<long>(penX * 64.0), static_cast<int>(std::lround(lift)),
                        out);
        }
    } else {
        // Starting with one line keeps back() valid, and empty lines still take up their height.
        std::vector<std::u32string> lines(1);
        for (char32_t cp : decodeUtf8(utf8)) {
            if (cp == U'\n')
                lines.emplace_back();
            else if (cp >= 0x20 && cp != 0x7F)
                lines.back().push_back(cp);
        }
        const double boxPixels = layout.boxWidth * scale;
        for (size_t l = 0; l < lines.size(); ++l) {
            face_->setSqueeze(1.0);
            long width = 0;
            for (char32_t cp : lines[l])
                width += face_->advanceOf(cp);
            const double natural = static_cast<double>(width) / 64.0;
            // Each line is squeezed on its own, never wrapped: 250 pixels in a 200-pixel box gives
            // 0.8.
            face_->setSqueeze(natural > boxPixels && natural > 0 ? boxPixels / natural : 1.0);
            const int baseline =
                static_cast<int>(std::lround(static_cast<double>(l) * lineHeight + lift));
            long pen = 0;
            for (char32_t cp : lines[l])
                pen += face_->blit(cp, pen, baseline, out);
        }
    }
    face_->setSqueeze(1.0);
    // Map elements stay in place when the map grows, so the pointer holds until the cache is
    // cleared.
    return &face_->cache.emplace(key, std::move(out)).first->second;
}

} // namespace hostkit
