// The stage controller's stories (their pages and timed buttons), the book, the ending
// gallery and the popups.
#include <string>

#include "engine/engine.h"
#include "game/effects/fade.h"
#include "game/services/Data.h"
#include "game/services/SoundManager.h"
#include "game/services/saturate.h"
#include "game/stage/GameControl.h"
#include "game/stage/visibility.h"

namespace game {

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
  startRoutine(StoryDimAppear(0));
  show(Stg1Lv1Story);
  startRoutine(StoryBtnCloseAppear(3));
}

// --- page turns: sound, the old page's button goes, the new page comes, its follow-up is
// timed, and the page is counted

void GameControl::turnPage(hw::SceneObject* oldButton, hw::SceneObject* page,
                           hw::Routine followUp) {
  play(SoundM->soundBtntouch);
  hide(oldButton);
  show(page);
  startRoutine(std::move(followUp));
  countPage();
}

void GameControl::Lv6SecAppear() {
  turnPage(StoryLv6Btn1st, StoryLv6Sec, Lv6SecBtnAppear(1));
}
void GameControl::Lv8SecAppear() {
  turnPage(StoryLv8Btn1st, StoryLv8Sec, Lv8SecBtnAppear(1));
}
void GameControl::Lv8ThirdAppear() {
  turnPage(StoryLv8Btn2nd, StoryLv8Third, Lv8ThirdBtnAppear(1));
}
void GameControl::Lv8FourthAppear() {
  turnPage(StoryLv8Btn3rd, StoryLv8Fourth, Lv8FourthBtnAppear(1));
}
void GameControl::Lv8FirthAppear() {
  turnPage(StoryLv8Btn4th, StoryLv8Fifth, StoryBtnCloseAppear(1));
}
void GameControl::Lv11SecAppear() {
  turnPage(StoryLv11Btn1st, StoryLv11Sec, Lv11SecBtnAppear(1));
}
void GameControl::Lv11ThirdAppear() {
  turnPage(StoryLv11Btn2nd, StoryLv11Third, StoryBtnCloseAppear(1));
}
void GameControl::Lv12SecAppear() {
  turnPage(StoryLv12Btn1st, StoryLv12Sec, Lv12SecBtnAppear(1));
}
void GameControl::Lv12ThirdAppear() {
  turnPage(StoryLv12Btn2nd, StoryLv12Third, Lv12ThirdBtnAppear(1));
}
void GameControl::Lv12FourthAppear() {
  turnPage(StoryLv12Btn3rd, StoryLv12Fourth, StoryBtnCloseAppear(1));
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

hw::Routine GameControl::StoryLv6BtnAppear(float waittime) {
  return showAfter(waittime, StoryLv6Btn1st);
}

hw::Routine GameControl::StoryLv8Btn1stAppear(float waittime) {
  return showAfter(waittime, StoryLv8Btn1st);
}

hw::Routine GameControl::StoryLv11Btn1stAppear(float waittime) {
  return showAfter(waittime, StoryLv11Btn1st);
}

hw::Routine GameControl::StoryLv12Btn1stAppear(float waittime) {
  return showAfter(waittime, StoryLv12Btn1st);
}

// Page 2 of level 6 is its last: after its wait it only times the close button.
hw::Routine GameControl::Lv6SecBtnAppear(float waittime) {
  co_await hw::waitSeconds(waittime);
  startRoutine(StoryBtnCloseAppear(1));
}

hw::Routine GameControl::Lv8SecBtnAppear(float waittime) {
  return showAfter(waittime, StoryLv8Btn2nd);
}

hw::Routine GameControl::Lv8ThirdBtnAppear(float waittime) {
  return showAfter(waittime, StoryLv8Btn3rd);
}

hw::Routine GameControl::Lv8FourthBtnAppear(float waittime) {
  return showAfter(waittime, StoryLv8Btn4th);
}

hw::Routine GameControl::Lv11SecBtnAppear(float waittime) {
  return showAfter(waittime, StoryLv11Btn2nd);
}

hw::Routine GameControl::Lv12SecBtnAppear(float waittime) {
  return showAfter(waittime, StoryLv12Btn2nd);
}

hw::Routine GameControl::Lv12ThirdBtnAppear(float waittime) {
  return showAfter(waittime, StoryLv12Btn3rd);
}

// --- book, ending gallery and popups

void GameControl::BookClick() {
  play(SoundM->soundBtntouch);
  show(PopupBook);
}

void GameControl::ClosePopup() {
  play(SoundM->soundBtntouch);
  hide(PopupBook);
}

void GameControl::OpenPopupRestart() {
  play(SoundM->soundBtntouch);
  show(PopupRestart);
}

void GameControl::ClosePopupRestart() {
  play(SoundM->soundBtntouch);
  hide(PopupRestart);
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
