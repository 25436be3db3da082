/*
 * Spawns hearts on a timer and turns a tap on one into paid hearts. SpawnHeart() clones the
 * template and starts two independent routines on the spawner, a fade and a removal; update()
 * casts a ray on each press and hands a heart to pickUp(), which pays, stops further taps and
 * starts a quicker fade. A pickup does not destroy the heart: the removal set going at its spawn
 * does. The routines hold weak handles, since a heart can go while one waits.
 */
#include "game/hearts/SpawnManager.h"

#include <string>

#include "engine/engine.h"
#include "game/effects/fade.h"
#include "game/services/Data.h"
#include "game/services/SoundManager.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {

// Limits for a heart's centre. With its 96-unit box a heart reaches x 92 to 1168 and y 32 to 588,
// and the main scene places its controls around that reach.
constexpr float kMinX = 140, kMaxX = 1120;
constexpr float kMinY = 80, kMaxY = 540;
constexpr int32_t kHeartsPerPickup = 10;

// The target while it is still in play. A destroyed object lingers until the end of its frame;
// a routine treats it as gone at once.
std::shared_ptr<hw::SceneObject> live(const std::weak_ptr<hw::SceneObject>& target) {
  auto o = target.lock();
  return o && !o->destroyed() ? o : nullptr;
}

}  // namespace

std::span<const hw::Operation<SpawnManager>> SpawnManager::operations() {
  static const hw::Operation<SpawnManager> ops[] = {{"SpawnHeart", &SpawnManager::SpawnHeart}};
  return ops;
}

void SpawnManager::start() {
  repeat("SpawnHeart", 1, 10);
  SpawnHeart();
  if (hw::SceneObject* manager = engine().findActive("GameManager"))
    SoundM = manager->find<SoundManager>();
}

void SpawnManager::SpawnHeart() {
  hw::Random& random = engine().random();
  const float x = random.range(kMinX, kMaxX);
  const float y = random.range(kMinY, kMaxY);
  // Tested after the draws, so the random sequence advances the same way while spawning is off.
  if (!enableSpawn || !HeartObj) return;

  hw::SceneObject& heart = engine().instantiate(*HeartObj, {x, y, 0}, hw::Quat::identity());
  heart.setParent(heartLayer);
  // update() knows a heart by this name.
  heart.setName("heart");
  startRoutine(FadeImage(heart.weak(), 2));
  startRoutine(DestroyH(heart.weak(), 4.1f));
}

void SpawnManager::update() {
  hw::Engine& e = engine();
  const hw::Vec2 at = e.pointerPosition();
  if (!e.pointerWentDown()) return;
  const auto hit = e.raycast(at);
  if (!hit) return;
  e.log("Hit! : " + hit->collider->name());
  if (hit->reported->name() != "heart") return;
  pickUp(*hit->collider);
}

// The controller pays: it saves through the Data on this object, then the "heart +10" line,
// then the label.
void SpawnManager::pickUp(hw::SceneObject& heart) {
  if (SoundM && SoundM->soundHearttouch) SoundM->soundHearttouch->sound()->play();
  hw::SceneObject* mark = heart.child("Txt10plus");

  // Without a stage controller or a store there is nothing to pay into; the heart still pops.
  hw::SceneObject* manager = engine().findActive("GameManager");
  GameC = manager ? manager->find<GameControl>() : nullptr;
  if (Data* store = object().find<Data>(); GameC && store)
    GameC->addHearts(kHeartsPerPickup, *store, GameControl::HeartOrder::SaveThenLabel,
                     [this] { engine().log("heart +10"); });

  // The heart stays in the scene while it fades; without its collider a second tap cannot pay
  // again.
  if (hw::BoxCollider* collider = heart.collider()) collider->setEnabled(false);
  if (mark && mark->label()) mark->label()->setEnabled(true);
  heart.setLocalScale(heart.localScale() + hw::Vec3{0.3f, 0.3f, 0});
  startRoutine(FadeImage(heart.weak(), 0.2f));
  if (mark) startRoutine(FadeTxt(mark->weak(), 0.2f));
}

hw::Routine SpawnManager::FadeImage(std::weak_ptr<hw::SceneObject> FadeTarget, float waitTime1) {
  ImageRef image(std::move(FadeTarget));
  return fade(engine(), image, kHeartFade.after(waitTime1), switchOff(image));
}

hw::Routine SpawnManager::FadeTxt(std::weak_ptr<hw::SceneObject> FadeTarget, float waitTime1) {
  return fade(engine(), LabelRef(std::move(FadeTarget)), kHeartFade.after(waitTime1));
}

hw::Routine SpawnManager::DestroyH(std::weak_ptr<hw::SceneObject> heart, float waitTime) {
  co_await hw::waitSeconds(waitTime);
  if (auto h = live(heart)) engine().destroy(*h);
}

hw::Routine SpawnManager::ScaleLargerImage(std::weak_ptr<hw::SceneObject> ScaleTarget,
                                           float waitTime) {
  co_await hw::waitSeconds(waitTime);
  auto imageLasts = [&ScaleTarget] {
    auto o = live(ScaleTarget);
    return o && o->image();
  };
  const bool taken = imageLasts();
  float t = 1;
  // The growth is per frame, not per second, so the final size depends on the frame rate: frames
  // of 0.25 s take t from 1 to -0.25 and add 1.1 five times. If the image was missing after the
  // wait, the loop still runs its time but grows nothing.
  do {
    if (taken && imageLasts()) {
      hw::SceneObject& self = object();
      self.setLocalScale(self.localScale() + hw::Vec3{1.1f, 1.1f, 0});
    }
    co_await hw::nextFrame();
    t -= static_cast<float>(engine().frameTime());
  } while (t >= 0);
}

}  // namespace game
