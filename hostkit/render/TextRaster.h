#pragma once
// Text as pixels, rasterised with FreeType from the one system font the build found (a CJK
// sans-serif face, so Chinese texts show too). Layouts name font files of the phone's pack
// ("fnt/1000.TTF"); every text is drawn in this face at its own size.
//
// A text is laid out in a box of the size the text metrics gave it (TextMetrics.h): lines split
// at "\n", each one font size high, stacked from the top, left-aligned. The face's own advances
// are used; a line wider than the box is squeezed to fit it, so text never leaves its box
// sideways. In cell layout (digit atlases, character maps) each byte is one cell of a fixed
// width with its glyph centred in it.
//
// Main thread. Rendered texts are kept for reuse (a bounded number, then all are dropped).

#include <memory>
#include <string>
#include <vector>

namespace hostkit {

// Coverage, one byte a pixel, rows top first.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
};

struct TextLayout {
    float fontSize = 20; // design units
    float boxWidth = 0;  // design units
    float boxHeight = 0; // design units
    float cellWidth = 0; // above 0: cell layout, one byte a cell
};

class TextRaster {
public:
    static TextRaster& get();
    ~TextRaster();

    // False, after one log line, when the font cannot be loaded.
    bool ready();
    // The text at `pixelsPerUnit` pixels per design unit; null when nothing can be drawn (empty
    // box, no font). The bitmap stays valid until the next call.
    const TextBitmap* render(const std::string& utf8, const TextLayout& layout,
                             float pixelsPerUnit);
    // The font file in use.
    static const char* fontFile();

private:
    TextRaster();
    struct Face;
    std::unique_ptr<Face> face_;
    bool tried_ = false;
};

} // namespace hostkit
