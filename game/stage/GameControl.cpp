// The stage controller: start from the saved game, the heart counter, the level upgrade and
// the companion and bonus hearts. Stories and popups are in GameControlStory.cpp.
#include "game/stage/GameControl.h"

#include <string>

#include "engine/engine.h"
#include "game/frontend/Tutorial.h"
#include "game/scenes.h"
#include "game/services/Data.h"
#include "game/services/SoundManager.h"
#include "game/services/saturate.h"
#include "game/stage/visibility.h"

namespace game {

namespace {
// The start step writes one "HideNum : " line per counted page. A tampered count could ask
// for billions of them; past this many the walk stops (far beyond what a play can count).
constexpr int32_t kMaxPagesWalked = 1000;

}  // namespace

std::span<const hw::Operation<GameControl>> GameControl::operations() {
  static const hw::Operation<GameControl> ops[] = {
      {"MoveScene", &GameControl::MoveScene},
      {"Upgrade", &GameControl::Upgrade},
      {"Upgradeheartdown", &GameControl::Upgradeheartdown},
      {"DogTouch", &GameControl::DogTouch},
      {"TreeTouch", &GameControl::TreeTouch},
      {"TempHeartNumAdd", &GameControl::TempHeartNumAdd},
      {"HeartPlus200", &GameControl::HeartPlus200},
      {"StoryLv1Start", &GameControl::StoryLv1Start},
      {"Lv6SecAppear", &GameControl::Lv6SecAppear},
      {"Lv8SecAppear", &GameControl::Lv8SecAppear},
      {"Lv8ThirdAppear", &GameControl::Lv8ThirdAppear},
      {"Lv8FourthAppear", &GameControl::Lv8FourthAppear},
      {"Lv8FirthAppear", &GameControl::Lv8FirthAppear},
      {"Lv11SecAppear", &GameControl::Lv11SecAppear},
      {"Lv11ThirdAppear", &GameControl::Lv11ThirdAppear},
      {"Lv12SecAppear", &GameControl::Lv12SecAppear},
      {"Lv12ThirdAppear", &GameControl::Lv12ThirdAppear},
      {"Lv12FourthAppear", &GameControl::Lv12FourthAppear},
      {"OpenEndingImage", &GameControl::OpenEndingImage},
      {"CloseEndingImage", &GameControl::CloseEndingImage},
      {"BookClick", &GameControl::BookClick},
      {"Closebutton", &GameControl::Closebutton},
      {"ClosePopup", &GameControl::ClosePopup},
      {"OpenPopupRestart", &GameControl::OpenPopupRestart},
      {"ClosePopupRestart", &GameControl::ClosePopupRestart},
  };
  return ops;
}

// --- helpers

Data& GameControl::data() const {
  return *object().find<Data>();
}

void GameControl::play(hw::SceneObject* cue) const {
  cue->sound()->play();
}

void GameControl::showHearts() const {
  heartNumTxt->label()->setText(std::to_string(heartNum));
}

void GameControl::addHearts(int64_t amount, Data& store, HeartOrder order,
                            const std::function<void()>& afterSave) {
  heartNum = clampToInt32(heartNum + amount);
  if (order == HeartOrder::LabelThenSave) showHearts();
  store.SaveHeart(heartNum);
  if (afterSave) afterSave();
  if (order == HeartOrder::SaveThenLabel) showHearts();
}

void GameControl::showLevel() const {
  stageLvTxt->label()->setText("Lv " + std::to_string(Stg1NowLv));
}

void GameControl::showCost() const {
  UpgradeHeartNum->label()->setText(std::to_string(Stg1LvNeedsHeart));
}

void GameControl::countPage() {
  if (hide_num >= 0 && static_cast<size_t>(hide_num) < hidestory.size())
    hide(hidestory[static_cast<size_t>(hide_num)]);
  hide_num = satAdd(hide_num, 1);
  data().SaveHideNum(hide_num);
}

void GameControl::releaseLight(const hw::SceneObject& tmpl, hw::SceneObject& parent) {
  hw::SceneObject& light =
      engine().instantiate(tmpl, object().worldPosition(), hw::Quat::identity());
  light.setParent(&parent);
  light.setLocalPosition(object().localPosition());
  light.setAsFirstSibling();
}

// --- start from the saved game

void GameControl::start() {
  Data& saved = data();
  heartNum = saved.GetHeart();
  showHearts();
  Stg1NowLv = saved.GetLevel();
  showLevel();
  // The label shows level x 100 while the field keeps the saved cost.
  Stg1LvNeedsHeart = satMul(Stg1NowLv, kHeartsPerLevel);
  showCost();
  Stg1LvNeedsHeart = saved.GetStg1LvNeedsHeart();
  show(Stories);
  hide(FreeIcon);
  SoundM = engine().findActive("GameManager")->find<SoundManager>();

  hide_num = saved.GetHideNum();
  if (hide_num >= 1) {
    const int32_t walk = hide_num < kMaxPagesWalked ? hide_num : kMaxPagesWalked;
    for (int32_t i = 0; i < walk; ++i) {
      if (static_cast<size_t>(i) < hidestory.size()) hide(hidestory[static_cast<size_t>(i)]);
      engine().log("HideNum : " + std::to_string(hide_num));
    }
  }

  if (saved.GetAfterTuto() == 0) {
    Tuto = engine().findActive("GameManager")->find<Tutorial>();
    Tuto->LoadTutorial1();
    saved.SaveAfterTutorial();
  }

  // Rebuild the stage up to the saved level.
  hw::SceneObject* const pictures[] = {Stg1Lv2, Stg1Lv3, Stg1Lv4, Stg1Lv5,  Stg1Lv6,
                                       Stg1Lv7, Stg1Lv8, Stg1Lv9, Stg1Lv10, Stg1Lv11};
  hw::SceneObject* const endings[] = {EndImg2, EndImg3, EndImg4, EndImg5,  EndImg6,
                                      EndImg7, EndImg8, EndImg9, EndImg10, EndImg11};
  for (int32_t level = 2; level <= 11; ++level) {
    if (Stg1NowLv < level) return;
    show(pictures[level - 2]);
    if (level == 9) show(GhostTree);
    show(endings[level - 2]);
  }
  // A level past the last (after the developer's clear, or from a tampered save) rebuilds as
  // the last.
  if (Stg1NowLv < kLastLevel) return;
  show(Stg1Lv12);
  hide(BtnUpgrade);
  show(DoneAlarm);
  show(EndImgAll);
  show(ResetDataBtn);
}

void GameControl::MoveScene() {
  engine().loadScene(kTitleScene);
}

// --- level upgrade

struct GameControl::LevelStep {
  hw::SceneObject* GameControl::*oldPanel;
  hw::SceneObject* GameControl::*picture;  // also the parent of the level-up light
  hw::SceneObject* GameControl::*ending;
  const char* alarm;
  float dimWait;
  hw::SceneObject* GameControl::*newPanel;
  hw::Routine (GameControl::*storyRoutine)(float);
  float storyWait;
};

// Row N is the upgrade from level N to N + 1; only levels 1 to 11 have one.
const GameControl::LevelStep* GameControl::levelStep(int32_t levelBefore) {
  using G = GameControl;
  static const LevelStep steps[] = {
      {&G::Stg1Lv1Story, &G::Stg1Lv2, &G::EndImg2, "You've reached\nLevel 2!", 2, &G::Stg1Lv2Story,
       &G::StoryBtnCloseAppear, 3},
      {&G::Stg1Lv2Story, &G::Stg1Lv3, &G::EndImg3, "You've reached\nLevel 3!", 1, &G::Stg1Lv3Story,
       &G::StoryBtnCloseAppear, 2},
      {&G::Stg1Lv3Story, &G::Stg1Lv4, &G::EndImg4, "You've reached\nLevel 4!", 1, &G::Stg1Lv4Story,
       &G::StoryBtnCloseAppear, 2},
      {&G::Stg1Lv4Story, &G::Stg1Lv5, &G::EndImg5, "You've reached\nLevel 5!", 1, &G::Stg1Lv5Story,
       &G::StoryBtnCloseAppear, 2},
      {&G::Stg1Lv5Story, &G::Stg1Lv6, &G::EndImg6, "You've reached\nLevel 6!", 1, &G::Stg1Lv6Story,
       &G::StoryLv6BtnAppear, 2},
      {&G::Stg1Lv6Story, &G::Stg1Lv7, &G::EndImg7, "You've reached\nLevel 7!", 1, &G::Stg1Lv7Story,
       &G::StoryBtnCloseAppear, 2},
      {&G::Stg1Lv7Story, &G::Stg1Lv8, &G::EndImg8, "You've reached\nLevel 8!", 1, &G::Stg1Lv8Story,
       &G::StoryLv8Btn1stAppear, 2},
      {&G::Stg1Lv8Story, &G::Stg1Lv9, &G::EndImg9, "You've reached\nLevel 9!", 1, &G::Stg1Lv9Story,
       &G::StoryBtnCloseAppear, 2},
      {&G::Stg1Lv9Story, &G::Stg1Lv10, &G::EndImg10, "You've reached\nLevel 10!", 1,
       &G::Stg1Lv10Story, &G::StoryBtnCloseAppear, 2},
      {&G::Stg1Lv10Story, &G::Stg1Lv11, &G::EndImg11, "You've reached\nLevel 11!", 1,
       &G::Stg1Lv11Story, &G::StoryLv11Btn1stAppear, 2},
      {&G::Stg1Lv11Story, &G::Stg1Lv12, &G::EndImg12,
       "You've reached\nLevel 12! \n Complete the stage!", 1, &G::Stg1Lv12Story,
       &G::StoryLv12Btn1stAppear, 2},
  };
  if (levelBefore < 1 || levelBefore > 11) return nullptr;
  return &steps[levelBefore - 1];
}

void GameControl::Upgrade() {
  const int32_t cost = satMul(Stg1NowLv, kHeartsPerLevel);
  if (heartNum < cost) {
    show(TxtNeedMoreHearts);
    startRoutine(TxtNeedMoreHeartsDisabled(1));
    show(FreeIcon);
    startRoutine(FreeIconOff(5));
    return;
  }
  Upgradeheartdown();
  hide(StoryBtnClose);
  hide(Stories);
  BtnUpgrade->button()->setEnabled(false);

  // Before the first story and at the end of the stage the hearts go and nothing else happens.
  const int32_t before = Stg1NowLv;
  const LevelStep* step = levelStep(before);
  if (!step) return;

  hide(this->*step->oldPanel);
  show(this->*step->picture);
  show(this->*step->ending);
  if (before == 11) show(ResetDataBtn);

  if (data().GetLevel() == before) {
    Stg1NowLv = before + 1;
    data().SaveLevel(Stg1NowLv);
    showLevel();
  }
  Stg1LvNeedsHeart = satMul(Stg1NowLv, kHeartsPerLevel);
  showCost();
  data().SaveStg1LvNeedsHeart(Stg1LvNeedsHeart);

  play(SoundM->soundLvup);
  releaseLight(*efRotateLight, *(this->*step->picture));

  show(txtLvAlarm);
  startRoutine(TxtLvReached(3));
  textLvAlarm->label()->setText(step->alarm);

  if (before == 8) {
    show(GhostTree);
    play(SoundM->soundTreetouch);
  } else if (before == 11) {
    hide(BtnUpgrade);
    show(DoneAlarm);
    stageLvTxt->label()->setText("Lv 12");
  }

  startRoutine(StoryDimAppear(step->dimWait));
  show(this->*step->newPanel);
  startRoutine((this->*step->storyRoutine)(step->storyWait));
  countPage();
}

void GameControl::Upgradeheartdown() {
  play(SoundM->soundBtntouch);
  addHearts(-int64_t{satMul(Stg1NowLv, kHeartsPerLevel)}, data(), HeartOrder::SaveThenLabel);
}

hw::Routine GameControl::TxtLvReached(float waitTime) {
  return hideAfter(waitTime, txtLvAlarm);
}

hw::Routine GameControl::TxtNeedMoreHeartsDisabled(float waitTime) {
  return hideAfter(waitTime, TxtNeedMoreHearts);
}

hw::Routine GameControl::FreeIconOff(float waitTime) {
  return hideAfter(waitTime, FreeIcon);
}

// --- companion touches and heart bonuses (the dog, the tree and +100 label before they save)

void GameControl::DogTouch() {
  play(SoundM->soundDogtouch);
  addHearts(1, data(), HeartOrder::LabelThenSave);
  show(heartplus1);
  startRoutine(Disableddogheart1(0.2f));
}

void GameControl::TreeTouch() {
  play(SoundM->soundTreetouch);
  addHearts(5, data(), HeartOrder::LabelThenSave);
  show(heartplus5);
  startRoutine(Disabledtreeheart5(0.2f));
}

void GameControl::TempHeartNumAdd() {
  play(SoundM->soundBtntouch);
  addHearts(100, data(), HeartOrder::LabelThenSave);
}

void GameControl::HeartPlus200() {
  play(SoundM->soundBtntouch);
  addHearts(200, data(), HeartOrder::SaveThenLabel);
}

hw::Routine GameControl::Disableddogheart1(float waitTime) {
  return hideAfter(waitTime, heartplus1);
}

hw::Routine GameControl::Disabledtreeheart5(float waitTime) {
  return hideAfter(waitTime, heartplus5);
}

}  // namespace game
