/*
 * Runs the appearance cycle as two routines that start each other: FadeOut moves the companion and
 * raises its alpha, then starts FadeIn, which lowers it and starts FadeOut again. Each hands the
 * next one the picture and the wait, taken from T's kLook.
 */
#include "game/companions/Companion.h"

#include "engine/engine.h"
#include "game/companions/AppearDog.h"
#include "game/companions/AppearTree.h"

namespace game {

template <class T>
std::span<const hw::Operation<T>> Companion<T>::operations() {
  static const hw::Operation<T> ops[] = {{"Move", &T::Move}};
  return ops;
}

template <class T>
void Companion<T>::Move() {
  hw::SceneObject& self = this->object();
  const int x = this->engine().random().range(140, 1160);
  self.setWorldPosition({static_cast<float>(x), T::kLook.y, self.worldPosition().z});
}

template <class T>
void Companion<T>::beginCycle() {
  this->startRoutine(FadeOut(companionImage(), 0));
}

template <class T>
ImageRef Companion<T>::companionImage() const {
  return ImageRef(this->object().child("Image"));
}

// The picture stays switched off while it rises, so every appearance after the first shows the
// companion at full alpha at once.
template <class T>
hw::Routine Companion<T>::FadeOut(ImageRef img, double waittime) {
  ImageRef companion = companionImage();
  Move();
  const Fade rise = kWhiteFade.at(T::kLook.risePerSecond).after(waittime);
  return fade(this->engine(), img, rise, [this, companion] {
    if (hw::Button* button = this->object().button()) button->setEnabled(true);
    if (hw::Image* image = companion.get()) {
      image->setEnabled(true);
      image->setColor({1, 1, 1, 1});
    }
    // Started at the end of the rise, so the stay counts from full alpha: the dog waits 6 s, then
    // fades at 2 a second for half a second.
    this->startRoutine(FadeIn(companion, T::kLook.shownSeconds));
  });
}

template <class T>
hw::Routine Companion<T>::FadeIn(ImageRef img, double waittime) {
  ImageRef early = T::kLook.findImageLast ? ImageRef() : companionImage();
  const Fade fall = kWhiteFade.at(-T::kLook.fallPerSecond).after(waittime);
  return fade(this->engine(), img, fall, [this, early] {
    ImageRef companion = T::kLook.findImageLast ? companionImage() : early;
    if (hw::Button* button = this->object().button()) button->setEnabled(false);
    if (hw::Image* image = companion.get()) image->setEnabled(false);
    this->startRoutine(FadeOut(companion, T::kLook.hiddenSeconds));
  });
}

// The template bodies are in this file alone, so a new companion type needs its own line here, or
// its uses elsewhere will not link.
template class Companion<AppearDog>;
template class Companion<AppearTree>;

}  // namespace game
