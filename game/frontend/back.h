// The back action of a front end (Esc on a desktop, a phone's back key). What it does depends
// on what is on top, asked in this order:
//   - the tutorial: nothing; it is read to its end;
//   - the stand-in advert: its skip button, as a tap on it would;
//   - a popup: closes it, the top-most first (the book's reader before the book);
//   - a story: presses the story's button that is shown and enabled (a next page, or close),
//     exactly as a tap on it would, and nothing while none is shown yet. A story is never left
//     half read: the book counts its pages as they are turned;
//   - the stage: back to the title;
//   - the title: nothing.
#pragma once

namespace hw {
class Engine;
}

namespace game {

void goBack(hw::Engine& engine);

}  // namespace game
