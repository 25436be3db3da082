/*
 * Turns engine events into lines of text and writes them to a stream. eventLine picks the words by
 * the event's kind, with quote and fixed3 shaping texts and numbers. TraceSink drops what its mode
 * excludes, and both onEvent and note end in write, which puts the time in front.
 */
#include "platform/headless/trace.h"

#include <cstdio>

namespace headless {

// Bytes other than the line break, quote and backslash pass unchanged, so a tab or carriage return
// goes out raw.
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
  // The sign is judged after rounding: -0.0004 prints as "-0.000" and loses it, while -0.0006
  // gives "-0.001" and keeps it.
  if (s == "-0.000") s.erase(0, 1);
  return s;
}

namespace {

std::string onOff(bool on) {
  return on ? " on" : " off";
}

// Each number brings its own leading space, so the result joins straight onto a name. n must not
// exceed the length of e.values.
std::string numbers(const hw::Event& e, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += ' ';
    s += fixed3(e.values[i]);
  }
  return s;
}

}  // namespace

std::string eventLine(const hw::Event& e, Texts texts) {
  using K = hw::EventKind;
  // Text and log lines go through this; names, save keys and advert texts are written as they
  // come.
  auto text = [texts](const std::string& t) { return texts == Texts::Quoted ? quote(t) : t; };
  switch (e.kind) {
    case K::Scene:
      return "scene " + std::to_string(e.number);
    case K::Active:
      return (e.flag ? "show " : "hide ") + e.name;
    case K::Text:
      return "text " + e.name + " " + text(e.text);
    case K::Button:
      return (e.flag ? "enable " : "disable ") + e.name;
    case K::Image:
      return "image " + e.name + onOff(e.flag);
    case K::Label:
      return "label " + e.name + onOff(e.flag);
    case K::Collider:
      return "collider " + e.name + onOff(e.flag);
    case K::Sound:
      return "sound " + e.name;
    case K::Log:
      return "log " + text(e.text);
    case K::Save:
      return (e.flag ? "save-failed " : "save ") + e.text + " " + std::to_string(e.number);
    case K::Clone:
      return "clone " + e.name;
    case K::Destroy:
      return "destroy " + e.name;
    case K::Advert:
      return "advert " + e.name + " " + e.text;
    case K::Color:
      return (e.text == "label" ? "labelcolor " : "color ") + e.name + numbers(e, 4);
    case K::Position:
      return "position " + e.name + numbers(e, 3);
    case K::Rotation:
      return "rotation " + e.name + numbers(e, 4);
    case K::Scale:
      return "scale " + e.name + numbers(e, 3);
  }
  // The switch has no default, so a compiler can warn of a kind without a case; a value outside
  // them gives an empty line.
  return {};
}

void TraceSink::onEvent(const hw::Event& e) {
  if (mode_ == TraceMode::Off) return;
  using K = hw::EventKind;
  const bool detail =
      e.kind == K::Color || e.kind == K::Position || e.kind == K::Rotation || e.kind == K::Scale;
  // Placement and colour writes: only when asked for, as the engine also only sends them then.
  if (detail && mode_ != TraceMode::All) return;
  write(e.time, eventLine(e));
}

void TraceSink::note(double time, std::string_view line) {
  if (mode_ == TraceMode::Off) return;
  write(time, std::string(line));
}

// Each line goes out whole, at once: a run killed at any moment leaves no line cut short.
void TraceSink::write(double time, const std::string& line) {
  std::string whole = fixed3(time);
  whole += ' ';
  whole += line;
  whole += '\n';
  out_.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  out_.flush();
}

}  // namespace headless
