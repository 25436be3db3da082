// What the window reads from a picture's SVG text before rasterising it: the size it gives
// itself, and whether (and how) its top-left part can be rasterised alone. The SVG loader
// rasterises a whole document at a size; a part of a picture is a document of its own, the
// same but for a smaller size and view box from the same corner.
//
// Only the root element is read, as XML has it: after the prolog (declaration, comments,
// document type, processing instructions), its attributes by name, quoted values taken whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hw::sdl {

// The size an SVG gives itself, in pixels: its width and height, else its view box's. False
// when it says neither (or in other units): then only rasterising it tells.
bool svgSize(std::string_view svg, int& width, int& height);
// Whether the top-left part of an SVG can be rasterised alone, coming out as the same pixels as
// that part of the whole: its size in whole pixels is its view box's, and nothing in it is
// measured against that size (no lengths in percent but a gradient's own, no aspect rules, no
// lengths in the viewport's units, no inner viewport).
bool svgCroppable(std::string_view svg);
// That part, `width` x `height` of its units: the root's width, height and view box rewritten,
// every other byte as it was. The text unchanged when the root lacks one of them.
std::string svgCroppedTo(std::string_view svg, int width, int height);

// How the top-left part of a croppable picture, `width` x `height` of its own units and
// rasterised whole as `rasterW` x `rasterH` texels, is rasterised alone so that at least its
// first `needW` x `needH` texels come out as the same pixels as the whole's: the part's size in
// units (for svgCroppedTo), the size to ask the SVG loader, and the texels it then gives.
struct SvgPart {
  int unitsW = 0, unitsH = 0;
  int askW = 0, askH = 0;
  int w = 0, h = 0;
};
// None when no part gives the same pixels, or when one would save less than a twentieth of
// the whole: then it is rasterised whole.
std::optional<SvgPart> svgPartFor(int width, int height, int rasterW, int rasterH, int needW,
                                  int needH);

}  // namespace hw::sdl
