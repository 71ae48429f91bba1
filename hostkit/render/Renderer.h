#pragma once
// The software renderer: draws a node tree into 8-bit RGBA pixels (rows top first, straight
// alpha), one design unit a pixel, y up from the bottom row as on screen. Nothing draws unless
// something asks for a picture: a render texture, a screenshot, the launcher's "shot".
//
// What is drawn, in drawing order (children with z < 0, the node, the other children; hidden
// nodes and their subtrees are skipped):
//   sprites and images      their picture's pixels, or their sprite frame's rectangle of the
//                           sheet picture, stretched over the content size; a frame of a sheet
//                           without a picture as a labelled box
//   buttons                 the picture of their state (disabled, pressed, normal) with the
//                           pressed zoom, and the title centred in the title colour
//   check boxes, bars       the picture; a selected box gets a mark, a loading bar is cut to
//                           its percentage from the left
//   colour layers, panels   filled with the node colour (panels: their solid background); a
//                           clipping panel clips its children to its content rectangle
//   clipping nodes          children only where the stencil covers (alpha test below an alpha
//                           threshold of 1), or only where it does not when inverted
//   progress nodes          their sprite, cut as a bar from the midpoint or a clockwise sweep
//                           from twelve o'clock
//   labels and texts        rasterised with FreeType (TextRaster.h); rich texts as laid out
//   render textures         their pixels
// A node's colour tints its own picture; opacity multiplies down the tree. A picture that is
// missing or cannot be decoded draws nothing and says so in the log.
//
// Main thread.

#include "hostkit/scene/Geometry.h"

#include <string>
#include <vector>

namespace hostkit {

class Node;

class Renderer {
public:
    // Draws `node` over the pixels; `parentToTarget` places the node's parent space on them.
    static void draw(Node* node, unsigned char* rgba, int width, int height,
                     const Affine& parentToTarget);
};

// The running scene at the visible size over opaque black. False, with `error` set, when no
// scene runs or the visible size is empty.
bool drawRunningScene(std::vector<unsigned char>* rgba, int* width, int* height,
                      std::string* error);
// The running scene as a PNG file at `path` (a relative path lands in the writable folder).
// False, with a log line, when it cannot be drawn or written.
bool saveScreenshot(const std::string& path);

// The look of a generated stand-in picture: the colour, a two-pixel outline in a contrasting
// shade and `label` written across it, so a screenshot tells which picture is where. The
// sample pack's pictures and frames of sheets without a picture look like this.
void paintStandIn(unsigned char* rgba, int width, int height, const Color4& fill,
                  const std::string& label);
// The opaque colour a stand-in takes from its name when none is given, so neighbours differ.
Color4 standInColour(const std::string& name);

} // namespace hostkit
