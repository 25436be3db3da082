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
  if (!hit || hit->collider != &o) return false;
  const Facts* facts = factsOf(*hit->reported);
  return facts && facts->role == Facts::Role::Heart;
}

// The control's name as a person reads it, in the language spoken.
std::string nameOf(const hw::SceneObject& o, const Facts& facts) {
  const std::string detail = facts.detail ? facts.detail(o) : std::string();
  switch (facts.say) {
    case Facts::Say::English:
      return std::string(facts.name);
    case Facts::Say::Caption:
      if (o.label() && !o.label()->text().empty()) return o.label()->text();
      break;
    case Facts::Say::Own:
      return detail;
    case Facts::Say::Counted:
      return words::trCount(facts.singular, facts.name, std::stol(detail));
    case Facts::Say::Filled:
      break;
  }
  return fill(facts.name, {detail});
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

// What is open on the screen: the top-most dialog (the last drawn that shows) and, when
// `notices` is asked for, every notice shown, in their order; all in one walk of the scene.
struct Shown {
  const Facts* dialogFacts = nullptr;
  const hw::SceneObject* dialog = nullptr;
  std::vector<std::pair<int, const hw::SceneObject*>> notices;
};
Shown shownIn(const hw::Scene& scene, bool notices) {
  Shown shown;
  scene.root().visit([&](hw::SceneObject& o) {
    const Facts* facts = factsOf(o);
    if (!facts || !live(o)) return;
    if (facts->role == Facts::Role::Dialog) {
      shown.dialogFacts = facts;
      shown.dialog = &o;
    } else if (notices && facts->role == Facts::Role::Notice) {
      shown.notices.emplace_back(facts->order, &o);
    }
  });
  std::stable_sort(shown.notices.begin(), shown.notices.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return shown;
}

}  // namespace

std::string openDialog(const hw::Engine& engine) {
  const hw::Scene* scene = engine.scene();
  const Shown shown = scene ? shownIn(*scene, false) : Shown{};
  return shown.dialogFacts ? std::string(words::tr(shown.dialogFacts->name)) : std::string();
}

View describe(const hw::Engine& engine) {
  View view;
  const hw::Scene* scene = engine.scene();
  if (!scene) return view;

  const Shown shown = shownIn(*scene, true);
  const hw::SceneObject* open = shown.dialog;
  if (open) {
    view.dialog = words::tr(shown.dialogFacts->name);
    view.dialogText = wordsOf(*open);
  }

  const hw::TapTargets targets(engine);  // one walk for every control's hit test
  scene->root().visit([&](hw::SceneObject& o) {
    const Facts* facts = factsOf(o);
    if (!facts) return;
    Control c;
    if (facts->role == Facts::Role::Control && o.button() && targets.isLiveControl(o)) {
      c.size = extent(o, o.size);
    } else if (facts->role == Facts::Role::Heart && catchableHeart(engine, targets, o)) {
      c.kind = Control::Kind::Heart;
      c.size = extent(o, {o.collider()->size.x, o.collider()->size.y});
    } else {
      return;
    }
    if (const auto* slot = o.find<BookSlot>(); slot && !slot->open()) return;  // sealed
    c.object = o.weak();
    c.id = controlId(o);
    c.name = nameOf(o, *facts);
    c.order = facts->order;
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
    view.status =
        fill(words::tr("%s, level %d"),
             {words::trCount("%d heart", "%d hearts", view.hearts), std::to_string(view.level)});
  }
  for (const auto& [order, o] : shown.notices) {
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
