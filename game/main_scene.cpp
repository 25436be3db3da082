#include "game/main_scene.h"

#include <array>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/companions/AppearDog.h"
#include "game/companions/AppearTree.h"
#include "game/content/text.h"
#include "game/content/words.h"
#include "game/effects/EfRotate.h"
#include "game/effects/SelfFading.h"
#include "game/effects/SparklingEf.h"
#include "game/frontend/BeginStory.h"
#include "game/frontend/CornerControls.h"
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

using hw::Anchor;
using hw::SceneObject;
using hw::Vec2;
using hw::Vec3;

// A story page: its picture and words fade in each time it is shown, under a glow that fades
// away. The words sit left of the middle, leaving the lower right corner to the page's button.
void fillPage(SceneObject& page) {
  const std::string name = page.name();
  SceneObject& art = picture(page, "StoryPicture", {0, 110, 0}, {460, 246}, true,
                             std::string(content::storyPicture(name)));
  art.addBehaviour<StoryImageAppear>();
  SceneObject& title = text(page, "StoryTitle", {-80, -42, 0}, {700, 50},
                            std::string(content::storyTitle(name)), 34);
  title.addBehaviour<StoryTextAppear>();
  SceneObject& words = text(page, "StoryText", {-80, -160, 0}, {700, 180},
                            std::string(content::storyText(name)), 28);
  words.addBehaviour<StoryTextAppear>();
  picture(page, "PageGlow", {0, 110, 0}, {600, 600}, true, "light_burst")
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

  scenery(scene, "background");

  // The stage: one picture per level from 2 on, over the bare stage of levels 0 and 1.
  SceneObject& stage = scene.add("Stage", {640, 380, 0});
  picture(stage, "StageBase", {}, {720, 440}, true, "stage_lv1");
  for (const GameControl::Level& level : GameControl::levels()) {
    if (!level.picture) continue;
    const std::string n = std::to_string(level.number);
    gc.*level.picture = &picture(stage, "Stg1Lv" + n, {}, {720, 440}, false, "stage_lv" + n);
  }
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
  access::control(tree, "Touch the ghost tree, 5 hearts", access::kFleeting + 1);
  picture(tree, "Image", {}, {200, 260}, true, "ghost_tree");
  gc.heartplus5 = &picture(tree, "heartplus5", {0, 160, 0}, {64, 64}, false, "heart");
  caption(*gc.heartplus5, "+5", 30, kWhite);
  tree.addBehaviour<AppearTree>();
  tree.setActive(false);
  gc.GhostTree = &tree;

  SceneObject& dog = scene.add("Dog", {320, 180, 0});
  dog.size = {160, 140};
  dog.addButton().bind(gc, "DogTouch");
  access::control(dog, "Pet the dog, 1 heart", access::kFleeting + 1);
  dog.addBehaviour<AppearDog>();
  picture(dog, "Image", {}, {160, 140}, true, "dog");
  gc.heartplus1 = &picture(dog, "heartplus1", {0, 110, 0}, {64, 64}, false, "heart");
  caption(*gc.heartplus1, "+1", 30, kWhite);
  gc.Dog = &dog;

  // Where everything stands. Hearts land with their centres in x 140-1120, y 80-540, so their
  // boxes reach x 92-1168, y 32-588. The dog (y 180) and the tree (y 240) walk anywhere in
  // x 140-1159 and take x 40-1259, y 110-370; their marks ride up to y 432. So the controls
  // keep to the top band (y above 588), the left edge (x below 92) and the right edge (x past
  // 1168), out of the hearts' reach and above the companions' ground. What does lie in their reach
  // (the way into the first story and the developer's buttons along the bottom) is drawn under
  // them, so a heart that lands on it takes the tap.
  //
  // Draw order, bottom to top: the stage and the companions; what hearts can land on; the
  // hearts; the heads-up; the story dimmer; the upgrade button; the stories; the notices; the
  // popups; the advert's thanks and overlay; the tutorial.

  // The way into the first story, over the middle of the bare stage, for a game left at
  // level 0; BeginStory shows it only while it can do something.
  SceneObject& begin =
      access::control(button(root, "BtnStoryLv1Start", {640, 380, 0}, {320, 96},
                             std::string(words::tr("Begin the story")), gc, "StoryLv1Start", false),
                      "Begin the story", access::kFleeting + 2);
  // The cheat and reset buttons are for developers, along the bottom with their marker (held
  // to the screen's bottom edge); players find them hidden.
  const bool dev = options.developer;
  if (dev)
    text(root, "DeveloperMode", {300, 52, 0}, {240, 40}, "Developer mode", 28, kDeepInk).anchor =
        Anchor::Bottom;
  constexpr Vec2 kCheat{160, kTouchSide};
  access::developerControl(
      button(root, "BtnTempHeartNumAdd", {500, 52, 0}, kCheat, "+100", gc, "TempHeartNumAdd", dev),
      "Developer: 100 hearts")
      .anchor = Anchor::Bottom;
  access::developerControl(
      button(root, "BtnHeartPlus200", {680, 52, 0}, kCheat, "+200", gc, "HeartPlus200", dev),
      "Developer: 200 hearts")
      .anchor = Anchor::Bottom;
  access::developerControl(button(root, "BtnTempClearAllData", {860, 52, 0}, kCheat, "Clear", data,
                                  "TempClearAllData", dev),
                           "Developer: clear the saved game")
      .anchor = Anchor::Bottom;

  buildHeartField(scene);

  // The heads-up. Down the left edge: home, the book and the gallery; across the top the
  // hearts and the level; down the right edge the upgrade button, the advert and the restart.
  // On a screen of another shape than the canvas the heads-up keeps to the screen's edges,
  // clear of its notches and rounded corners: the left column and the hearts to the top left
  // corner, the right column to the top right (the sound toggle goes with it), the restart to
  // the bottom right, the notices to the top and the developer's row to the bottom.
  constexpr float kEdge = kTouchSide;
  access::control(
      iconButton(root, "BtnMoveScene", {46, 672, 0}, "icon_home", gc, "MoveScene", true, kEdge),
      "Back to the title", access::kHeadsUp)
      .anchor = Anchor::TopLeft;
  access::control(
      iconButton(root, "BtnBookClick", {46, 576, 0}, "icon_book", gc, "BookClick", true, kEdge),
      "Open the book", access::kHeadsUp + 1)
      .anchor = Anchor::TopLeft;
  access::control(iconButton(root, "BtnOpenEndingImage", {46, 480, 0}, "icon_gallery", gc,
                             "OpenEndingImage", true, kEdge),
                  "Open the endings", access::kHeadsUp + 2)
      .anchor = Anchor::TopLeft;
  picture(root, "HeartIcon", {132, 664, 0}, {60, 60}, true, "heart").anchor = Anchor::TopLeft;
  gc.heartNumTxt = &text(root, "heartNumTxt", {224, 664, 0}, {120, 60}, "0", 40);
  gc.heartNumTxt->anchor = Anchor::TopLeft;
  gc.stageLvTxt = &text(root, "stageLvTxt", {344, 664, 0}, {110, 60}, "Lv 0", 36);
  gc.stageLvTxt->anchor = Anchor::TopLeft;
  access::control(iconButton(root, "BtnOpenPopupRestart", {1220, 58, 0}, "icon_restart", gc,
                             "OpenPopupRestart", true, kTouchSide),
                  "Start the stage again", access::kHeadsUp + 5)
      .anchor = Anchor::BottomRight;
  RewardAds& ads = buildAdvertButton(scene, gc);
  gc.FreeIcon = &picture(root, "FreeIcon", {1128, 496, 0}, {72, 72}, false, "icon_advert");
  gc.FreeIcon->anchor = Anchor::TopRight;
  buildCornerControls(scene, options);
  // The notices share one place at the top, clear of the story panels and the toggle. Read
  // together, the level reached comes first, then the need for hearts, the stage complete and
  // the advert's thanks.
  constexpr Vec3 kNoticeSpot{640, 646, 0};
  constexpr Vec2 kNoticeSize{440, 136};
  gc.DoneAlarm = &picture(root, "DoneAlarm", kNoticeSpot, kNoticeSize, false, "notice");
  caption(*gc.DoneAlarm, std::string(words::tr("Stage complete!")), 36);
  access::notice(*gc.DoneAlarm, 2).anchor = Anchor::Top;
  // The upgrade button's place, also the completed stage's reset button's. Its middle lies
  // right of the popups' close buttons in their top right corners.
  constexpr Vec3 kUpgradeSpot{1172, 656, 0};
  constexpr Vec2 kUpgradeSize{200, 128};
  gc.ResetDataBtn = &button(root, "ResetDataBtn", kUpgradeSpot, kUpgradeSize,
                            std::string(words::tr("Reset")), gc, "OpenPopupRestart", false);
  access::control(*gc.ResetDataBtn, "Start the stage again", access::kHeadsUp + 3).anchor =
      Anchor::TopRight;

  // Stories: the dimmer, which takes the taps meant for what lies under it, then the upgrade
  // button, which stays usable (and undimmed) during the first story, then the story area
  // with every panel, laid out below the notices and the upgrade button. Pages 2
  // onward and the next-page buttons lie under their level's panel, the close button under the
  // area, so closing the area or hiding a panel takes all of them away.
  gc.StoryImgDim = &backdrop(root, "StoryImgDim", "dim");
  gc.StoryImgDim->image()->setColor(kDim);
  blockClicks(*gc.StoryImgDim);
  gc.BtnUpgrade = &button(root, "BtnUpgrade", kUpgradeSpot, kUpgradeSize,
                          std::string(words::tr("Upgrade")), gc, "Upgrade");
  // What Upgrade takes, level x 100; the label under the button shows the saved cost.
  access::countedControl(*gc.BtnUpgrade, "Upgrade, costs %d heart", "Upgrade, costs %d hearts",
                         access::kHeadsUp + 3,
                         [&gc](const SceneObject&) {
                           return std::to_string(gc.level() * GameControl::kHeartsPerLevel);
                         })
      .anchor = Anchor::TopRight;
  gc.UpgradeHeartNum =
      &text(*gc.BtnUpgrade, "UpgradeHeartNum", {0, -33, 0}, {160, 34}, "0", 28, kWhite);
  SceneObject& stories = scene.add("Stories", {640, 292, 0});
  access::dialog(stories, "The story");
  stories.setActive(false);
  gc.Stories = &stories;
  constexpr Vec2 kPage{960, 550};
  // Right of the words, which wrap to 700 units left of the middle, and below the picture.
  constexpr Vec3 kNextSpot{355, -150, 0};
  constexpr Vec2 kNextSize{150, kTouchSide};
  // Each story's first page is its level's panel; later pages lie over earlier ones, and the
  // next-page buttons over all of its pages.
  for (const GameControl::Story& story : GameControl::stories()) {
    const GameControl::StoryPage& panel = story.panel();
    gc.*panel.object = &picture(stories, panel.name, {}, kPage, false, "popup");
    fillPage(*(gc.*panel.object));
  }
  for (const GameControl::Story& story : GameControl::stories()) {
    SceneObject& panel = *(gc.*story.panel().object);
    for (const GameControl::StoryPage& page : story.pages.subspan(1)) {
      gc.*page.object = &picture(panel, page.name, {}, kPage, false, "popup");
      fillPage(*(gc.*page.object));
    }
    for (const GameControl::StoryPage& page : story.pages) {
      const GameControl::NextPage& next = page.next;
      if (!next.button) continue;
      gc.*next.button =
          &access::control(button(panel, next.name, kNextSpot, kNextSize,
                                  std::string(words::tr("Next")), gc, next.operation, false),
                           "Next page", access::kOnTop);
    }
  }
  gc.StoryBtnClose =
      &access::control(button(stories, "StoryBtnClose", kNextSpot, kNextSize,
                              std::string(words::tr("Close")), gc, "Closebutton", false),
                       "Close the story", access::kOnTop);

  // The notices over the story that comes up under them a second or two later; the need for
  // hearts over the level reached, should the two ever meet.
  gc.txtLvAlarm = &picture(root, "txtLvAlarm", kNoticeSpot, kNoticeSize, false, "notice");
  gc.textLvAlarm = &text(*gc.txtLvAlarm, "textLvAlarm", {}, {380, 110}, "", 28);
  access::notice(*gc.txtLvAlarm, 0).anchor = Anchor::Top;
  gc.TxtNeedMoreHearts =
      &picture(root, "TxtNeedMoreHearts", kNoticeSpot, kNoticeSize, false, "notice");
  caption(*gc.TxtNeedMoreHearts, std::string(words::tr("You need more hearts!")), 28);
  access::notice(*gc.TxtNeedMoreHearts, 1).anchor = Anchor::Top;

  // The book of the pages read, then the gallery of the endings reached.
  buildBook(scene, gc, sounds);
  buildGallery(scene, gc, sounds);

  // Starting the stage again.
  SceneObject& restart = modal(root, "PopupRestart", "RestartPanel", {720, 460}, "popup");
  access::dialog(restart, "Start the stage again?", access::closes(gc, "ClosePopupRestart"));
  text(restart, "RestartTxt", {0, 60, 0}, {600, 120},
       std::string(words::tr("Start the stage again?\nEvery heart and page is cleared.")), 34);
  gc.PopupRestart = &restart;
  access::control(button(restart, "BtnClearAllData", {-120, -90, 0}, {180, kTouchSide},
                         std::string(words::tr("Reset")), data, "ClearAllData"),
                  "Reset, clearing every heart and page", access::kOnTop);
  access::control(button(restart, "BtnClosePopupRestart", {120, -90, 0}, {180, kTouchSide},
                         std::string(words::tr("Cancel")), gc, "ClosePopupRestart"),
                  "Cancel", access::kOnTop);

  // The advert's thanks and the stand-in advert over the game.
  buildAdvertOverlay(scene, ads);

  // The tutorial, over everything. Its last button also begins the first story.
  SceneObject& overlay = backdrop(root, "TutorialAll", "dim");
  access::dialog(overlay, "How to play", access::holds());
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
    picture(page, "TutorialPicture", {0, 118, 0}, {500, 268}, true, "tutorial_" + n);
    text(page, "TutorialTitle", {0, -42, 0}, {760, 50}, std::string(content::tutorialTitle(number)),
         34);
    text(page, "TutorialText", {-70, -165, 0}, {600, 180},
         std::string(content::tutorialText(number)), 28);
    *tutorialPages[i] = &page;
    *tutorialButtons[i] = &access::control(
        button(page, "TutorialBtn" + n, {330, -225, 0}, {160, kTouchSide},
               std::string(i < 3 ? words::tr("Next") : words::trIn("tutorial", "Start")), tutorial,
               nextPage[i]),
        i < 3 ? "Next page" : "Start the game", access::kOnTop);
  }
  tutorial.TutorialBtn4->button()->bind(gc, "StoryLv1Start");

  auto& way = manager.addBehaviour<BeginStory>();
  way.GameC = &gc;
  way.BtnStoryLv1Start = &begin;
  way.TutorialAll = &overlay;
}

}  // namespace game
