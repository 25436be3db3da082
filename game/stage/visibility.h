// Showing and hiding the stage's objects, at once or after a wait.
#pragma once

#include "engine/routine.h"
#include "engine/scene_object.h"

namespace game {

inline void show(hw::SceneObject* o) {
  o->setActive(true);
}
inline void hide(hw::SceneObject* o) {
  o->setActive(false);
}

// The stage's timed routines: wait, then show or hide one object.
inline hw::Routine showAfter(float seconds, hw::SceneObject* o) {
  co_await hw::waitSeconds(seconds);
  show(o);
}
inline hw::Routine hideAfter(float seconds, hw::SceneObject* o) {
  co_await hw::waitSeconds(seconds);
  hide(o);
}

}  // namespace game
