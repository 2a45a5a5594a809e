#include "platform/base/Math.h"

#include <cmath>
#include <numbers>

namespace encore {

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

Quat AxisAngle(Vec3 axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f)};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Angles come back in 0..360, as the editor shows them.
float Wrap360(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}

}  // namespace

Quat Quat::LookRotation(Vec3 direction)
{
    const float horizontal = std::hypot(direction.x, direction.z);
    if (horizontal == 0 && direction.y == 0) return Identity();
    // Yaw about +y, then pitch about the turned +x (positive pitch looks down).
    const float yaw = std::atan2(direction.x, direction.z);
    const float pitch = std::atan2(-direction.y, horizontal);
    return AxisAngle({0, 1, 0}, yaw) * AxisAngle({1, 0, 0}, pitch);
}

// Applied about z, then x, then y, so yaw is outermost and roll innermost.
Quat Quat::FromEuler(Vec3 degrees)
{
    return AxisAngle({0, 1, 0}, degrees.y * kRadians) * AxisAngle({1, 0, 0}, degrees.x * kRadians) *
           AxisAngle({0, 0, 1}, degrees.z * kRadians);
}

Vec3 Quat::ToEuler() const
{
    // Entries of the rotation matrix that the z-x-y order exposes.
    const float m00 = 1 - 2 * (y * y + z * z);
    const float m02 = 2 * (x * z + w * y);
    const float m10 = 2 * (x * y + w * z);
    const float m11 = 1 - 2 * (x * x + z * z);
    const float m12 = 2 * (y * z - w * x);
    const float m20 = 2 * (x * z - w * y);
    const float m22 = 1 - 2 * (x * x + y * y);

    const float sinPitch = std::fmax(-1.0f, std::fmin(1.0f, -m12));
    const float pitch = std::asin(sinPitch);
    float yaw = 0;
    float roll = 0;
    if (std::fabs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis.
        yaw = std::atan2(-m20, m00);
    }
    return {Wrap360(pitch * kDegrees), Wrap360(yaw * kDegrees), Wrap360(roll * kDegrees)};
}

Quat operator*(Quat a, Quat b)
{
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

Vec3 operator*(Quat q, Vec3 v)
{
    const Vec3 axis{q.x, q.y, q.z};
    const Vec3 t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}

float Length(Vec3 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 Lerp(Vec3 a, Vec3 b, float t)
{
    return a + (b - a) * t;
}

}  // namespace encore
