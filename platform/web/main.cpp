// The game in a browser page. The page's script owns the loop, the canvas, the pointer and the
// speakers; this side starts the game through a `game::Session` and answers the few calls
// below. Every call runs on the page's one thread, between two of its animation frames.
//   input    the page's touches and mouse (the first finger down, or the mouse), in screen
//            pixels by hw_pointer_at (or canvas units by hw_pointer)
//   screen   the page fills the window: hw_view tells the game the window's size and safe-area
//            insets and hands back the view (engine/view.h): where the canvas goes, turned a
//            quarter turn on an upright screen, and how far the heads-up moves to the edges
//   drawing  hw_frame hands the draw list to the page as numbers in memory (draw_wire.h), which
//            it draws on a 2D canvas through the view's matrix: texts set in lines here
//            (engine/text_setting.h) from the widths the page's canvas measures
//            (Module.measureText), pictures with the raster step to draw them from
//   sound    the game names each clip (Module.onSound); the page plays hw_clip's samples,
//            made by our own code, through Web Audio once a tap allows it, muted while the
//            page's "muted" setting says so (the game's sound toggle writes it)
//   storage  localStorage (local_store.h); while the browser refuses it, the game keeps the
//            values in memory and tries them again (hw_save). The page's menu, opened by the
//            game's button (Module.onSaveMenu), takes the saved game along as a code
//            (hw_export, hw_read_code, hw_import), and once the game has
//            saved something (Module.onPlayed) the page asks the browser to keep its storage
//   back     the browser's back button and a phone's back gesture: while hw_wants_back the
//            page keeps a history entry of its own, and going back from it calls hw_back
//   access   an accessible layer over the canvas (shell/access.js) built from hw_access: the
//            offered controls with their names, the open dialog and its words, the heads-up,
//            and what to announce; Tab, Enter, Space and Esc come through it
//   missing  real adverts (the game's stand-in plays instead); full screen outside the
//            installed app
//
//   hw_start(seed, dev)     builds the game, scene 0 first, in developer mode when dev is 1;
//                           1 if progress is being kept
//   hw_frame(seconds)       runs one frame and returns the address of what to draw (numbers
//                           as in draw_wire.h)
//   hw_names(from)          the draw list's names from that index on, each ended by RS
//   hw_pointer(action,x,y)  0 down, 1 up, 2 move, at a canvas point; applied in the next frame
//   hw_pointer_at(a, x, y)  the same at a screen point, mapped through the view
//   hw_view(w, h, l, t, r, b, turn)  the window in CSS pixels and its insets (left, top, right,
//                           bottom); turn 1 lets an upright window turn the canvas. Returns the
//                           view as JSON: m (canvas to screen: a b c d e f), scale, turned,
//                           visible and safe (left bottom right top, canvas units), topRight
//                           (the shift of what keeps to the top right corner)
//   hw_pixel_ratio(r)       device pixels a CSS pixel, for the rasters pictures are drawn from
//   hw_picture_size(name, w, h)  a picture's own size in pixels, as the page loaded it
//   hw_place(name)          "left top width height" in screen pixels where the first active
//                           object of that name is drawn, or ""
//   hw_controls()           every control that takes taps now, where it is drawn: name, left,
//                           top, width, height in screen pixels (records as in wire.h)
//   hw_clip(name, rate)     makes a sound clip; its samples are then at hw_clip_samples()
//   hw_objects(name)        where the objects of that name are, for the page's test query
//   hw_text(name)           "=" and the label of the first object of that name, or ""
//   hw_save()               tries again every value the browser has refused so far
//   hw_back()               the back action (game/session.h); 1 if back is still the game's
//   hw_wants_back()         1 while back is the game's: past the title, or over a popup on it
//   hw_replay(), hw_trace() in developer mode, what was played so far as a runner script and
//                           its trace (page_record.h); "" otherwise
//   hw_export()             the saved game as code US description US file text
//                           (game/services/save_code.h)
//   hw_read_code(text)      what a code or a save file's text holds: "1" US description, or
//                           "0" US what is wrong with it, in a sentence for the player
//   hw_import(text)         puts the code's five values in place of the saved game's and
//                           starts the game again from the title; 1 if done, 2 if the game
//                           holds them but the browser refused them (storage keeps the saved
//                           game as it was, all five wait together), 0 for a bad code
//                           (nothing changed)
//   hw_access()             the accessible view after the last frame (wire.h), or "" when it is
//                           as the last call gave it (compared before it is written out)
//   hw_announce()           what to say since the last call, lines ended by RS, or ""
//   hw_press(id)            presses an offered control, as a tap on it would; 1 if it was
//   hw_focus(id)            the page's focus is on that control now
//   hw_system_motion(on)    the browser asks for reduced motion (prefers-reduced-motion)
//   hw_speak(chosen, tags)  speaks the player's choice `chosen` where the game knows it, else
//                           the first of the browser's language tags (each ended by RS) it
//                           speaks (words::fromLocales), else English; returns the code spoken.
//                           Before hw_start, the game is built in it
//
// The page hears from the game through Module.onSound(clip), Module.onSaving(saving),
// Module.onPlayed(), once, at the first value the game saves in a visit,
// Module.onLanguage(code), when the player chooses a language in the game,
// Module.onSetting(key, value), a setting the game changed (its sound toggle, its settings
// panel), and Module.onSaveMenu(), when the player presses the game's saved-game button.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/access/access.h"
#include "game/access/looks.h"
#include "game/content/words.h"
#include "game/services/save_code.h"
#include "game/session.h"
#include "platform/common/synth.h"
#include "platform/web/draw_wire.h"
#include "platform/web/local_store.h"
#include "platform/web/page_record.h"
#include "platform/web/wire.h"

namespace {

EM_JS(void, js_play, (const char* clip), {
  if (Module["onSound"]) Module["onSound"](UTF8ToString(clip));
});

EM_JS(void, js_saving, (int saving), {
  if (Module["onSaving"]) Module["onSaving"](saving > 0, Module["storageError"] || "");
});

EM_JS(void, js_language, (const char* code), {
  if (Module["onLanguage"]) Module["onLanguage"](UTF8ToString(code));
});

EM_JS(void, js_played, (), {
  if (Module["onPlayed"]) Module["onPlayed"]();
});

// The browser's store, telling the page once that the game has saved something: the player
// has played, and there is progress worth asking the browser to keep.
class PlayedStore : public hw::PreferenceStore {
 public:
  explicit PlayedStore(hw::web::LocalStore& store) : store_(store) {}
  int32_t getInt(std::string_view key) const override { return store_.getInt(key); }
  void setInt(std::string_view key, int32_t value) override {
    store_.setInt(key, value);
    if (told_) return;
    told_ = true;
    js_played();
  }
  void setInts(const Values& values) override {
    store_.setInts(values);
    if (told_) return;
    told_ = true;
    js_played();
  }

 private:
  hw::web::LocalStore& store_;
  bool told_ = false;
};

// The page's own settings, in localStorage under "heartwood-page.<key>" as "1" or "0" (the
// sound's "muted" among them); a browser that refuses them keeps them for the visit. The game
// is their one writer; the page reads "muted" back as it plays.
// clang-format off
EM_JS(int, js_setting, (const char* key), {
  try {
    return localStorage.getItem('heartwood-page.' + UTF8ToString(key)) == '1' ? 1 : 0;
  } catch (e) {
    return -1;
  }
});

EM_JS(void, js_set_setting, (const char* key, int value), {
  const name = UTF8ToString(key);
  try {
    localStorage.setItem('heartwood-page.' + name, value ? '1' : '0');
  } catch (e) {
  }
  if (Module["onSetting"]) Module["onSetting"](name, value);
});

EM_JS(void, js_open_save_menu, (), {
  if (Module["onSaveMenu"]) Module["onSaveMenu"]();
});
// clang-format on

class PageSettings : public hw::PreferenceStore {
 public:
  int32_t getInt(std::string_view key) const override {
    const std::string k(key);
    if (auto it = kept_.find(k); it != kept_.end()) return it->second;
    const int stored = js_setting(k.c_str());
    return kept_[k] = stored < 0 ? 0 : stored;
  }
  void setInt(std::string_view key, int32_t value) override {
    const std::string k(key);
    kept_[k] = value;
    js_set_setting(k.c_str(), value);
  }

 private:
  mutable std::map<std::string, int32_t, std::less<>> kept_;  // read once, then as written
};

// The page's saved-game menu: its dialog and text field are the page's own.
class PageSaveMenu : public game::SaveMenu {
 public:
  void open() override { js_open_save_menu(); }
};
PageSaveMenu pageMenu;

// The page's fonts, measured by its canvas: Module.measureText(text, size) is the width of one
// line set at `size` px in the page's font, which the page draws in canvas units (the page
// keeps what it measured; the draw wire keeps the texts set). Texts are set here, and the page
// only paints the lines.
EM_JS(double, js_measure, (const char* text, double size),
      { return Module["measureText"] ? Module["measureText"](UTF8ToString(text), size) : 0; });

class PageFonts : public hw::FontMetrics {
 public:
  // The page draws its lines this many sizes apart.
  static constexpr double kLineStep = 1.2;

  double width(std::string_view run, const hw::TextStyle&, double size) override {
    return js_measure(std::string(run).c_str(), size);
  }
  double lineHeight(const hw::TextStyle&, double size) override { return size * kLineStep; }
};

class PageSound : public hw::SoundPlayer {
 public:
  void play(std::string_view clip) override { js_play(std::string(clip).c_str()); }
};

// The store outlives the games played on it: an import starts a new game on the same store,
// which keeps what the browser has not taken yet.
struct Saved {
  hw::web::LocalStore store{[](bool saving) { js_saving(saving ? 1 : 0); }};
  PlayedStore played{store};
  PageSettings settings;
};

struct Game {
  game::Session session;
  hw::Engine& engine = session.engine();
  PageSound sound;
  std::unique_ptr<hw::web::PageRecord> record;  // developer mode only
  game::access::View view;
  game::access::Focus focus;
  game::access::Announcer announcer;
  std::vector<std::string> toSay;
  game::access::View shownView;  // as the page last got it, with its focus
  uint64_t shownFocus = 0;
  bool shown = false;

  Game(hw::PreferenceStore& store, hw::PreferenceStore& settings, uint32_t seed, bool developer,
       const hw::View& screen)
      : session(store,
                {.scenes = {.developer = developer, .settings = &settings, .saveMenu = &pageMenu},
                 .seed = seed,
                 .firstScene = {}}) {
    engine.setSoundPlayer(&sound);
    game::words::onChosen(
        [](const game::words::Language& l) { js_language(std::string(l.code).c_str()); });
    engine.setView(screen);
    if (developer)
      record = std::make_unique<hw::web::PageRecord>(engine, seed, developer, game::kTitleScene);
    engine.loadScene(game::kTitleScene);
  }
  ~Game() {
    record.reset();
    engine.setSoundPlayer(nullptr);
  }
};

// What a saved game holds, as describeSavedGame says it, in the language spoken: the save
// file keeps its English line.
std::string described(const game::SavedGame& saved) {
  namespace words = game::words;
  return words::trFill(
      "Level %s, %s, %s read",
      {std::to_string(saved.level), words::trCount("%d heart", "%d hearts", saved.hearts),
       words::trCount("%d page", "%d pages", saved.pages)});
}

// What is wrong with a code, in the language spoken.
std::string spokenProblem(const game::CodeReading& code) {
  return code.sign.empty() ? std::string(game::words::tr(code.pattern))
                           : game::words::trFill(code.pattern, {code.sign});
}

std::unique_ptr<Saved> theSaved;
std::unique_ptr<Game> theGame;
uint32_t theSeed = 0;
bool theDeveloper = false;
// The page's window as last told, so a game started anew (an import) sees the same screen.
hw::View theView;
bool theSystemReducedMotion = false;  // the browser's, which outlasts an import
std::string reply;           // the last string handed to the page; valid until the next call
hw::web::DrawWire drawWire;  // the last draw list handed to the page
PageFonts pageFonts;
hw::web::PageScreen pageScreen;
std::vector<float> clipSamples;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int hw_start(uint32_t seed, int developer) {
  if (!theGame) {
    theSaved = std::make_unique<Saved>();
    theSeed = seed;
    theDeveloper = developer == 1;
    theGame = std::make_unique<Game>(theSaved->played, theSaved->settings, theSeed, theDeveloper,
                                     theView);
  }
  return theSaved->store.saving() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const float* hw_frame(double seconds) {
  if (!theGame) {
    drawWire.pack({}, pageFonts, pageScreen);
    return drawWire.numbers().data();
  }
  if (!(seconds >= 0)) seconds = 0;  // also a NaN
  Game& g = *theGame;
  if (g.record) g.record->frame(seconds);
  g.engine.runFrame(seconds);
  g.view = game::access::describe(g.engine);
  g.focus.follow(g.view);
  for (std::string& line : g.announcer.update(g.view, g.engine.time()))
    g.toSay.push_back(std::move(line));
  std::vector<hw::DrawItem> items = g.engine.drawList();
  game::Looks looks = game::Looks::from(theSaved->settings);
  looks.reducedMotion = looks.reducedMotion || theSystemReducedMotion;
  game::applyLooks(items, looks);
  drawWire.pack(items, pageFonts, pageScreen);
  return drawWire.numbers().data();
}

EMSCRIPTEN_KEEPALIVE const char* hw_names(int from) {
  reply = drawWire.namesFrom(from < 0 ? 0 : static_cast<size_t>(from));
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void hw_pointer(int action, float x, float y) {
  if (!theGame || action < 0 || action > 2) return;
  static constexpr hw::PointerAction kActions[] = {hw::PointerAction::Down, hw::PointerAction::Up,
                                                   hw::PointerAction::Move};
  theGame->engine.pointer(kActions[action], {x, y});
  if (theGame->record) theGame->record->pointer(kActions[action], {x, y});
}

EMSCRIPTEN_KEEPALIVE void hw_pointer_at(int action, float x, float y) {
  if (!theGame) return;
  const hw::Vec2 p = theGame->engine.view().toCanvas({x, y});
  hw_pointer(action, p.x, p.y);
}

EMSCRIPTEN_KEEPALIVE const char* hw_view(float width, float height, float left, float top,
                                         float right, float bottom, int turn) {
  reply.clear();
  if (!theGame) return reply.c_str();
  const hw::View v = hw::fitView(width, height, {left, top, right, bottom}, turn == 1);
  theView = v;
  pageScreen.scale = v.scale;
  theGame->engine.setView(v);
  const hw::Affine& m = v.toScreenMatrix;
  const hw::Vec2 d = v.shift(hw::Anchor::TopRight);
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"m\":[%g,%g,%g,%g,%g,%g],\"scale\":%g,\"turned\":%d,"
                "\"visible\":[%g,%g,%g,%g],\"safe\":[%g,%g,%g,%g],\"topRight\":[%g,%g]}",
                m.a, m.b, m.c, m.d, m.e, m.f, v.scale, v.turned ? 1 : 0, v.visible.left,
                v.visible.bottom, v.visible.right, v.visible.top, v.safe.left, v.safe.bottom,
                v.safe.right, v.safe.top, d.x, d.y);
  reply = buf;
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void hw_pixel_ratio(float ratio) {
  pageScreen.pixelRatio = ratio > 0 ? ratio : 1;
}

EMSCRIPTEN_KEEPALIVE void hw_picture_size(const char* sprite, float width, float height) {
  drawWire.pictureSize(sprite, width, height);
}

EMSCRIPTEN_KEEPALIVE int hw_clip(const char* name, int sampleRate) {
  clipSamples = hw::synth::clip(name, sampleRate);
  return static_cast<int>(clipSamples.size());
}

EMSCRIPTEN_KEEPALIVE const float* hw_clip_samples() {
  return clipSamples.data();
}

EMSCRIPTEN_KEEPALIVE const char* hw_objects(const char* name) {
  reply.clear();
  if (theGame && theGame->engine.scene())
    hw::web::encodeObjects(theGame->engine.scene()->root(), name, reply);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_text(const char* name) {
  reply.clear();
  hw::Scene* scene = theGame ? theGame->engine.scene() : nullptr;
  hw::SceneObject* o = scene ? scene->find(name) : nullptr;
  if (o && o->label()) reply = "=" + o->label()->text();
  return reply.c_str();
}

// Asked by the page every frame for the sound toggle's place, so it stays cheap: one walk of
// the scene, no strings.
EMSCRIPTEN_KEEPALIVE const char* hw_place(const char* name) {
  reply.clear();
  hw::Scene* scene = theGame ? theGame->engine.scene() : nullptr;
  hw::SceneObject* o = scene ? scene->findActive(name) : nullptr;
  if (o) hw::web::encodeScreenBox(theGame->engine, *o, reply);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_controls() {
  reply.clear();
  if (theGame) hw::web::encodeControls(theGame->engine, reply);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void hw_save() {
  if (theSaved) theSaved->store.save();
}

EMSCRIPTEN_KEEPALIVE int hw_back() {
  if (!theGame) return 0;
  if (theGame->record) theGame->record->back();
  theGame->session.back();
  return theGame->session.wantsBack() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* hw_speak(const char* chosen, const char* tags) {
  const game::words::Language* spoken = game::words::byCode(chosen);
  if (!spoken) {
    std::vector<std::string> asked;
    const std::string all = tags;
    for (size_t at = 0, end; (end = all.find(hw::web::kRecordEnd, at)) != std::string::npos;
         at = end + 1)
      asked.push_back(all.substr(at, end - at));
    spoken = &game::words::fromLocales(asked);
  }
  game::words::use(spoken->code);
  reply = spoken->code;
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int hw_wants_back() {
  return theGame && theGame->session.wantsBack() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* hw_replay() {
  reply = theGame && theGame->record ? theGame->record->replay() : "";
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_trace() {
  reply = theGame && theGame->record ? theGame->record->trace() : "";
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_export() {
  reply.clear();
  if (!theSaved) return reply.c_str();
  const game::SavedGame saved = game::readSavedGame(theSaved->store);
  reply =
      game::encodeSaveCode(saved) + '\x1f' + described(saved) + '\x1f' + game::saveFileText(saved);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_read_code(const char* text) {
  const game::CodeReading code = game::readSaveCode(text);
  reply = code.game ? "1\x1f" + described(*code.game) : "0\x1f" + spokenProblem(code);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int hw_import(const char* text) {
  if (!theGame) return 0;
  const game::CodeReading code = game::readSaveCode(text);
  if (!code.game) return 0;
  // The game that was playing goes first, so nothing of it writes over what comes in.
  theGame.reset();
  game::writeSavedGame(theSaved->played, *code.game);
  theGame =
      std::make_unique<Game>(theSaved->played, theSaved->settings, theSeed, theDeveloper, theView);
  return theSaved->store.saving() ? 1 : 2;
}

EMSCRIPTEN_KEEPALIVE const char* hw_access() {
  reply.clear();
  if (!theGame) return reply.c_str();
  Game& g = *theGame;
  const game::access::Control* focused = g.focus.current(g.view);
  const uint64_t focus = focused ? focused->id : 0;
  if (g.shown && focus == g.shownFocus && g.view == g.shownView) return reply.c_str();
  g.shown = true;
  g.shownFocus = focus;
  g.shownView = g.view;
  hw::web::encodeView(g.view, focus, reply);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_announce() {
  reply.clear();
  if (!theGame) return reply.c_str();
  for (const std::string& line : theGame->toSay) {
    reply += line;
    reply += hw::web::kRecordEnd;
  }
  theGame->toSay.clear();
  return reply.c_str();
}

// Ids come as doubles: a page number holds any id a 32-bit wasm address makes.
EMSCRIPTEN_KEEPALIVE int hw_press(double id) {
  if (!theGame) return 0;
  const game::access::Control* c = theGame->view.find(static_cast<uint64_t>(id));
  if (!c) return 0;
  // The record hears the press as the engine gets it, in the page's order of input.
  game::access::PressSink told;
  if (hw::web::PageRecord* record = theGame->record.get()) {
    told.click = [record](const hw::SceneObject& button) { record->click(button); };
    told.pointer = [record](const hw::PointerEvent& e) { record->pointer(e.action, e.position); };
  }
  return game::access::press(theGame->engine, *c, &told) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void hw_focus(double id) {
  if (theGame) theGame->focus.set(theGame->view, static_cast<uint64_t>(id));
}

EMSCRIPTEN_KEEPALIVE void hw_system_motion(int reduced) {
  theSystemReducedMotion = reduced != 0;
}

}  // extern "C"
