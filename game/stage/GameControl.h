// The stage controller of the main scene: the heart count, the stage level and its upgrade,
// the stories, the book, the ending gallery and the popups. It lives on "GameManager" beside
// Data, SoundManager and Tutorial; the scene fills its object fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace hw {
class SceneObject;
}

namespace game {

class Data;
class SoundManager;
class Tutorial;

class GameControl : public hw::BehaviourOf<GameControl> {
 public:
  static constexpr std::string_view kTypeName = "GameControl";
  // Level 12 completes the stage.
  static constexpr int32_t kLastLevel = 12;
  // An upgrade from level N costs N x this many hearts.
  static constexpr int32_t kHeartsPerLevel = 100;
  static std::span<const hw::Operation<GameControl>> operations();

  // Anyone may read the count; only addHearts changes it.
  int32_t heartNum = 0;
  hw::SceneObject* heartNumTxt = nullptr;
  Tutorial* Tuto = nullptr;
  hw::SceneObject* UpgradeHeartNum = nullptr;
  // Level x 100 after each level change; after the start step it holds the saved cost.
  int32_t Stg1LvNeedsHeart = 0;
  hw::SceneObject* FreeIcon = nullptr;
  hw::SceneObject* heartplus1 = nullptr;
  hw::SceneObject* heartplus5 = nullptr;
  hw::SceneObject* gameManager = nullptr;
  hw::SceneObject* Dog = nullptr;
  hw::SceneObject* GhostTree = nullptr;
  hw::SceneObject* EndingImage = nullptr;
  SoundManager* SoundM = nullptr;
  hw::SceneObject* DoneAlarm = nullptr;
  hw::SceneObject* PopupBook = nullptr;
  hw::SceneObject* PopupClose = nullptr;
  hw::SceneObject* BtnUpgrade = nullptr;
  hw::SceneObject* TxtNeedMoreHearts = nullptr;

 private:
  int32_t Stg1NowLv = 0;

 public:
  hw::SceneObject* Stg1Lv2 = nullptr;
  hw::SceneObject* Stg1Lv3 = nullptr;
  hw::SceneObject* Stg1Lv4 = nullptr;
  hw::SceneObject* Stg1Lv5 = nullptr;
  hw::SceneObject* Stg1Lv6 = nullptr;
  hw::SceneObject* Stg1Lv7 = nullptr;
  hw::SceneObject* Stg1Lv8 = nullptr;
  hw::SceneObject* Stg1Lv9 = nullptr;
  hw::SceneObject* Stg1Lv10 = nullptr;
  hw::SceneObject* Stg1Lv11 = nullptr;
  hw::SceneObject* Stg1Lv12 = nullptr;
  hw::SceneObject* TempGameReload = nullptr;
  hw::SceneObject* StageLock = nullptr;
  hw::SceneObject* stageLvTxt = nullptr;
  const hw::SceneObject* efRotateLight = nullptr;
  hw::SceneObject* textLvAlarm = nullptr;
  hw::SceneObject* txtLvAlarm = nullptr;
  hw::SceneObject* Stg1Lv1Story = nullptr;
  hw::SceneObject* Stg1Lv2Story = nullptr;
  hw::SceneObject* Stg1Lv3Story = nullptr;
  hw::SceneObject* Stg1Lv4Story = nullptr;
  hw::SceneObject* Stg1Lv5Story = nullptr;
  hw::SceneObject* Stg1Lv6Story = nullptr;
  hw::SceneObject* Stg1Lv7Story = nullptr;
  hw::SceneObject* Stg1Lv8Story = nullptr;
  hw::SceneObject* Stg1Lv9Story = nullptr;
  hw::SceneObject* Stg1Lv10Story = nullptr;
  hw::SceneObject* Stg1Lv11Story = nullptr;
  hw::SceneObject* Stg1Lv12Story = nullptr;
  hw::SceneObject* Stories = nullptr;
  hw::SceneObject* StoryImgDim = nullptr;
  hw::SceneObject* StoryLv6Sec = nullptr;
  hw::SceneObject* StoryLv8 = nullptr;
  hw::SceneObject* StoryLv8Sec = nullptr;
  hw::SceneObject* StoryLv8Third = nullptr;
  hw::SceneObject* StoryLv8Fourth = nullptr;
  hw::SceneObject* StoryLv8Fifth = nullptr;
  hw::SceneObject* StoryLv11Sec = nullptr;
  hw::SceneObject* StoryLv11Third = nullptr;
  hw::SceneObject* StoryLv12Sec = nullptr;
  hw::SceneObject* StoryLv12Third = nullptr;
  hw::SceneObject* StoryLv12Fourth = nullptr;
  hw::SceneObject* StoryBtnClose = nullptr;
  hw::SceneObject* StoryLv6Btn1st = nullptr;
  hw::SceneObject* StoryLv8Btn1st = nullptr;
  hw::SceneObject* StoryLv8Btn2nd = nullptr;
  hw::SceneObject* StoryLv8Btn3rd = nullptr;
  hw::SceneObject* StoryLv8Btn4th = nullptr;
  hw::SceneObject* StoryLv11Btn1st = nullptr;
  hw::SceneObject* StoryLv11Btn2nd = nullptr;
  hw::SceneObject* StoryLv12Btn1st = nullptr;
  hw::SceneObject* StoryLv12Btn2nd = nullptr;
  hw::SceneObject* StoryLv12Btn3rd = nullptr;
  hw::SceneObject* EndImg2 = nullptr;
  hw::SceneObject* EndImg3 = nullptr;
  hw::SceneObject* EndImg4 = nullptr;
  hw::SceneObject* EndImg5 = nullptr;
  hw::SceneObject* EndImg6 = nullptr;
  hw::SceneObject* EndImg7 = nullptr;
  hw::SceneObject* EndImg8 = nullptr;
  hw::SceneObject* EndImg9 = nullptr;
  hw::SceneObject* EndImg10 = nullptr;
  hw::SceneObject* EndImg11 = nullptr;
  hw::SceneObject* EndImg12 = nullptr;
  hw::SceneObject* EndImgAll = nullptr;
  const hw::SceneObject* efRotate = nullptr;
  hw::SceneObject* efRotateObj = nullptr;
  hw::SceneObject* PopupRestart = nullptr;
  hw::SceneObject* ResetDataBtn = nullptr;
  // One cover per counted page, hidden in counting order.
  std::vector<hw::SceneObject*> hidestory;

 private:
  int32_t hide_num = 0;

 public:
  void start() override;

  // The heart count.
  int32_t GetHeartNum() const { return heartNum; }
  // The heart-counter rule, the one way the count changes: add `amount` (negative to spend;
  // the count sticks at the 32-bit limits), save the new count through `store` and write it
  // into heartNumTxt. Each caller keeps its own order of save and label, as the trace shows;
  // `afterSave`, when given, runs right after the save (with SaveThenLabel, before the label).
  enum class HeartOrder { LabelThenSave, SaveThenLabel };
  void addHearts(int64_t amount, Data& store, HeartOrder order,
                 const std::function<void()>& afterSave = {});

  // Read-only views of the private counters, for tools and tests.
  int32_t level() const { return Stg1NowLv; }
  int32_t pagesCounted() const { return hide_num; }
  void MoveScene();

  // Level upgrade.
  void Upgrade();
  void Upgradeheartdown();

  // Companion touches and heart bonuses.
  void DogTouch();
  void TreeTouch();
  void TempHeartNumAdd();
  void HeartPlus200();

  // Stories.
  void StoryLv1Start();
  void Lv6SecAppear();
  void Lv8SecAppear();
  void Lv8ThirdAppear();
  void Lv8FourthAppear();
  void Lv8FirthAppear();
  void Lv11SecAppear();
  void Lv11ThirdAppear();
  void Lv12SecAppear();
  void Lv12ThirdAppear();
  void Lv12FourthAppear();

  // Book, ending gallery and popups.
  void OpenEndingImage();
  void CloseEndingImage();
  void BookClick();
  void Closebutton();
  void ClosePopup();
  void OpenPopupRestart();
  void ClosePopupRestart();

 private:
  friend class GameControlProbe;  // the tests' look at the routine nothing in the game starts

  struct LevelStep;
  static const LevelStep* levelStep(int32_t levelBefore);

  Data& data() const;
  void play(hw::SceneObject* cue) const;
  void showHearts() const;
  void showLevel() const;
  void showCost() const;
  // Hides the next cover of the book and raises and saves the count. A count past the end of
  // the covers still rises; there is just no cover left to hide.
  void countPage();
  void releaseLight(const hw::SceneObject& tmpl, hw::SceneObject& parent);
  void turnPage(hw::SceneObject* oldButton, hw::SceneObject* page, hw::Routine followUp);

  hw::Routine TxtLvReached(float waitTime);
  hw::Routine TxtNeedMoreHeartsDisabled(float waitTime);
  hw::Routine FreeIconOff(float waitTime);
  hw::Routine Disableddogheart1(float waitTime);
  hw::Routine Disabledtreeheart5(float waitTime);
  hw::Routine StoryDimAppear(float waittime);
  hw::Routine StoryBtnCloseAppear(float waittime);
  hw::Routine StoryLv6BtnAppear(float waittime);
  hw::Routine StoryLv8Btn1stAppear(float waittime);
  hw::Routine StoryLv11Btn1stAppear(float waittime);
  hw::Routine StoryLv12Btn1stAppear(float waittime);
  hw::Routine Lv6SecBtnAppear(float waittime);
  hw::Routine Lv8SecBtnAppear(float waittime);
  hw::Routine Lv8ThirdBtnAppear(float waittime);
  hw::Routine Lv8FourthBtnAppear(float waittime);
  hw::Routine Lv11SecBtnAppear(float waittime);
  hw::Routine Lv12SecBtnAppear(float waittime);
  hw::Routine Lv12ThirdBtnAppear(float waittime);
  hw::Routine OpenEndImgAll(float waittime);
  hw::Routine FadeOutImg(std::weak_ptr<hw::SceneObject> img, float waittime1);
};

}  // namespace game
