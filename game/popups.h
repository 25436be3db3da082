// The main scene's two popups for looking back on the game: the book of the story pages read
// and the gallery of the endings reached. buildMainScene calls each where it belongs in the
// hierarchy, which is also the drawing order: over the stories, under the restart popup.
//
// The book: a slot for every page of GameControl::stories(), captioned with its level, in
// reading order over its two sides. A slot opens once the stage has reached its page's level,
// sealed before (BookSlot); the first story's slot has a cover of its own besides, off from
// level 1 on (FirstPageCover). GameControl's `hidestory<i>` only keep the count of pages read
// (bare objects under "StoryCount"): a story cut short leaves no page of it sealed. An open
// slot opens its page in the reader ("ReaderPopup"), over the book.
//
// The gallery: a titled grid of one frame per ending, levels 2 to 12 and then all of them
// together. GameControl shows each picture ("EndImg<N>", "EndImgAll") in its frame as it is
// reached; a shown picture opens large in the viewer ("ViewerPopup"), over the gallery.
#pragma once

namespace hw {
class Scene;
}

namespace game {

class GameControl;
class SoundManager;

void buildBook(hw::Scene& scene, GameControl& gc, SoundManager& sounds);
void buildGallery(hw::Scene& scene, GameControl& gc, SoundManager& sounds);

}  // namespace game
