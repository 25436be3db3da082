/*
 * Holds the story, tutorial and information words as constant tables and answers lookups into
 * them. A story page is found by name: storyTitle, storyPicture and storyText search the same
 * table and take one field of the entry. A tutorial page is found by number, counted from 1 while
 * the table counts from 0. A name or number that is not there gives an empty view, so callers test
 * for empty. The views point at string literals, which last for the whole run, so they may be kept
 * without copying.
 */
#include "game/content/text.h"

#include <array>
#include <cstddef>

namespace game::content {

namespace {

// Keeps a page's name, picture and words together, so one search by name reaches them all. The
// picture is stored rather than worked out, because names follow two patterns: "Stg1Lv8Story" goes
// with "story_lv8", "StoryLv8Fifth" with "story_lv8_5".
struct Page {
  std::string_view name;
  std::string_view picture;  // its own: a level's first page is "story_lvN", its K-th "story_lvN_K"
  std::string_view title;
  std::string_view text;
};

// One tale across the twelve levels, in reading order.
constexpr std::array<Page, 22> kStory{{
    {"Stg1Lv1Story", "story_lv1", "A Tiny Sapling",
     "At the edge of the woods lay a quiet little clearing. In the middle, a tiny sapling pushed "
     "up through the grass, small and all alone. Every heart you give will help it grow."},
    {"Stg1Lv2Story", "story_lv2", "A Path Appears",
     "A little dog with one floppy ear came sniffing through the ferns. Where its paws trod, a "
     "soft path wound up to the sapling. The dog sat down beside it, as if it had meant to come."},
    {"Stg1Lv3Story", "story_lv3", "First Flowers",
     "Flowers opened all along the path, yellow and blue and pink. The dog rolled among them and "
     "came up sneezing petals. The sapling stretched a new leaf toward the sun."},
    {"Stg1Lv4Story", "story_lv4", "A Place to Rest",
     "Under the brambles lay an old wooden bench that someone had left long ago. Now it stood "
     "clear and warm in the light. The dog claimed one end of it for afternoon naps."},
    {"Stg1Lv5Story", "story_lv5", "The Little Pond",
     "A spring woke beneath the moss and filled a little round pond. Frogs came, and dragonflies, "
     "and the sky came down to see itself. The dog barked at its own reflection."},
    {"Stg1Lv6Story", "story_lv6", "The Lantern",
     "By the path stood an old iron lantern, its glass grey with dust. One evening, as the sun "
     "went down, it flickered and began to glow all by itself."},
    {"StoryLv6Sec", "story_lv6_2", "A Light in the Dark",
     "Its warm light reached far between the trees. At the edge of the clearing, something very "
     "old stirred in its sleep. The dog pricked up its ears, then wagged its tail."},
    {"Stg1Lv7Story", "story_lv7", "A Cottage",
     "Beside the pond stood the mossy walls of a cottage with no roof. Heart by heart it was "
     "mended: a roof, a blue door, a window box of herbs. The dog curled up on the doorstep at "
     "once."},
    {"Stg1Lv8Story", "story_lv8", "The Birds Come Home",
     "One morning the clearing was full of song. Birds had come from far away, drawn by the "
     "lantern's glow and the sweet smell of the flowers."},
    {"StoryLv8Sec", "story_lv8_2", "Nests Everywhere",
     "They built nests under the cottage eaves and behind the bench. The sapling, taller than the "
     "dog now, held a nest of its own in its slender branches."},
    {"StoryLv8Third", "story_lv8_3", "A Lost Chick",
     "One small chick tumbled from that nest into the long grass. It cheeped and cheeped, but its "
     "wings were still too weak to fly."},
    {"StoryLv8Fourth", "story_lv8_4", "A Gentle Nose",
     "The dog found it first. Very gently, it nudged the chick onto a fallen leaf and carried it "
     "to the foot of the sapling."},
    {"StoryLv8Fifth", "story_lv8_5", "Home Again",
     "The sapling bent its branch down low, and the chick hopped on. Up it rose, back to its nest, "
     "and the whole clearing sang."},
    {"Stg1Lv9Story", "story_lv9", "The Old Tree Wakes",
     "A rope swing now hung from the sapling's strongest branch. At the edge of the clearing, a "
     "pale old tree opened its sleepy eyes and whispered, \"I remember this place. It is waking up "
     "at last.\""},
    {"Stg1Lv10Story", "story_lv10", "Growing Tall",
     "The sapling was a sapling no more. Its trunk grew broad and its branches spread wide over "
     "the bench and the pond. The old ghost tree watched it with a proud, rustling smile."},
    {"Stg1Lv11Story", "story_lv11", "Fireflies",
     "On a warm night, fireflies rose from the grass like a hundred tiny lanterns. The old ghost "
     "tree glowed softly among them. \"This is how it used to be,\" it said."},
    {"StoryLv11Sec", "story_lv11_2", "Long Ago",
     "\"Long ago, a family lived in the cottage. They walked the path, sat on the bench and swung "
     "from my branches. Every evening they lit the lantern.\""},
    {"StoryLv11Third", "story_lv11_3", "The Last Seed",
     "\"When they moved away, the clearing grew quiet and I grew pale. Before I faded, I dropped "
     "one last seed. You have been caring for it all along.\""},
    {"Stg1Lv12Story", "story_lv12", "After the Rain",
     "A soft rain fell, and then the sun broke through. A rainbow arched over the clearing, from "
     "the cottage chimney to the top of the great tree."},
    {"StoryLv12Sec", "story_lv12_2", "A Crown of Blossom",
     "Buds opened on every branch at once. Pink and white blossom gathered at the treetop into a "
     "great crown, shaped just like a heart."},
    {"StoryLv12Third", "story_lv12_3", "Loved Again",
     "The birds sang, the fireflies danced and the dog ran circles round the trunk. The old ghost "
     "tree shimmered with joy. \"The clearing is loved again,\" it said."},
    {"StoryLv12Fourth", "story_lv12_4", "Heartwood",
     "Every heart you gave now lives deep in the wood of the great tree. The clearing will keep "
     "them safe, and it will always be glad to see you. The end."},
}};

// Copies the names out of kStory at compile time, in the same order, so storyPages can hand out
// bare names. The size follows kStory, but the 22 in kStory's own type must grow with a new page.
// A count larger than the entries given would leave blank pages at the end, each with an empty
// name here.
constexpr std::array<std::string_view, kStory.size()> kPageNames = [] {
  std::array<std::string_view, kStory.size()> names{};
  for (std::size_t i = 0; i < kStory.size(); ++i) names[i] = kStory[i].name;
  return names;
}();

// Walks the table from the start and returns the first entry whose name matches exactly, capitals
// included, so a repeated name would hide the later page. "StoryLv8Third" is met at index 10 and
// brings "story_lv8_3" with it. Null means no such page; the callers turn it into an empty view.
constexpr const Page* findPage(std::string_view name) {
  for (const Page& p : kStory) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Carries no number of its own: the place in kTutorial decides it.
struct TutorialPage {
  std::string_view title;
  std::string_view text;
};

// Moving an entry renumbers the pages. The amounts in the words are plain text that no code here
// fills in, so a change to what a tap pays or an upgrade costs must be made here as well.
constexpr std::array<TutorialPage, 4> kTutorial{{
    {"Catch the Hearts",
     "Hearts appear here and there and fade away in a few seconds. Tap one before it is gone "
     "to collect 10 hearts!"},
    {"Friends Who Visit",
     "Tap the dog for 1 heart. Later a friendly ghost tree comes too: tap it for 5 hearts. Friends "
     "come and go, so tap them while you can see them."},
    {"Grow the Clearing",
     "Tap Upgrade to spend hearts and raise the clearing one level. It costs 100 hearts for each "
     "level you have reached, and every new level opens a story."},
    {"Your Book",
     "Every story page you read is kept in the book to read again. Each level's ending picture "
     "joins the gallery. Tap the button to begin the first story!"},
}};

// The pieces join into one string, so a line ends only where a newline is written, and a piece
// holding nothing else makes a blank line. The version is typed by hand.
constexpr std::string_view kInfo =
    "How to play\n"
    "Tap the hearts before they fade, the dog and the ghost tree to collect hearts.\n"
    "Tap Upgrade to spend them, grow the clearing and open its stories.\n"
    "\n"
    "Version 0.1.0\n"
    "\n"
    "Made by the Heartwood team. Art, words and sounds are original to this game.\n"
    "The text is set in a freely licensed font.";

}  // namespace

std::string_view storyTitle(std::string_view page) {
  const Page* p = findPage(page);
  return p ? p->title : std::string_view{};
}

std::string_view storyPicture(std::string_view page) {
  const Page* p = findPage(page);
  return p ? p->picture : std::string_view{};
}

std::string_view storyText(std::string_view page) {
  const Page* p = findPage(page);
  return p ? p->text : std::string_view{};
}

// The span looks at a constant array, so it stays valid after the call.
std::span<const std::string_view> storyPages() {
  return kPageNames;
}

// The range is checked before one is taken off, since 0 would become -1 and, as a size_t, a huge
// index. Page 4 reads index 3; 0 and 5 give an empty view.
std::string_view tutorialTitle(int page) {
  if (page < 1 || page > static_cast<int>(kTutorial.size())) return {};
  return kTutorial[static_cast<std::size_t>(page - 1)].title;
}

// Keeps the same bounds as tutorialTitle, so a number that has a title has a text too.
std::string_view tutorialText(int page) {
  if (page < 1 || page > static_cast<int>(kTutorial.size())) return {};
  return kTutorial[static_cast<std::size_t>(page - 1)].text;
}

std::string_view infoText() {
  return kInfo;
}

}  // namespace game::content
