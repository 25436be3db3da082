/*
 * Starts the dog's appearance cycle, which Companion then runs by itself.
 */
#include "game/companions/AppearDog.h"

namespace game {

void AppearDog::start() {
  DogAppear();
}

void AppearDog::DogAppear() {
  beginCycle();
}

}  // namespace game
