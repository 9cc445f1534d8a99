/*
 * Implements rotations, 4x4 matrices and small geometric tests for a left-handed space with +z
 * forward. Angles are degrees at the interface and radians inside. Matrices are stored by column,
 * with the translation in m[12] to m[14], and multiply column vectors, so the rightmost factor
 * acts first. Several degenerate inputs are caught by small thresholds and give an identity
 * rotation, a false result or a default matrix in place of a division by nearly zero.
 */
#include "engine/core/math.h"

#include <cstdlib>
#include <cstring>

namespace eng {

float angleDeg(Vec3 a, Vec3 b) {
  float d = std::sqrt(a.sqrLength() * b.sqrLength());
  if (d < 1e-15f) return 0.0f;
  // Rounding can push the ratio slightly past 1, where acos returns NaN, hence the clamp.
  return std::acos(clamp(dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = d.length();
  // Returning the target itself avoids overshooting: with maxDelta 3, going from 0 to 10 gives 3,
  // while from 8 the remaining 2 is within reach and gives 10. A negative maxDelta moves away from
  // the target.
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

int roundToInt(float v) {
  // Follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(v));
}

// Six digits leave alpha at 255, so "#FF0000" gives (1, 0, 0, 1). `out` is written only after all
// pairs have parsed, so a failure leaves the caller's colour as it was.
bool Color::parseHex(const char* s, Color& out) {
  if (!s || s[0] != '#') return false;
  size_t n = std::strlen(s + 1);
  if (n != 6 && n != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    char buf[3] = {s[1 + i * 2], s[2 + i * 2], 0};
    char* end = nullptr;
    v[i] = static_cast<unsigned>(std::strtoul(buf, &end, 16));
    if (end != buf + 2) return false;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

// A quaternion holds the half angle: 90 degrees about up gives (0, 0.7071, 0, 0.7071).
Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

// Turns about z first, then x, then y. eulerAngles takes rotations apart in this same order, so
// the two must change together.
Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) *
         angleAxis(zDeg, Vec3::forward());
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return identity();
  return {x / l, y / l, z / l, w / l};
}

namespace {
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f of a rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // The branches choose a component that is large enough to divide by, since s is four times that
  // component. The identity has trace 3, so s = 4 and w = 1; a half turn about y has trace -1 and
  // takes the m11 branch with y = 1. The columns must be orthonormal.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}
}  // namespace

Quat Quat::lookRotation(Vec3 forward, Vec3 up, bool* ok) {
  Vec3 f = forward.normalized();
  Vec3 r = cross(up, f);
  // A unit vector has squared length 1, so less than half means forward gave no direction. A tiny
  // cross product means up is zero or parallel to forward, which leaves the roll undefined.
  if (f.sqrLength() < 0.5f || r.sqrLength() < 1e-10f) {
    if (ok) *ok = false;
    return identity();
  }
  if (ok) *ok = true;
  r = r.normalized();
  // up need not be perpendicular to forward; this recomputed axis is.
  Vec3 u = cross(f, r);
  return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite vectors the cross product below vanishes, and any axis perpendicular to a will
  // do. right serves to find one unless a lies along it, then up does.
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = cross(a, b);
  // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which stand in the ratio
  // of the half angle's sine and cosine. Normalizing therefore gives the rotation without
  // trigonometry.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float k0, k1;
  // sin(omega) is close to zero here, so plain linear weights are used, and the final
  // normalization restores unit length.
  if (cosom > 0.9995f) {
    k0 = 1 - t;
    k1 = t;
  } else {
    float omega = std::acos(cosom);
    float so = std::sin(omega);
    k0 = std::sin((1 - t) * omega) / so;
    k1 = std::sin(t * omega) / so;
  }
  return Quat{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1}
      .normalized();
}

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // fmod keeps the sign, so -90 comes out as 270. Results within 0.0005 of a full turn become 0,
  // so that noise such as -0.0001 does not show up as 359.9999.
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0.0f;
  if (std::fabs(r) < 5e-4f) r = 0.0f;
  return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
  // With M = Ry * Rx * Rz: forward = (cx sy, -sx, cx cy), right.y = sz cx, up.y = cz cx.
  Quat q = normalized();
  Vec3 f = q * Vec3::forward();
  Vec3 r = q * Vec3::right();
  Vec3 u = q * Vec3::up();
  float sx = clamp(-f.y, -1.0f, 1.0f);
  // asin covers only -90 to 90 degrees, so angles given to euler may return as another triple for
  // the same rotation: an x of 100 comes back as 80, with y and z changed to match.
  float xr = std::asin(sx);
  float yr, zr;
  if (std::fabs(sx) < 0.99999f) {
    yr = std::atan2(f.x, f.z);
    zr = std::atan2(r.y, u.y);
  } else {
    // Gimbal lock: only y - z (or y + z) is defined; put it all into y.
    zr = 0.0f;
    yr = std::atan2(-r.z, r.x);
  }
  return {wrap360(xr * kRad2Deg), wrap360(yr * kRad2Deg), wrap360(zr * kRad2Deg)};
}

float angleDeg(Quat a, Quat b) {
  // The dot product is the cosine of half the angle, hence the factor 2 below. Its sign is dropped
  // because q and -q are equal rotations, which keeps the result within 0 to 180.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
  Mat4 o;
  // Each column is a rotated axis times its scale, so a point is scaled first, then rotated, then
  // moved.
  Vec3 cx = r * Vec3::right() * s.x, cy = r * Vec3::up() * s.y, cz = r * Vec3::forward() * s.z;
  o.m[0] = cx.x, o.m[1] = cx.y, o.m[2] = cx.z, o.m[3] = 0;
  o.m[4] = cy.x, o.m[5] = cy.y, o.m[6] = cy.z, o.m[7] = 0;
  o.m[8] = cz.x, o.m[9] = cz.y, o.m[10] = cz.z, o.m[11] = 0;
  o.m[12] = t.x, o.m[13] = t.y, o.m[14] = t.z, o.m[15] = 1;
  return o;
}

Mat4 Mat4::translation(Vec3 t) {
  return trs(t, Quat::identity(), Vec3::one());
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 o;
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  // Every entry not set below must be zero, (3,3) included, or clip w would not be z alone. Depth
  // n maps to -1 and f to 1: with n = 1 and f = 3 the depth row is 2z - 3, giving -1/1 and 3/3.
  std::memset(o.m, 0, sizeof o.m);
  o.at(0, 0) = t / aspect;
  o.at(1, 1) = t;
  // View space is left-handed (+z forward): clip w = +z.
  o.at(2, 2) = (f + n) / (f - n);
  o.at(2, 3) = -2.0f * f * n / (f - n);
  o.at(3, 2) = 1.0f;
  return o;
}

Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  // Maps each range to -1..1: with l = 0 and r = 800, x = 0 gives -1 and x = 800 gives 1. Entries
  // not written here keep the values of a default Mat4.
  o.at(0, 0) = 2.0f / (r - l);
  o.at(1, 1) = 2.0f / (t - b);
  o.at(2, 2) = 2.0f / (f - n);
  o.at(0, 3) = -(r + l) / (r - l);
  o.at(1, 3) = -(t + b) / (t - b);
  o.at(2, 3) = -(f + n) / (f - n);
  return o;
}

Mat4 Mat4::operator*(const Mat4& b) const {
  Mat4 o;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(r, k) * b.at(k, c);
      o.at(r, c) = s;
    }
  return o;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  Vec4 v = (*this) * Vec4{p.x, p.y, p.z, 1.0f};
  // The division matters for projections; affine matrices give w = 1 and skip it. With w near zero
  // the undivided coordinates are returned.
  if (std::fabs(v.w) > 1e-12f && v.w != 1.0f) return {v.x / v.w, v.y / v.w, v.z / v.w};
  return {v.x, v.y, v.z};
}

// Leaves out the translation column, so it suits directions and offsets, not positions.
Vec3 Mat4::transformVector(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z,
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z,
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z};
}

Vec4 Mat4::operator*(Vec4 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
          at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  // Fills inv with the transposed cofactors, which divided by the determinant give the inverse.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 o;
  // A matrix treated as singular yields a default Mat4 with no other signal. The limit is
  // absolute: a uniform scale of 1e-7 has a determinant near 1e-21 and falls below it.
  if (std::fabs(det) < 1e-20f) return o;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) o.m[i] = inv[i] * det;
  return o;
}

bool rayPlane(const Ray& ray, Vec3 p, Vec3 n, float& out) {
  float denom = dot(n, ray.direction);
  if (std::fabs(denom) < 1e-8f) return false;
  // t counts in lengths of ray.direction, so it is a distance only for a unit direction. From (0,
  // 5, 0) straight down to a plane through the origin with normal up, it is -5 / -1 = 5. Both
  // faces count as hits, and `out` stays untouched on a miss.
  float t = dot(p - ray.origin, n) / denom;
  if (t < 0) return false;
  out = t;
  return true;
}

bool Bounds::contains(Vec3 p) const {
  Vec3 d = p - center;
  return std::fabs(d.x) <= extents.x && std::fabs(d.y) <= extents.y && std::fabs(d.z) <= extents.z;
}

void Bounds::encapsulate(Vec3 p) {
  // The current box is kept even when it is a single point, so to bound a set of points, begin
  // with a box centred on the first. Center 0 and extent 1 on x, grown to include 3, becomes
  // center 1 and extent 2.
  Vec3 lo = min(), hi = max();
  lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
  hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

}  // namespace eng
