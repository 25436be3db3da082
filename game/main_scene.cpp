#include "game/main_scene.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "game/companions/AppearDog.h"
#include "game/content/text.h"
#include "game/companions/AppearTree.h"
#include "game/effects/EfRotate.h"
#include "game/effects/SelfFading.h"
#include "game/effects/SparklingEf.h"
#include "game/frontend/Tutorial.h"
#include "game/services/Data.h"
#include "game/services/SoundManager.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {

using hw::SceneObject;
using hw::Vec2;
using hw::Vec3;

constexpr Vec3 kCentre{640, 360, 0};
constexpr hw::Color kDim{0, 0, 0, 0.6f};

// A picture; its sprite takes the object's name unless given.
SceneObject& picture(SceneObject& parent, std::string name, Vec3 pos, Vec2 size, bool active,
                     std::string sprite = {}) {
  SceneObject& o = parent.addChild(std::move(name), pos);
  o.size = size;
  o.addImage().sprite = sprite.empty() ? o.name() : sprite;
  o.setActive(active);
  return o;
}

SceneObject& text(SceneObject& parent, std::string name, Vec3 pos, Vec2 size, std::string value,
                  float fontSize = 32) {
  SceneObject& o = parent.addChild(std::move(name), pos);
  o.size = size;
  o.addLabel(std::move(value)).fontSize = fontSize;
  return o;
}

// A button with a picture and a caption, calling `operation` of `target`.
SceneObject& button(SceneObject& parent, std::string name, Vec3 pos, Vec2 size, std::string caption,
                    hw::Behaviour& target, std::string_view operation, bool active = true) {
  SceneObject& o = parent.addChild(std::move(name), pos);
  o.size = size;
  o.addImage().sprite = "button";
  o.addLabel(std::move(caption)).fontSize = 26;
  o.addButton().bind(target, operation);
  o.setActive(active);
  return o;
}

// A story page: its picture and words fade in each time it is shown, under a glow that fades
// away.
void fillPage(SceneObject& page, int level) {
  const std::string name = page.name();
  SceneObject& art =
      picture(page, "StoryPicture", {0, 90, 0}, {560, 300}, true, "story_lv" + std::to_string(level));
  art.addBehaviour<StoryImageAppear>();
  SceneObject& title = text(page, "StoryTitle", {0, -95, 0}, {760, 50},
                            std::string(content::storyTitle(name)), 34);
  title.addBehaviour<StoryTextAppear>();
  SceneObject& words = text(page, "StoryText", {0, -175, 0}, {760, 110},
                            std::string(content::storyText(name)), 26);
  words.addBehaviour<StoryTextAppear>();
  picture(page, "PageGlow", {0, 90, 0}, {600, 600}, true, "light_burst")
      .addBehaviour<ImageDissapear>();
}

// A popup's backdrop takes the clicks that miss the popup's own buttons.
void blockClicks(SceneObject& o) {
  o.addButton();
}

}  // namespace

void buildMainScene(hw::Scene& scene) {
  SceneObject& root = scene.root();

  // The controllers. The level-up lights are placed at this object's local position under
  // their parents, so it stays at the origin.
  SceneObject& manager = scene.add("GameManager");
  auto& gc = manager.addBehaviour<GameControl>();
  auto& data = manager.addBehaviour<Data>();
  auto& sounds = manager.addBehaviour<SoundManager>();
  auto& tutorial = manager.addBehaviour<Tutorial>();
  gc.gameManager = &manager;
  auto cue = [&](std::string name, std::string clip) {
    SceneObject& o = manager.addChild(std::move(name));
    o.addSound(std::move(clip));
    return &o;
  };
  sounds.soundDogtouch = cue("soundDogtouch", "dogtouch");
  sounds.soundTreetouch = cue("soundTreetouch", "treetouch");
  sounds.soundBtntouch = cue("soundBtntouch", "btntouch");
  sounds.soundLvup = cue("soundLvup", "lvup");
  sounds.soundHearttouch = cue("soundHearttouch", "hearttouch");
  tutorial.soundBtntouch = sounds.soundBtntouch;

  // The light bursts sent up on a level-up and on closing a story.
  auto lightTemplate = [&](std::string name) {
    SceneObject& light = scene.addTemplate(std::move(name));
    light.size = {420, 420};
    light.addImage().sprite = "light";
    light.addBehaviour<EfRotate>();
    return &light;
  };
  gc.efRotateLight = lightTemplate("efRotateLight");
  gc.efRotate = lightTemplate("efRotate");

  picture(root, "Background", kCentre, {1280, 720}, true);

  // The stage: one picture per level from 2 on, over the bare stage of levels 0 and 1.
  SceneObject& stage = scene.add("Stage", {640, 380, 0});
  picture(stage, "StageBase", {}, {640, 440}, true);
  std::array<SceneObject**, 11> levelPictures = {
      &gc.Stg1Lv2, &gc.Stg1Lv3, &gc.Stg1Lv4,  &gc.Stg1Lv5,  &gc.Stg1Lv6, &gc.Stg1Lv7,
      &gc.Stg1Lv8, &gc.Stg1Lv9, &gc.Stg1Lv10, &gc.Stg1Lv11, &gc.Stg1Lv12};
  for (size_t i = 0; i < levelPictures.size(); ++i)
    *levelPictures[i] = &picture(stage, "Stg1Lv" + std::to_string(i + 2), {}, {640, 440}, false);
  gc.efRotateObj = &scene.add("efRotateObj", {640, 380, 0});
  // Sparkles that twinkle round the stage for as long as the scene runs.
  constexpr Vec3 kSparkles[] = {{-300, 170, 0}, {280, 190, 0}, {-220, -60, 0}, {330, -20, 0},
                                {40, 215, 0}};
  for (Vec3 spot : kSparkles)
    picture(stage, "Sparkle", spot, {48, 48}, true, "sparkle").addBehaviour<SparklingEf>();

  // The companions: a button on the object itself, the picture in the child "Image", and the
  // heart mark riding along.
  SceneObject& tree = scene.add("GhostTree", {980, 240, 0});
  tree.size = {170, 230};
  tree.addButton().bind(gc, "TreeTouch");
  picture(tree, "Image", {}, {170, 230}, true, "ghosttree");
  gc.heartplus5 = &picture(tree, "heartplus5", {0, 150, 0}, {90, 60}, false);
  gc.heartplus5->addLabel("+5");
  tree.addBehaviour<AppearTree>();
  tree.setActive(false);
  gc.GhostTree = &tree;

  SceneObject& dog = scene.add("Dog", {320, 220, 0});
  dog.size = {140, 140};
  dog.addButton().bind(gc, "DogTouch");
  dog.addBehaviour<AppearDog>();
  picture(dog, "Image", {}, {140, 140}, true, "dog");
  gc.heartplus1 = &picture(dog, "heartplus1", {0, 100, 0}, {90, 60}, false);
  gc.heartplus1->addLabel("+1");
  gc.Dog = &dog;

  // Heads-up: hearts, level, and the controls around the edges.
  picture(root, "HeartIcon", {170, 680, 0}, {56, 56}, true);
  gc.heartNumTxt = &text(root, "heartNumTxt", {270, 680, 0}, {160, 60}, "0", 40);
  gc.stageLvTxt = &text(root, "stageLvTxt", {640, 680, 0}, {220, 60}, "Lv 0", 40);
  button(root, "BtnMoveScene", {60, 660, 0}, {96, 96}, "Title", gc, "MoveScene");
  button(root, "BtnOpenPopupRestart", {1220, 660, 0}, {96, 96}, "Restart", gc, "OpenPopupRestart");
  button(root, "BtnTempClearAllData", {1220, 550, 0}, {96, 80}, "Clear", data, "TempClearAllData");
  button(root, "BtnHeartPlus200", {70, 460, 0}, {110, 80}, "+200", gc, "HeartPlus200");
  button(root, "BtnTempHeartNumAdd", {70, 560, 0}, {110, 80}, "+100", gc, "TempHeartNumAdd");
  button(root, "BtnBookClick", {70, 70, 0}, {100, 100}, "Book", gc, "BookClick");
  button(root, "BtnOpenEndingImage", {190, 70, 0}, {100, 100}, "Endings", gc, "OpenEndingImage");
  // For a game whose tutorial was left before its end; later presses do nothing.
  button(root, "BtnStoryLv1Start", {310, 70, 0}, {100, 100}, "Story", gc, "StoryLv1Start");

  gc.BtnUpgrade = &button(root, "BtnUpgrade", {1130, 90, 0}, {220, 110}, "Upgrade", gc, "Upgrade");
  gc.UpgradeHeartNum = &text(*gc.BtnUpgrade, "UpgradeHeartNum", {0, -32, 0}, {160, 40}, "0", 24);
  gc.ResetDataBtn = &button(root, "ResetDataBtn", {1130, 90, 0}, {220, 110}, "Reset", gc,
                            "OpenPopupRestart", false);
  gc.FreeIcon = &picture(root, "FreeIcon", {990, 90, 0}, {80, 80}, false);
  gc.TxtNeedMoreHearts =
      &text(root, "TxtNeedMoreHearts", {1100, 200, 0}, {320, 50}, "You need more hearts!", 26);
  gc.TxtNeedMoreHearts->setActive(false);
  gc.DoneAlarm = &picture(root, "DoneAlarm", {640, 610, 0}, {480, 70}, false);
  gc.DoneAlarm->addLabel("Stage complete!");
  gc.txtLvAlarm = &picture(root, "txtLvAlarm", {640, 540, 0}, {560, 130}, false);
  gc.textLvAlarm = &text(*gc.txtLvAlarm, "textLvAlarm", {}, {540, 120}, "", 34);

  // Stories: the dimmer behind them, then the story area with every panel. Pages 2 onward
  // and the next-page buttons lie under their level's panel, the close button under the
  // area, so closing the area or hiding a panel takes all of them away.
  gc.StoryImgDim = &picture(root, "StoryImgDim", kCentre, {1280, 720}, false, "dim");
  gc.StoryImgDim->image()->setColor(kDim);
  SceneObject& stories = scene.add("Stories", kCentre);
  stories.setActive(false);
  gc.Stories = &stories;
  constexpr Vec2 kPage{960, 600};
  constexpr Vec3 kNextSpot{400, -240, 0};
  constexpr Vec2 kNextSize{130, 80};
  std::array<SceneObject**, 12> panels = {&gc.Stg1Lv1Story,  &gc.Stg1Lv2Story,  &gc.Stg1Lv3Story,
                                          &gc.Stg1Lv4Story,  &gc.Stg1Lv5Story,  &gc.Stg1Lv6Story,
                                          &gc.Stg1Lv7Story,  &gc.Stg1Lv8Story,  &gc.Stg1Lv9Story,
                                          &gc.Stg1Lv10Story, &gc.Stg1Lv11Story, &gc.Stg1Lv12Story};
  for (size_t i = 0; i < panels.size(); ++i) {
    *panels[i] = &picture(stories, "Stg1Lv" + std::to_string(i + 1) + "Story", {}, kPage, false);
    fillPage(**panels[i], static_cast<int>(i) + 1);
  }

  struct Pages {
    int level;
    SceneObject* panel;
    std::vector<std::pair<const char*, SceneObject**>> pages;
    std::vector<std::tuple<const char*, SceneObject**, const char*>> buttons;
  };
  const Pages multiPage[] = {
      {6,
       gc.Stg1Lv6Story,
       {{"StoryLv6Sec", &gc.StoryLv6Sec}},
       {{"StoryLv6Btn1st", &gc.StoryLv6Btn1st, "Lv6SecAppear"}}},
      {8,
       gc.Stg1Lv8Story,
       {{"StoryLv8Sec", &gc.StoryLv8Sec},
        {"StoryLv8Third", &gc.StoryLv8Third},
        {"StoryLv8Fourth", &gc.StoryLv8Fourth},
        {"StoryLv8Fifth", &gc.StoryLv8Fifth}},
       {{"StoryLv8Btn1st", &gc.StoryLv8Btn1st, "Lv8SecAppear"},
        {"StoryLv8Btn2nd", &gc.StoryLv8Btn2nd, "Lv8ThirdAppear"},
        {"StoryLv8Btn3rd", &gc.StoryLv8Btn3rd, "Lv8FourthAppear"},
        {"StoryLv8Btn4th", &gc.StoryLv8Btn4th, "Lv8FirthAppear"}}},
      {11,
       gc.Stg1Lv11Story,
       {{"StoryLv11Sec", &gc.StoryLv11Sec}, {"StoryLv11Third", &gc.StoryLv11Third}},
       {{"StoryLv11Btn1st", &gc.StoryLv11Btn1st, "Lv11SecAppear"},
        {"StoryLv11Btn2nd", &gc.StoryLv11Btn2nd, "Lv11ThirdAppear"}}},
      {12,
       gc.Stg1Lv12Story,
       {{"StoryLv12Sec", &gc.StoryLv12Sec},
        {"StoryLv12Third", &gc.StoryLv12Third},
        {"StoryLv12Fourth", &gc.StoryLv12Fourth}},
       {{"StoryLv12Btn1st", &gc.StoryLv12Btn1st, "Lv12SecAppear"},
        {"StoryLv12Btn2nd", &gc.StoryLv12Btn2nd, "Lv12ThirdAppear"},
        {"StoryLv12Btn3rd", &gc.StoryLv12Btn3rd, "Lv12FourthAppear"}}},
  };
  for (const Pages& story : multiPage) {
    // Later pages lie over earlier ones; the buttons over all pages.
    for (auto& [name, field] : story.pages) {
      *field = &picture(*story.panel, name, {}, kPage, false);
      fillPage(**field, story.level);
    }
    for (auto& [name, field, operation] : story.buttons)
      *field = &button(*story.panel, name, kNextSpot, kNextSize, "Next", gc, operation, false);
  }
  gc.StoryBtnClose =
      &button(stories, "StoryBtnClose", kNextSpot, kNextSize, "Close", gc, "Closebutton", false);

  // The book: a slot for every page that can be counted, in counting order, each under a
  // cover ("hidestory<i>") that comes off when its page is counted.
  const char* const bookPages[] = {
      "Stg1Lv2Story",   "Stg1Lv3Story",   "Stg1Lv4Story",  "Stg1Lv5Story",  "Stg1Lv6Story",
      "StoryLv6Sec",    "Stg1Lv7Story",   "Stg1Lv8Story",  "StoryLv8Sec",   "StoryLv8Third",
      "StoryLv8Fourth", "StoryLv8Fifth",  "Stg1Lv9Story",  "Stg1Lv10Story", "Stg1Lv11Story",
      "StoryLv11Sec",   "StoryLv11Third", "Stg1Lv12Story", "StoryLv12Sec",  "StoryLv12Third",
      "StoryLv12Fourth"};
  SceneObject& book = picture(root, "PopupBook", kCentre, {1040, 640}, false);
  blockClicks(book);
  gc.PopupBook = &book;
  constexpr int kColumns = 7;
  for (int i = 0; i < 21; ++i) {
    const Vec3 spot{-420.0f + 140.0f * static_cast<float>(i % kColumns),
                    190.0f - 190.0f * static_cast<float>(i / kColumns), 0};
    SceneObject& slot =
        picture(book, "BookPage" + std::to_string(i), spot, {120, 170}, true, bookPages[i]);
    gc.hidestory.push_back(
        &picture(slot, "hidestory" + std::to_string(i), {}, {120, 170}, true, "bookcover"));
  }
  button(book, "BtnClosePopup", {470, 270, 0}, {80, 80}, "X", gc, "ClosePopup");

  // The ending gallery: a picture per level from 2 on, and over them all the last one.
  SceneObject& gallery = picture(root, "EndingImage", kCentre, {1040, 640}, false);
  blockClicks(gallery);
  gc.EndingImage = &gallery;
  std::array<SceneObject**, 11> endings = {&gc.EndImg2,  &gc.EndImg3,  &gc.EndImg4, &gc.EndImg5,
                                           &gc.EndImg6,  &gc.EndImg7,  &gc.EndImg8, &gc.EndImg9,
                                           &gc.EndImg10, &gc.EndImg11, &gc.EndImg12};
  for (size_t i = 0; i < endings.size(); ++i) {
    const Vec3 spot{-400.0f + 160.0f * static_cast<float>(i % 6),
                    120.0f - 260.0f * static_cast<float>(i / 6), 0};
    *endings[i] = &picture(gallery, "EndImg" + std::to_string(i + 2), spot, {150, 220}, false);
  }
  gc.EndImgAll = &picture(gallery, "EndImgAll", {}, {900, 560}, false);
  button(gallery, "BtnCloseEndingImage", {470, 270, 0}, {80, 80}, "X", gc, "CloseEndingImage");

  // Starting the stage again.
  SceneObject& restart = picture(root, "PopupRestart", kCentre, {560, 320}, false);
  restart.addLabel("Start the stage again?");
  blockClicks(restart);
  gc.PopupRestart = &restart;
  button(restart, "BtnClearAllData", {-120, -90, 0}, {180, 80}, "Reset", data, "ClearAllData");
  button(restart, "BtnClosePopupRestart", {120, -90, 0}, {180, 80}, "Cancel", gc,
         "ClosePopupRestart");

  // The tutorial, over everything. Its last button also begins the first story.
  SceneObject& overlay = picture(root, "TutorialAll", kCentre, {1280, 720}, false, "dim");
  overlay.image()->setColor(kDim);
  blockClicks(overlay);
  tutorial.TutorialAll = &overlay;
  std::array<SceneObject**, 4> tutorialPages = {&tutorial.Tutorial1, &tutorial.Tutorial2,
                                                &tutorial.Tutorial3, &tutorial.Tutorial4};
  std::array<SceneObject**, 4> tutorialButtons = {&tutorial.TutorialBtn1, &tutorial.TutorialBtn2,
                                                  &tutorial.TutorialBtn3, &tutorial.TutorialBtn4};
  const char* const nextPage[] = {"LoadTutorial2", "LoadTutorial3", "LoadTutorial4",
                                  "CloseTutorial"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    SceneObject& page = picture(overlay, "Tutorial" + n, {}, {900, 560}, false);
    *tutorialPages[i] = &page;
    *tutorialButtons[i] = &button(page, "TutorialBtn" + n, {360, -220, 0}, {150, 80},
                                  i < 3 ? "Next" : "Start", tutorial, nextPage[i]);
  }
  tutorial.TutorialBtn4->button()->bind(gc, "StoryLv1Start");
}

}  // namespace game
