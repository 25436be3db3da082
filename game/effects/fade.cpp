#include "game/effects/fade.h"

#include "engine/engine.h"

namespace game {

ImageRef::ImageRef(hw::SceneObject* holder) {
  if (holder) holder_ = holder->weak();
}

hw::Image* ImageRef::get() const {
  auto holder = holder_.lock();
  return holder && !holder->destroyed() ? holder->image() : nullptr;
}

hw::Routine fadeWhite(hw::Engine& engine, ImageRef img, WhiteFade fade,
                      std::function<void()> then) {
  const bool rising = fade.perSecond > 0;
  if (fade.delay) co_await hw::waitSeconds(*fade.delay);
  const hw::Image* first = img.get();
  float a = first ? first->color().a : (rising ? 0.0f : 1.0f);
  // Written as comparisons that a NaN fails, so a broken alpha ends the fade.
  while (rising ? a <= 1 : a >= 0) {
    if (hw::Image* image = img.get()) image->setColor({1, 1, 1, a});
    co_await hw::nextFrame();
    a += fade.perSecond * static_cast<float>(engine.frameTime());
  }
  if (then) then();
}

namespace {

template <class Widget>
hw::Routine fadeWidget(hw::Engine& engine, Widget* widget, OwnColourFade fade) {
  if (!widget) co_return;
  const bool rising = fade.perSecond > 0;
  hw::Color c = widget->color();
  c.a = fade.from;
  while (rising ? c.a < 1 : c.a > 0) {
    c.a += fade.perSecond * static_cast<float>(engine.frameTime());
    widget->setColor(c);
    co_await hw::nextFrame();
  }
}

}  // namespace

hw::Routine fadeOwnColour(hw::Engine& engine, hw::Image* image, OwnColourFade fade) {
  return fadeWidget(engine, image, fade);
}

hw::Routine fadeOwnColour(hw::Engine& engine, hw::TextLabel* label, OwnColourFade fade) {
  return fadeWidget(engine, label, fade);
}

}  // namespace game
