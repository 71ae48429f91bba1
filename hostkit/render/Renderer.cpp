/*
 * Draws a node tree in software into an RGBA buffer with straight alpha, top row first.
 * Renderer::draw() fills a Context, and visit() walks the tree, combining transforms and opacity
 * on the way down and calling paintSelf() for visible nodes, whose drawing ends in paintQuad().
 * Clipping takes the same route: while Context::stencil is set, paintQuad() records coverage in a
 * mask instead of colour, and pushClip() puts the mask on Context::clips. Whoever changes that
 * shared state must restore it before returning. drawRunningScene() and saveScreenshot() apply
 * this to the running scene.
 */
#include "hostkit/render/Renderer.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/render/TextRaster.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/RichText.h"
#include "hostkit/ui/TextMetrics.h"
#include "hostkit/ui/Texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace hostkit {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
// Stand-in frames drawn so far, kept by label and size; past this all are dropped.
constexpr size_t kStandInLimit = 256;

// Where drawing covers: one byte a pixel of the target, with the rectangle holding everything
// above 0.
struct Mask {
    // Indexed as y * width + x over the whole target, however small the rectangle is. x0 and y0
    // are inside the rectangle, x1 and y1 just past it.
    std::vector<unsigned char> cover;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Pixels to read: 4 channels (RGBA) or 1 (coverage of white), `rect` in source pixels.
struct Source {
    // Borrowed: the pixels must stay alive for the whole paintQuad() call.
    const unsigned char* pixels = nullptr;
    int stride = 0; // pixels a row
    int channels = 4;
    // A promise by the caller that paintQuad() does not check; its row copy and its fade tables
    // both rest on it.
    bool opaque = false; // every pixel of alpha 255
    Rect rect;
};

// A clockwise sweep from twelve o'clock around a point in the node's space.
struct Sweep {
    Point centre;
    // Pixels at a larger angle are left out, so 2 pi shows the full picture.
    float radians = 0;
};

// The tint multiplies the colours of an RGBA source, and is the colour itself for coverage sources
// and plain fills. A tint equal to Color3{} counts as no tint.
struct Look {
    Color3 tint;
    float alpha = 1; // 0..1
};

struct Context {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Each entry already includes the ones below it, because pushClip() multiplies them in, so
    // reading the back one is enough.
    std::vector<Mask> clips; // the back one clips, when any
    Mask* stencil = nullptr; // set while a stencil is drawn: coverage goes there, not colour
    float stencilThreshold = 1;
};

// Allocated once and not destroyed at exit. There is no lock; Renderer::draw() asserts the main
// thread.
std::map<std::string, std::vector<unsigned char>>& standIns() {
    static auto* cache = new std::map<std::string, std::vector<unsigned char>>;
    return *cache;
}

// a * b / 255, rounded, without a division, for values of 0 to 255. For 128 and 128, t is 16512,
// and (16512 + 64) >> 8 is 64, where 16384 / 255 is 64.25. Multiplying by 255 gives the other
// value back unchanged.
inline unsigned mul255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Straight-alpha "over" of one pixel.
inline void blend(unsigned char* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 0)
        return;
    const unsigned da = d[3];
    if (a == 255 || da == 0) {
        d[0] = static_cast<unsigned char>(r);
        d[1] = static_cast<unsigned char>(g);
        d[2] = static_cast<unsigned char>(b);
        d[3] = static_cast<unsigned char>(a == 255 ? 255 : a);
        return;
    }
    if (da == 255) {
        const unsigned ia = 255 - a;
        d[0] = static_cast<unsigned char>(mul255(r, a) + mul255(d[0], ia));
        d[1] = static_cast<unsigned char>(mul255(g, a) + mul255(d[1], ia));
        d[2] = static_cast<unsigned char>(mul255(b, a) + mul255(d[2], ia));
        return;
    }
    // Both colours are weighted by their share of the resulting alpha. With a = 128 over da = 128,
    // keep is 64 and out is 192, so a red of 255 over 0 becomes (255 * 128 + 96) / 192 = 170. out
    // is above 0 here because a is.
    const unsigned keep = mul255(da, 255 - a); // what shows of the destination
    const unsigned out = a + keep;
    d[0] = static_cast<unsigned char>((r * a + d[0] * keep + out / 2) / out);
    d[1] = static_cast<unsigned char>((g * a + d[1] * keep + out / 2) / out);
    d[2] = static_cast<unsigned char>((b * a + d[2] * keep + out / 2) / out);
    d[3] = static_cast<unsigned char>(out);
}

// The range of k (whole steps from k = 0) where lo <= start + step * k < hi, intersected into
// [first, last]; false when empty.
bool narrow(double start, double step, double lo, double hi, long& first, long& last) {
    // The value does not change along the row, so the whole range passes or none of it, and the
    // division below is avoided.
    if (step == 0)
        return start >= lo && start < hi;
    double a = (lo - start) / step;
    double b = (hi - start) / step;
    // A negative step, as in a mirrored node, reaches hi first.
    if (a > b)
        std::swap(a, b);
    // Narrowed in doubles: a huge scale puts the bounds far past what a long holds.
    const double from = std::max(std::ceil(a - 1e-9), static_cast<double>(first));
    // With start 0.5, step 1 and the range 0 to 10, the bounds are -0.5 and 9.5, which gives k
    // from 0 to 9. The small tolerance absorbs rounding: with start 0 and step 1, k = 10 lands
    // exactly on hi and is left out.
    const double to = std::min(std::floor(b - 1e-9), static_cast<double>(last));
    // Written as a negation so that a NaN bound also counts as empty.
    if (!(from <= to))
        return false;
    first = static_cast<long>(from);
    last = static_cast<long>(to);
    return true;
}

// Paints the part [u0, u1] x [v0, v1] of a node's content (its space, y up), `toTarget` being
// node space to the target's space (y up). `content` is what the source's rectangle spans; with
// no source the part is filled with the tint.
void paintQuad(Context& c, const Affine& toTarget, float u0, float v0, float u1, float v1,
               const Size& content, const Source* src, const Look& look,
               const Sweep* sweep = nullptr) {
    // The negated comparisons also turn away NaN sizes. A part that came out empty or reversed
    // after a caller's cutting ends here, so callers need not check for it.
    if (!(u1 > u0) || !(v1 > v0) || look.alpha <= 0)
        return;
    // Node space to pixel space (y down from the top row).
    Affine p;
    // Flips y by negating the second row and measuring from the height. With height 100, d = 1 and
    // ty = 10, the point v = 0 lands on pixel y 90 and v = 20 on 70.
    p.a = toTarget.a;
    p.b = -toTarget.b;
    p.c = toTarget.c;
    p.d = -toTarget.d;
    p.tx = toTarget.tx;
    p.ty = static_cast<float>(c.height) - toTarget.ty;
    // The painting below works backwards from pixels to node space, so the transform must have an
    // inverse. Taken in doubles, as the float products could cancel badly.
    const double det = static_cast<double>(p.a) * p.d - static_cast<double>(p.b) * p.c;
    if (!(std::fabs(det) >= 1e-12)) // flat, or not a number
        return;
    const Point corners[4] = {p.apply({u0, v0}), p.apply({u1, v0}), p.apply({u0, v1}),
                              p.apply({u1, v1})};
    // The box around the four corners is what gets scanned; for a turned quad, narrow() later
    // trims each row to the real shape.
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Point& k : corners) {
        minX = std::min(minX, static_cast<double>(k.x));
        maxX = std::max(maxX, static_cast<double>(k.x));
        minY = std::min(minY, static_cast<double>(k.y));
        maxY = std::max(maxY, static_cast<double>(k.y));
    }
    // Off the target, or not a number (a node at NaN or infinity).
    if (!(maxX > 0) || !(minX < c.width) || !(maxY > 0) || !(minY < c.height))
        return;
    // Cut to the target before turning into pixels: a huge scale passes what an int holds.
    int x0 = static_cast<int>(std::floor(std::max(minX, 0.0)));
    int x1 = static_cast<int>(std::ceil(std::min(maxX, static_cast<double>(c.width))));
    int y0 = static_cast<int>(std::floor(std::max(minY, 0.0)));
    int y1 = static_cast<int>(std::ceil(std::min(maxY, static_cast<double>(c.height))));
    // Outside the clip's rectangle the coverage is 0, so those pixels need no visit at all.
    const Mask* clip = c.clips.empty() ? nullptr : &c.clips.back();
    if (clip) {
        x0 = std::max(x0, clip->x0);
        x1 = std::min(x1, clip->x1);
        y0 = std::max(y0, clip->y0);
        y1 = std::min(y1, clip->y1);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    // Pixel space back to node space.
    const double ia = p.d / det, ib = -p.b / det, ic = -p.c / det, id = p.a / det;
    // The inverse gives u = ia * x + ic * y + itx and v = ib * x + id * y + ity. One pixel to the
    // right therefore adds ia to u and ib to v, the steps used along each row. Looking up each
    // target pixel this way leaves no holes when the content is enlarged or turned.
    const double itx = -(ia * p.tx + ic * p.ty), ity = -(ib * p.tx + id * p.ty);

    double kx = 0, ky = 0;
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (src) {
        // Source pixels per unit of node space. A content side of zero gives 0 instead of a
        // division by zero.
        kx = content.width > 0 ? src->rect.size.width / content.width : 0;
        ky = content.height > 0 ? src->rect.size.height / content.height : 0;
        sx0 = static_cast<int>(src->rect.origin.x);
        sy0 = static_cast<int>(src->rect.origin.y);
        // The last readable column, included: an origin of 10 and a width of 32 give 10 to 41. A
        // rectangle narrower than a pixel still keeps one column. Clamping to these bounds stops
        // rounding from picking up a neighbouring picture on a shared sheet.
        sx1 = sx0 + std::max(1, static_cast<int>(src->rect.size.width)) - 1;
        sy1 = sy0 + std::max(1, static_cast<int>(src->rect.size.height)) - 1;
    }
    // Half opacity gives 127.5, rounded to 128. Values above 1 are capped, so later products stay
    // within a byte.
    const unsigned alpha = static_cast<unsigned>(std::lround(std::min(1.0f, look.alpha) * 255));
    const bool tinted = look.tint != Color3{};
    // Unturned: each row reads one source row, and each column the same source column.
    const bool upright = ib == 0 && ic == 0;
    // Plain pixels over the target: no tint, fade, clip, stencil or sweep.
    const bool plain =
        src && src->channels == 4 && !tinted && alpha == 255 && !clip && !c.stencil && !sweep;
    // An opaque picture at one alpha below 255, untinted and unclipped: the blend's products
    // over an opaque pixel, kept by channel value.
    struct Fade {
        bool constant = false;
        unsigned alpha = 0;
        unsigned short over[256], under[256];
    } fade;
    if (upright && src && src->channels == 4 && src->opaque && !tinted && alpha != 255 &&
        alpha != 0 && !clip && !c.stencil && !sweep) {
        fade.constant = true;
        // The same product the general path would form from a source alpha of 255, so both paths
        // give the same pixels.
        fade.alpha = mul255(255, alpha);
        for (unsigned v = 0; v < 256; ++v) {
            // Two lookups replace two multiplications per channel. Their sum fits a byte: the
            // first is at most the alpha, the second at most 255 minus it.
            fade.over[v] = static_cast<unsigned short>(mul255(v, fade.alpha));
            fade.under[v] = static_cast<unsigned short>(mul255(v, 255 - fade.alpha));
        }
    }
    std::vector<int> columns;
    if (upright && src) {
        // Filled once and reused by each row. At double size ia is 0.5, so with x0, itx and sx0 at
        // 0 and kx at 1 the positions are 0.25, 0.75 and 1.25: columns 0, 0 and 1.
        columns.resize(static_cast<size_t>(x1 - x0));
        for (int k = 0; k < x1 - x0; ++k)
            columns[k] =
                std::clamp(static_cast<int>(sx0 + (ia * (x0 + k + 0.5) + itx) * kx), sx0, sx1);
    }
    for (int y = y0; y < y1; ++y) {
        // Sampled at pixel centres, hence the halves here and in u and v. u and v belong to column
        // x0, and column x0 + k adds k steps.
        const double py = y + 0.5;
        const double u = ia * (x0 + 0.5) + ic * py + itx;
        const double v = ib * (x0 + 0.5) + id * py + ity;
        long first = 0, last = x1 - x0 - 1;
        // The same range is narrowed twice, so what is left satisfies both the u and the v bounds.
        // The inner loops can then index without testing the edges again.
        if (!narrow(u, ia, u0, u1, first, last) || !narrow(v, ib, v0, v1, first, last))
            continue;
        // Points at column x0, not at the start of the row, so k indexes it directly. The clip and
        // stencil rows below are offset in the same way.
        unsigned char* row = c.pixels + (static_cast<size_t>(y) * c.width + x0) * 4;
        if (plain && upright) {
            // v counts up from the bottom while source rows count down from the top. With a
            // content height of 10, ky = 1 and v = 9.5, the position is 0.5: the first row.
            const int sy = std::clamp(static_cast<int>(sy0 + (content.height - v) * ky), sy0, sy1);
            const unsigned char* srcRow = src->pixels + static_cast<size_t>(sy) * src->stride * 4;
            // One source pixel a target pixel, all opaque: the row is a copy.
            if (src->opaque && columns[last] - columns[first] == last - first) {
                // A mirrored row has a negative column difference, so unless it is a single pixel
                // it takes the loop below instead.
                std::memcpy(row + first * 4, srcRow + static_cast<size_t>(columns[first]) * 4,
                            static_cast<size_t>(last - first + 1) * 4);
                continue;
            }
            for (long k = first; k <= last; ++k) {
                const unsigned char* s = srcRow + static_cast<size_t>(columns[k]) * 4;
                unsigned char* d = row + k * 4;
                if (s[3] == 255) {
                    std::memcpy(d, s, 4);
                } else if (s[3] != 0) {
                    blend(d, s[0], s[1], s[2], s[3]);
                }
            }
            continue;
        }
        const unsigned char* clipRow =
            clip ? clip->cover.data() + static_cast<size_t>(y) * c.width + x0 : nullptr;
        unsigned char* stencilRow =
            c.stencil ? c.stencil->cover.data() + static_cast<size_t>(y) * c.width + x0 : nullptr;
        // Source position, stepped along the row.
        const float fx0 = static_cast<float>(sx0 + u * kx);
        const float fdx = static_cast<float>(ia * kx);
        const float fy0 = static_cast<float>(sy0 + (content.height - v) * ky);
        // Negative because a growing v moves up the picture, toward smaller source rows.
        const float fdy = static_cast<float>(-ib * ky);
        if (upright && src && src->channels == 4 && !stencilRow && !sweep) {
            // Unturned colour pixels: the same source row and columns as below, read without
            // per-pixel float steps.
            const int sy = std::clamp(static_cast<int>(fy0), sy0, sy1);
            const unsigned char* srcRow = src->pixels + static_cast<size_t>(sy) * src->stride * 4;
            if (fade.constant) {
                // Opaque, untinted and unclipped at one alpha: over opaque pixels each channel
                // is two table reads.
                for (long k = first; k <= last; ++k) {
                    const unsigned char* px = srcRow + static_cast<size_t>(columns[k]) * 4;
                    unsigned char* d = row + k * 4;
                    // The tables assume an opaque destination. Over anything else the pixel goes
                    // through blend(), which also updates the alpha.
                    if (d[3] == 255) {
                        d[0] = static_cast<unsigned char>(fade.over[px[0]] + fade.under[d[0]]);
                        d[1] = static_cast<unsigned char>(fade.over[px[1]] + fade.under[d[1]]);
                        d[2] = static_cast<unsigned char>(fade.over[px[2]] + fade.under[d[2]]);
                    } else {
                        blend(d, px[0], px[1], px[2], fade.alpha);
                    }
                }
                continue;
            }
            for (long k = first; k <= last; ++k) {
                const unsigned char* px = srcRow + static_cast<size_t>(columns[k]) * 4;
                unsigned a = px[3];
                if (a == 0)
                    continue;
                unsigned r = px[0], g = px[1], b = px[2];
                if (tinted) {
                    r = mul255(r, look.tint.r);
                    g = mul255(g, look.tint.g);
                    b = mul255(b, look.tint.b);
                }
                // Fade and clip scale the alpha alone; with straight alpha the colour is left as
                // it is.
                if (alpha != 255)
                    a = mul255(a, alpha);
                if (clipRow)
                    a = mul255(a, clipRow[k]);
                blend(row + k * 4, r, g, b, a);
            }
            continue;
        }
        for (long k = first; k <= last; ++k) {
            if (sweep) {
                const double uu = u + ia * k;
                const double vv = v + ib * k;
                // With x given before y the angle is 0 straight up and grows clockwise. A point to
                // the right gives pi / 2; one to the left gives -pi / 2, which becomes 3 pi / 2
                // after the full turn is added. A half sweep therefore shows the first and skips
                // the second.
                double angle = std::atan2(uu - sweep->centre.x, vv - sweep->centre.y);
                if (angle < 0)
                    angle += kTwoPi;
                if (angle > sweep->radians)
                    continue;
            }
            // The starting value is a solid pixel of the tint, which is what a fill without a
            // source paints.
            unsigned r = look.tint.r, g = look.tint.g, b = look.tint.b, a = 255;
            if (src) {
                const float fk = static_cast<float>(k);
                const int sx =
                    upright ? columns[k] : std::clamp(static_cast<int>(fx0 + fdx * fk), sx0, sx1);
                const int sy = std::clamp(static_cast<int>(fy0 + fdy * fk), sy0, sy1);
                const size_t at = static_cast<size_t>(sy) * src->stride + sx;
                if (src->channels == 4) {
                    const unsigned char* px = src->pixels + at * 4;
                    a = px[3];
                    // A transparent pixel can be skipped when colour is drawn, but in a stencil it
                    // still has to reach the threshold test.
                    if (a == 0 && !stencilRow)
                        continue;
                    if (tinted) {
                        r = mul255(px[0], r);
                        g = mul255(px[1], g);
                        b = mul255(px[2], b);
                    } else {
                        r = px[0];
                        g = px[1];
                        b = px[2];
                    }
                } else {
                    // One channel holds coverage, used as alpha under the tint colour. This is the
                    // path text takes.
                    a = src->pixels[at];
                    if (a == 0 && !stencilRow)
                        continue;
                }
            }
            if (alpha != 255)
                a = mul255(a, alpha);
            if (clipRow)
                a = mul255(a, clipRow[k]);
            // The test is strict: at a threshold of 0.5 an alpha of 128 passes 127.5 and 127 does
            // not, and at 0 a fully transparent pixel does not count. Coverage is written as 255
            // or left alone, so overlapping stencil nodes add up to their union.
            if (stencilRow) {
                // At a threshold of 1 the whole shape counts, transparent pixels too.
                const bool covers = c.stencilThreshold >= 1 || a > c.stencilThreshold * 255;
                if (covers) {
                    stencilRow[k] = 255;
                    // The rectangle grows with each covered pixel. k counts from x0, and the 1 is
                    // added because the far sides are exclusive.
                    Mask& m = *c.stencil;
                    const int px = x0 + static_cast<int>(k);
                    m.x0 = std::min(m.x0, px);
                    m.x1 = std::max(m.x1, px + 1);
                    m.y0 = std::min(m.y0, y);
                    m.y1 = std::max(m.y1, y + 1);
                }
                continue;
            }
            blend(row + k * 4, r, g, b, a);
        }
    }
}

void fill(Context& c, const Affine& m, const Size& size, const Color3& colour, float alpha) {
    paintQuad(c, m, 0, 0, size.width, size.height, size, nullptr, Look{colour, alpha});
}

// A picture by file name; null (the cache or the decoder logs why) when it cannot be drawn.
Picture* drawablePicture(const std::string& name, const std::vector<unsigned char>** pixels) {
    // A node without a picture is no error, so it ends here before the cache is asked.
    if (name.empty())
        return nullptr;
    Picture* p = PictureCache::get().load(name);
    if (!p)
        return nullptr;
    *pixels = p->pixels();
    return *pixels ? p : nullptr;
}

// Wraps RGBA pixels as a Source. opaque defaults to false, so callers that say nothing about it
// get blending, which is right for either kind of pixels.
void paintPixels(Context& c, const Affine& m, const Size& content, const unsigned char* pixels,
                 int stride, const Rect& rect, const Look& look, float u0, float v0, float u1,
                 float v1, const Sweep* sweep = nullptr, bool opaque = false) {
    Source s;
    s.pixels = pixels;
    s.stride = stride;
    s.opaque = opaque;
    s.rect = rect;
    paintQuad(c, m, u0, v0, u1, v1, content, &s, look, sweep);
}

void paintStandInFrame(Context& c, const Affine& m, const Size& content, const SpriteFrame& f,
                       const Look& look, float u0, float v0, float u1, float v1,
                       const Sweep* sweep) {
    // The picture is made at the frame's own size, limited to 2048 a side, and stretched over the
    // content when it is painted.
    const int w = std::clamp(static_cast<int>(std::lround(f.size().width)), 1, 2048);
    const int h = std::clamp(static_cast<int>(std::lround(f.size().height)), 1, 2048);
    const std::string key = f.label() + "|" + std::to_string(w) + "x" + std::to_string(h);
    auto& cache = standIns();
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Cleared before the new entry is added, so the iterator used below is not affected.
        // Pictures still in use are painted again when next drawn.
        if (cache.size() >= kStandInLimit)
            cache.clear();
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        paintStandIn(pixels.data(), w, h, standInColour(f.label()), f.label());
        it = cache.emplace(key, std::move(pixels)).first;
    }
    paintPixels(c, m, content, it->second.data(), w,
                Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), look, u0, v0, u1, v1,
                sweep);
}

// A sprite frame or a whole picture file over the content, or its part [u0, u1] x [v0, v1].
void paintImage(Context& c, const Affine& m, const Size& content, SpriteFrame* frame,
                const std::string& picture, const Look& look, float u0, float v0, float u1,
                float v1, const Sweep* sweep = nullptr) {
    // When a frame is given it decides the picture, and the picture name is ignored.
    if (frame && frame->isStandIn()) {
        paintStandInFrame(c, m, content, *frame, look, u0, v0, u1, v1, sweep);
        return;
    }
    const std::vector<unsigned char>* pixels = nullptr;
    Picture* p = drawablePicture(frame ? frame->picture() : picture, &pixels);
    if (!p)
        return;
    Rect rect = frame ? frame->rect()
                      : Rect(0, 0, static_cast<float>(p->width()), static_cast<float>(p->height()));
    // A frame reaching outside its picture is cut to it.
    const float rx0 = std::max(0.0f, rect.minX()), ry0 = std::max(0.0f, rect.minY());
    const float rx1 = std::min(static_cast<float>(p->width()), rect.maxX());
    const float ry1 = std::min(static_cast<float>(p->height()), rect.maxY());
    if (!(rx1 > rx0) || !(ry1 > ry0))
        return;
    const Rect cut(rx0, ry0, rx1 - rx0, ry1 - ry0);
    // A frame wholly inside its picture needs no shifting.
    if (cut == rect) {
        paintPixels(c, m, content, pixels->data(), p->width(), rect, look, u0, v0, u1, v1, sweep,
                    p->isOpaque());
        return;
    }
    // The cut part keeps its place in the content; the rest of the content shows nothing.
    const float kx = content.width / rect.size.width, ky = content.height / rect.size.height;
    const float left = (rx0 - rect.minX()) * kx;
    // The frame's largest y is its bottom edge on screen, so the gap is measured up from there.
    // With 40 rows shown 40 high and the picture ending after 30, the part starts at 10.
    const float bottom = content.height - (ry1 - rect.minY()) * ky;
    const Size part(cut.size.width * kx, cut.size.height * ky);
    Affine shift;
    shift.tx = left;
    shift.ty = bottom;
    // The part has its own origin, so the centre of the sweep moves with it; the angle does not
    // change.
    Sweep moved;
    if (sweep)
        moved = Sweep{Point(sweep->centre.x - left, sweep->centre.y - bottom), sweep->radians};
    // The requested part is intersected with the cut part and then expressed from the cut part's
    // corner. Without an overlap the range is reversed, and paintQuad() draws nothing.
    paintPixels(c, m.after(shift), part, pixels->data(), p->width(), cut, look,
                std::max(u0, left) - left, std::max(v0, bottom) - bottom,
                std::min(u1, left + part.width) - left, std::min(v1, bottom + part.height) - bottom,
                sweep ? &moved : nullptr, p->isOpaque());
}

void paintWhole(Context& c, const Affine& m, const Size& content, SpriteFrame* frame,
                const std::string& picture, const Look& look) {
    paintImage(c, m, content, frame, picture, look, 0, 0, content.width, content.height);
}

// Text in a box at `origin` of the node's space.
void paintText(Context& c, const Affine& m, const Point& origin, const std::string& text,
               const TextLayout& layout, const Look& look) {
    if (text.empty())
        return;
    Affine at = m;
    // The origin is carried through the transform and becomes the new translation, so the box
    // turns and scales with the node.
    at.tx = m.a * origin.x + m.c * origin.y + m.tx;
    at.ty = m.b * origin.x + m.d * origin.y + m.ty;
    // The square root of the area scale, one factor even when the axes differ: 2 by 8 gives 4.
    // Text is rasterized near its size on the target instead of being enlarged afterwards.
    const float scale = static_cast<float>(
        std::sqrt(std::fabs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c)));
    const TextBitmap* bitmap = TextRaster::get().render(text, layout, scale);
    if (!bitmap)
        return;
    Source s;
    s.pixels = bitmap->coverage.data();
    s.stride = bitmap->width;
    s.channels = 1;
    s.rect = Rect(0, 0, static_cast<float>(bitmap->width), static_cast<float>(bitmap->height));
    // The bitmap is spread over the layout box whatever its own resolution, so the scale given to
    // the rasterizer affects sharpness and not the size on screen.
    const Size box(layout.boxWidth, layout.boxHeight);
    paintQuad(c, at, 0, 0, box.width, box.height, box, &s, look);
}

void paintTextBox(Context& c, const Affine& m, const Size& box, const std::string& text,
                  float fontSize, const Look& look, float cellWidth = 0) {
    TextLayout layout;
    layout.fontSize = fontSize;
    layout.boxWidth = box.width;
    layout.boxHeight = box.height;
    layout.cellWidth = cellWidth;
    paintText(c, m, Point(), text, layout, look);
}

// The node's scale about the centre of its content.
Affine zoomed(const Affine& m, const Size& content, float zoom) {
    // Scaling keeps the centre in place: at a width of 100 and a zoom of 1.1 the shift is 50 - 55
    // = -5, so the content runs from -5 to 105.
    const float cx = content.width / 2, cy = content.height / 2;
    Affine z;
    z.a = z.d = zoom;
    z.tx = cx - zoom * cx;
    z.ty = cy - zoom * cy;
    return m.after(z);
}

// Draws what the node itself shows (not its children).
void paintSelf(Context& c, Node* node, const Affine& m, const Look& look) {
    // The first matching type draws and returns, so a derived type has to be tested before its
    // base. A node that matches none draws nothing itself; visit() still draws its children.
    const Size& size = node->contentSize();
    if (auto* button = dynamic_cast<Button*>(node)) {
        const Affine shown = zoomed(m, size, button->shownZoom());
        paintWhole(c, shown, size, nullptr, button->shownPicture(), look);
        if (!button->title().empty()) {
            // The title is measured so that its box fits the text and can be centred by halving
            // the space left over. It shares the button's zoom and opacity but takes its own
            // colour.
            const TextSize t = TextMetrics::measure(button->title(), button->titleFontSize());
            TextLayout layout;
            layout.fontSize = button->titleFontSize();
            layout.boxWidth = t.width;
            layout.boxHeight = t.height;
            paintText(c, shown, Point((size.width - t.width) / 2, (size.height - t.height) / 2),
                      button->title(), layout, Look{button->titleColor(), look.alpha});
        }
        return;
    }
    if (auto* box = dynamic_cast<CheckBox*>(node)) {
        paintWhole(c, m, size, nullptr, box->picture(), look);
        // The mark is a dark square over the middle half of each side: 25 to 75 for a box of 100.
        if (box->isSelected())
            paintQuad(c, m, size.width * 0.25f, size.height * 0.25f, size.width * 0.75f,
                      size.height * 0.75f, size, nullptr, Look{Color3{40, 40, 40}, look.alpha});
        return;
    }
    if (auto* bar = dynamic_cast<LoadingBar*>(node)) {
        // The picture is uncovered, not squeezed: it still spans the full size and just the left
        // part is painted. At 30 percent of a width of 200 the part ends at 60; at 0 it is empty
        // and nothing is drawn.
        paintImage(c, m, size, nullptr, bar->picture(), look, 0, 0,
                   size.width * bar->percent() / 100.0f, size.height);
        return;
    }
    if (auto* image = dynamic_cast<Image*>(node)) {
        if (image->pictureSource() == PictureSource::Frame) {
            SpriteFrame* frame = SpriteFrameCache::get().find(image->pictureName());
            if (frame)
                paintWhole(c, m, size, frame, "", look);
            else if (!image->pictureName().empty())
                logText("Image \"" + image->name() + "\" not drawn: no sprite frame named " +
                        image->pictureName());
        } else {
            paintWhole(c, m, size, nullptr, image->pictureName(), look);
        }
        return;
    }
    if (auto* text = dynamic_cast<Text*>(node)) {
        paintTextBox(c, m, size, text->text(), text->fontSize(), look);
        return;
    }
    if (auto* atlas = dynamic_cast<AtlasText*>(node)) {
        // The item height serves as the font size and the item width as the fixed cell of each
        // character.
        paintTextBox(c, m, size, atlas->text(), atlas->itemHeight(), look, atlas->itemWidth());
        return;
    }
    if (auto* bitmap = dynamic_cast<BitmapText*>(node)) {
        paintTextBox(c, m, size, bitmap->text(), bitmap->glyphSize(), look);
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(node)) {
        // The placeholder shows greyed while nothing is typed.
        if (!field->text().empty())
            paintTextBox(c, m, size, field->text(), field->fontSize(), look);
        else
            paintTextBox(c, m, size, field->placeholder(), field->fontSize(),
                         Look{Color3{160, 160, 160}, look.alpha});
        return;
    }
    if (auto* rich = dynamic_cast<RichText*>(node)) {
        // Layout is brought up to date before the pieces are read, as they would otherwise
        // describe older content.
        if (rich->needsLayout())
            rich->layOut();
        for (const RichPiece& piece : rich->pieces()) {
            const RichElement& e = rich->elements()[piece.element];
            // The element's opacity multiplies the node's, and the element's colour replaces the
            // node's.
            const Look own{e.color, look.alpha * e.opacity / 255.0f};
            Affine at = m;
            // Pieces are placed in the node's space, so each gets the node's transform with its
            // own corner as translation.
            at.tx = m.a * piece.rect.minX() + m.c * piece.rect.minY() + m.tx;
            at.ty = m.b * piece.rect.minX() + m.d * piece.rect.minY() + m.ty;
            if (e.kind == RichElement::Kind::Text)
                paintTextBox(c, at, piece.rect.size, piece.text, e.fontSize, own);
            else
                paintWhole(c, at, piece.rect.size, nullptr, e.picture, own);
        }
        return;
    }
    if (auto* panel = dynamic_cast<Panel*>(node)) {
        // Other background types paint nothing here.
        if (panel->backgroundType() == BackgroundType::Solid)
            fill(c, m, size, panel->backgroundColor(),
                 look.alpha * panel->backgroundOpacity() / 255.0f);
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        paintWhole(c, m, size, sprite->frame(), sprite->pictureName(), look);
        return;
    }
    if (auto* label = dynamic_cast<Label*>(node)) {
        if (label->kind() == Label::Kind::CharMap)
            paintTextBox(c, m, size, label->text(), static_cast<float>(label->cellHeight()), look,
                         static_cast<float>(label->cellWidth()));
        else
            paintTextBox(c, m, size, label->text(), label->fontSize(), look);
        return;
    }
    if (dynamic_cast<ColorLayer*>(node)) {
        fill(c, m, size, node->color(), look.alpha);
        return;
    }
    if (auto* progress = dynamic_cast<ProgressNode*>(node)) {
        // The sprite supplies just the picture; size, colour and opacity come from the progress
        // node.
        Sprite* sprite = progress->sprite();
        if (!sprite)
            return;
        const float p = progress->percentage() / 100.0f;
        if (progress->kind() == ProgressNode::Kind::Radial) {
            const Sweep sweep{
                Point(progress->midpoint().x * size.width, progress->midpoint().y * size.height),
                p * kTwoPi};
            // At 0 the sweep would still let through pixels exactly above the centre, whose angle
            // is 0 and so not greater than the limit.
            if (p > 0)
                paintImage(c, m, size, sprite->frame(), sprite->pictureName(), look, 0, 0,
                           size.width, size.height, &sweep);
            return;
        }
        // The bar grows from the midpoint along the axes it changes on, kept inside the sprite.
        float lo[2], hi[2];
        const float mid[2] = {progress->midpoint().x, progress->midpoint().y};
        const float rate[2] = {progress->barChangeRate().x, progress->barChangeRate().y};
        // A rate of 0 keeps an axis at full length and a rate of 1 makes it follow the percentage.
        // At 30 percent, rate 1 and midpoint 0.5, half is 0.15 and the bar covers 0.35 to 0.65.
        for (int i = 0; i < 2; ++i) {
            const float half = ((1 - rate[i]) + p * rate[i]) / 2;
            lo[i] = mid[i] - half;
            hi[i] = mid[i] + half;
            // An overhang is moved to the other side, which keeps the length. With midpoint 0 the
            // range -0.15 to 0.15 becomes 0 to 0.3, so the bar grows from that edge; midpoint 1
            // gives 0.7 to 1.
            if (lo[i] < 0) {
                hi[i] -= lo[i];
                lo[i] = 0;
            }
            if (hi[i] > 1) {
                lo[i] -= hi[i] - 1;
                hi[i] = 1;
            }
            lo[i] = std::max(0.0f, lo[i]);
        }
        paintImage(c, m, size, sprite->frame(), sprite->pictureName(), look, lo[0] * size.width,
                   lo[1] * size.height, hi[0] * size.width, hi[1] * size.height);
        return;
    }
    if (auto* texture = dynamic_cast<RenderTexture*>(node)) {
        // The texture is passed without the opaque flag, so its transparent areas blend with what
        // lies behind.
        paintPixels(
            c, m, size, texture->pixels().data(), texture->width(),
            Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
            look, 0, 0, size.width, size.height);
        return;
    }
}

Mask emptyMask(const Context& c) {
    Mask m;
    m.cover.assign(static_cast<size_t>(c.width) * c.height, 0);
    // The rectangle starts inside out, x0 at the width and x1 at 0, so the first covered pixel
    // sets both sides. If nothing is covered it stays that way, and paintQuad() finds no columns
    // to paint under this clip.
    m.x0 = c.width;
    m.y0 = c.height;
    return m;
}

void visit(Context& c, Node* node, const Affine& parent, float parentAlpha);

// The stencil's coverage, drawn in the clipping node's space.
Mask stencilMask(Context& c, ClippingNode* clipping, const Affine& m) {
    Mask stencil = emptyMask(c);
    Node* s = clipping->stencil();
    // Without a stencil node the mask is empty, which hides what it clips, or shows it all once
    // inverted.
    if (!s)
        return stencil;
    // The drawing state is saved here and put back after visit(). The clips are swapped out
    // instead of copied, since each mask is as large as the target.
    Mask* outer = c.stencil;
    const float threshold = c.stencilThreshold;
    std::vector<Mask> clips;
    clips.swap(c.clips); // the stencil itself is not clipped
    c.stencil = &stencil;
    c.stencilThreshold = clipping->alphaThreshold();
    // Opacity starts again at 1, so fading the clipping node or its parents does not change which
    // stencil pixels pass the threshold.
    visit(c, s, m, 1.0f);
    c.stencil = outer;
    c.stencilThreshold = threshold;
    c.clips.swap(clips);
    return stencil;
}

// The clip for a node's children: the shape intersected with the clip in force.
void pushClip(Context& c, Mask shape, bool inverted) {
    if (inverted) {
        for (unsigned char& v : shape.cover)
            v = static_cast<unsigned char>(255 - v);
        // Pixels outside the old rectangle had coverage 0 and now have 255, so the rectangle must
        // grow to the whole target.
        shape.x0 = shape.y0 = 0;
        shape.x1 = c.width;
        shape.y1 = c.height;
    }
    if (!c.clips.empty()) {
        const Mask& outer = c.clips.back();
        // Both masks have the size of the target, so one index serves both. The product shows a
        // pixel as far as both clips do.
        for (size_t i = 0; i < shape.cover.size(); ++i)
            shape.cover[i] = static_cast<unsigned char>(mul255(shape.cover[i], outer.cover[i]));
        // The rectangles may not meet, which leaves x0 at or beyond x1; paintQuad() then skips
        // everything under this clip.
        shape.x0 = std::max(shape.x0, outer.x0);
        shape.y0 = std::max(shape.y0, outer.y0);
        shape.x1 = std::min(shape.x1, outer.x1);
        shape.y1 = std::min(shape.y1, outer.y1);
    }
    c.clips.push_back(std::move(shape));
}

Mask rectMask(Context& c, const Affine& m, const Size& size) {
    Mask shape = emptyMask(c);
    Mask* outer = c.stencil;
    const float threshold = c.stencilThreshold;
    std::vector<Mask> clips;
    clips.swap(c.clips);
    c.stencil = &shape;
    c.stencilThreshold = 1;
    // Filled through paintQuad(), so a turned or scaled panel clips to its real outline and not to
    // the box around it. A pixel counts when its centre is inside, which gives hard edges.
    fill(c, m, size, Color3{}, 1);
    c.stencil = outer;
    c.stencilThreshold = threshold;
    c.clips.swap(clips);
    return shape;
}

void visit(Context& c, Node* node, const Affine& parent, float parentAlpha) {
    // Hiding a node hides its whole subtree, since the children are not reached.
    if (!node->isVisible())
        return;
    // The node's own transform applies first, then the parent's. Opacity multiplies down the tree,
    // so 128 inside 128 shows at about a quarter; the colour is the node's own and is not
    // inherited.
    const Affine m = parent.after(node->toParentTransform());
    const float alpha = parentAlpha * node->opacity() / 255.0f;
    const Look look{node->color(), alpha};
    size_t clipsBefore = c.clips.size();
    bool clipped = false;
    // Within a stencil, nested clipping nodes and panels do not clip: their whole drawing counts
    // toward the shape.
    if (!c.stencil) {
        if (auto* clipping = dynamic_cast<ClippingNode*>(node)) {
            // Pushed before anything of this node is painted, so the clip applies to the node's
            // own drawing as well as to its children.
            pushClip(c, stencilMask(c, clipping, m), clipping->isInverted());
            clipped = true;
        } else if (auto* panel = dynamic_cast<Panel*>(node); panel && panel->clipping()) {
            pushClip(c, rectMask(c, m, node->contentSize()), false);
            clipped = true;
        }
    }
    const std::vector<Node*>& kids = node->children();
    if (kids.empty()) {
        paintSelf(c, node, m, look);
    } else {
        // Held for the walk: drawing lays out rich texts, which may place children.
        std::vector<RefPtr<Node>> order;
        for (Node* k : node->childrenInDrawOrder())
            order.emplace_back(k);
        size_t i = 0;
        // Children with a negative z go behind the node and the rest in front. The loop stops at
        // the first z of 0 or more, so it depends on the draw order being sorted by z.
        for (; i < order.size() && order[i]->localZ() < 0; ++i)
            visit(c, order[i].get(), m, alpha);
        paintSelf(c, node, m, look);
        for (; i < order.size(); ++i)
            visit(c, order[i].get(), m, alpha);
    }
    // Takes off the clip pushed above. Nodes further down have removed theirs by now, so the
    // caller finds the stack as it left it.
    if (clipped)
        c.clips.resize(clipsBefore);
}

} // namespace

void Renderer::draw(Node* node, unsigned char* rgba, int width, int height,
                    const Affine& parentToTarget) {
    assertMainThread("Renderer::draw");
    // The buffer must hold width * height * 4 bytes. It is not cleared, so the node is drawn over
    // what is already there.
    if (!node || !rgba || width < 1 || height < 1)
        return;
    // Keeps the root alive through the walk, as visit() does for the children it draws.
    RefPtr<Node> keep(node);
    Context c;
    c.pixels = rgba;
    c.width = width;
    c.height = height;
    visit(c, node, parentToTarget, 1.0f);
}

bool drawRunningScene(std::vector<unsigned char>* rgba, int* width, int* height,
                      std::string* error) {
    // error must be a valid pointer. On failure rgba, width and height are left as they were,
    // because both failing checks come before the first write to them.
    Director& director = Director::get();
    Scene* scene = director.runningScene();
    if (!scene) {
        *error = "no scene runs";
        return false;
    }
    const Size visible = director.visibleSize();
    const int w = static_cast<int>(std::lround(visible.width));
    const int h = static_cast<int>(std::lround(visible.height));
    // The upper limit also bounds the buffer: 16384 * 16384 * 4 bytes is 1 GiB.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        *error = "the visible size is empty";
        return false;
    }
    rgba->assign(static_cast<size_t>(w) * h * 4, 0);
    // Starts from opaque black, so the finished picture has no transparent pixels and blend() can
    // use its shorter path for an opaque destination.
    for (size_t i = 3; i < rgba->size(); i += 4)
        (*rgba)[i] = 255;
    Renderer::draw(scene, rgba->data(), w, h, Affine());
    *width = w;
    *height = h;
    return true;
}

bool saveScreenshot(const std::string& path) {
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    std::string error;
    // Drawing, encoding and writing run in turn, and the first one to fail logs its reason and
    // ends the call. An empty result from the encoder counts as a failure.
    if (!drawRunningScene(&pixels, &w, &h, &error)) {
        logText("screenshot " + path + " not taken: " + error);
        return false;
    }
    std::vector<unsigned char> png = encodePng(w, h, pixels.data(), &error);
    if (png.empty()) {
        logText("screenshot " + path + " not saved: " + error);
        return false;
    }
    if (!Files::get().writeWhole(path, png.data(), png.size())) {
        logText("screenshot " + path + " not saved: cannot write the file");
        return false;
    }
    return true;
}

Color4 standInColour(const std::string& name) {
    // The low three bytes of the hash become red, green and blue, so a name gets the same colour
    // on each run. The multiplication wraps around in 32 bits, as this hash expects.
    std::uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return Color4{static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
                  static_cast<std::uint8_t>(h >> 16), 255};
}

void paintStandIn(unsigned char* rgba, int width, int height, const Color4& fill,
                  const std::string& label) {
    if (!rgba || width < 1 || height < 1)
        return;
    // Dark marks on light pictures, light marks on dark ones.
    const unsigned lum = (fill.r * 299u + fill.g * 587u + fill.b * 114u) / 1000u;
    // Brightness is weighted by how strongly each channel is seen. A grey of 200 gives 200 and
    // dark marks; pure red gives 76 and light ones.
    const std::uint8_t mark = lum > 140 ? 30 : 235;
    // Two pixels, or less when a side is shorter, so a picture one pixel wide is all outline.
    const int edge = std::min({2, width, height});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
            const bool outline = x < edge || y < edge || x >= width - edge || y >= height - edge;
            // These pixels are overwritten, not blended. The outline is opaque even when the fill
            // is not.
            p[0] = outline ? mark : fill.r;
            p[1] = outline ? mark : fill.g;
            p[2] = outline ? mark : fill.b;
            p[3] = outline ? 255 : fill.a;
        }
    }
    // Keeps what follows the last slash: "ui/icons/star.png" gives "star.png". Without a slash,
    // npos + 1 wraps to 0 and the whole label is kept.
    const std::string name = label.substr(label.find_last_of('/') + 1);
    // Leaves room for the outline and a gap of the same width on both sides: 64 gives 56. Pictures
    // too small for legible text keep just the frame and the fill.
    const float inner = static_cast<float>(width - 4 * edge);
    if (name.empty() || inner < 4 || height < 6)
        return;
    TextLayout layout;
    // Text takes 60 percent of the height, up to 18: a height of 20 gives 12, and 40 gives 18
    // instead of 24.
    layout.fontSize = std::min(18.0f, static_cast<float>(height) * 0.6f);
    // The box is as wide as the measured name but no wider than the inner space, so a short name
    // can be centred.
    layout.boxWidth = std::min(inner, TextMetrics::measure(name, layout.fontSize).width);
    layout.boxHeight = layout.fontSize;
    const TextBitmap* text = TextRaster::get().render(name, layout, 1.0f);
    if (!text)
        return;
    // Both offsets turn negative when the bitmap is larger than the picture. The range checks in
    // the loops then cut off what falls outside, before anything is written.
    const int left = (width - text->width) / 2;
    const int top = (height - text->height) / 2;
    for (int y = 0; y < text->height; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= height)
            continue;
        for (int x = 0; x < text->width; ++x) {
            const int tx = left + x;
            const unsigned a = text->coverage[static_cast<size_t>(y) * text->width + x];
            if (tx < 0 || tx >= width || a == 0)
                continue;
            blend(rgba + (static_cast<size_t>(ty) * width + tx) * 4, mark, mark, mark, a);
        }
    }
}

} // namespace hostkit
