// The appearance cycle shared by the dog and the ghost tree: jump to a random x, fade in, stay,
// fade out, and again, for as long as the companion's object lives. The companion's button is
// enabled only from the moment it has fully appeared until it has faded out.
//
// A companion carries a button on its own object and its picture in the direct child "Image".
// T names the behaviour and gives the points where its cycle differs, as `kLook`.
#pragma once

#include <span>

#include "engine/behaviour.h"
#include "engine/routine.h"
#include "game/effects/fade.h"

namespace game {

struct CompanionLook {
  float y;               // the height Move puts the companion at
  float risePerSecond;   // alpha gained per second while appearing
  double shownSeconds;   // how long it stays once fully shown
  float fallPerSecond;   // alpha lost per second while vanishing
  double hiddenSeconds;  // how long it stays hidden, already moved, before rising again
  bool findImageLast;    // FadeIn looks its picture up after the fade, not before its wait
};

template <class T>
class Companion : public hw::BehaviourOf<T> {
 public:
  static std::span<const hw::Operation<T>> operations();

  // Puts the companion at a whole-number x from 140 to 1159 at its height, keeping its z.
  void Move();

 protected:
  // Starts the first appearance, after a wait of 0 s.
  void beginCycle();

 private:
  ImageRef companionImage() const;
  // The appearing half, despite its name: moves at once, waits, then raises the alpha.
  hw::Routine FadeOut(ImageRef img, double waittime);
  // The vanishing half: waits, then lowers the alpha.
  hw::Routine FadeIn(ImageRef img, double waittime);
};

}  // namespace game
