/*
 * Turns the module's row-vector matrices and camera record into the column-major matrices the mesh
 * shader takes. ResolveCamera first makes a CameraView from a camera that may be null or invalid,
 * substituting defaults and reporting in problem. WorldView, Perspective and NormalMatrix then
 * build the uniforms from that view and a shape's world matrix. WorldView and NormalMatrix combine
 * world before view. They take the linear part from the first three rows and, in WorldView, the
 * translation from row 3.
 */
#include "Projection.h"

#include <cmath>

#include "host/model/Text.h"

namespace fxhost {
namespace {

// With no camera, far is 4000. When only the far plane is rejected, it becomes near times 4000,
// e.g. near 0.5 gives 2000.
constexpr float kDefaultFov = 90;
constexpr float kDefaultNear = 1;
constexpr float kDefaultFar = 4000;

// Linear parts as 3x3 row-major, row-vector convention: a·b applies a first.
void MultiplyLinear(const fx::Matrix& a, const fx::Matrix& b, float out[3][3]) {
    // Only the upper-left 3x3 of each matrix is multiplied; callers handle translation separately.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
}

}  // namespace

CameraView ResolveCamera(const fx::CameraRecord* camera, float displayWidth, float displayHeight,
                         std::string& problem) {
    problem.clear();
    // Aspect falls back to 1 when the display height is not positive, avoiding a division by zero.
    CameraView view{fx::kIdentityMatrix, kDefaultFov, kDefaultNear, kDefaultFar,
                    displayHeight > 0 ? displayWidth / displayHeight : 1.0f};
    if (camera == nullptr) return view;
    view.view = camera->matrix;
    // One non-finite entry resets the whole matrix to identity, not just that entry.
    for (const auto& row : view.view.m)
        for (const float value : row)
            if (!std::isfinite(value)) {
                view.view = fx::kIdentityMatrix;
                problem = "camera matrix is not finite; identity used";
            }
    // Each rejected value overwrites problem, so when several are bad only the last message
    // remains.
    if (std::isfinite(camera->fov) && camera->fov > 0 && camera->fov < 180) {
        view.fov = camera->fov;
    } else {
        problem = Printf("camera field of view %g outside 0 to 180 degrees; %g used",
                         static_cast<double>(camera->fov), static_cast<double>(kDefaultFov));
    }
    if (std::isfinite(camera->nearPlane) && camera->nearPlane > 0) view.near = camera->nearPlane;
    else problem = Printf("camera near plane %g not above 0; %g used",
                          static_cast<double>(camera->nearPlane), static_cast<double>(kDefaultNear));
    // Checked against view.near after it is settled, so a rejected near plane means far is
    // compared with 1.
    if (std::isfinite(camera->farPlane) && camera->farPlane > view.near) view.far = camera->farPlane;
    else {
        view.far = view.near * kDefaultFar;
        problem = Printf("camera far plane %g not beyond the near plane; %g used",
                         static_cast<double>(camera->farPlane), static_cast<double>(view.far));
    }
    // The camera's own width and height replace the display aspect only when both are finite and
    // positive; otherwise the display ratio stays and no problem is reported.
    if (std::isfinite(camera->width) && std::isfinite(camera->height) && camera->width > 0 &&
        camera->height > 0)
        view.aspect = camera->width / camera->height;
    return view;
}

Mat4 WorldView(const fx::Matrix& world, const fx::Matrix& view) {
    // Row-vector M = W·V as 4x4 (linear rows, then the translation row); its
    // row-major storage is the column-major storage of GL's M transposed.
    float linear[3][3];
    MultiplyLinear(world, view, linear);
    Mat4 out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.m[r * 4 + c] = linear[r][c];
        out.m[r * 4 + 3] = 0;
    }
    // Row 3 of W·V: the world translation taken through the view's linear part, plus the view's
    // translation. This treats both matrices' fourth columns as 0, 0, 0, 1.
    const auto& t = world.m[3];
    for (int c = 0; c < 3; ++c)
        out.m[12 + c] = t[0] * view.m[0][c] + t[1] * view.m[1][c] + t[2] * view.m[2][c] + view.m[3][c];
    out.m[15] = 1;
    return out;
}

Mat4 Perspective(const CameraView& camera) {
    // Degrees to half-angle radians. With fov 90 the half angle is 45°, tan is 1 and fx is 1. fy
    // is fx times aspect, so fov stays horizontal; aspect 16/9 gives fy ≈ 1.78.
    const float halfAngle = camera.fov * 3.14159265f / 360.0f;
    const float fx = 1.0f / std::tan(halfAngle);
    const float fy = fx * camera.aspect;
    const float n = camera.near, f = camera.far;
    Mat4 out{};
    out.m[0] = fx;
    out.m[5] = -fy;  // top row first in the picture
    // After division by w = z, z = near maps to NDC −1 and z = far to +1. Example with n = 1 and f
    // = 3: m[10] = 2 and m[14] = −3. Then z = 1 gives (2 − 3)/1 = −1, and z = 3 gives (6 − 3)/3 =
    // 1.
    out.m[10] = (f + n) / (f - n);
    out.m[11] = 1;   // w = z: the camera looks along +z
    out.m[14] = -2 * f * n / (f - n);
    return out;
}

Mat3 NormalMatrix(const fx::Matrix& world, const fx::Matrix& view) {
    float l[3][3];
    MultiplyLinear(world, view, l);
    // Row-vector normals turn by n·(L⁻¹)ᵀ; GL's column form is then L⁻¹ itself.
    const float det = l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) -
                      l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
                      l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
    Mat3 out{};
    // A tiny or non-finite determinant skips inversion. The linear part itself then keeps normal
    // directions only for rotations and uniform scales; the shader renormalizes lengths.
    if (std::fabs(det) < 1e-12f || !std::isfinite(det)) {
        // Column form of n·L: Lᵀ, whose column-major storage is L row-major.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out.m[r * 3 + c] = l[r][c];
        return out;
    }
    // The adjugate divided by the determinant, entry by entry.
    const float inverse[3][3] = {
        {(l[1][1] * l[2][2] - l[1][2] * l[2][1]) / det, (l[0][2] * l[2][1] - l[0][1] * l[2][2]) / det,
         (l[0][1] * l[1][2] - l[0][2] * l[1][1]) / det},
        {(l[1][2] * l[2][0] - l[1][0] * l[2][2]) / det, (l[0][0] * l[2][2] - l[0][2] * l[2][0]) / det,
         (l[0][2] * l[1][0] - l[0][0] * l[1][2]) / det},
        {(l[1][0] * l[2][1] - l[1][1] * l[2][0]) / det, (l[0][1] * l[2][0] - l[0][0] * l[2][1]) / det,
         (l[0][0] * l[1][1] - l[0][1] * l[1][0]) / det},
    };
    // Column-major storage of L⁻¹.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[c * 3 + r] = inverse[r][c];
    return out;
}

}  // namespace fxhost
