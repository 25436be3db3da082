// Small value types: vectors, rotations and colours.
#pragma once

namespace hw {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend bool operator==(Vec3, Vec3) = default;
};

// Component-wise product and quotient; a zero divisor gives 0 rather than infinity.
Vec3 mul(Vec3 a, Vec3 b);
Vec3 div(Vec3 a, Vec3 b);

// A rotation as a unit quaternion.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static Quat identity() { return {}; }
  // Rotation from Euler angles in degrees, applied about z, then x, then y.
  static Quat fromEuler(float xDeg, float yDeg, float zDeg);
  // Spherical interpolation along the shorter arc; t is clamped to 0..1.
  static Quat slerp(Quat a, Quat b, float t);
  Quat inverse() const { return {-x, -y, -z, w}; }
  Vec3 rotate(Vec3 v) const;
  // The angle about the z axis in degrees, which is all the 2D front ends draw.
  float zDegrees() const;
  friend Quat operator*(Quat a, Quat b);
  friend bool operator==(Quat, Quat) = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

// The colour's relative luminance as the eye weighs sRGB, 0 black to 1 white (alpha aside);
// two colours' contrast is (lighter + 0.05) / (darker + 0.05).
float luminance(Color c);
float contrast(Color a, Color b);

}  // namespace hw
