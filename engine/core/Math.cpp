/*
 * Implements colour conversion, quaternion rotation and 4x4 matrices. Matrices are stored as
 * m[column][row] and multiply column vectors, so in a product of matrices or quaternions the
 * right-hand factor applies first. Angles enter and leave in degrees and are radians only inside.
 * The rotation code expects unit quaternions, which AngleAxis, LookRotation and Normalized
 * produce.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

Rgba32 ToRgba32(Rgba c) {
  auto q = [](float v) {
    // Clamping first keeps the rounded value within 0 to 255, so the cast cannot wrap: 1.2 becomes
    // 255 and -0.1 becomes 0.
    return static_cast<uint8_t>(mathf::RoundToInt(mathf::Clamp01(v) * 255.0f));
  };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Rgba ToRgba(Rgba32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

void RgbToHsv(Rgba c, float& h, float& s, float& v) {
  // Hue from the dominant channel, as the engine's conversion does.
  float r = c.r, g = c.g, b = c.b;
  // Offset is the dominant channel's place on a six-part hue circle: red 0, green 2, blue 4. The
  // difference of the other two channels shifts the hue by up to one part either way. For (0, 1,
  // 0.5), green dominates and h = (2 + 0.5) / 6, about 0.417.
  auto fromMax = [&](float offset, float dominant, float c1, float c2) {
    float mn = std::min(c1, c2);
    float delta = dominant - mn;
    v = dominant;
    // Black and greys have no hue, and would divide by zero below.
    if (dominant == 0 || delta == 0) {
      s = 0;
      h = 0;
      return;
    }
    s = delta / dominant;
    h = offset + (c1 - c2) / delta;
    h /= 6.0f;
    // Happens when red dominates and blue exceeds green: (1, 0, 0.5) gives -0.083, which becomes
    // 0.917.
    if (h < 0) h += 1.0f;
  };
  // The strict comparisons send ties to a later branch, which still gives the right hue: yellow
  // (1, 1, 0) takes the red branch and gets 1/6.
  if (b > g && b > r) {
    fromMax(4.0f, b, r, g);
  } else if (g > r) {
    fromMax(2.0f, g, b, r);
  } else {
    fromMax(0.0f, r, g, b);
  }
}

Rgba HsvToRgb(float h, float s, float v, bool hdr) {
  Rgba out(v, v, v, 1.0f);
  if (s != 0) {
    float h6 = h * 6.0f;
    // The whole part of h6 picks the sixth of the hue circle and f is the position inside it. With
    // h = 0.41667 and s = v = 1, h6 is 2.5, so sector 2 with p = 0 and t = 0.5 gives (0, 1, 0.5).
    int sector = static_cast<int>(std::floor(h6));
    float f = h6 - static_cast<float>(sector);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
      case 0: out = {v, t, p}; break;
      case 1: out = {q, v, p}; break;
      case 2: out = {p, v, t}; break;
      case 3: out = {p, q, v}; break;
      case 4: out = {t, p, v}; break;
      case 5: out = {v, p, q}; break;
      // A hue of exactly 1 lands here with f = 0 and gives the same red as hue 0. Sector -1
      // likewise repeats sector 5 for hues just below 0; hues further out keep the grey set at the
      // start.
      case 6: out = {v, t, p}; break;
      case -1: out = {v, p, q}; break;
      default: break;
    }
    if (!hdr) {
      out.r = mathf::Clamp01(out.r);
      out.g = mathf::Clamp01(out.g);
      out.b = mathf::Clamp01(out.b);
    }
  }
  return out;
}

// Expands the quaternion into its rotation matrix and applies that. The terms hold for unit length
// only; other lengths distort the vector. A quarter turn about z has z = w = 0.7071, so zz and wz
// are 1 and (1, 0, 0) becomes (0, 1, 0).
Vec3 Quat::operator*(Vec3 v) const {
  float x2 = x * 2, y2 = y * 2, z2 = z * 2;
  float xx = x * x2, yy = y * y2, zz = z * z2;
  float xy = x * y2, xz = x * z2, yz = y * z2;
  float wx = w * x2, wy = w * y2, wz = w * z2;
  return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
}

Quat Quat::Normalized() const {
  float m = std::sqrt(Dot(*this, *this));
  // Too short to give a reliable direction, so it counts as no rotation.
  if (m < 1e-6f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Quat Quat::Inverse(const Quat& q) {
  float n = Dot(q, q);
  if (n <= 0) return Identity();
  // Dividing by the squared length makes this correct for non-unit quaternions too; for unit ones
  // it only negates x, y and z.
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.Normalized();
  // Quaternions store half the angle: 90 degrees about z gives sin 45 and cos 45, so z = w =
  // 0.7071.
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied z, then x, then y: q = qy * qx * qz.
  Quat qx = AngleAxis(xDeg, {1, 0, 0});
  Quat qy = AngleAxis(yDeg, {0, 1, 0});
  Quat qz = AngleAxis(zDeg, {0, 0, 1});
  return qy * qx * qz;
}

Vec3 Quat::EulerAngles() const {
  // Decompose the rotation matrix of q = Ry * Rx * Rz.
  Quat q = Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m12 = 2 * (yz - wx);  // row 1, column 2
  // This matrix element is minus the sine of the x angle. Rounding can push it slightly past 1,
  // where asin would return NaN.
  float sx = mathf::Clamp(-m12, -1.0f, 1.0f);
  float ax, ay, az;
  // Fails within about 0.8 degrees of x = 90 or -90. There the arguments of both atan2 calls
  // shrink towards zero, and y and z turn about the same axis.
  if (std::fabs(sx) < 0.9999f) {
    ax = std::asin(sx);
    ay = std::atan2(2 * (xz + wy), 1 - 2 * (xx + yy));
    az = std::atan2(2 * (xy + wz), 1 - 2 * (xx + zz));
  } else {
    // Gimbal lock: put the whole remaining turn into y.
    ax = sx > 0 ? kPi * 0.5f : -kPi * 0.5f;
    ay = std::atan2(-2 * (xz - wy), 1 - 2 * (yy + zz));
    az = 0;
  }
  auto wrap = [](float rad) {
    float d = rad * kRad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, so this second step keeps the
    // result below 360. An angle of -30 comes out as 330.
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(ax), wrap(ay), wrap(az)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0) return Identity();
  // Up only needs to point roughly upwards: right is built perpendicular to up and forward, then u
  // is rebuilt from those two. Forward z with up y gives right x, which is the identity.
  Vec3 r = Vec3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-12f) {
    // up parallel to forward: pick any perpendicular right axis.
    r = Vec3::Cross(std::fabs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0}, f);
  }
  r = r.Normalized();
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch solves for one component first and divides by s, which is four times that
  // component. Choosing w for a positive trace, and otherwise the component of the largest
  // diagonal element, keeps s well away from zero. For a half turn about y the diagonal is (-1, 1,
  // -1), so the third branch gives s = 4 and y = 1.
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
  return q.Normalized();
}

// The first three columns are the rotated axes, each stretched by its scale, and the last is the
// translation. A point is thus scaled, then rotated, then moved.
Mat4 Mat4::TRS(Vec3 t, const Quat& r, Vec3 s) {
  Mat4 out;
  Vec3 cx = r * Vec3{1, 0, 0} * s.x;
  Vec3 cy = r * Vec3{0, 1, 0} * s.y;
  Vec3 cz = r * Vec3{0, 0, 1} * s.z;
  out.m[0][0] = cx.x; out.m[0][1] = cx.y; out.m[0][2] = cx.z; out.m[0][3] = 0;
  out.m[1][0] = cy.x; out.m[1][1] = cy.y; out.m[1][2] = cy.z; out.m[1][3] = 0;
  out.m[2][0] = cz.x; out.m[2][1] = cz.y; out.m[2][2] = cz.z; out.m[2][3] = 0;
  out.m[3][0] = t.x;  out.m[3][1] = t.y;  out.m[3][2] = t.z;  out.m[3][3] = 1;
  return out;
}

// Maps l..r and b..t to -1..1, and depths n..f in front of the camera to -1..1. With l = 0 and r =
// 10 the x scale is 0.2 and the offset -1, so x = 10 lands on 1. Each pair of limits must differ,
// or the divisions are by zero.
Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
  // OpenGL clip conventions, camera looking along -z of view space.
  Mat4 o;
  o.m[0][0] = 2 / (r - l);
  o.m[1][1] = 2 / (t - b);
  o.m[2][2] = -2 / (f - n);
  o.m[3][0] = -(r + l) / (r - l);
  o.m[3][1] = -(t + b) / (t - b);
  o.m[3][2] = -(f + n) / (f - n);
  return o;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 o;
  float c = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  o.m[0][0] = c / aspect;
  o.m[1][1] = c;
  o.m[2][2] = -(f + n) / (f - n);
  // Makes the resulting w equal to -z, the distance in front of the camera, so the later division
  // by w shrinks far things. With n = 1 and f = 3, z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3
  // = 1.
  o.m[2][3] = -1;
  o.m[3][2] = -2 * f * n / (f - n);
  o.m[3][3] = 0;
  return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[k][r] * o.m[c][k];
      out.m[c][r] = sum;
    }
  return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
  float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
  float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // The division is skipped for w = 1, where it changes nothing, and for w = 0, where it is
  // impossible; the coordinates then come back undivided.
  if (w != 0 && w != 1) return {x / w, y / w, z / w};
  return {x, y, z};
}

// Leaves out w, so it suits matrices such as those from TRS; a perspective matrix needs
// MultiplyPoint.
Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out the translation column, so directions and offsets are turned and scaled but not
// moved.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::Inverse() const {
  // Cofactor expansion in double for accuracy; callers invert rarely.
  double a[16], inv[16];
  // Reads the matrix as 16 numbers in memory order. The result is written back in the same order,
  // so the formulas work for column storage as they would for rows.
  for (int i = 0; i < 16; ++i) a[i] = (&m[0][0])[i];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors already computed. A determinant of exactly 0 means there is no inverse,
  // and a default-constructed Mat4 is returned instead.
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 out;
  if (det == 0) return out;
  double invDet = 1.0 / det;
  for (int i = 0; i < 16; ++i) (&out.m[0][0])[i] = static_cast<float>(inv[i] * invDet);
  return out;
}

}  // namespace engine
