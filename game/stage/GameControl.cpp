// The stage controller: start from the saved game, the heart counter, the level upgrade and
// the companion and bonus hearts. Stories and popups are in GameControlStory.cpp.
#include "game/stage/GameControl.h"

#include <iterator>
#include <string>

#include "engine/engine.h"
#include "game/content/words.h"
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

  // Rebuild the stage up to the saved level; levels 0 and 1 show nothing. A level past the last
  // (after the developer's clear, or from a tampered save) rebuilds as the last.
  for (const Level& row : levels()) {
    if (Stg1NowLv < row.number) return;
    run(row.rebuild, row);
  }
}

void GameControl::MoveScene() {
  engine().loadScene(kTitleScene);
}

// --- level upgrade

namespace {

using G = GameControl;
using Do = G::Step::Do;

constexpr G::Step kPicture{Do::ShowPicture};
constexpr G::Step kEnding{Do::ShowEnding};
constexpr G::Step shows(G::Field o) {
  return {Do::Show, o};
}
constexpr G::Step hides(G::Field o) {
  return {Do::Hide, o};
}
constexpr G::Step plays(hw::SceneObject* SoundManager::*cue) {
  return {Do::Play, nullptr, cue};
}
constexpr G::Step writes(G::Field label, const char* text) {
  return {Do::Write, label, nullptr, text};
}

// Level 9 brings the ghost tree, which the start step shows between the picture and the ending.
constexpr G::Steps kRebuild9 = {kPicture, shows(&G::GhostTree), kEnding};
constexpr G::Steps kAfterAlarm9 = {shows(&G::GhostTree), plays(&SoundManager::soundTreetouch)};
// The completed stage. The start step shows all the endings instead of the last one (which the
// gallery shows as it opens); reaching it shows the last one and the reset button at once, and
// puts the upgrade button away after the alarm, writing the level again.
constexpr G::Steps kRebuild12 = {kPicture, hides(&G::BtnUpgrade), shows(&G::DoneAlarm),
                                 shows(&G::EndImgAll), shows(&G::ResetDataBtn)};
constexpr G::Steps kReached12 = {kPicture, kEnding, shows(&G::ResetDataBtn)};
constexpr G::Steps kAfterAlarm12 = {hides(&G::BtnUpgrade), shows(&G::DoneAlarm),
                                    writes(&G::stageLvTxt, "Lv 12")};
constexpr G::Steps kPictureThenEnding = G::Steps::pictureThenEnding();
constexpr G::Steps kNothing = {};
// The alarm's sentence, with the level's number put in as it is shown.
constexpr const char* kReachedLevel = "You've reached\nLevel %d!";

constexpr G::Level kLevels[] = {
    // The first story begins without an upgrade, its dimmer at once (StoryLv1Start).
    {1, nullptr, nullptr, nullptr, nullptr, 0, kNothing, kNothing},
    {2, &G::Stg1Lv2, &G::EndImg2, &G::Stg1Lv2, kReachedLevel, 2},
    {3, &G::Stg1Lv3, &G::EndImg3, &G::Stg1Lv3, kReachedLevel, 1},
    {4, &G::Stg1Lv4, &G::EndImg4, &G::Stg1Lv4, kReachedLevel, 1},
    {5, &G::Stg1Lv5, &G::EndImg5, &G::Stg1Lv5, kReachedLevel, 1},
    {6, &G::Stg1Lv6, &G::EndImg6, &G::Stg1Lv6, kReachedLevel, 1},
    {7, &G::Stg1Lv7, &G::EndImg7, &G::Stg1Lv7, kReachedLevel, 1},
    {8, &G::Stg1Lv8, &G::EndImg8, &G::Stg1Lv8, kReachedLevel, 1},
    {9, &G::Stg1Lv9, &G::EndImg9, &G::Stg1Lv9, kReachedLevel, 1, kRebuild9, kPictureThenEnding,
     kAfterAlarm9},
    {10, &G::Stg1Lv10, &G::EndImg10, &G::Stg1Lv10, kReachedLevel, 1},
    {11, &G::Stg1Lv11, &G::EndImg11, &G::Stg1Lv11, kReachedLevel, 1},
    {12, &G::Stg1Lv12, &G::EndImg12, &G::Stg1Lv12,
     "You've reached\nLevel %d! \n Complete the stage!", 1, kRebuild12, kReached12, kAfterAlarm12},
};
static_assert(std::size(kLevels) == size_t{GameControl::kLastLevel});

}  // namespace

std::span<const GameControl::Level> GameControl::levels() {
  return kLevels;
}

void GameControl::run(const Steps& steps, const Level& level) {
  for (const Step& step : steps) {
    // A row names its own picture and ending once, in its columns.
    const Field object = step.what == Do::ShowPicture  ? level.picture
                         : step.what == Do::ShowEnding ? level.ending
                                                       : step.object;
    switch (step.what) {
      case Do::ShowPicture:
      case Do::ShowEnding:
      case Do::Show:
        show(this->*object);
        break;
      case Do::Hide:
        hide(this->*object);
        break;
      case Do::Play:
        play(SoundM->*step.cue);
        break;
      case Do::Write:
        (this->*object)->label()->setText(step.text);
        break;
    }
  }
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
  if (before < 1 || before >= kLastLevel) return;
  const Level& reached = levelRow(before + 1);

  hide(this->*story(before).panel().object);
  run(reached.reached, reached);

  if (data().GetLevel() == before) {
    Stg1NowLv = before + 1;
    data().SaveLevel(Stg1NowLv);
    showLevel();
  }
  Stg1LvNeedsHeart = satMul(Stg1NowLv, kHeartsPerLevel);
  showCost();
  data().SaveStg1LvNeedsHeart(Stg1LvNeedsHeart);

  play(SoundM->soundLvup);
  releaseLight(*efRotateLight, *(this->*reached.lightParent));

  show(txtLvAlarm);
  startRoutine(TxtLvReached(3));
  textLvAlarm->label()->setText(words::trFill(reached.alarm, {std::to_string(reached.number)}));
  run(reached.afterAlarm, reached);

  startRoutine(StoryDimAppear(reached.dimWait));
  const StoryPage& panel = story(before + 1).panel();
  show(this->*panel.object);
  startRoutine(followUp(panel));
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
