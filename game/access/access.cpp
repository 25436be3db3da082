#include "game/access/access.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "game/content/text.h"
#include "game/content/words.h"
#include "game/frontend/BookReader.h"
#include "game/stage/GameControl.h"

namespace game::access {

namespace {

// Reading order: what lies open on top, the fleeting things of the stage, the heads-up, the
// developer's buttons. A trailing '*' names every object whose name starts so.
constexpr int kOnTop = 10, kFleeting = 50, kHeadsUp = 100, kDeveloper = 200;

constexpr Name kNames[] = {
    // the title
    {"BtnPlay", "Play", kHeadsUp},
    {"BtnOpenInfoPopup", "About the game and settings", kHeadsUp + 1},
    {"BtnOpenSettings", "Settings", kOnTop},
    {"CloseBtn", "Close", kOnTop + 1},
    {"BtnSettingSound", "Sound: %s", kOnTop},
    {"BtnSettingMotion", "Reduced motion: %s", kOnTop + 1},
    {"BtnSettingText", "Larger text: %s", kOnTop + 2},
    {"BtnCloseSettings", "Close the settings", kOnTop + 5},
    {"BtnLanguage*", "Language", kOnTop + 3},  // named by its caption
    {"BtnCloseLanguageList", "Close the languages", kOnTop + 5},
    // the tutorial, the stories and the advert
    {"TutorialBtn1", "Next page", kOnTop},
    {"TutorialBtn2", "Next page", kOnTop},
    {"TutorialBtn3", "Next page", kOnTop},
    {"TutorialBtn4", "Start the game", kOnTop},
    {"StoryLv*", "Next page", kOnTop},
    {"StoryBtnClose", "Close the story", kOnTop},
    {"BtnAdvertSkip", "Skip the advert", kOnTop},
    // the book, the gallery and the restart question
    {"BookPage*", "Read %s", kOnTop},
    {"BtnClosePopup", "Close the book", kOnTop + 1},
    {"BtnCloseReader", "Close the page", kOnTop},
    {"EndImgAll", "All the endings", kOnTop},
    {"EndImg*", "The ending of level %d", kOnTop},
    {"BtnCloseEndingImage", "Close the endings", kOnTop + 1},
    {"BtnCloseViewer", "Close the picture", kOnTop},
    {"BtnClearAllData", "Reset, clearing every heart and page", kOnTop},
    {"BtnClosePopupRestart", "Cancel", kOnTop},
    // the stage
    {"heart", "Catch the heart", kFleeting},
    {"Dog", "Pet the dog, 1 heart", kFleeting + 1},
    {"GhostTree", "Touch the ghost tree, 5 hearts", kFleeting + 1},
    {"BtnStoryLv1Start", "Begin the story", kFleeting + 2},
    {"BtnMoveScene", "Back to the title", kHeadsUp},
    {"BtnBookClick", "Open the book", kHeadsUp + 1},
    {"BtnOpenEndingImage", "Open the endings", kHeadsUp + 2},
    {"BtnUpgrade", "Upgrade, costs %d hearts", kHeadsUp + 3},
    {"ResetDataBtn", "Start the stage again", kHeadsUp + 3},
    {"BtnClickAddHeartBtn", "Watch an advert for 50 hearts", kHeadsUp + 4},
    {"BtnOpenPopupRestart", "Start the stage again", kHeadsUp + 5},
    {"BtnTempHeartNumAdd", "Developer: 100 hearts", kDeveloper},
    {"BtnHeartPlus200", "Developer: 200 hearts", kDeveloper},
    {"BtnTempClearAllData", "Developer: clear the saved game", kDeveloper},
    // what lies open on top, the top-most first, as they are drawn
    {"AdvertOverlay", "Advert", 0, Name::Kind::Dialog},
    {"TutorialAll", "How to play", 1, Name::Kind::Dialog},
    {"SettingsPopup", "Settings", 2, Name::Kind::Dialog},
    {"InfoPopup", "About Heartwood", 3, Name::Kind::Dialog},
    {"ViewerPopup", "An ending", 4, Name::Kind::Dialog},
    {"ReaderPopup", "A page from the book", 5, Name::Kind::Dialog},
    {"PopupBook", "The book", 6, Name::Kind::Dialog},
    {"EndingImage", "The endings", 7, Name::Kind::Dialog},
    {"PopupRestart", "Start the stage again?", 8, Name::Kind::Dialog},
    {"Stories", "The story", 9, Name::Kind::Dialog},
    // words said about the game
    {"#status", "%s, level %d", 0, Name::Kind::Words},
    {"#on", "on", 0, Name::Kind::Words},
    {"#off", "off", 0, Name::Kind::Words},
};

// The notices over the game, each with its words on itself or a child.
constexpr std::string_view kNotices[] = {"txtLvAlarm", "TxtNeedMoreHearts", "DoneAlarm",
                                         "AlertPopup"};

bool matches(const Name& row, std::string_view object) {
  if (row.kind != Name::Kind::Control) return false;
  if (row.object.ends_with('*'))
    return object.starts_with(row.object.substr(0, row.object.size() - 1));
  return row.object == object;
}

bool live(const hw::SceneObject& o) {
  return !o.destroyed() && o.activeInHierarchy();
}

// Where the object is drawn (a heads-up control held to a screen edge is drawn away from its
// place on the canvas), in canvas units.
hw::Vec2 middle(const hw::Engine& engine, const hw::SceneObject& o) {
  return engine.drawnBox(o).centre();
}

hw::Vec2 extent(const hw::SceneObject& o, hw::Vec2 own) {
  const hw::Vec3 s = o.worldScale();
  return {std::abs(own.x * s.x), std::abs(own.y * s.y)};
}

bool isUnder(const hw::SceneObject& o, const hw::SceneObject* top) {
  for (const hw::SceneObject* p = &o; p; p = p->parent())
    if (p == top) return true;
  return false;
}

// A heart a press at its middle would catch now.
bool catchableHeart(const hw::Engine& engine, const hw::TapTargets& targets, hw::SceneObject& o) {
  if (!live(o) || !o.collider() || !o.collider()->enabled()) return false;
  const auto hit = targets.raycast(middle(engine, o));
  return hit && hit->collider == &o && hit->reported->name() == "heart";
}

// What "{}" stands for in a control's name.
std::string detail(const hw::Engine& engine, const hw::SceneObject& o, const Name& row) {
  const std::string_view n = o.name();
  if (row.object == "BtnUpgrade") {
    const auto* stage =
        static_cast<const GameControl*>(engine.scene()->findBehaviour(GameControl::kTypeName));
    // What Upgrade takes, level x 100; the label under the button shows the saved cost.
    return std::to_string(stage ? stage->level() * GameControl::kHeartsPerLevel : 0);
  }
  if (row.object == "BookPage*") {
    const auto* slot = o.find<BookSlot>();
    return slot ? std::string(content::storyTitle(slot->page)) : std::string();
  }
  if (row.object == "EndImg*") return std::string(n.substr(6));
  return {};
}

// The words of the open dialog, a line each; of a story only its page on top, each later page
// lying over the one before.
std::string wordsOf(const hw::SceneObject& dialog) {
  std::string words;
  const_cast<hw::SceneObject&>(dialog).visit([&](hw::SceneObject& o) {
    if (!live(o)) return;
    if (!content::storyTitle(o.name()).empty()) words.clear();
    if (o.button() || !o.label() || !o.label()->enabled() || o.label()->text().empty()) return;
    if (o.label()->color().a <= 0) return;
    if (!words.empty()) words += '\n';
    words += o.label()->text();
  });
  return words;
}

// A control's id: the same for as long as its object lives.
uint64_t controlId(const hw::SceneObject& o) {
  return reinterpret_cast<uintptr_t>(&o);
}

}  // namespace

std::span<const Name> names() {
  return kNames;
}

const Name* nameOf(std::string_view object) {
  for (const Name& row : kNames)
    if (matches(row, object)) return &row;
  return nullptr;
}

std::string_view words(std::string_view key) {
  for (const Name& row : kNames)
    if (row.kind != Name::Kind::Control && row.object == key) return words::tr(row.name);
  return {};
}

std::string fill(std::string_view name, std::initializer_list<std::string_view> values) {
  return words::trFill(name, std::vector<std::string>(values.begin(), values.end()));
}

const Control* View::find(uint64_t id) const {
  for (const Control& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

bool View::operator==(const View& other) const {
  if (dialog != other.dialog || dialogText != other.dialogText || status != other.status ||
      notices != other.notices || controls.size() != other.controls.size())
    return false;
  for (size_t i = 0; i < controls.size(); ++i) {
    const Control &a = controls[i], &b = other.controls[i];
    if (a.id != b.id || a.name != b.name || a.centre.x != b.centre.x || a.centre.y != b.centre.y ||
        a.size.x != b.size.x || a.size.y != b.size.y || a.inDialog != b.inDialog)
      return false;
  }
  return true;
}

namespace {

// What is open on the screen: the dialog top-most as the table orders the dialogs, with its
// row, and, when `notices` is asked for, each of kNotices; each object as Scene::findActive
// finds it, all in one walk of the scene.
struct Shown {
  const Name* dialogRow = nullptr;
  const hw::SceneObject* dialog = nullptr;
  std::vector<const hw::SceneObject*> notices;
};
Shown shownIn(const hw::Scene& scene, bool notices) {
  std::vector<std::string_view> wanted;
  std::vector<const Name*> rows;
  for (const Name& d : kNames)  // in the table's order, which is the dialogs' own
    if (d.kind == Name::Kind::Dialog) {
      wanted.push_back(d.object);
      rows.push_back(&d);
    }
  const size_t dialogs = wanted.size();
  if (notices) wanted.insert(wanted.end(), std::begin(kNotices), std::end(kNotices));
  std::vector<const hw::SceneObject*> found(wanted.size(), nullptr);
  for (const auto& top : scene.root().children())
    top->visit([&](hw::SceneObject& o) {
      for (size_t i = 0; i < wanted.size(); ++i)
        if (!found[i] && o.name() == wanted[i] && live(o)) found[i] = &o;
    });
  Shown shown;
  for (size_t i = 0; i < dialogs && !shown.dialog; ++i)
    if (found[i]) {
      shown.dialogRow = rows[i];
      shown.dialog = found[i];
    }
  shown.notices.assign(found.begin() + static_cast<long>(dialogs), found.end());
  return shown;
}

}  // namespace

std::string openDialog(const hw::Engine& engine) {
  const hw::Scene* scene = engine.scene();
  const Shown shown = scene ? shownIn(*scene, false) : Shown{};
  return shown.dialogRow ? std::string(words::tr(shown.dialogRow->name)) : std::string();
}

View describe(const hw::Engine& engine) {
  View view;
  const hw::Scene* scene = engine.scene();
  if (!scene) return view;

  const Shown shown = shownIn(*scene, true);
  const hw::SceneObject* open = shown.dialog;
  if (open) {
    view.dialog = words::tr(shown.dialogRow->name);
    view.dialogText = wordsOf(*open);
  }

  const hw::TapTargets targets(engine);  // one walk for every control's hit test
  scene->root().visit([&](hw::SceneObject& o) {
    const Name* row = nullptr;
    Control c;
    if (o.button() && targets.isLiveControl(o)) {
      row = nameOf(o.name());
      c.size = extent(o, o.size);
    } else if (o.name() == "heart" && catchableHeart(engine, targets, o)) {
      row = nameOf(o.name());
      c.kind = Control::Kind::Heart;
      c.size = extent(o, {o.collider()->size.x, o.collider()->size.y});
    }
    if (!row) return;
    if (const auto* slot = o.find<BookSlot>(); slot && !slot->open()) return;  // sealed
    c.object = o.weak();
    c.id = controlId(o);
    // A settings switch's caption is its name, saying how it is set.
    if ((row->object.starts_with("BtnSetting") || row->object == "BtnLanguage*") && o.label() &&
        !o.label()->text().empty())
      c.name = o.label()->text();
    else if (row->object == "BtnUpgrade")
      c.name =
          words::trCount("Upgrade, costs %d heart", row->name, std::stol(detail(engine, o, *row)));
    else if (row->order == kDeveloper)
      c.name = row->name;  // the developer's controls stay in English, captions and names
    else
      c.name = fill(row->name, {detail(engine, o, *row)});
    c.order = row->order;
    c.centre = middle(engine, o);
    c.inDialog = open && isUnder(o, open);
    view.controls.push_back(std::move(c));
  });
  // Rows top to bottom within an order, then left to right.
  std::stable_sort(view.controls.begin(), view.controls.end(),
                   [](const Control& a, const Control& b) {
                     if (a.inDialog != b.inDialog) return a.inDialog;
                     if (a.order != b.order) return a.order < b.order;
                     const float ay = std::round(a.centre.y / 20), by = std::round(b.centre.y / 20);
                     if (ay != by) return ay > by;
                     return a.centre.x < b.centre.x;
                   });

  if (const auto* stage =
          static_cast<const GameControl*>(scene->findBehaviour(GameControl::kTypeName))) {
    view.hearts = stage->heartNum;
    view.level = stage->level();
    view.status = fill(words("#status"), {words::trCount("%d heart", "%d hearts", view.hearts),
                                          std::to_string(view.level)});
  }
  for (const hw::SceneObject* o : shown.notices)
    if (o) {
      const std::string w = wordsOf(*o);
      if (w.empty()) continue;
      if (!view.notices.empty()) view.notices += '\n';
      view.notices += w;
    }
  return view;
}

std::vector<std::string> Announcer::update(const View& view, double now) {
  std::vector<std::string> say;
  const bool fresh = !started_ || (view.level < 0) != (level_ < 0);
  started_ = true;
  if (view.dialogText != page_) {
    page_ = view.dialogText;
    if (!page_.empty()) say.push_back(page_);
  }
  if (view.notices != notices_) {
    notices_ = view.notices;
    if (!notices_.empty()) say.push_back(notices_);
  }
  if (fresh) {
    hearts_ = seenHearts_ = view.hearts;
    level_ = view.level;
    heartsSince_ = now;
    return say;
  }
  if (view.hearts != seenHearts_) {
    seenHearts_ = view.hearts;
    heartsSince_ = now;
  }
  const bool levelMoved = view.level != level_;
  const bool heartsSettled = view.hearts != hearts_ && now - heartsSince_ >= kQuiet - 1e-9;
  if (levelMoved || heartsSettled) {
    level_ = view.level;
    hearts_ = view.hearts;
    say.push_back(view.status);
  }
  return say;
}

bool Focus::follow(const View& view) {
  const uint64_t before = id_;
  if (view.dialog != dialog_) {
    // A dialog that was open under this one: those above it closed, and the focus goes back
    // to what had it when the first of them opened. Any other dialog opened over this one.
    auto under = std::find_if(opened_.begin(), opened_.end(),
                              [&](const Opened& o) { return o.dialog == view.dialog; });
    uint64_t back = 0;
    if (under != opened_.end()) {
      back = under->returnTo;
      opened_.erase(under, opened_.end());
    } else if (!view.dialog.empty()) {
      opened_.push_back({dialog_, id_});
    }
    dialog_ = view.dialog;
    id_ = view.find(back) ? back : 0;
    resting_ = false;
  }
  // The dialog's own controls come first in reading order.
  const bool dialogOffers = !view.controls.empty() && view.controls.front().inDialog;
  const bool dialogNowOffers = dialogOffers && !dialogOffered_;
  dialogOffered_ = dialogOffers;
  if (!used_) {
    if (!view.find(id_)) id_ = 0;
    return false;
  }
  // A dialog's button that shows after a wait (a story's next page) takes the focus in.
  if (dialogNowOffers) {
    id_ = view.controls.front().id;
    resting_ = false;
  } else if (!view.find(id_) && !resting_ && !waitsFor(id_)) {
    // A heart that went (caught, or faded) hands the focus to another heart, or to nothing
    // until the next Tab: a key pressed a moment too late presses nothing else. A control that
    // is gone for good, or nothing at all, hands it to the first control.
    const bool wasHeart = heart_;
    id_ = 0;
    for (const Control& c : view.controls)
      if (!wasHeart || c.kind == Control::Kind::Heart) {
        id_ = c.id;
        break;
      }
    resting_ = wasHeart && id_ == 0;
  }
  const Control* now = view.find(id_);
  heart_ = now && now->kind == Control::Kind::Heart;
  if (now) object_ = now->object;
  return id_ != before;
}

// A control still shown but not offered for a while (a heart drifting over the dog, the dog
// not quite in view) keeps the focus: nothing else takes it, so keys pressed meanwhile press
// nothing, and it is on the control again as soon as it is offered again. Not a heart, which
// goes for good once it is not offered, nor a control hidden (a page turned) or gone.
bool Focus::waitsFor(uint64_t id) const {
  if (id == 0 || heart_) return false;
  const auto o = object_.lock();
  return o && controlId(*o) == id && !o->destroyed() && o->scene() && o->activeInHierarchy();
}

void Focus::step(const View& view, int by) {
  used_ = true;
  if (view.controls.empty()) return;
  const int n = static_cast<int>(view.controls.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (view.controls[static_cast<size_t>(i)].id == id_) at = i;
  if (at < 0)
    at = by > 0 ? 0 : n - 1;
  else
    at = ((at + by) % n + n) % n;
  const Control& c = view.controls[static_cast<size_t>(at)];
  id_ = c.id;
  heart_ = c.kind == Control::Kind::Heart;
  object_ = c.object;
  resting_ = false;
}

void Focus::set(const View& view, uint64_t id) {
  if (!view.find(id)) return;
  const Control& c = *view.find(id);
  used_ = true;
  id_ = id;
  heart_ = c.kind == Control::Kind::Heart;
  object_ = c.object;
  resting_ = false;
}

bool Focus::press(hw::Engine& engine, const View& view, const PressSink* told) const {
  const Control* c = current(view);
  return c && access::press(engine, *c, told);
}

const Control* Focus::current(const View& view) const {
  return id_ ? view.find(id_) : nullptr;
}

void KeyboardAccess::afterFrame() {
  if (focus_.used()) {
    view_ = describe(engine_);
    described_ = true;
    focus_.follow(view_);
    return;
  }
  // Before any key the focus only keeps track of the dialogs opening and closing, and a frame
  // costs a walk over the scene rather than every control's tap test.
  View top;
  top.dialog = openDialog(engine_);
  focus_.follow(top);
  view_ = std::move(top);
  described_ = false;
}

const View& KeyboardAccess::current() {
  if (!described_) {
    view_ = describe(engine_);
    described_ = true;
    focus_.follow(view_);  // the same dialog as the frame's: only what it offers is new
  }
  return view_;
}

bool press(hw::Engine& engine, const Control& control, const PressSink* told) {
  auto o = control.object.lock();
  if (!o) return false;
  if (control.kind == Control::Kind::Heart) {
    if (!catchableHeart(engine, hw::TapTargets(engine), *o)) return false;
    const hw::Vec2 at = middle(engine, *o);
    for (hw::PointerAction action : {hw::PointerAction::Down, hw::PointerAction::Up}) {
      engine.pointer(action, at);
      if (told && told->pointer) told->pointer({action, at});
    }
    return true;
  }
  if (!engine.isLiveControl(*o)) return false;
  engine.queueClick(*o);
  if (told && told->click) told->click(*o);
  return true;
}

}  // namespace game::access
