#include "platform/headless/replay.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace headless {

std::string exactNumber(double v) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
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

void ReplayWriter::frame(std::span<const hw::PointerEvent> events, double seconds) {
  static constexpr const char* kActions[] = {"down", "up", "move"};
  for (const hw::PointerEvent& e : events)
    out_ << "pointer " << kActions[static_cast<int>(e.action)] << ' ' << exactNumber(e.position.x)
         << ' ' << exactNumber(e.position.y) << '\n';
  out_ << "frame " << exactNumber(seconds) << '\n';
}

void ReplayWriter::onEvent(const hw::Event& event) {
  if (event.kind == hw::EventKind::Advert)
    out_ << "# advert " << event.name << ' ' << event.text << '\n';
}

}  // namespace headless
