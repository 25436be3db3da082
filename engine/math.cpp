/*
 * Implements the vector, quaternion and colour arithmetic as functions of their arguments alone,
 * with no shared state. The quaternion product underlies both fromEuler and rotate, and contrast
 * rests on luminance.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
float safeDiv(float a, float b) {
  return b == 0 ? 0 : a / b;
}
}  // namespace

Vec3 mul(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
Vec3 div(Vec3 a, Vec3 b) {
  return {safeDiv(a.x, b.x), safeDiv(a.y, b.y), safeDiv(a.z, b.z)};
}

Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat::fromEuler(float xDeg, float yDeg, float zDeg) {
  auto axis = [](float deg, float ax, float ay, float az) {
    float h = deg * kDegToRad * 0.5f;
    float s = std::sin(h);
    return Quat{ax * s, ay * s, az * s, std::cos(h)};
  };
  // In a product the rightmost factor turns the vector first, so swapping factors changes the
  // rotation.
  return axis(yDeg, 0, 1, 0) * axis(xDeg, 1, 0, 0) * axis(zDeg, 0, 0, 1);
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; negating one end takes the shorter arc.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa, wb;
  // Nearly equal rotations make sin(theta) approach 0, so plain linear weights avoid dividing by
  // it. This also keeps a dot rounded above 1 out of acos.
  if (dot > 0.9995f) {
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(dot);
    float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  Quat q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Vec3 Quat::rotate(Vec3 v) const {
  // Needs unit length, as inverse() only conjugates: length 2 would scale v by 4.
  Quat p = *this * Quat{v.x, v.y, v.z, 0} * inverse();
  return {p.x, p.y, p.z};
}

float Quat::zDegrees() const {
  // A quarter turn has z = w = 0.707, giving atan2(1, 0), or 90.
  return std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z)) / kDegToRad;
}

float luminance(Color c) {
  auto linear = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(Color a, Color b) {
  const float la = luminance(a), lb = luminance(b);
  // White against black gives 1.05 / 0.05 = 21, in either order.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace hw
