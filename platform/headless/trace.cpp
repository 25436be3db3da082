#include "platform/headless/trace.h"

#include <cstdio>

namespace headless {

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  if (s == "-0.000") s.erase(0, 1);
  return s;
}

namespace {

std::string onOff(bool on) {
  return on ? " on" : " off";
}

std::string numbers(const hw::Event& e, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += ' ';
    s += fixed3(e.values[i]);
  }
  return s;
}

}  // namespace

void TraceSink::onEvent(const hw::Event& e) {
  if (mode_ == TraceMode::Off) return;
  using K = hw::EventKind;
  switch (e.kind) {
    case K::Scene:
      return write(e.time, "scene " + std::to_string(e.number));
    case K::Active:
      return write(e.time, (e.flag ? "show " : "hide ") + e.name);
    case K::Text:
      return write(e.time, "text " + e.name + " " + quote(e.text));
    case K::Button:
      return write(e.time, (e.flag ? "enable " : "disable ") + e.name);
    case K::Image:
      return write(e.time, "image " + e.name + onOff(e.flag));
    case K::Label:
      return write(e.time, "label " + e.name + onOff(e.flag));
    case K::Collider:
      return write(e.time, "collider " + e.name + onOff(e.flag));
    case K::Sound:
      return write(e.time, "sound " + e.name);
    case K::Log:
      return write(e.time, "log " + quote(e.text));
    case K::Save:
      return write(e.time, "save " + e.text + " " + std::to_string(e.number));
    case K::Clone:
      return write(e.time, "clone " + e.name);
    case K::Destroy:
      return write(e.time, "destroy " + e.name);
    case K::Advert:
      return write(e.time, "advert " + e.name + " " + e.text);
    case K::Color:
    case K::Position:
    case K::Rotation:
    case K::Scale:
      break;
  }
  // Placement and colour writes: only when asked for, as the engine also only sends them then.
  if (mode_ != TraceMode::All) return;
  switch (e.kind) {
    case K::Color:
      return write(e.time, (e.text == "label" ? "labelcolor " : "color ") + e.name + numbers(e, 4));
    case K::Position:
      return write(e.time, "position " + e.name + numbers(e, 3));
    case K::Rotation:
      return write(e.time, "rotation " + e.name + numbers(e, 4));
    case K::Scale:
      return write(e.time, "scale " + e.name + numbers(e, 3));
    default:
      return;
  }
}

void TraceSink::note(double time, std::string_view line) {
  if (mode_ == TraceMode::Off) return;
  write(time, std::string(line));
}

void TraceSink::write(double time, const std::string& line) {
  out_ << fixed3(time) << ' ' << line << '\n';
}

}  // namespace headless
