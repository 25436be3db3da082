/*
 * Both `fade` overloads pass their widget to one routine, `run`, which counts an alpha frame by
 * frame and writes it to whatever the reference still finds. `WidgetRef` holds the carrying object
 * weakly and looks the widget up afresh at each write, so a routine waiting between frames keeps
 * no pointer to a widget that may have gone.
 */
#include "game/effects/fade.h"

#include "engine/engine.h"

namespace game {

namespace {

// The second parameter is never read; its type alone picks the overload.
hw::Image* widgetOf(hw::SceneObject& o, hw::Image*) {
  return o.image();
}
hw::TextLabel* widgetOf(hw::SceneObject& o, hw::TextLabel*) {
  return o.label();
}

template <class Widget>
hw::Routine run(hw::Engine& engine, WidgetRef<Widget> target, Fade shape,
                std::function<void()> then) {
  using Order = Fade::Order;
  using Tint = Fade::Tint;
  const bool rising = shape.perSecond > 0;
  // Tests whether a delay is given, not its value, so a delay of 0 still goes through the wait.
  if (shape.delay) co_await hw::waitSeconds(*shape.delay);
  const Widget* first = target.get();
  if (!first && shape.missingEnds) co_return;
  const hw::Color caught = first ? first->color() : hw::Color{1, 1, 1, 1};
  float a = shape.start ? *shape.start : first ? first->color().a : (rising ? 0.0f : 1.0f);
  auto goesOn = [&] {
    if (rising) return shape.writesBound ? a <= 1 : a < 1;
    return shape.writesBound ? a >= 0 : a > 0;
  };
  auto step = [&] { a += shape.perSecond * static_cast<float>(engine.frameTime()); };
  // At 2 a second down from 1 with frames of 0.25 s, write-then-step writes 1, 0.5 and 0, and the
  // step to -0.5 ends it. At 1 a second up from 0, step-then-write writes 0.25, 0.5, 0.75 and 1,
  // then stops.
  while (goesOn()) {
    if (shape.order == Order::StepThenWrite) step();
    if (Widget* w = target.get()) {
      const hw::Color c = shape.tint == Tint::White    ? hw::Color{1, 1, 1, a}
                          : shape.tint == Tint::Caught ? caught
                                                       : w->color();
      w->setColor({c.r, c.g, c.b, a});
    }
    co_await hw::nextFrame();
    if (shape.order == Order::WriteThenStep) step();
  }
  if (then) then();
}

}  // namespace

template <class Widget>
WidgetRef<Widget>::WidgetRef(hw::SceneObject* holder) {
  if (holder) holder_ = holder->weak();
}

template <class Widget>
Widget* WidgetRef<Widget>::get() const {
  auto holder = holder_.lock();
  // A destroyed object can still be locked while something else owns it, so the flag is asked too.
  return holder && !holder->destroyed() ? widgetOf(*holder, static_cast<Widget*>(nullptr))
                                        : nullptr;
}

// The members are defined only in this file, so each widget type used elsewhere needs its
// instantiation here.
template class WidgetRef<hw::Image>;
template class WidgetRef<hw::TextLabel>;

hw::Routine fade(hw::Engine& engine, ImageRef image, Fade shape, std::function<void()> then) {
  return run(engine, std::move(image), shape, std::move(then));
}

hw::Routine fade(hw::Engine& engine, LabelRef label, Fade shape, std::function<void()> then) {
  return run(engine, std::move(label), shape, std::move(then));
}

std::function<void()> switchOff(ImageRef image) {
  return [image] {
    if (hw::Image* i = image.get()) i->setEnabled(false);
  };
}

}  // namespace game
