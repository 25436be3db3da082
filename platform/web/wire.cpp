/*
 * Turns scene objects and the accessible view into delimited text. Each field is closed by its
 * separator and so is each record, which leaves one after the last of them too. The public
 * encoders clear `out` before they write, so a caller can reuse one string, while the helpers only
 * append. Text goes in unescaped, which works only as long as no name or line of words holds a
 * separator.
 */
#include "platform/web/wire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/scene_object.h"
#include "game/access/access.h"

namespace hw::web {

namespace {

void number(std::string& out, float v) {
  char buf[32];
  // Six significant digits: 1234.567 goes out as 1234.57, and 1234567 as 1.23457e+06, so the
  // reader must accept exponents.
  const int n = std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  out.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
  out += kFieldEnd;
}

void field(std::string& out, std::string_view text) {
  out += text;
  out += kFieldEnd;
}

}  // namespace

void encodeObjects(SceneObject& root, std::string_view name, std::string& out) {
  out.clear();
  root.visit([&](SceneObject& o) {
    if (o.name() != name) return;
    const Vec3 p = o.worldPosition();
    number(out, p.x);
    number(out, p.y);
    field(out, o.activeInHierarchy() && !o.destroyed() ? "1" : "0");
    out += kRecordEnd;
  });
}

namespace {
void screenBox(const Engine& engine, const SceneObject& o, std::string& out) {
  const Box b = engine.drawnBox(o);
  const View& v = engine.view();
  const Vec2 p = v.toScreen({b.left, b.bottom}), q = v.toScreen({b.right, b.top});
  // Whichever way toScreen turns the axes, min picks the left and top edges and abs keeps the size
  // from going negative.
  number(out, std::min(p.x, q.x));
  number(out, std::min(p.y, q.y));
  number(out, std::abs(p.x - q.x));
  number(out, std::abs(p.y - q.y));
}
}  // namespace

void encodeScreenBox(const Engine& engine, const SceneObject& o, std::string& out) {
  out.clear();
  screenBox(engine, o, out);
  out += kRecordEnd;
}

void encodeControls(const Engine& engine, std::string& out) {
  out.clear();
  // With no scene the reply is an empty string, without even a record end.
  if (!engine.scene()) return;
  const TapTargets targets(engine);
  engine.scene()->root().visit([&](SceneObject& o) {
    if (!targets.isLiveControl(o)) return;
    field(out, o.name());
    screenBox(engine, o, out);
    out += kRecordEnd;
  });
}

void encodeView(const game::access::View& view, uint64_t focus, std::string& out) {
  out.clear();
  field(out, view.status);
  field(out, view.dialog);
  field(out, view.dialogText);
  field(out, std::to_string(focus));
  out += kRecordEnd;
  for (const game::access::Control& c : view.controls) {
    field(out, std::to_string(c.id));
    field(out, c.name);
    number(out, c.centre.x);
    number(out, c.centre.y);
    number(out, c.size.x);
    number(out, c.size.y);
    field(out, c.inDialog ? "1" : "0");
    out += kRecordEnd;
  }
}

}  // namespace hw::web
