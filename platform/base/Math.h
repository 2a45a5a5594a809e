#pragma once

// Small 3D math for scene objects: positions, rotations, facing a point.

namespace encore {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

// Unit quaternion. Forward is +z, up is +y.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat Identity() { return {}; }
    // Rotation whose forward axis points along `direction` (up stays +y).
    static Quat LookRotation(Vec3 direction);
    static Quat FromEuler(Vec3 degrees);
    Vec3 ToEuler() const;  // degrees
    Quat Inverse() const { return {-x, -y, -z, w}; }

    friend Quat operator*(Quat a, Quat b);
    friend Vec3 operator*(Quat q, Vec3 v);
    friend bool operator==(Quat a, Quat b) = default;
};

float Length(Vec3 v);
Vec3 Lerp(Vec3 a, Vec3 b, float t);

}  // namespace encore
