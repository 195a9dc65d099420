/*
 * Plain value types with componentwise arithmetic, plus the affine map that transforms are built
 * from. A map is made by trs, chained with operator*, and used through apply or inverse.
 */
#pragma once
// Small value types shared by the whole engine: vectors, colours and the 2D affine transform.

#include <algorithm>
#include <cmath>

namespace vel {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend bool operator==(Vec3, Vec3) = default;
    Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // t is not clamped: 1.5 overshoots b by half the distance.
    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // Moves `from` towards `to` by at most `maxStep`, landing exactly on `to`.
    static Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
        Vec3 delta = to - from;
        float distance = delta.length();
        // Going from 0 to 10 in steps of 3 gives 3, 6, 9, then 10. The zero test prevents a
        // division by zero when maxStep is negative.
        if (distance <= maxStep || distance == 0.0f) return to;
        return from + delta * (maxStep / distance);
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    Color clamped() const {
        auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        return {c(r), c(g), c(b), c(a)};
    }
};

// 2D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales first, then rotates, then translates. With 90 degrees and scale 2, (1, 0) lands on
    // about (0, 2) plus t.
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        float r = degrees * 3.14159265358979323846f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right-hand map applies first, so a parent's map goes on the left.
    friend Affine2 operator*(const Affine2& m, const Affine2& n) {
        return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,
                m.a * n.c + m.c * n.d, m.b * n.c + m.d * n.d,
                m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and offsets rather than points.
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float determinant() const { return a * d - b * c; }
    // Inverse; a degenerate map (zero scale) inverts to a translation-only map.
    Affine2 inverse() const {
        float det = determinant();
        // The determinant is the product of both scales, so one zero axis is enough to get here,
        // and so is a tiny scale of 1e-7 on both.
        if (std::fabs(det) < 1e-12f) return {1, 0, 0, 1, -tx, -ty};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is the negated offset passed through the inverted linear part, so that
        // (tx, ty) maps back to the origin.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace vel
