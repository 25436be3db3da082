// What the engine reports as it runs: every visible change the game makes, in order.
// The headless runner turns these into its trace; tests watch them directly.
#pragma once

#include <string>

#include "engine/math.h"

namespace hw {

enum class EventKind {
  Scene,     // number: scene index
  Active,    // name; flag: the active flag written (even when unchanged)
  Text,      // name; text
  Button,    // name; flag: enabled
  Image,     // name; flag: on
  Label,     // name; flag: on
  Collider,  // name; flag: on
  Sound,     // name: the object carrying the sound source
  Log,       // text
  Save,      // text: key; number: value; flag: kept, but not yet written where it lasts
  Clone,     // name: the template's name
  Destroy,   // name
  Advert,    // name: placement; text: finished|skipped|failed
  // Reported only to sinks that ask for placement and colour writes.
  Color,     // name; values r g b a (image colour, or label colour when text is "label")
  Position,  // name; values x y z (local)
  Rotation,  // name; values x y z w (local)
  Scale,     // name; values x y z (local)
};

struct Event {
  explicit Event(EventKind k) : kind(k) {}
  EventKind kind;
  double time = 0;
  std::string name;
  std::string text;
  long long number = 0;
  bool flag = false;
  float values[4] = {0, 0, 0, 0};
};

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void onEvent(const Event& event) = 0;
  // Whether colour, position, rotation and scale writes are wanted (they are many).
  virtual bool wantsDetail() const { return false; }
};

}  // namespace hw
