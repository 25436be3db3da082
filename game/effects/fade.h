// Alpha fades stepped once per frame: the companions' and the effects' routines are built on
// these two shapes.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/routine.h"

namespace hw {
class Engine;
class Image;
class SceneObject;
class TextLabel;
}  // namespace hw

namespace game {

// An image reached through the object carrying it, so that a routine can tell once it is gone.
class ImageRef {
 public:
  ImageRef() = default;
  explicit ImageRef(hw::SceneObject* holder);
  // nullptr once the object has been destroyed, or when it carries no image.
  hw::Image* get() const;

 private:
  std::weak_ptr<hw::SceneObject> holder_;
};

struct WhiteFade {
  std::optional<double> delay;  // seconds to wait before the alpha is read; none: read at once
  float perSecond;              // alpha change per second: above 0 rises to 1, below 0 falls to 0
};

// Paints `img` white at a running alpha, starting from the image's own alpha: write, wait one
// frame, step by perSecond x frame time, for as long as the alpha has not passed 1 (rising) or
// 0 (falling), so the bound itself is still written. While the image is gone nothing is written
// but the count goes on; an image missing when the alpha is read counts as 0 (rising) or 1
// (falling). Calls `then` at the end, inside the routine's last step.
hw::Routine fadeWhite(hw::Engine& engine, ImageRef img, WhiteFade fade, std::function<void()> then);

struct OwnColourFade {
  float from;       // the alpha the fade starts at, whatever the widget shows
  float perSecond;  // above 0 fades in up to 1, below 0 fades out down to 0
};

// Keeps the widget's own r, g, b and steps its alpha from `from`: step by perSecond x frame
// time, write, wait one frame, until the alpha has reached 1 (fading in) or 0 (fading out).
// Ends at once when there is no widget.
hw::Routine fadeOwnColour(hw::Engine& engine, hw::Image* image, OwnColourFade fade);
hw::Routine fadeOwnColour(hw::Engine& engine, hw::TextLabel* label, OwnColourFade fade);

}  // namespace game
