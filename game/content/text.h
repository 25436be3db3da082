// The words of the game: the story pages, the tutorial pages and the title scene's information
// popup. All text is plain ASCII.
#pragma once

#include <span>
#include <string_view>

namespace game::content {

// The words of a story page, by the page's object name, e.g. "Stg1Lv1Story", "StoryLv8Third".
// Empty for a name that is not a page.
std::string_view storyTitle(std::string_view page);
std::string_view storyText(std::string_view page);
// The page's own picture, the sprite its story and the book's reader show.
std::string_view storyPicture(std::string_view page);

// The pages of every story in reading order (22 names).
std::span<const std::string_view> storyPages();

// The four tutorial pages (1..4): a title and a text each. Empty for any other number.
std::string_view tutorialTitle(int page);
std::string_view tutorialText(int page);

// The title scene's information popup: how to play, the version line and credits.
std::string_view infoText();

}  // namespace game::content
