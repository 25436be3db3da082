/*
 * Forwards a behaviour's routines and repeated calls to the engine, reached through its object's
 * scene, so it must be attached first.
 */
#include "engine/behaviour.h"

#include "engine/engine.h"

namespace hw {

Engine& Behaviour::engine() const {
  return object_->scene()->engine();
}

void Behaviour::startRoutine(Routine routine) {
  engine().scheduler().start(*this, std::move(routine));
}

void Behaviour::repeat(std::string name, double firstDelay, double period) {
  engine().addRepeat(*this, std::move(name), firstDelay, period);
}

}  // namespace hw
