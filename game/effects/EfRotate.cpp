#include "game/effects/EfRotate.h"

#include "engine/engine.h"
#include "game/effects/fade.h"

namespace game {

void EfRotate::start() {
  Right = hw::Quat::fromEuler(0, 0, -180);
  startRoutine(FadeImage(0));
}

// Each frame covers frame time x 3 of the angle still to go, so the turn slows down and never
// overshoots; the growth is per frame, not per second.
void EfRotate::update() {
  hw::SceneObject& self = object();
  const float share = static_cast<float>(engine().frameTime() * 3);
  self.setLocalRotation(hw::Quat::slerp(self.localRotation(), Right, share));
  self.setLocalScale(self.localScale() + hw::Vec3{0.01f, 0.01f, 0});
}

// A light without an image still turns and grows for a second before it goes.
hw::Routine EfRotate::FadeImage(float waitTime) {
  return fade(engine(), ImageRef(&object()), kWhiteFade.at(-1).after(waitTime),
              [this] { engine().destroy(object()); });
}

}  // namespace game
