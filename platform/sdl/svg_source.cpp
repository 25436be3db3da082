#include "platform/sdl/svg_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <vector>

namespace hw::sdl {

namespace {

// A part of a picture is rasterised alone only when it saves at least this share of the whole.
constexpr float kCropSaving = 0.05f;

bool space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// An attribute of the root element; its value lies in the text, without its quotes.
struct Attribute {
  std::string_view name, value;
};

// The root element's attributes, and where its tag ends; false when the text has no root
// element named "svg".
bool rootAttributes(std::string_view svg, std::vector<Attribute>& out, size_t& end) {
  size_t at = 0;
  if (svg.starts_with("\xEF\xBB\xBF")) at = 3;  // a byte order mark
  // The prolog: what may come before the root element.
  for (;;) {
    while (at < svg.size() && space(svg[at])) ++at;
    const std::string_view rest = svg.substr(at);
    end = std::string_view::npos;
    if (rest.starts_with("<!--")) {
      end = rest.find("-->", 4);
      if (end != std::string_view::npos) end += 3;
    } else if (rest.starts_with("<?")) {
      end = rest.find("?>", 2);
      if (end != std::string_view::npos) end += 2;
    } else if (rest.starts_with("<!")) {
      // A document type, which may hold declarations of its own in brackets.
      int depth = 0;
      for (size_t i = 2; i < rest.size() && end == std::string_view::npos; ++i) {
        if (rest[i] == '[') ++depth;
        if (rest[i] == ']') --depth;
        if (rest[i] == '>' && depth <= 0) end = i + 1;
      }
    } else {
      break;
    }
    if (end == std::string_view::npos) return false;
    at += end;
  }
  if (!svg.substr(at).starts_with("<svg")) return false;
  at += 4;
  if (at >= svg.size() || !(space(svg[at]) || svg[at] == '>' || svg[at] == '/')) return false;
  out.clear();
  for (;;) {
    while (at < svg.size() && space(svg[at])) ++at;
    if (at >= svg.size()) return false;
    if (svg[at] == '>' || svg.substr(at).starts_with("/>")) {
      end = at;
      return true;
    }
    const size_t name = at;
    while (at < svg.size() && !space(svg[at]) && svg[at] != '=' && svg[at] != '>' && svg[at] != '/')
      ++at;
    if (at == name) return false;
    const std::string_view key = svg.substr(name, at - name);
    while (at < svg.size() && space(svg[at])) ++at;
    if (at >= svg.size() || svg[at] != '=') return false;
    ++at;
    while (at < svg.size() && space(svg[at])) ++at;
    if (at >= svg.size() || (svg[at] != '"' && svg[at] != '\'')) return false;
    const size_t close = svg.find(svg[at], at + 1);
    if (close == std::string_view::npos) return false;
    out.push_back({key, svg.substr(at + 1, close - at - 1)});
    at = close + 1;
  }
}

std::string_view valueOf(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& a : attributes)
    if (a.name == name) return a.value;
  return {};
}

// The four numbers of a view box, as written, or false.
bool viewBoxParts(std::string_view box, std::string_view (&parts)[4]) {
  size_t at = 0;
  for (std::string_view& part : parts) {
    while (at < box.size() && (space(box[at]) || box[at] == ',')) ++at;
    const size_t from = at;
    while (at < box.size() && !space(box[at]) && box[at] != ',') ++at;
    if (at == from) return false;
    part = box.substr(from, at - from);
  }
  return true;
}

// A whole number of pixels, written as one ("2240" or "2240px"), or -1.
int wholePixels(std::string_view v) {
  const std::string text(v);
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  const std::string_view unit(end);
  if (end == text.c_str() || n <= 0 || n > (1 << 20) || !(unit.empty() || unit == "px")) return -1;
  return static_cast<int>(n);
}

// Whether a length in the viewport's own units ("50vw", "10vmin") is written anywhere.
bool viewportUnits(std::string_view svg) {
  for (size_t at = svg.find('v'); at != std::string_view::npos; at = svg.find('v', at + 1)) {
    if (at == 0 || !std::isdigit(static_cast<unsigned char>(svg[at - 1]))) continue;
    const std::string_view unit = svg.substr(at);
    if (unit.starts_with("vw") || unit.starts_with("vh") || unit.starts_with("vmin") ||
        unit.starts_with("vmax"))
      return true;
  }
  return false;
}

}  // namespace

bool svgCroppable(std::string_view svg) {
  // Its size in pixels is its view box's: a smaller size and view box from the same corner keep
  // every point where it was, at the same scale.
  std::vector<Attribute> root;
  size_t rootEnd = 0;
  std::string_view box[4];
  if (!rootAttributes(svg, root, rootEnd) || !viewBoxParts(valueOf(root, "viewBox"), box))
    return false;
  const int w = wholePixels(valueOf(root, "width")), h = wholePixels(valueOf(root, "height"));
  if (w < 0 || h < 0 || wholePixels(box[2]) != w || wholePixels(box[3]) != h) return false;
  // Nothing in it is measured against that size or placed by it: no lengths in percent but a
  // gradient's own (which go by the shape it fills), no aspect rules, no viewport units, no
  // inner viewport (an inner picture is as large as the outer one unless it says).
  if (svg.find("preserveAspectRatio") != std::string_view::npos ||
      svg.find("userSpaceOnUse") != std::string_view::npos || viewportUnits(svg))
    return false;
  if (svg.find("<svg", rootEnd) != std::string_view::npos) return false;
  for (size_t at = svg.find('%'); at != std::string_view::npos; at = svg.find('%', at + 1)) {
    const size_t open = svg.rfind('<', at);
    if (open == std::string_view::npos) return false;
    const std::string_view in = svg.substr(open + 1);
    if (!in.starts_with("linearGradient") && !in.starts_with("radialGradient") &&
        !in.starts_with("stop"))
      return false;
  }
  return true;
}

std::string svgCroppedTo(std::string_view svg, int width, int height) {
  std::vector<Attribute> root;
  size_t rootEnd = 0;
  std::string_view box[4];
  if (!rootAttributes(svg, root, rootEnd)) return std::string(svg);
  const std::string_view w = valueOf(root, "width"), h = valueOf(root, "height"),
                         v = valueOf(root, "viewBox");
  if (w.empty() || h.empty() || !viewBoxParts(v, box)) return std::string(svg);
  // The values, each swapped in place, from the last in the text to the first.
  std::vector<std::pair<std::string_view, std::string>> swaps = {
      {w, std::to_string(width)},
      {h, std::to_string(height)},
      {v, std::string(box[0]) + ' ' + std::string(box[1]) + ' ' + std::to_string(width) + ' ' +
              std::to_string(height)}};
  std::sort(swaps.begin(), swaps.end(),
            [](const auto& a, const auto& b) { return a.first.data() > b.first.data(); });
  std::string out(svg);
  for (const auto& [at, value] : swaps)
    out.replace(static_cast<size_t>(at.data() - svg.data()), at.size(), value);
  return out;
}

std::optional<SvgPart> svgPartFor(int width, int height, int rasterW, int rasterH, int needW,
                                  int needH) {
  if (width <= 0 || height <= 0 || (needW >= rasterW && needH >= rasterH)) return std::nullopt;
  // The SVG loader scales by the smaller of the two ratios of the size asked to the picture's
  // own, and makes the whole ceil(own x scale) texels: the part is asked so that the ratio on
  // that side is the same number, and the other side's is no smaller.
  const auto sw = static_cast<float>(width), sh = static_cast<float>(height);
  const float scale = std::min(static_cast<float>(rasterW) / sw, static_cast<float>(rasterH) / sh);
  if (static_cast<int>(std::ceil(sw * scale)) != rasterW ||
      static_cast<int>(std::ceil(sh * scale)) != rasterH)
    return std::nullopt;
  // On the side the scale comes from: whole units that make whole texels, enough to cover.
  auto exact = [](int texels, int units, int need, int& partUnits, int& partTexels) {
    const int g = std::gcd(texels, units), t = texels / g, u = units / g;
    partUnits = std::min(units, (need + t - 1) / t * u);
    partTexels = partUnits / u * t;
  };
  // On the other: enough units for the texels needed, asked at the whole's size.
  auto cover = [scale](int need, int units, int texels, int& partUnits, int& partTexels) {
    partUnits = std::min(units, static_cast<int>(std::ceil(static_cast<float>(need) / scale)) + 1);
    partTexels = texels;
  };
  SvgPart p;
  if (static_cast<float>(rasterW) / sw <= static_cast<float>(rasterH) / sh) {
    exact(rasterW, width, needW, p.unitsW, p.askW);
    cover(needH, height, rasterH, p.unitsH, p.askH);
  } else {
    exact(rasterH, height, needH, p.unitsH, p.askH);
    cover(needW, width, rasterW, p.unitsW, p.askW);
  }
  const float partScale = std::min(static_cast<float>(p.askW) / static_cast<float>(p.unitsW),
                                   static_cast<float>(p.askH) / static_cast<float>(p.unitsH));
  p.w = static_cast<int>(std::ceil(static_cast<float>(p.unitsW) * scale));
  p.h = static_cast<int>(std::ceil(static_cast<float>(p.unitsH) * scale));
  const auto area = [](int w, int h) { return static_cast<long long>(w) * h; };
  if (partScale != scale || p.w < needW || p.h < needH || p.w > rasterW || p.h > rasterH ||
      static_cast<float>(area(p.w, p.h)) >
          (1 - kCropSaving) * static_cast<float>(area(rasterW, rasterH)))
    return std::nullopt;
  return p;
}

bool svgSize(std::string_view svg, int& width, int& height) {
  std::vector<Attribute> root;
  size_t rootEnd = 0;
  if (!rootAttributes(svg, root, rootEnd)) return false;
  // A length in pixels: a plain number, or one in "px".
  auto pixels = [](std::string_view v, float& out) {
    const std::string text(v);
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !(out > 0)) return false;
    const std::string_view unit = std::string_view(end);
    return unit.empty() || unit == "px";
  };
  float w = 0, h = 0;
  if (!pixels(valueOf(root, "width"), w) || !pixels(valueOf(root, "height"), h)) {
    // No size of its own in pixels: the view box's.
    const std::string box(valueOf(root, "viewBox"));
    float x = 0, y = 0;
    if (box.empty() ||
        std::sscanf(box.c_str(), "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &x, &y, &w, &h) != 4 || !(w > 0) ||
        !(h > 0))
      return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return width > 0 && height > 0;
}

}  // namespace hw::sdl
