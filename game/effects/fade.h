// The one alpha fade of the game, stepped once per frame, and the shapes it takes.
//
//   return fade(engine(), ImageRef(&object()), kWhiteFade.at(-1), [this] { ... });
//
// Each frame the fade writes its running alpha and steps it by perSecond x frame time (in the
// order its shape says), then waits for the next frame, for as long as the alpha has not
// reached 1 (rising) or 0 (falling). The end tests are comparisons that a NaN fails, so a
// broken alpha ends the fade. `then`, the end action, runs inside the routine's last step.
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

// A widget reached through the object carrying it, so that a routine can tell once it is gone.
template <class Widget>
class WidgetRef {
 public:
  WidgetRef() = default;
  explicit WidgetRef(hw::SceneObject* holder);
  explicit WidgetRef(std::weak_ptr<hw::SceneObject> holder) : holder_(std::move(holder)) {}
  // nullptr once the object has been destroyed, or when it carries no such widget.
  Widget* get() const;

 private:
  std::weak_ptr<hw::SceneObject> holder_;
};
using ImageRef = WidgetRef<hw::Image>;
using LabelRef = WidgetRef<hw::TextLabel>;

struct Fade {
  enum class Order { WriteThenStep, StepThenWrite };
  // The r, g, b written with the alpha: white, the widget's own when the fade began, or its
  // own at each write.
  enum class Tint { White, Caught, Current };

  float perSecond = 0;  // above 0 rises towards 1, below 0 falls towards 0
  // Seconds to wait before the widget is first looked up; none: it is looked up at once.
  std::optional<double> delay = std::nullopt;
  Order order = Order::WriteThenStep;
  bool writesBound = true;  // runs on while a <= 1 (a >= 0); else only while a < 1 (a > 0)
  Tint tint = Tint::White;
  std::optional<float> start = std::nullopt;  // the first alpha; none: the widget's own
  // A widget missing at the first look-up ends the fade at once, without its end action;
  // otherwise the fade counts from 0 (rising) or 1 (falling), writing only while it is there.
  bool missingEnds = false;

  constexpr Fade at(float alphaPerSecond) const {
    Fade f = *this;
    f.perSecond = alphaPerSecond;
    return f;
  }
  constexpr Fade after(double seconds) const {
    Fade f = *this;
    f.delay = seconds;
    return f;
  }
  constexpr Fade startingAt(float alpha) const {
    Fade f = *this;
    f.start = alpha;
    return f;
  }
};

// Sparkles, light bursts and companions: white, from the image's own alpha, the bound itself
// written. The count goes on without the image, so its end action always comes.
inline constexpr Fade kWhiteFade{};
// A heart and its "+10" mark: the white fade out at 2 a second, but a heart already gone when
// it begins is left alone.
inline constexpr Fade kHeartFade{.perSecond = -2, .missingEnds = true};
// Story pictures and texts come in from transparent over a second, keeping their own colour;
// the step comes before the write, so the first frame already shows a little.
inline constexpr Fade kStoryAppear{.perSecond = 1,
                                   .order = Fade::Order::StepThenWrite,
                                   .writesBound = false,
                                   .tint = Fade::Tint::Caught,
                                   .start = 0.0f,
                                   .missingEnds = true};
// ImageDissapear pictures go from opaque to invisible over two seconds, the same way.
inline constexpr Fade kStoryVanish = kStoryAppear.at(-0.5f).startingAt(1);
// The stage's picture fade: up from the image's alpha at 2 a second in whatever colour the
// image has at each write.
inline constexpr Fade kStageAppear{.perSecond = 2, .tint = Fade::Tint::Current};

hw::Routine fade(hw::Engine& engine, ImageRef image, Fade shape, std::function<void()> then = {});
hw::Routine fade(hw::Engine& engine, LabelRef label, Fade shape, std::function<void()> then = {});

// An end action: switches the image off, when it is still there.
std::function<void()> switchOff(ImageRef image);

}  // namespace game
