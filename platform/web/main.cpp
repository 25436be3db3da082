// The game in a browser page. The page's script owns the loop, the canvas, the pointer and the
// speakers; this side starts the game through a `game::Session` and answers the few calls
// below. Every call runs on the page's one thread, between two of its animation frames.
//   input    the page's touches and mouse (the first finger down, or the mouse), in canvas
//            units, by hw_pointer
//   drawing  hw_frame hands the draw list to the page (wire.h), which draws it on a 2D canvas,
//            letterboxed
//   sound    the game names each clip (Module.onSound); the page plays hw_clip's samples,
//            made by our own code, through Web Audio once a tap allows it, and keeps its
//            sound toggle's setting apart
//   storage  localStorage (local_store.h); while the browser refuses it, the game keeps the
//            values in memory and tries them again (hw_save). The page's menu takes the saved
//            game along as a code (hw_export, hw_read_code, hw_import), and once the game has
//            saved something (Module.onPlayed) the page asks the browser to keep its storage
//   back     the browser's back button and a phone's back gesture: while hw_wants_back the
//            page keeps a history entry of its own, and going back from it calls hw_back
//   missing  real adverts (the game's stand-in plays instead); keys; full screen outside the
//            installed app
//
//   hw_start(seed, dev)     builds the game, scene 0 first, in developer mode when dev is 1;
//                           1 if progress is being kept
//   hw_frame(seconds)       runs one frame and returns what to draw (see wire.h)
//   hw_pointer(action,x,y)  0 down, 1 up, 2 move, at a canvas point; applied in the next frame
//   hw_clip(name, rate)     makes a sound clip; its samples are then at hw_clip_samples()
//   hw_objects(name)        where the objects of that name are, for the page's test query
//   hw_text(name)           "=" and the label of the first object of that name, or ""
//   hw_covered(x, y)        1 if something of the game takes taps at that canvas point
//   hw_save()               tries again every value the browser has refused so far
//   hw_back()               the back action (game/session.h); 1 if back is still the game's
//   hw_wants_back()         1 while back is the game's: past the title, or over a popup on it
//   hw_export()             the saved game as code US description US file text
//                           (game/services/save_code.h)
//   hw_read_code(text)      what a code or a save file's text holds: "1" US description, or
//                           "0" US what is wrong with it, in a sentence for the player
//   hw_import(text)         puts the code's five values in place of the saved game's and
//                           starts the game again from the title; 1 if done, 0 for a bad code
//                           (nothing changed)
//
// The page hears from the game through Module.onSound(clip), Module.onSaving(saving) and
// Module.onPlayed(), once, at the first value the game saves in a visit.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/services/save_code.h"
#include "game/session.h"
#include "platform/common/synth.h"
#include "platform/web/local_store.h"
#include "platform/web/wire.h"

namespace {

EM_JS(void, js_play, (const char* clip), {
  if (Module["onSound"]) Module["onSound"](UTF8ToString(clip));
});

EM_JS(void, js_saving, (int saving), {
  if (Module["onSaving"]) Module["onSaving"](saving > 0, Module["storageError"] || "");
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

 private:
  hw::web::LocalStore& store_;
  bool told_ = false;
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
};

struct Game {
  game::Session session;
  hw::Engine& engine = session.engine();
  PageSound sound;

  Game(hw::PreferenceStore& store, uint32_t seed, bool developer)
      : session(store, {.scenes = {.developer = developer}, .seed = seed}) {
    engine.setSoundPlayer(&sound);
  }
  ~Game() { engine.setSoundPlayer(nullptr); }
};

std::unique_ptr<Saved> theSaved;
std::unique_ptr<Game> theGame;
uint32_t theSeed = 0;
bool theDeveloper = false;
std::string reply;  // the last string handed to the page; valid until the next call
std::vector<float> clipSamples;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int hw_start(uint32_t seed, int developer) {
  if (!theGame) {
    theSaved = std::make_unique<Saved>();
    theSeed = seed;
    theDeveloper = developer == 1;
    theGame = std::make_unique<Game>(theSaved->played, theSeed, theDeveloper);
  }
  return theSaved->store.saving() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* hw_frame(double seconds) {
  reply.clear();
  if (!theGame) return reply.c_str();
  if (!(seconds >= 0)) seconds = 0;  // also a NaN
  theGame->engine.runFrame(seconds);
  hw::web::encodeDrawList(theGame->engine.drawList(), reply);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void hw_pointer(int action, float x, float y) {
  if (!theGame || action < 0 || action > 2) return;
  static constexpr hw::PointerAction kActions[] = {hw::PointerAction::Down, hw::PointerAction::Up,
                                                   hw::PointerAction::Move};
  theGame->engine.pointer(kActions[action], {x, y});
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
EMSCRIPTEN_KEEPALIVE int hw_covered(float x, float y) {
  return theGame && theGame->engine.tapTargetAt({x, y}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void hw_save() {
  if (theSaved) theSaved->store.save();
}

EMSCRIPTEN_KEEPALIVE int hw_back() {
  if (!theGame) return 0;
  theGame->session.back();
  return theGame->session.wantsBack() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int hw_wants_back() {
  return theGame && theGame->session.wantsBack() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* hw_export() {
  reply.clear();
  if (!theSaved) return reply.c_str();
  const game::SavedGame saved = game::readSavedGame(theSaved->store);
  reply = game::encodeSaveCode(saved) + '\x1f' + game::describeSavedGame(saved) + '\x1f' +
          game::saveFileText(saved);
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hw_read_code(const char* text) {
  const game::CodeReading code = game::readSaveCode(text);
  reply = code.game ? "1\x1f" + game::describeSavedGame(*code.game) : "0\x1f" + code.problem;
  return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int hw_import(const char* text) {
  if (!theGame) return 0;
  const game::CodeReading code = game::readSaveCode(text);
  if (!code.game) return 0;
  // The game that was playing goes first, so nothing of it writes over what comes in.
  theGame.reset();
  game::writeSavedGame(theSaved->played, *code.game);
  theGame = std::make_unique<Game>(theSaved->played, theSeed, theDeveloper);
  return 1;
}

}  // extern "C"
