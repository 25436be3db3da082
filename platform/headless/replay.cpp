/*
 * Turns play into script lines, and numbers like-named objects so that a recorded click finds the
 * same one on replay. The one thing remembered between calls is the screen last written, so a
 * screen line appears only on a change. Lines go out in call order and that is the order of the
 * replay, so each call must come just when its happening reaches the engine.
 */
#include "platform/headless/replay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace headless {

// Tries 1 to 17 significant digits and keeps the first text that reads back equal; 17 are enough
// for any finite double. So 0.25 fails at one digit and stops at two.
std::string exactNumber(double v) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  // Short figures of a large number come out as 3.9e+02: whole figures read better (390).
  if (std::strchr(buf, 'e') && std::fabs(v) >= 1 && std::fabs(v) < 1e15) {
    // For 390, two digits gave 3.9e+02, and here no decimals at all already read back as 390.
    // Below 1e15 the longest text is 34 characters, which fits the buffer.
    for (int decimals = 0; decimals <= 17; ++decimals) {
      std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
      if (std::strtod(buf, nullptr) == v) break;
    }
  }
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

void ReplayWriter::begin(const hw::PreferenceStore& saved, std::span<const std::string_view> keys,
                         uint32_t seed, bool developer, int firstScene) {
  out_ << "# A replay of real play: heartwood --headless --script FILE plays it again.\n"
       << "seed " << seed << '\n';
  for (std::string_view key : keys) out_ << "pref " << key << ' ' << saved.getInt(key) << '\n';
  out_ << "developer " << (developer ? "yes" : "no") << '\n'
       << "advert stand-in\n"
       << "start " << firstScene << '\n';
}

void ReplayWriter::back() {
  out_ << "back\n";
}

void ReplayWriter::pointer(const hw::PointerEvent& e) {
  // Indexed by the enum's value, so the order must match hw::PointerAction.
  static constexpr const char* kActions[] = {"down", "up", "move"};
  out_ << "pointer " << kActions[static_cast<int>(e.action)] << ' ' << exactNumber(e.position.x)
       << ' ' << exactNumber(e.position.y) << '\n';
}

void ReplayWriter::frame(std::span<const hw::PointerEvent> events, double seconds,
                         const hw::View& view) {
  const hw::Insets& i = view.insets;
  if (view.screen != screen_.screen || i != screen_.insets || view.turned != screen_.turned) {
    out_ << "screen " << exactNumber(view.screen.x) << ' ' << exactNumber(view.screen.y) << ' '
         << exactNumber(i.left) << ' ' << exactNumber(i.top) << ' ' << exactNumber(i.right) << ' '
         << exactNumber(i.bottom) << (view.turned ? " turned" : "") << '\n';
    screen_ = view;
  }
  for (const hw::PointerEvent& e : events) pointer(e);
  out_ << "frame " << exactNumber(seconds) << '\n';
}

void ReplayWriter::click(hw::SceneObject& root, const hw::SceneObject& button) {
  out_ << "click " << button.name() << ' ' << namesakeNumber(root, button) << '\n';
}

int namesakeNumber(hw::SceneObject& root, const hw::SceneObject& o) {
  int seen = 0, number = 0;
  root.visit([&](hw::SceneObject& each) {
    // Once the number is found, the rest of the walk does nothing. It stays 0 when the object is
    // not under the root.
    if (number || each.name() != o.name()) return;
    ++seen;
    if (&each == &o) number = seen;
  });
  return number;
}

hw::SceneObject* namesake(hw::SceneObject& root, std::string_view name, int number) {
  hw::SceneObject* found = nullptr;
  int seen = 0;
  root.visit([&](hw::SceneObject& each) {
    // The count goes up only on a name match, so a number below 1 finds nothing.
    if (!found && each.name() == name && ++seen == number) found = &each;
  });
  return found;
}

void ReplayWriter::onEvent(const hw::Event& event) {
  if (event.kind == hw::EventKind::Advert)
    out_ << "# advert " << event.name << ' ' << event.text << '\n';
}

}  // namespace headless
