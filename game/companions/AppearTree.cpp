/*
 * Starts the ghost tree's appearance cycle, which Companion then runs by itself.
 */
#include "game/companions/AppearTree.h"

namespace game {

void AppearTree::start() {
  TreeAppear();
}

void AppearTree::TreeAppear() {
  beginCycle();
}

}  // namespace game
