// What crosses from the game to the page's script as text (the draw list goes as numbers:
// draw_wire.h), each reply one compact string that the script splits: records end with RS
// (0x1e), fields within a record end with US (0x1f). Both are control characters the game's
// words never use.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace hw {
class Engine;
class SceneObject;
}  // namespace hw
namespace game::access {
struct View;
}

namespace hw::web {

inline constexpr char kRecordEnd = '\x1e';
inline constexpr char kFieldEnd = '\x1f';

// Every object named `name` under `root`, in hierarchy order, as records of three fields:
// world x, world y (canvas units) and 1 or 0 for whether it is active and still in the scene.
void encodeObjects(SceneObject& root, std::string_view name, std::string& out);

// Where `o` is drawn on the screen, in the engine's view: one record of left, top, width and
// height in screen pixels.
void encodeScreenBox(const Engine& engine, const SceneObject& o, std::string& out);

// Every control a tap would press now (an active, enabled button with something to do, on top
// at its own middle), in hierarchy order: its name, then its screen box as above.
void encodeControls(const Engine& engine, std::string& out);

// What the page's accessible layer shows (game/access/access.h): a first record of four fields,
//   status  the heads-up as said ("120 hearts, level 3"), or empty
//   dialog  the open dialog's name, or empty
//   words   its words, lines split by "\n"
//   focus   the id of the control the focus should be on, or 0
// then a record of seven fields for each offered control, in reading order:
//   id name x y w h in   id as a decimal number; centre and size in canvas units; in: 1 if it
//                        lies under the open dialog
void encodeView(const game::access::View& view, uint64_t focus, std::string& out);

}  // namespace hw::web
