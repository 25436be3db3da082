// The stage controller's stories (their pages and timed buttons), the book, the ending
// gallery and the popups.
#include <iterator>
#include <span>
#include <string>

#include "engine/engine.h"
#include "game/effects/fade.h"
#include "game/services/Data.h"
#include "game/services/SoundManager.h"
#include "game/services/saturate.h"
#include "game/stage/GameControl.h"
#include "game/stage/visibility.h"

namespace game {

namespace {

using G = GameControl;
using Page = G::StoryPage;

// The next-page buttons, each on its page, and the page operations they run.
constexpr G::NextPage kLv6Btn1st{"StoryLv6Btn1st", &G::StoryLv6Btn1st, "Lv6SecAppear"};
constexpr G::NextPage kLv8Btn1st{"StoryLv8Btn1st", &G::StoryLv8Btn1st, "Lv8SecAppear"};
constexpr G::NextPage kLv8Btn2nd{"StoryLv8Btn2nd", &G::StoryLv8Btn2nd, "Lv8ThirdAppear"};
constexpr G::NextPage kLv8Btn3rd{"StoryLv8Btn3rd", &G::StoryLv8Btn3rd, "Lv8FourthAppear"};
constexpr G::NextPage kLv8Btn4th{"StoryLv8Btn4th", &G::StoryLv8Btn4th, "Lv8FirthAppear"};
constexpr G::NextPage kLv11Btn1st{"StoryLv11Btn1st", &G::StoryLv11Btn1st, "Lv11SecAppear"};
constexpr G::NextPage kLv11Btn2nd{"StoryLv11Btn2nd", &G::StoryLv11Btn2nd, "Lv11ThirdAppear"};
constexpr G::NextPage kLv12Btn1st{"StoryLv12Btn1st", &G::StoryLv12Btn1st, "Lv12SecAppear"};
constexpr G::NextPage kLv12Btn2nd{"StoryLv12Btn2nd", &G::StoryLv12Btn2nd, "Lv12ThirdAppear"};
constexpr G::NextPage kLv12Btn3rd{"StoryLv12Btn3rd", &G::StoryLv12Btn3rd, "Lv12FourthAppear"};

// Each page: its routine, named for what it brings up, that routine's wait, and its next-page
// button. Page 1 waits as long as its level's story wants; later pages all wait a second.
constexpr Page kStory1[] = {{"Stg1Lv1Story", &G::Stg1Lv1Story, "StoryBtnCloseAppear", 3}};
constexpr Page kStory2[] = {{"Stg1Lv2Story", &G::Stg1Lv2Story, "StoryBtnCloseAppear", 3}};
constexpr Page kStory3[] = {{"Stg1Lv3Story", &G::Stg1Lv3Story, "StoryBtnCloseAppear", 2}};
constexpr Page kStory4[] = {{"Stg1Lv4Story", &G::Stg1Lv4Story, "StoryBtnCloseAppear", 2}};
constexpr Page kStory5[] = {{"Stg1Lv5Story", &G::Stg1Lv5Story, "StoryBtnCloseAppear", 2}};
constexpr Page kStory6[] = {
    {"Stg1Lv6Story", &G::Stg1Lv6Story, "StoryLv6BtnAppear", 2, kLv6Btn1st},
    // The last page's routine shows no button itself: it starts the close button's routine.
    {"StoryLv6Sec", &G::StoryLv6Sec, "Lv6SecBtnAppear", 1, {}, 1},
};
constexpr Page kStory7[] = {{"Stg1Lv7Story", &G::Stg1Lv7Story, "StoryBtnCloseAppear", 2}};
constexpr Page kStory8[] = {
    {"Stg1Lv8Story", &G::Stg1Lv8Story, "StoryLv8Btn1stAppear", 2, kLv8Btn1st},
    {"StoryLv8Sec", &G::StoryLv8Sec, "Lv8SecBtnAppear", 1, kLv8Btn2nd},
    {"StoryLv8Third", &G::StoryLv8Third, "Lv8ThirdBtnAppear", 1, kLv8Btn3rd},
    {"StoryLv8Fourth", &G::StoryLv8Fourth, "Lv8FourthBtnAppear", 1, kLv8Btn4th},
    {"StoryLv8Fifth", &G::StoryLv8Fifth, "StoryBtnCloseAppear", 1},
};
constexpr Page kStory9[] = {{"Stg1Lv9Story", &G::Stg1Lv9Story, "StoryBtnCloseAppear", 2}};
constexpr Page kStory10[] = {{"Stg1Lv10Story", &G::Stg1Lv10Story, "StoryBtnCloseAppear", 2}};
constexpr Page kStory11[] = {
    {"Stg1Lv11Story", &G::Stg1Lv11Story, "StoryLv11Btn1stAppear", 2, kLv11Btn1st},
    {"StoryLv11Sec", &G::StoryLv11Sec, "Lv11SecBtnAppear", 1, kLv11Btn2nd},
    {"StoryLv11Third", &G::StoryLv11Third, "StoryBtnCloseAppear", 1},
};
constexpr Page kStory12[] = {
    {"Stg1Lv12Story", &G::Stg1Lv12Story, "StoryLv12Btn1stAppear", 2, kLv12Btn1st},
    {"StoryLv12Sec", &G::StoryLv12Sec, "Lv12SecBtnAppear", 1, kLv12Btn2nd},
    {"StoryLv12Third", &G::StoryLv12Third, "Lv12ThirdBtnAppear", 1, kLv12Btn3rd},
    {"StoryLv12Fourth", &G::StoryLv12Fourth, "StoryBtnCloseAppear", 1},
};

constexpr G::Story kStories[] = {{1, kStory1}, {2, kStory2},   {3, kStory3},   {4, kStory4},
                                 {5, kStory5}, {6, kStory6},   {7, kStory7},   {8, kStory8},
                                 {9, kStory9}, {10, kStory10}, {11, kStory11}, {12, kStory12}};
static_assert(std::size(kStories) == size_t{GameControl::kLastLevel});

}  // namespace

std::span<const GameControl::Story> GameControl::stories() {
  return kStories;
}

// --- the first story

// Only a game whose saved level is still 0 begins here; the level-1 story counts no page.
void GameControl::StoryLv1Start() {
  if (data().GetLevel() != 0) return;
  // One up from the level in memory, not "set to 1": after the developer's clear (which saves
  // 0 and leaves the scene running) this takes a completed stage on to 13, 14, ...
  Stg1NowLv = satAdd(Stg1NowLv, 1);
  data().SaveLevel(Stg1NowLv);
  showLevel();
  Stg1LvNeedsHeart = satMul(Stg1NowLv, kHeartsPerLevel);
  showCost();
  data().SaveStg1LvNeedsHeart(Stg1LvNeedsHeart);
  startRoutine(StoryDimAppear(levelRow(1).dimWait));
  const StoryPage& panel = story(1).panel();
  show(this->*panel.object);
  startRoutine(followUp(panel));
}

// --- page turns: sound, the old page's button goes, the new page comes, its routine is
// started, and the page is counted

void GameControl::turnTo(int32_t level, size_t page) {
  const std::span<const StoryPage> pages = story(level).pages;
  const StoryPage& shown = pages[page - 1];
  play(SoundM->soundBtntouch);
  hide(this->*pages[page - 2].next.button);
  show(this->*shown.object);
  startRoutine(followUp(shown));
  countPage();
}

// --- story routines

hw::Routine GameControl::StoryDimAppear(float waittime) {
  co_await hw::waitSeconds(waittime);
  show(StoryImgDim);
  show(Stories);
}

hw::Routine GameControl::StoryBtnCloseAppear(float waittime) {
  return showAfter(waittime, StoryBtnClose);
}

hw::Routine GameControl::followUp(const StoryPage& page) {
  if (page.next.button) return showAfter(page.wait, this->*page.next.button);
  if (page.closeWait <= 0) return StoryBtnCloseAppear(page.wait);
  return closeButtonInTwoWaits(page.wait, page.closeWait);
}

// The close button's own routine started only after a first wait, so its wait counts from
// there.
hw::Routine GameControl::closeButtonInTwoWaits(float first, float waittime) {
  co_await hw::waitSeconds(first);
  startRoutine(StoryBtnCloseAppear(waittime));
}

// --- the story on screen

bool GameControl::storyOpen() const {
  if (StoryImgDim->activeSelf()) return true;
  bool pageUp = false;
  for (const auto& part : Stories->children())
    if (part.get() != StoryBtnClose && part->activeSelf()) pageUp = true;
  if (!pageUp) return false;
  // A closed story leaves its last page up under the hidden area; an upgrade hides the area
  // for the second or two before the new story's dimmer, with the upgrade button disabled.
  return Stories->activeSelf() || !BtnUpgrade->button()->enabled();
}

// --- book, ending gallery and popups

void GameControl::pressPopup(hw::SceneObject* popup, bool open) {
  play(SoundM->soundBtntouch);
  popup->setActive(open);
}

void GameControl::CloseEndingImage() {
  hide(EndingImage);
}

void GameControl::OpenEndingImage() {
  play(SoundM->soundBtntouch);
  show(EndingImage);
  if (Stg1NowLv > 11) startRoutine(OpenEndImgAll(1));
}

hw::Routine GameControl::OpenEndImgAll(float waittime) {
  return showAfter(waittime, EndImgAll);
}

// Closes the story (and the book), gives the upgrade button back and sends up a light.
void GameControl::Closebutton() {
  play(SoundM->soundBtntouch);
  hide(PopupBook);
  hide(StoryImgDim);
  hide(Stories);
  BtnUpgrade->button()->setEnabled(true);
  releaseLight(*efRotate, *efRotateObj);
}

// Raises an image's alpha by two units a second from where it is, up to 1.
hw::Routine GameControl::FadeOutImg(std::weak_ptr<hw::SceneObject> img, float waittime1) {
  return fade(engine(), ImageRef(std::move(img)), kStageAppear.after(waittime1));
}

}  // namespace game
