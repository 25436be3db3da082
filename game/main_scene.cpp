#include "game/main_scene.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "game/companions/AppearDog.h"
#include "game/companions/AppearTree.h"
#include "game/content/text.h"
#include "game/effects/EfRotate.h"
#include "game/effects/SelfFading.h"
#include "game/effects/SparklingEf.h"
#include "game/frontend/Tutorial.h"
#include "game/heart_field.h"
#include "game/popups.h"
#include "game/scene_kit.h"
#include "game/scenes.h"
#include "game/services/Data.h"
#include "game/services/SoundManager.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {

using hw::SceneObject;
using hw::Vec2;
using hw::Vec3;

// A story page: its picture and words fade in each time it is shown, under a glow that fades
// away.
void fillPage(SceneObject& page, int level) {
  const std::string name = page.name();
  SceneObject& art = picture(page, "StoryPicture", {0, 90, 0}, {560, 300}, true,
                             "story_lv" + std::to_string(level));
  art.addBehaviour<StoryImageAppear>();
  SceneObject& title =
      text(page, "StoryTitle", {0, -95, 0}, {760, 50}, std::string(content::storyTitle(name)), 34);
  title.addBehaviour<StoryTextAppear>();
  SceneObject& words =
      text(page, "StoryText", {0, -175, 0}, {760, 110}, std::string(content::storyText(name)), 26);
  words.addBehaviour<StoryTextAppear>();
  picture(page, "PageGlow", {0, 90, 0}, {600, 600}, true, "light_burst")
      .addBehaviour<ImageDissapear>();
}

}  // namespace

void buildMainScene(hw::Scene& scene, const SceneOptions& options) {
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
    light.addImage().sprite = "light_burst";
    light.addBehaviour<EfRotate>();
    return &light;
  };
  gc.efRotateLight = lightTemplate("efRotateLight");
  gc.efRotate = lightTemplate("efRotate");

  picture(root, "Background", kCentre, {1280, 720}, true, "background");

  // The stage: one picture per level from 2 on, over the bare stage of levels 0 and 1.
  SceneObject& stage = scene.add("Stage", {640, 380, 0});
  picture(stage, "StageBase", {}, {720, 440}, true, "stage_lv1");
  std::array<SceneObject**, 11> levelPictures = {
      &gc.Stg1Lv2, &gc.Stg1Lv3, &gc.Stg1Lv4,  &gc.Stg1Lv5,  &gc.Stg1Lv6, &gc.Stg1Lv7,
      &gc.Stg1Lv8, &gc.Stg1Lv9, &gc.Stg1Lv10, &gc.Stg1Lv11, &gc.Stg1Lv12};
  for (size_t i = 0; i < levelPictures.size(); ++i)
    *levelPictures[i] = &picture(stage, "Stg1Lv" + std::to_string(i + 2), {}, {720, 440}, false,
                                 "stage_lv" + std::to_string(i + 2));
  gc.efRotateObj = &scene.add("efRotateObj", {640, 380, 0});
  // Sparkles that twinkle round the stage for as long as the scene runs.
  constexpr Vec3 kSparkles[] = {
      {-300, 170, 0}, {280, 190, 0}, {-220, -60, 0}, {330, -20, 0}, {40, 215, 0}};
  for (Vec3 spot : kSparkles)
    picture(stage, "Sparkle", spot, {48, 48}, true, "sparkle").addBehaviour<SparklingEf>();

  // The companions: a button on the object itself, the picture in the child "Image", and the
  // heart mark riding along.
  SceneObject& tree = scene.add("GhostTree", {980, 240, 0});
  tree.size = {200, 260};
  tree.addButton().bind(gc, "TreeTouch");
  picture(tree, "Image", {}, {200, 260}, true, "ghost_tree");
  gc.heartplus5 = &picture(tree, "heartplus5", {0, 160, 0}, {64, 64}, false, "heart");
  caption(*gc.heartplus5, "+5", 30, kWhite);
  tree.addBehaviour<AppearTree>();
  tree.setActive(false);
  gc.GhostTree = &tree;

  SceneObject& dog = scene.add("Dog", {320, 220, 0});
  dog.size = {160, 140};
  dog.addButton().bind(gc, "DogTouch");
  dog.addBehaviour<AppearDog>();
  picture(dog, "Image", {}, {160, 140}, true, "dog");
  gc.heartplus1 = &picture(dog, "heartplus1", {0, 110, 0}, {64, 64}, false, "heart");
  caption(*gc.heartplus1, "+1", 30, kWhite);
  gc.Dog = &dog;

  // Hearts float up over the stage and under everything else.
  buildHeartField(scene);

  // Heads-up: hearts, level, and the controls around the edges.
  picture(root, "HeartIcon", {170, 670, 0}, {64, 64}, true, "heart");
  gc.heartNumTxt = &text(root, "heartNumTxt", {270, 680, 0}, {160, 60}, "0", 40);
  gc.stageLvTxt = &text(root, "stageLvTxt", {640, 680, 0}, {220, 60}, "Lv 0", 40);
  iconButton(root, "BtnMoveScene", {64, 656, 0}, "icon_home", gc, "MoveScene");
  iconButton(root, "BtnOpenPopupRestart", {1216, 656, 0}, "icon_restart", gc, "OpenPopupRestart");
  // The cheat and reset buttons are for developers; players find them hidden.
  const bool dev = options.developer;
  button(root, "BtnTempClearAllData", {1190, 550, 0}, {160, 72}, "Clear", data, "TempClearAllData",
         dev);
  button(root, "BtnHeartPlus200", {90, 440, 0}, {160, 72}, "+200", gc, "HeartPlus200", dev);
  button(root, "BtnTempHeartNumAdd", {90, 530, 0}, {160, 72}, "+100", gc, "TempHeartNumAdd", dev);
  if (dev) text(root, "DeveloperMode", {640, 630, 0}, {300, 30}, "Developer mode", 20);
  iconButton(root, "BtnBookClick", {64, 64, 0}, "icon_book", gc, "BookClick");
  iconButton(root, "BtnOpenEndingImage", {176, 64, 0}, "icon_gallery", gc, "OpenEndingImage");
  // For a game whose tutorial was left before its end; later presses do nothing.
  iconButton(root, "BtnStoryLv1Start", {288, 64, 0}, "icon_play", gc, "StoryLv1Start");

  gc.BtnUpgrade = &button(root, "BtnUpgrade", {1130, 90, 0}, {220, 110}, "Upgrade", gc, "Upgrade");
  gc.UpgradeHeartNum = &text(*gc.BtnUpgrade, "UpgradeHeartNum", {0, -32, 0}, {160, 40}, "0", 24);
  gc.ResetDataBtn = &button(root, "ResetDataBtn", {1130, 90, 0}, {220, 110}, "Reset", gc,
                            "OpenPopupRestart", false);
  gc.FreeIcon = &picture(root, "FreeIcon", {940, 170, 0}, {72, 72}, false, "icon_advert");
  gc.TxtNeedMoreHearts =
      &text(root, "TxtNeedMoreHearts", {1100, 200, 0}, {320, 50}, "You need more hearts!", 26);
  gc.TxtNeedMoreHearts->setActive(false);
  gc.DoneAlarm = &picture(root, "DoneAlarm", {640, 610, 0}, {520, 100}, false, "notice");
  caption(*gc.DoneAlarm, "Stage complete!", 36);
  gc.txtLvAlarm = &picture(root, "txtLvAlarm", {640, 540, 0}, {560, 140}, false, "notice");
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
    *panels[i] =
        &picture(stories, "Stg1Lv" + std::to_string(i + 1) + "Story", {}, kPage, false, "popup");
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
      *field = &picture(*story.panel, name, {}, kPage, false, "popup");
      fillPage(**field, story.level);
    }
    for (auto& [name, field, operation] : story.buttons)
      *field = &button(*story.panel, name, kNextSpot, kNextSize, "Next", gc, operation, false);
  }
  gc.StoryBtnClose =
      &button(stories, "StoryBtnClose", kNextSpot, kNextSize, "Close", gc, "Closebutton", false);

  // The book of the pages read, then the gallery of the endings reached.
  buildBook(scene, gc, sounds);
  buildGallery(scene, gc, sounds);

  // Starting the stage again.
  SceneObject& restart = modal(root, "PopupRestart", "RestartPanel", {720, 460}, "popup");
  text(restart, "RestartTxt", {0, 60, 0}, {600, 120},
       "Start the stage again?\nEvery heart and page is cleared.", 34);
  gc.PopupRestart = &restart;
  button(restart, "BtnClearAllData", {-120, -90, 0}, {180, 80}, "Reset", data, "ClearAllData");
  button(restart, "BtnClosePopupRestart", {120, -90, 0}, {180, 80}, "Cancel", gc,
         "ClosePopupRestart");

  // The rewarded advert: its button, its notice and the stand-in advert over the game.
  buildAdvert(scene, gc);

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
    const int number = static_cast<int>(i) + 1;
    SceneObject& page = picture(overlay, "Tutorial" + n, {}, {900, 560}, false, "popup");
    picture(page, "TutorialPicture", {0, 100, 0}, {560, 300}, true, "tutorial_" + n);
    text(page, "TutorialTitle", {0, -80, 0}, {760, 50}, std::string(content::tutorialTitle(number)),
         34);
    text(page, "TutorialText", {-70, -170, 0}, {600, 110},
         std::string(content::tutorialText(number)), 24);
    *tutorialPages[i] = &page;
    *tutorialButtons[i] = &button(page, "TutorialBtn" + n, {330, -225, 0}, {160, 80},
                                  i < 3 ? "Next" : "Start", tutorial, nextPage[i]);
  }
  tutorial.TutorialBtn4->button()->bind(gc, "StoryLv1Start");
}

}  // namespace game
