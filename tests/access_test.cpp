// What a player without sight of the canvas, or without a pointer, is offered: every control
// named, only what a tap could press, in reading order, dialogs with their words, presses that
// take the tap's own path, announcements batched, the keyboard's focus following the game, the
// calmer and larger looks, and the settings panel keeping to the front end's settings.
#include "game/access/access.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/access/looks.h"
#include "game/content/text.h"
#include "game/content/words.h"
#include "game/scenes.h"
#include "game/session.h"

namespace {

namespace access = game::access;
using hw::SceneObject;

// Simulated time for one frame. The tests move the engine on by this fixed step and read no clock,
// so waiting 0.2 s means running about twelve frames, however long they really take.
constexpr double kFrame = 1.0 / 60;

// Keeps one session over stores in memory, and in `view` what the player was offered after the
// latest frame. The helpers look controls up in that snapshot and not in the engine, so a change
// made to the engine shows in them only after frame() has run.
class AccessTest : public ::testing::Test {
 protected:
  void load(int scene) {
    engine.loadScene(scene);
    frame();
  }
  void frame() {
    engine.runFrame(kFrame);
    view = access::describe(engine);
  }
  void frames(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) frame();
  }
  // Frames until a control of that name is offered; false if none is within `seconds`.
  bool waitFor(const std::string& name, double seconds = 5) {
    // The name is looked for before a frame is run, so a control already on offer costs no time;
    // the lookup after the loop still counts one that came with the very last frame.
    for (double t = 0; t < seconds && !named(name); t += kFrame) frame();
    return named(name) != nullptr;
  }
  // The pointer leads into `view`, which the next frame() replaces. To keep a control across
  // frames, copy it or its id, as the heart and dog tests do. Where several controls share a name,
  // the first in reading order is returned.
  const access::Control* named(const std::string& name) const {
    for (const access::Control& c : view.controls)
      if (c.name == name) return &c;
    return nullptr;
  }
  std::vector<std::string> offered() const {
    std::vector<std::string> out;
    for (const access::Control& c : view.controls) out.push_back(c.name);
    return out;
  }
  // `c` must not be used once frame() has run. A failed assertion here leaves this helper only;
  // the calling test carries on.
  void press(const std::string& name) {
    const access::Control* c = named(name);
    ASSERT_NE(c, nullptr) << name << " is not offered";
    ASSERT_TRUE(access::press(engine, *c));
    frame();
  }
  bool shown(const std::string& name) const { return engine.scene()->findActive(name) != nullptr; }
  // The language is set through a free function and not on the session, so it would outlive the
  // fixture. Putting English back keeps the names later tests look up independent of which test
  // ran before.
  void TearDown() override { game::words::use("en"); }
  // Writes the saved game directly into the store. Call it before load(), so that the scene starts
  // from these values; with `hearts` left out an earlier count is set back to 0.
  void returningPlayer(int level, int hearts = 0) {
    store.setInt("afterTuto", 1);
    store.setInt("Level", level);
    store.setInt("Heart", hearts);
  }

  // The order of these members matters: the session is given both stores and `engine` refers into
  // the session, so the stores must be built first and destroyed last. No first scene is named; a
  // test loads the one it needs.
  hw::MemoryPreferenceStore store;
  hw::MemoryPreferenceStore settings;
  game::Session session{store, {.scenes = {.settings = &settings}, .firstScene = std::nullopt}};
  hw::Engine& engine = session.engine();
  access::View view;
};

// Looks at the built objects and not at the offered view, without running a frame, so what covers
// a button does not matter here. A fresh session for players and one for developers go through
// both scenes, as the developer setting can change which buttons exist.
TEST_F(AccessTest, EveryControlOfBothScenesIsNamedWhereItIsBuilt) {
  for (bool developer : {false, true}) {
    hw::MemoryPreferenceStore s;
    game::Session each{s, {.scenes = {.developer = developer}, .firstScene = std::nullopt}};
    for (int scene : {game::kTitleScene, game::kMainScene}) {
      each.engine().loadScene(scene);
      std::vector<std::string> unnamed;
      each.engine().scene()->root().visit([&](SceneObject& o) {
        const access::Facts* facts = access::factsOf(o);
        // A button without actions needs no name. One with actions fails if it has no facts, if
        // its role is not Control, or if its name is empty and no `detail` stands in for it.
        if (o.button() && !o.button()->actions().empty() &&
            (!facts || facts->role != access::Facts::Role::Control ||
             (facts->name.empty() && !facts->detail)))
          unnamed.push_back(o.name());
      });
      // Comparing with an empty list, not just asking whether it is empty, makes a failure print
      // the names of the objects at fault.
      EXPECT_EQ(unnamed, std::vector<std::string>{}) << "scene " << scene;
    }
  }
}

// The sound toggle is a control like any other: offered in both scenes, named by how it is
// set, not offered while something covers it. A press writes the setting the front end plays
// by (the settings panel shows it too) and nothing else: the whole trace, every colour and
// position write included, is the trace of the same frames without the press.
TEST_F(AccessTest, TheSoundToggleIsOfferedAndAPressOnlyWritesTheSetting) {
  // Flattens an event into one line with its time, kind, name, text and number, so two runs can be
  // compared as plain lists: an extra event, a missing one or one that comes a frame later all
  // make them differ. wantsDetail() asks for the detailed events as well.
  struct Everything : hw::EventSink {
    std::vector<std::string> seen;
    void onEvent(const hw::Event& e) override {
      seen.push_back(std::to_string(e.time) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
                     e.name + " " + e.text + " " + std::to_string(e.number));
    }
    bool wantsDetail() const override { return true; }
  };
  for (int scene : {game::kTitleScene, game::kMainScene}) {
    // Indexed by `pressed`: 0 holds the run left alone, 1 the run with the press.
    std::vector<std::string> traces[2];
    for (bool pressed : {false, true}) {
      // Both runs start from new stores and the same seed, so the press is the one thing that can
      // make their traces differ. The front end's settings get a store of their own, which is
      // where the press must show.
      hw::MemoryPreferenceStore saved, own;
      saved.setInt("afterTuto", 1);
      game::Session played{saved, {.scenes = {.settings = &own}, .seed = 7, .firstScene = scene}};
      Everything all;
      played.engine().addEventSink(&all);
      played.engine().runFrame(kFrame);
      const access::View before = access::describe(played.engine());
      const access::Control* toggle = nullptr;
      for (const access::Control& c : before.controls)
        if (c.name == "Sound on") toggle = &c;
      ASSERT_NE(toggle, nullptr) << "scene " << scene;
      // Compares addresses, not names: the toggle has to be the very last control in the list. The
      // pointer stays good while the engine runs on, because `before` is a local copy that nothing
      // replaces.
      EXPECT_EQ(toggle, &before.controls.back()) << "read after the heads-up";
      if (pressed) {
        ASSERT_TRUE(access::press(played.engine(), *toggle));
      }
      // Half a second of frames, run with or without the press, leaves time for a late side effect
      // to reach the trace.
      for (int i = 0; i < 30; ++i) played.engine().runFrame(kFrame);
      // `all` is declared after `played` and so is destroyed before it; it has to come off the
      // engine while both still exist.
      played.engine().removeEventSink(&all);
      EXPECT_EQ(own.getInt("muted"), pressed ? 1 : 0);
      const access::View after = access::describe(played.engine());
      EXPECT_EQ(after.controls.back().name, pressed ? "Sound off" : "Sound on");
      traces[pressed] = std::move(all.seen);
    }
    EXPECT_EQ(traces[1], traces[0]) << "scene " << scene;
  }

  // The second half uses the fixture's own session. Two controls with similar names are at work:
  // "Sound on" is the toggle in the scene, "Sound: on" with a colon is the row in the settings
  // panel.
  load(game::kTitleScene);
  press("About the game and settings");
  EXPECT_EQ(named("Sound on"), nullptr) << "the popup's backdrop covers it";
  press("Settings");
  press("Sound: on");
  EXPECT_EQ(settings.getInt("muted"), 1);
  press("Close the settings");
  press("Close");
  EXPECT_NE(named("Sound off"), nullptr) << "it follows the settings panel";
}

TEST_F(AccessTest, OnlyWhatATapCouldPressIsOfferedInReadingOrder) {
  load(game::kTitleScene);
  // Comparing the whole list checks three things at once: what is offered, in which order, and
  // that nothing else is.
  EXPECT_EQ(offered(),
            (std::vector<std::string>{"Play", "About the game and settings", "Sound on"}));
  EXPECT_EQ(view.dialog, "");

  press("About the game and settings");
  EXPECT_EQ(view.dialog, "About Heartwood");
  // Compares only as many characters as the info text has, so the dialog may say more after it.
  EXPECT_EQ(view.dialogText.substr(0, game::content::infoText().size()), game::content::infoText());
  EXPECT_EQ(offered().front(), "Settings");
  EXPECT_EQ(named("Play"), nullptr) << "the popup's backdrop covers the title";

  // Level 3 makes the upgrade cost 300, and with 250 hearts it is still expected among the
  // controls: being unable to pay does not take it off the list.
  returningPlayer(3, 250);
  load(game::kMainScene);
  frames(0.2);
  const std::vector<std::string> headsUp = {"Back to the title",
                                            "Open the book",
                                            "Open the endings",
                                            "Upgrade, costs 300 hearts",
                                            "Watch an advert for 50 hearts",
                                            "Start the stage again",
                                            "Sound on"};
  const std::vector<std::string> all = offered();
  // Guards the iterator arithmetic below, which would reach before the start of a list shorter
  // than seven. Only the tail is compared, because the stage may offer controls of its own ahead
  // of the heads-up.
  ASSERT_GE(all.size(), headsUp.size());
  const std::vector<std::string> last(all.end() - static_cast<long>(headsUp.size()), all.end());
  EXPECT_EQ(last, headsUp) << "the heads-up last, left edge then right";
  EXPECT_EQ(view.status, "250 hearts, level 3");
  for (const access::Control& c : view.controls)
    EXPECT_NE(c.name, "Developer: 100 hearts") << "hidden for players";

  press("Open the book");
  EXPECT_EQ(view.dialog, "The book");
  EXPECT_EQ(named("Open the book"), nullptr) << "covered by the book";
  ASSERT_NE(named("Read A Tiny Sapling"), nullptr);
  EXPECT_TRUE(named("Read A Tiny Sapling")->inDialog);
  EXPECT_EQ(view.controls.back().name, "Close the book");
  press("Read A Tiny Sapling");
  EXPECT_EQ(view.dialog, "A page from the book");
  EXPECT_EQ(view.dialogText, std::string(game::content::storyTitle("Stg1Lv1Story")) + "\n" +
                                 std::string(game::content::storyText("Stg1Lv1Story")));
  // The page lies over the book, so the book's own controls are gone from the list too, its close
  // button included.
  EXPECT_EQ(offered(), std::vector<std::string>{"Close the page"});
}

// Names, dialogs and what is said come from the catalogue of the language spoken, counted in
// its own forms; the titles' English above stays the source.
TEST_F(AccessTest, NamesAndAnnouncementsSpeakTheLanguageChosen) {
  // The counts are picked for their plural forms. Russian takes one form for 1, another for 23 (it
  // ends in 3 and is not 13) and a third for 100 and 200; English and German need just one and
  // many.
  struct Case {
    std::string_view code;
    int level;
    int64_t hearts;
    std::string upgrade, status;
  } cases[] = {
      {"en", 1, 1, "Upgrade, costs 100 hearts", "1 heart, level 1"},
      {"de", 3, 250, "Verbessern, kostet 300 Herzen", "250 Herzen, Level 3"},
      {"de", 1, 1, "Verbessern, kostet 100 Herzen", "1 Herz, Level 1"},
      {"ru", 1, 1, "Улучшить, стоит 100 сердец", "1 сердечко, уровень 1"},
      {"ru", 2, 23, "Улучшить, стоит 200 сердец", "23 сердечка, уровень 2"},
  };
  for (const Case& k : cases) {
    // The language is chosen and the saved game overwritten before the scene loads again, so the
    // cases can share one session without the previous one showing through.
    ASSERT_TRUE(game::words::use(k.code));
    returningPlayer(k.level, k.hearts);
    load(game::kMainScene);
    frames(0.2);
    EXPECT_NE(named(k.upgrade), nullptr) << k.code << ": " << ::testing::PrintToString(offered());
    EXPECT_EQ(view.status, k.status);
  }
  ASSERT_TRUE(game::words::use("de"));
  returningPlayer(3, 250);
  load(game::kMainScene);
  frames(0.2);
  press("Buch öffnen");
  EXPECT_EQ(view.dialog, "Das Buch");
  EXPECT_EQ(view.controls.back().name, "Buch schließen");

  load(game::kTitleScene);
  press("Über das Spiel und Einstellungen");
  EXPECT_EQ(view.dialog, "Über Heartwood");
  press("Einstellungen");
  EXPECT_EQ(view.dialog, "Einstellungen");
  frame();
  EXPECT_NE(named("Ton: an"), nullptr) << ::testing::PrintToString(offered());
}

TEST_F(AccessTest, AStoryIsADialogWithTheWordsOfItsPageOnTop) {
  returningPlayer(7, 700);
  store.setInt("HideNum", 4);
  load(game::kMainScene);
  press("Upgrade, costs 700 hearts");
  ASSERT_TRUE(waitFor("Next page", 5));
  EXPECT_EQ(view.dialog, "The story");
  const std::string first = std::string(game::content::storyTitle("Stg1Lv8Story"));
  EXPECT_EQ(view.dialogText.substr(0, first.size()), first);
  press("Next page");
  // The button on the second page has the same name as the first page's, so this wait cannot tell
  // the pages apart. The title compared below does.
  ASSERT_TRUE(waitFor("Next page", 5));
  const std::string second = std::string(game::content::storyTitle("StoryLv8Sec"));
  EXPECT_EQ(view.dialogText.substr(0, second.size()), second) << "only the page on top is read";
  // The upgrade cost 700 at level 7, so at the new level the button would read 800. Looking for
  // the old name would pass even with nothing covering it.
  EXPECT_EQ(named("Upgrade, costs 800 hearts"), nullptr) << "the dimmer covers the upgrade";
}

TEST_F(AccessTest, AHeartIsCaughtThroughTheRayCastAndACompanionOnlyWhileItsButtonIsOn) {
  struct Lines : hw::EventSink {
    std::vector<std::string> logs;
    void onEvent(const hw::Event& e) override {
      if (e.kind == hw::EventKind::Log) logs.push_back(e.text);
    }
  } lines;
  engine.addEventSink(&lines);
  returningPlayer(1);
  load(game::kMainScene);
  ASSERT_TRUE(waitFor("Catch the heart", 2));
  // A copy, because the frames below replace `view`. It is also used after the catch, as a control
  // that is out of date, to show that pressing it is refused.
  const access::Control heart = *named("Catch the heart");
  EXPECT_EQ(heart.kind, access::Control::Kind::Heart);
  access::Focus focus;
  focus.set(view, heart.id);
  ASSERT_TRUE(focus.press(engine, view));
  frame();
  EXPECT_EQ(store.getInt("Heart"), 10);
  // The full list in order: the hit, then the save, then the gain. An extra or missing log line
  // fails as well.
  EXPECT_EQ(lines.logs, (std::vector<std::string>{"Hit! : heart", "save heart : 10", "heart +10"}))
      << "as a tap on it writes";
  EXPECT_FALSE(access::press(engine, heart)) << "a caught heart is offered no more";
  EXPECT_EQ(named("Catch the heart"), nullptr);
  focus.follow(view);
  EXPECT_EQ(focus.current(view), nullptr) << "with no other heart, a late key presses nothing";
  for (int i = 0; i < 3; ++i) {
    frame();
    focus.follow(view);
  }
  EXPECT_EQ(focus.current(view), nullptr) << "nor a key some frames later, until the next Tab";
  // With no focus held, a step forward lands on the first control instead of going on from where
  // the caught heart stood.
  focus.step(view, +1);
  EXPECT_EQ(focus.current(view), &view.controls.front());

  // The dog's button is on only while it is fully shown.
  SceneObject* dog = engine.scene()->find("Dog");
  // Runs on while button and view disagree, that is, the button is on but not offered, or off but
  // still offered. It stops at the first frame where they agree; from there the next loop demands
  // agreement frame by frame until the button is on.
  for (double t = 0;
       t < 30 && (dog->button()->enabled() == (named("Pet the dog, 1 heart") == nullptr));
       t += kFrame)
    frame();
  for (double t = 0; t < 30; t += kFrame) {
    frame();
    ASSERT_EQ(dog->button()->enabled(), named("Pet the dog, 1 heart") != nullptr) << "at " << t;
    if (dog->button()->enabled()) break;
  }
  ASSERT_TRUE(dog->button()->enabled());
  press("Pet the dog, 1 heart");
  frame();
  // 10 from the heart caught above and 1 from the dog.
  EXPECT_EQ(store.getInt("Heart"), 11);
  engine.removeEventSink(&lines);
}

// The dog comes and goes; while it is away its button is off. A key held on it must not wander
// to another control meanwhile (the first one leaves the stage for the title).
TEST_F(AccessTest, TheFocusWaitsOnTheDogWhileItIsAwayAndIsOnItAgainWhenItComesBack) {
  returningPlayer(1);
  load(game::kMainScene);
  const std::string pet = "Pet the dog, 1 heart";
  ASSERT_TRUE(waitFor(pet, 30));
  access::Focus focus;
  focus.follow(view);
  focus.set(view, named(pet)->id);
  // Keeps the id and not the pointer, which the next frame makes useless. The id is what proves at
  // the end that the focus is on the same control again, and not on another with the same name.
  const uint64_t dog = named(pet)->id;
  double t = 0;
  // `t` runs on through both loops: the dog has until 30 s to leave and until 60 s, counted from
  // the same start, to come back.
  for (; t < 30 && named(pet); t += kFrame) {
    frame();
    focus.follow(view);
  }
  ASSERT_EQ(named(pet), nullptr) << "the dog goes away";
  EXPECT_EQ(focus.current(view), nullptr) << "nothing else has the focus";
  EXPECT_FALSE(focus.press(engine, view)) << "a key presses nothing";
  for (; t < 60 && !named(pet); t += kFrame) {
    frame();
    focus.follow(view);
    if (!named(pet)) {
      ASSERT_EQ(focus.current(view), nullptr) << "at " << t;
    }
  }
  ASSERT_NE(named(pet), nullptr) << "the dog comes back";
  ASSERT_NE(focus.current(view), nullptr);
  EXPECT_EQ(focus.current(view)->id, dog) << "and has the focus again";
  // A control that is hidden, not just off, hands the focus on as before.
  engine.scene()->find("Dog")->setActive(false);
  // Now the object itself is inactive, where before just its button was off. The focus no longer
  // waits and goes to the first control.
  frame();
  focus.follow(view);
  ASSERT_NE(focus.current(view), nullptr);
  EXPECT_EQ(focus.current(view)->id, view.controls.front().id);
}

// Runs no frames: the view is filled in by hand and the time passed as a number, so the waiting
// can be checked to a tenth of a second. The first update says nothing and sets what later ones
// are compared with.
TEST_F(AccessTest, AnnouncementsSayPagesAtOnceTheLevelAtOnceAndQuickHeartsOnce) {
  access::Announcer say;
  access::View v;
  v.level = 1;
  v.hearts = 0;
  v.status = "0 hearts, level 1";
  EXPECT_EQ(say.update(v, 0), std::vector<std::string>{}) << "the scene opens without a word";

  struct Step {
    double at;
    int64_t hearts, level;
    std::string page;
    std::vector<std::string> said;
  };
  // Hearts last change at 2.0, so at 3.4 it has been quiet for 1.4 s and nothing is said; at 3.5
  // the 1.5 s are full and three gains come out as one line. At 6.0 the page and the new level are
  // said without a wait, page first. An unchanged page is not repeated at 6.1, and its closing at
  // 7.0 is silent.
  const Step steps[] = {
      {1.0, 10, 1, "", {}},
      {1.5, 20, 1, "", {}},
      {2.0, 30, 1, "", {}},
      {3.4, 30, 1, "", {}},
      {3.5, 30, 1, "", {"30 hearts, level 1"}},  // once quiet for 1.5 s
      {5.5, 30, 1, "", {}},
      {6.0, 0, 2, "A Path Appears\nwords", {"A Path Appears\nwords", "0 hearts, level 2"}},
      {6.1, 0, 2, "A Path Appears\nwords", {}},
      {7.0, 0, 2, "", {}},
  };
  for (const Step& s : steps) {
    v.hearts = s.hearts;
    v.level = s.level;
    // The announcer is handed the finished sentence and is expected to say it as it stands.
    v.status = std::to_string(s.hearts) + " hearts, level " + std::to_string(s.level);
    v.dialogText = s.page;
    EXPECT_EQ(say.update(v, s.at), s.said) << "at " << s.at;
  }
}

TEST_F(AccessTest, TheFocusStepsRoundAndFollowsDialogsInAndBack) {
  load(game::kTitleScene);
  access::Focus focus;
  focus.follow(view);
  EXPECT_EQ(focus.current(view), nullptr) << "no focus before a key";
  // Stepping back with no focus starts at the last control, and stepping on from there wraps to
  // the first.
  focus.step(view, -1);
  EXPECT_EQ(focus.current(view)->name, "Sound on") << "back from the start";
  focus.step(view, +1);
  EXPECT_EQ(focus.current(view)->name, "Play") << "round the end";
  // One step on from "Play" is the button that opens the info popup, so the press goes through the
  // focus and not through the fixture's helper.
  focus.step(view, +1);
  ASSERT_TRUE(focus.press(engine, view));
  frame();
  EXPECT_TRUE(focus.follow(view));
  EXPECT_EQ(focus.current(view)->name, "Settings") << "the dialog takes it in";
  ASSERT_TRUE(focus.press(engine, view));
  frame();
  focus.follow(view);
  EXPECT_EQ(view.dialog, "Settings");
  EXPECT_EQ(focus.current(view)->name, "Sound: on");
  // Two dialogs are open, one over the other. Going back closes them one at a time, and the focus
  // has to return at each level to the control that opened the dialog: first "Settings", then the
  // title's own button.
  session.back();
  frame();
  focus.follow(view);
  EXPECT_EQ(focus.current(view)->name, "Settings") << "the panel gives it back";
  session.back();
  frame();
  focus.follow(view);
  EXPECT_EQ(focus.current(view)->name, "About the game and settings");
}

// The window's keyboard looks only at which dialog lies open until a key is used, and from
// then on its focus goes wherever a focus shown every frame's whole view goes.
TEST_F(AccessTest, TheWindowsKeyboardWatchesTheDialogsAloneUntilAKeyAndThenFollowsAsEver) {
  load(game::kTitleScene);
  access::KeyboardAccess keys(engine);
  access::Focus everyFrame;
  // The order counts: frame() refreshes `view`, then both focuses follow it, then they are
  // compared by id, with 0 for none. openDialog() must also name the same dialog as the full
  // description, since the keyboard relies on it before a key is used.
  auto step = [&] {
    frame();
    keys.afterFrame();
    everyFrame.follow(view);
    EXPECT_EQ(access::openDialog(engine), view.dialog);
    const access::Control* mine = keys.focused();
    const access::Control* theirs = everyFrame.current(view);
    EXPECT_EQ(mine ? mine->id : 0, theirs ? theirs->id : 0)
        << (mine ? mine->name : "nothing") << " against " << (theirs ? theirs->name : "nothing");
  };
  // Does not use the fixture's press(), which would run a frame that the keyboard and the other
  // focus never got to follow.
  auto click = [&](const std::string& name) {
    const access::Control* c = named(name);
    ASSERT_NE(c, nullptr) << name << " is not offered";
    ASSERT_TRUE(access::press(engine, *c));
    step();
  };
  step();
  // Before any key: the info popup, and the settings over it.
  click("About the game and settings");
  click("Settings");
  EXPECT_EQ(keys.focused(), nullptr) << "no focus before a key";
  EXPECT_EQ(keys.view().controls.size(), view.controls.size()) << "described when asked";
  // A key in the settings; then the popup under them, where the focus moves on to Close.
  const auto tab = [&] {
    // Both focuses make the same move before the frame, so any difference after it comes from how
    // they follow.
    keys.next();
    everyFrame.step(view, +1);
    step();
  };
  tab();
  session.back();
  step();
  ASSERT_EQ(view.dialog, "About Heartwood");
  tab();
  ASSERT_NE(keys.focused(), nullptr);
  EXPECT_EQ(keys.focused()->name, "Close");
  // The settings open again over the popup, and closing them gives the focus back to Close.
  click("Settings");
  // The panel was opened by a press on "Settings" while the focus lay on "Close". What comes back
  // is the place the focus had, not the button that was pressed.
  session.back();
  step();
  ASSERT_NE(keys.focused(), nullptr);
  EXPECT_EQ(keys.focused()->name, "Close");
}

TEST_F(AccessTest, TheSettingsPanelWritesTheFrontEndsSettingsOnly) {
  load(game::kTitleScene);
  press("About the game and settings");
  press("Settings");
  EXPECT_EQ(offered(), (std::vector<std::string>{"Sound: on", "Reduced motion: off",
                                                 "Larger text: off", "Close the settings"}));
  // A press changes the label, so the list is read again afterwards: same controls, same order,
  // new states.
  press("Sound: on");
  press("Reduced motion: off");
  press("Larger text: off");
  EXPECT_EQ(offered(), (std::vector<std::string>{"Sound: off", "Reduced motion: on",
                                                 "Larger text: on", "Close the settings"}));
  for (std::string_view key :
       {game::kMutedSetting, game::kReducedMotionSetting, game::kLargerTextSetting}) {
    EXPECT_EQ(settings.getInt(key), 1) << key;
    // A key that was never written reads as 0, so this shows that the panel left the saved game's
    // store alone.
    EXPECT_EQ(store.getInt(key), 0) << key << " stays out of the saved game";
  }
  // Written straight to the store, past the panel. One frame has to be enough for the open panel
  // to show the new state.
  settings.setInt(game::kMutedSetting, 0);  // the front end's own toggle
  frame();
  EXPECT_NE(named("Sound: on"), nullptr) << "the open panel follows";
}

TEST(Looks, CalmAndLargerChangeOnlyWhatTheyShould) {
  auto item = [](std::string sprite, float size, float rot, float alpha) {
    hw::DrawItem d;
    d.sprite = std::move(sprite);
    d.size = {size, size};
    d.rotationDegrees = rot;
    d.color.a = alpha;
    return d;
  };
  hw::DrawItem words;
  words.kind = hw::DrawItem::Kind::Text;
  words.fontSize = 24;
  // The checks below go by position: 0 a tilted light, 1 the same sprite upright, 2 a sparkle, 3 a
  // heart, 4 words. The two lights differ in rotation, size and alpha, and reduced motion must
  // change the first but leave the second as it is.
  const std::vector<hw::DrawItem> drawn = {
      item("light_burst", 520, -70, 0.8f), item("light_burst", 600, 0, 0.5f),
      item("sparkle", 48, 0, 0.2f), item("heart", 96, 10, 1), words};
  struct Case {
    game::Looks looks;
    float lightSize, lightRot, lightAlpha, glowAlpha, sparkleAlpha, heartRot, fontSize;
  };
  // Default looks change nothing. Reduced motion takes the tilted light from 520 to 420, its
  // rotation from -70 to 0 and its alpha from 0.8 to 0.48, and lifts the sparkle from 0.2 to 0.7;
  // the heart keeps its tilt of 10. Larger text touches the font size alone.
  const Case cases[] = {
      {{}, 520, -70, 0.8f, 0.5f, 0.2f, 10, 24},
      {{.reducedMotion = true}, 420, 0, 0.48f, 0.5f, 0.7f, 10, 24},
      {{.largerText = true}, 520, -70, 0.8f, 0.5f, 0.2f, 10, 24 * game::kLargerText},
  };
  // A page's block of words grows downwards, clear of its title above.
  hw::DrawItem page = words;
  page.text = std::string(160, 'w');
  page.size = {700, 120};
  std::vector<hw::DrawItem> larger = {page};
  game::applyLooks(larger, {.largerText = true});
  // Asks for a clear shift downwards and pins no exact position.
  EXPECT_LT(larger[0].position.y, -10);
  for (const Case& c : cases) {
    // applyLooks() changes the list in place, so each case works on its own copy of what was
    // drawn.
    std::vector<hw::DrawItem> items = drawn;
    game::applyLooks(items, c.looks);
    EXPECT_EQ(items[0].size.x, c.lightSize);
    EXPECT_EQ(items[0].rotationDegrees, c.lightRot);
    // Alphas and the font size are compared with a small tolerance, as a calculated float may miss
    // 0.48 by its last digit; sizes and rotations must match exactly.
    EXPECT_FLOAT_EQ(items[0].color.a, c.lightAlpha);
    EXPECT_FLOAT_EQ(items[1].color.a, c.glowAlpha) << "the page's glow only fades";
    EXPECT_FLOAT_EQ(items[2].color.a, c.sparkleAlpha);
    EXPECT_EQ(items[3].rotationDegrees, c.heartRot) << "nothing else is touched";
    EXPECT_FLOAT_EQ(items[4].fontSize, c.fontSize);
  }
}

}  // namespace
