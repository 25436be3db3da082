// The stage controller of the main scene: the heart count, the stage level and its upgrade,
// the stories, the book, the ending gallery and the popups. It lives on "GameManager" beside
// Data, SoundManager and Tutorial; the scene fills its object fields.
//
// The stage is described once, in two tables the scene and the controller both read:
//   levels()   a row per level 1 to 12: its picture, its ending, where its level-up light
//              goes, its alarm, the wait before its story comes up, and what the start step
//              and an upgrade show for it, each in its own order;
//   stories()  a story per level 1 to 12: its pages in reading order, each with the routine
//              that brings up what follows it (its next-page button, or the close button),
//              that routine's wait, and its next-page button with the operation it runs.
// The scene builds the pictures, panels, pages, buttons, gallery and book from them (the
// book's slots are the stories' pages); the start step, Upgrade, StoryLv1Start and the page
// operations act on them. A new page is a new row, with its field and its page operation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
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

  // ---------------------------------------------------------------- the scene's objects
  // Filled by the scene; the game only shows and hides them unless said otherwise. Where the
  // tables below name a field, the scene fills it from them.

  // The counts. Anyone may read the heart count; only addHearts changes it. The level and the
  // pages counted are private (level(), pagesCounted()).
  int32_t heartNum = 0;
  // Level x 100 after each level change; after the start step it holds the saved cost.
  int32_t Stg1LvNeedsHeart = 0;

  // The other behaviours on "GameManager", found by the start step.
  Tutorial* Tuto = nullptr;
  SoundManager* SoundM = nullptr;

  // The heads-up: the labels (text labels), the upgrade button and the notices.
  hw::SceneObject* heartNumTxt = nullptr;
  hw::SceneObject* stageLvTxt = nullptr;
  hw::SceneObject* UpgradeHeartNum = nullptr;
  hw::SceneObject* BtnUpgrade = nullptr;
  hw::SceneObject* FreeIcon = nullptr;
  hw::SceneObject* TxtNeedMoreHearts = nullptr;
  hw::SceneObject* txtLvAlarm = nullptr;
  hw::SceneObject* textLvAlarm = nullptr;
  hw::SceneObject* DoneAlarm = nullptr;
  hw::SceneObject* ResetDataBtn = nullptr;

  // The companions' heart marks and the ghost tree, shown from level 9 on.
  hw::SceneObject* heartplus1 = nullptr;
  hw::SceneObject* heartplus5 = nullptr;
  hw::SceneObject* GhostTree = nullptr;

  // The level pictures of levels 2 to 12 (level 1 has none), and the light bursts: the
  // templates cloned on a level-up and on closing a story, and the latter's parent.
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
  const hw::SceneObject* efRotateLight = nullptr;
  const hw::SceneObject* efRotate = nullptr;
  hw::SceneObject* efRotateObj = nullptr;

  // The stories: the story area, its dimmer and close button, the panels of levels 1 to 12,
  // the later pages of levels 6, 8, 11 and 12 and their next-page buttons.
  hw::SceneObject* Stories = nullptr;
  hw::SceneObject* StoryImgDim = nullptr;
  hw::SceneObject* StoryBtnClose = nullptr;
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
  hw::SceneObject* StoryLv6Sec = nullptr;
  hw::SceneObject* StoryLv8Sec = nullptr;
  hw::SceneObject* StoryLv8Third = nullptr;
  hw::SceneObject* StoryLv8Fourth = nullptr;
  hw::SceneObject* StoryLv8Fifth = nullptr;
  hw::SceneObject* StoryLv11Sec = nullptr;
  hw::SceneObject* StoryLv11Third = nullptr;
  hw::SceneObject* StoryLv12Sec = nullptr;
  hw::SceneObject* StoryLv12Third = nullptr;
  hw::SceneObject* StoryLv12Fourth = nullptr;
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

  // The book; the count's entries, one per page the stage can count, hidden in counting order
  // (the book opens its pages by the level, not by them); the gallery with the endings of
  // levels 2 to 12 and all of them together; the restart popup.
  hw::SceneObject* PopupBook = nullptr;
  std::vector<hw::SceneObject*> hidestory;
  hw::SceneObject* EndingImage = nullptr;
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
  hw::SceneObject* PopupRestart = nullptr;

  // Kept with the rest, though no operation reads them.
  hw::SceneObject* gameManager = nullptr;
  hw::SceneObject* Dog = nullptr;
  hw::SceneObject* PopupClose = nullptr;
  hw::SceneObject* TempGameReload = nullptr;
  hw::SceneObject* StageLock = nullptr;
  hw::SceneObject* StoryLv8 = nullptr;

  // ---------------------------------------------------------------- the stage as tables

  // One of the object fields above.
  using Field = hw::SceneObject* GameControl::*;

  // One thing the start step or an upgrade does for a level.
  struct Step {
    enum class Do : uint8_t { ShowPicture, ShowEnding, Show, Hide, Play, Write };
    Do what;
    Field object = nullptr;                         // Show, Hide, Write (a text label)
    hw::SceneObject* SoundManager::*cue = nullptr;  // Play
    const char* text = nullptr;                     // Write
  };
  // A level's steps, in order; the completed stage's rebuild, the longest, has five.
  class Steps {
   public:
    constexpr Steps() = default;
    constexpr Steps(std::initializer_list<Step> steps) : count_(steps.size()) {
      std::copy(steps.begin(), steps.end(), steps_);
    }
    constexpr const Step* begin() const { return steps_; }
    constexpr const Step* end() const { return steps_ + count_; }
    // What most rows show: the level's picture, then its ending.
    static constexpr Steps pictureThenEnding() {
      return {{Step::Do::ShowPicture}, {Step::Do::ShowEnding}};
    }

   private:
    Step steps_[5] = {};
    size_t count_ = 0;
  };

  // The row of a level. What the start step and an upgrade show for it are lists of steps, each
  // in its own order.
  struct Level {
    int32_t number;
    Field picture;      // the stage's picture of the level (none for level 1)
    Field ending;       // its ending in the gallery (none for level 1)
    Field lightParent;  // where the level-up light goes on reaching it
    const char* alarm;  // the level alarm's text on reaching it, in English, %d the level
    float dimWait;      // before the dimmer and the story area come up with its story
    // The start step, on a saved level at or past this one.
    Steps rebuild = Steps::pictureThenEnding();
    // Upgrade, on reaching it: the first objects, then the extra steps after the alarm.
    Steps reached = Steps::pictureThenEnding();
    Steps afterAlarm = {};
  };
  // Levels 1 to 12 in order.
  static std::span<const Level> levels();

  // A page's next-page button and the page operation it runs, which turns to the page after.
  struct NextPage {
    const char* name = nullptr;  // none on a story's last page
    Field button = nullptr;
    const char* operation = nullptr;
  };
  // One page of a story; page 1 is the level's panel. Once the page is shown, `followUp` (the
  // routine's name) waits `wait` seconds and brings up the page's next-page button, or on the
  // last page the story's close button, which level 6 times with a second routine of its own
  // (StoryBtnCloseAppear, after `closeWait` more).
  struct StoryPage {
    const char* name;  // the page's object, held in `object`
    Field object;
    const char* followUp;
    float wait;
    NextPage next = {};
    float closeWait = 0;
  };
  struct Story {
    int32_t level;
    std::span<const StoryPage> pages;  // in reading order
    const StoryPage& panel() const { return pages.front(); }
  };
  // Levels 1 to 12 in order. Every page shown after the first story is counted, so the pages
  // of stories 2 to 12 in order are the counted pages, in counting order.
  static std::span<const Story> stories();

  // ---------------------------------------------------------------- operations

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
  // Whether a story is open: from the moment its first page is put up (its dimmer follows a
  // moment later) until its close button is pressed, which alone gives the upgrade back.
  bool storyOpen() const;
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
  // The page operations: each turns its story to page `n`, run by the page before's button.
  void Lv6SecAppear() { turnTo(6, 2); }
  void Lv8SecAppear() { turnTo(8, 2); }
  void Lv8ThirdAppear() { turnTo(8, 3); }
  void Lv8FourthAppear() { turnTo(8, 4); }
  void Lv8FirthAppear() { turnTo(8, 5); }
  void Lv11SecAppear() { turnTo(11, 2); }
  void Lv11ThirdAppear() { turnTo(11, 3); }
  void Lv12SecAppear() { turnTo(12, 2); }
  void Lv12ThirdAppear() { turnTo(12, 3); }
  void Lv12FourthAppear() { turnTo(12, 4); }

  // Book, ending gallery and popups.
  void OpenEndingImage();
  void CloseEndingImage();
  void BookClick() { pressPopup(PopupBook, true); }
  void Closebutton();
  void ClosePopup() { pressPopup(PopupBook, false); }
  void OpenPopupRestart() { pressPopup(PopupRestart, true); }
  void ClosePopupRestart() { pressPopup(PopupRestart, false); }

 private:
  friend class GameControlProbe;  // the tests' look at the routine nothing in the game starts

  // The rows of level n and of its story; n from 1 to 12.
  static const Level& levelRow(int32_t n) { return levels()[static_cast<size_t>(n - 1)]; }
  static const Story& story(int32_t n) { return stories()[static_cast<size_t>(n - 1)]; }

  Data& data() const;
  void play(hw::SceneObject* cue) const;
  void showHearts() const;
  void showLevel() const;
  void showCost() const;
  void run(const Steps& steps, const Level& level);
  // Hides the next entry of the count and raises and saves the count. A count past the end of
  // the entries still rises; there is just no entry left to hide.
  void countPage();
  void releaseLight(const hw::SceneObject& tmpl, hw::SceneObject& parent);
  void turnTo(int32_t level, size_t page);
  // A popup's own button: the button sound, then the popup opens or closes.
  void pressPopup(hw::SceneObject* popup, bool open);

  hw::Routine TxtLvReached(float waitTime);
  hw::Routine TxtNeedMoreHeartsDisabled(float waitTime);
  hw::Routine FreeIconOff(float waitTime);
  hw::Routine Disableddogheart1(float waitTime);
  hw::Routine Disabledtreeheart5(float waitTime);
  hw::Routine StoryDimAppear(float waittime);
  hw::Routine StoryBtnCloseAppear(float waittime);
  // The page's own routine, as its row in stories() describes it.
  hw::Routine followUp(const StoryPage& page);
  hw::Routine closeButtonInTwoWaits(float first, float waittime);
  hw::Routine OpenEndImgAll(float waittime);
  hw::Routine FadeOutImg(std::weak_ptr<hw::SceneObject> img, float waittime1);

  int32_t Stg1NowLv = 0;  // the stage level: 0 before the first story, then 1 to 12
  int32_t hide_num = 0;   // the pages counted, also the next entry to hide
};

}  // namespace game
