/*
 * Reads camera keys from TOML text, checking every field and throwing CameraKeyError with a
 * "source:line:" prefix on the first problem, and writes CameraKeys back as TOML that reads back
 * to the same values. Keys aimed by a target get their rotation from LookAtRotation using the
 * document's up vector, so up is read before the key list. SampleCameraKeys then turns parsed keys
 * into frames at the document's rate through KeyPath, and FrameOfRecord recovers a frame from a
 * player's camera record by undoing SampleCameraPath's matrix. Rotations are built in double and
 * narrowed to float quaternions in the file's axes.
 */
#include "CameraKeys.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <toml++/toml.h>

#include "KeyPath.h"
#include "common/EditDistance.h"
#include "common/ShortestNumber.h"

namespace fx::tools {
namespace {

// Longer paths are surely a mistake in `time` or `rate`: 10 million frames
// are already 360 MB.
constexpr double kMostFrames = 1e7;
// The player turns a frame's radians into degrees by x 360 x 0.15915498 in
// floats; this undoes it.
constexpr float kPlayerRadians = 1.0f / 360.0f / 0.15915498f;

// Double-precision vector for the look-at basis; results are narrowed to float only at the end.
struct Vector {
    double x, y, z;
};

Vector Subtract(const Position& a, const Position& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector Cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector Scaled(const Vector& v, double k) { return {v.x * k, v.y * k, v.z * k}; }

// The length is summed in double; an all-zero quaternion would divide by zero, which ParseKey
// refuses before calling this.
Quaternion Normalised(const Quaternion& q) {
    const double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
    return {float(q[0] / length), float(q[1] / length), float(q[2] / length), float(q[3] / length)};
}

// The unit quaternion (w, x, y, z) of a rotation matrix R acting on columns
// (v' = R v); Shepperd's method picks the best-conditioned branch.
std::array<double, 4> FromRotation(const double r[3][3]) {
    // A positive trace means w is at least 1/2, a safe divisor: s = 4w. The identity's trace 3
    // gives s = 4 and (1, 0, 0, 0).
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        return {s / 4, (r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s};
    }
    // Otherwise the largest diagonal entry picks the component used as divisor. A half turn about
    // x has diagonal (1, -1, -1): s = 4, giving (0, 1, 0, 0).
    if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
        return {(r[2][1] - r[1][2]) / s, s / 4, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s};
    }
    if (r[1][1] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
        return {(r[0][2] - r[2][0]) / s, (r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s};
    }
    const double s = 2 * std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
    return {(r[1][0] - r[0][1]) / s, (r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, s / 4};
}

std::uint32_t LineOf(const toml::node& node) { return node.source().begin.line; }

std::string At(std::string_view source, std::uint32_t line) {
    return std::string(source) + ":" + std::to_string(line) + ": ";
}

// "source:line: key N: field", for the field of key `index` (0-based).
std::string Where(std::string_view source, const toml::table& key, std::size_t index, const char* field) {
    // An absent field points at the line of its [[key]] table instead.
    const toml::node* value = key.get(field);
    return At(source, LineOf(value != nullptr ? *value : key)) + "key " + std::to_string(index + 1) + ": " + field;
}

// Refuses the first key of `table` that is not in `known`, naming it as
// written and the known key it probably stands for.
void RefuseUnknownKeys(const toml::table& table, std::initializer_list<std::string_view> known,
                       std::string_view source, std::string_view context) {
    for (const auto& [name, node] : table) {
        const std::string_view key = name.str();
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string message = At(source, LineOf(node)) + "unknown key '" + std::string(key) + "'" +
                              std::string(context);
        for (std::string_view candidate : known)
            if ((!key.empty() && candidate.starts_with(key)) || fxcommon::EditDistance(key, candidate) <= 2) {
                message += " (" + std::string(candidate) + "?)";
                break;
            }
        throw CameraKeyError(message);
    }
}

double Number(const toml::node* node, const std::string& where) {
    if (node == nullptr) throw CameraKeyError(where + " is missing");
    const std::optional<double> value = node->value<double>();
    // TOML allows nan and inf; both are refused here.
    if (!value || !std::isfinite(*value)) throw CameraKeyError(where + " must be a finite number");
    return *value;
}

template <std::size_t N>
std::array<float, N> Numbers(const toml::node* node, const std::string& where) {
    if (node == nullptr) throw CameraKeyError(where + " is missing");
    const toml::array* array = node->as_array();
    if (array == nullptr || array->size() != N)
        throw CameraKeyError(where + " must be an array of " + std::to_string(N) + " numbers");
    std::array<float, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<double> value = (*array)[i].value<double>();
        // Values beyond 3e38 would overflow float, whose largest value is about 3.4e38, when
        // narrowed below.
        if (!value || !std::isfinite(*value) || std::fabs(*value) > 3e38)
            throw CameraKeyError(where + " must be an array of " + std::to_string(N) + " numbers");
        values[i] = static_cast<float>(*value);
    }
    return values;
}

// One of `choices`, or the default when the key is absent.
std::size_t Choice(const toml::node* node, std::initializer_list<std::string_view> choices,
                   const std::string& where) {
    // An absent key picks index 0, so the first choice is the default.
    if (node == nullptr) return 0;
    const std::optional<std::string_view> value = node->value<std::string_view>();
    std::string list;
    // The list reads as "none", "in-out" in the message.
    for (std::string_view choice : choices) list += (list.empty() ? "\"" : ", \"") + std::string(choice) + "\"";
    // A value that is not a string falls through to the same error.
    if (value)
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (*value == choices.begin()[i]) return i;
    throw CameraKeyError(where + " must be one of " + list);
}

CameraKey ParseKey(const toml::table& table, const CameraKeys& keys, std::string_view source) {
    RefuseUnknownKeys(table, {"time", "position", "target", "rotation", "fov", "ease"}, source, " in [[key]]");
    // The count parsed so far numbers this key from 1 in messages and holds the previous key for
    // the time check.
    const std::size_t index = keys.keys.size();
    auto where = [&](const char* field) { return Where(source, table, index, field); };
    CameraKey key;
    key.line = LineOf(table);
    key.time = Number(table.get("time"), where("time"));
    if (key.time < 0) throw CameraKeyError(where("time") + " must not be negative");
    // Times must rise strictly, which also makes the last key the latest for the frame limit and
    // for sampling.
    if (!keys.keys.empty() && key.time <= keys.keys.back().time)
        throw CameraKeyError(where("time") + " must be later than the key before");
    key.position = Numbers<3>(table.get("position"), where("position"));
    key.fovDegrees = Number(table.get("fov"), where("fov"));
    if (key.fovDegrees <= 0 || key.fovDegrees >= 180)
        throw CameraKeyError(where("fov") + " must lie between 0 and 180 degrees");
    key.easeInOut = Choice(table.get("ease"), {"none", "in-out"}, where("ease")) == 1;

    const bool hasTarget = table.contains("target"), hasRotation = table.contains("rotation");
    // Exactly one of target and rotation: both or neither is refused.
    if (hasTarget == hasRotation) {
        const std::string head = At(source, key.line) + "key " + std::to_string(index + 1) + ": ";
        throw CameraKeyError(head + (hasTarget ? "target or rotation: give only one, not both"
                                               : "target or rotation is missing"));
    }
    if (hasTarget) {
        key.target = Numbers<3>(table.get("target"), where("target"));
        try {
            // keys.up was read before the key list, so targets use the document's up vector.
            key.rotation = LookAtRotation(key.position, *key.target, keys.up);
        } catch (const CameraKeyError& error) {
            // The look-at error is prefixed with the target's location.
            throw CameraKeyError(where("target") + ": " + error.what());
        }
    } else {
        const Quaternion q = Numbers<4>(table.get("rotation"), where("rotation"));
        if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0)
            throw CameraKeyError(where("rotation") + " must not be zero");
        // Stored rotations are unit length whatever length was written.
        key.rotation = Normalised(q);
    }
    return key;
}

// Numbers as the shortest TOML text that ParseCameraKeys (doubles, narrowed
// to float for positions and rotations) reads back as them. -0 is written
// as 0: it reads as 0 anyway.
std::string DoubleText(double value) { return fxcommon::ShortestDoubleText(value == 0 ? 0.0 : value); }
std::string FloatText(float value) { return fxcommon::ShortestFloatText(value == 0 ? 0.0 : value); }

template <std::size_t N>
std::string TomlArray(const std::array<float, N>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < N; ++i) text += (i == 0 ? "" : ", ") + FloatText(values[i]);
    return text + "]";
}

}  // namespace

std::string FormatCameraKeys(const CameraKeys& keys, std::string_view comment, double bpm) {
    std::string text;
    // Each line of the comment becomes a "# " line; a trailing newline ends the loop without
    // adding an empty "#" line.
    while (!comment.empty()) {
        // npos when no newline is left, so the last line runs to the end.
        const std::size_t end = std::min(comment.find('\n'), comment.size());
        std::string line(comment.substr(0, end));
        // TOML allows no control characters but tab in a comment.
        for (char& c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) c = '?';
        text += "# " + line + "\n";
        comment.remove_prefix(std::min(end + 1, comment.size()));
    }
    // rate and interpolation are always written; up only when it differs from (0, 1, 0), the value
    // it reads back as when absent.
    text += "rate = " + DoubleText(keys.rate) + "\n";
    if (keys.up != Position{0, 1, 0}) text += "up = " + TomlArray(keys.up) + "\n";
    text += std::string("interpolation = \"") +
            (keys.interpolation == Interpolation::CatmullRom ? "catmull-rom" : "linear") + "\"\n";
    for (const CameraKey& key : keys.keys) {
        // With bpm 120, time 1.5 is followed by "# beat 3"; a bpm of 0 or less writes no beat.
        text += "\n[[key]]\ntime = " + DoubleText(key.time);
        // Beats to a millionth: the time itself is exact, the comment only shows where it lies.
        if (bpm > 0) text += "  # beat " + DoubleText(std::round(key.time * bpm / 60 * 1e6) / 1e6);
        text += "\nposition = " + TomlArray(key.position) + "\n";
        // A target key writes its target, not the rotation derived from it, so reading back
        // derives the rotation again.
        text += key.target ? "target = " + TomlArray(*key.target) : "rotation = " + TomlArray(key.rotation);
        text += "\nfov = " + DoubleText(key.fovDegrees) + "\n";
        if (key.easeInOut) text += "ease = \"in-out\"\n";
    }
    return text;
}

// Scene (x, y, z) becomes file (x, z, -y), undoing the player's eye (p0, -p2, p1).
Position ToFileAxes(const Position& scene) { return {scene[0], scene[2], -scene[1]}; }

Quaternion LookAtRotation(const Position& eye, const Position& target, const Position& up) {
    const Vector toTarget = Subtract(target, eye);
    // A target equal to the eye has no direction.
    if (Length(toTarget) == 0) throw CameraKeyError("the target is the camera's own position");
    const Vector forward = Scaled(toTarget, 1 / Length(toTarget));
    const Vector side = Cross({up[0], up[1], up[2]}, forward);
    // The relative bound scales with up's length; the exact zero test still catches a zero up, for
    // which that bound is 0.
    if (Length(side) < 1e-9 * Length(Vector{up[0], up[1], up[2]}) || Length(side) == 0)
        throw CameraKeyError("the view direction is parallel to up");
    const Vector right = Scaled(side, 1 / Length(side));
    // forward and right are unit and perpendicular, so upward is unit as well.
    const Vector upward = Cross(forward, right);
    // The player builds the view matrix as R(q') followed by its change of
    // axes; undone, R(q') has the rows right, forward and -up, with q' the
    // rotation in scene axes.
    const double r[3][3] = {
        {right.x, right.y, right.z}, {forward.x, forward.y, forward.z}, {-upward.x, -upward.y, -upward.z}};
    const std::array<double, 4> q = FromRotation(r);
    // Scene (w, x, y, z) to the file's (r0, r1, r2, r3) = (w, x, z, -y).
    return Normalised({float(q[0]), float(q[1]), float(q[3]), float(-q[2])});
}

CameraKeys ParseCameraKeys(std::string_view text, std::string_view source) {
    toml::table document;
    try {
        document = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        // toml++ reports where the error starts; it becomes "source:line:column: description".
        const auto& begin = error.source().begin;
        throw CameraKeyError(std::string(source) + ":" + std::to_string(begin.line) + ":" +
                             std::to_string(begin.column) + ": " + std::string(error.description()));
    }
    RefuseUnknownKeys(document, {"rate", "up", "interpolation", "key"}, source, "");
    auto where = [&](const char* field) {
        const toml::node* node = document.get(field);
        return At(source, node != nullptr ? LineOf(*node) : 1) + field;
    };
    CameraKeys keys;
    if (document.contains("rate")) keys.rate = Number(document.get("rate"), where("rate"));
    // Checked even without a "rate" key, against the default in CameraKeys.
    if (keys.rate <= 0) throw CameraKeyError(where("rate") + " must be positive");
    // up must be set before the keys are parsed, since ParseKey aims targets with it.
    if (document.contains("up")) keys.up = Numbers<3>(document.get("up"), where("up"));
    keys.interpolation = Choice(document.get("interpolation"), {"linear", "catmull-rom"}, where("interpolation")) == 1
                             ? Interpolation::CatmullRom
                             : Interpolation::Linear;

    // Null when "key" is absent or is not an array.
    const toml::array* list = document["key"].as_array();
    if (list == nullptr || list->empty())
        throw CameraKeyError(std::string(source) + ": no [[key]] tables");
    for (const toml::node& node : *list) {
        const toml::table* table = node.as_table();
        // Catches a "key" array of plain values rather than tables.
        if (table == nullptr) throw CameraKeyError(where("key") + " must be [[key]] tables");
        keys.keys.push_back(ParseKey(*table, keys, source));
    }
    // The last key is the latest, so its time x rate bounds the frame count; 100 s at rate 25 is
    // 2500 frames.
    if (keys.keys.back().time * keys.rate >= kMostFrames)
        throw CameraKeyError(std::string(source) + ": more than 10 million frames; check time and rate");
    return keys;
}

CameraFrame FrameOfRecord(const CameraRecord& camera) {
    const auto& m = camera.matrix.m;
    // SampleCameraPath scales unit rotation rows by s, so row 0's length recovers s.
    const double scale = std::sqrt(double(m[0][0]) * m[0][0] + double(m[0][1]) * m[0][1] + double(m[0][2]) * m[0][2]);
    // A zero, infinite or NaN row gives the identity rotation at the origin with scale 1, keeping
    // the fov.
    if (!(scale > 0) || !std::isfinite(scale)) return {camera.fov * kPlayerRadians, 1, {1, 0, 0, 0}, {0, 0, 0}};
    // The player writes row i of the linear part as s (R[0][i], -R[2][i], R[1][i]),
    // with R the scene-axes rotation (acting on columns) of its quaternion.
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        // Undoing that row layout: column i of R is (m[i][0], m[i][2], -m[i][1]) / s.
        r[0][i] = m[i][0] / scale;
        r[2][i] = -m[i][1] / scale;
        r[1][i] = m[i][2] / scale;
    }
    const std::array<double, 4> q = FromRotation(r);
    // The translation row is -(p' M) for the scene-axes position p'; M^-1 = M^T / s^2.
    Position scene{};
    // Component i is minus the translation row dotted with row i of M, over s squared.
    for (int i = 0; i < 3; ++i)
        scene[static_cast<std::size_t>(i)] = static_cast<float>(
            -(double(m[3][0]) * m[i][0] + double(m[3][1]) * m[i][1] + double(m[3][2]) * m[i][2]) / (scale * scale));
    // The fov goes back to radians; the quaternion goes to file axes as in LookAtRotation.
    return {camera.fov * kPlayerRadians, static_cast<float>(scale),
            Normalised({float(q[0]), float(q[1]), float(q[3]), float(-q[2])}), ToFileAxes(scene)};
}

std::vector<CameraFrame> SampleCameraKeys(const CameraKeys& keys) {
    // Frames cover 0 to the last key's time inclusive: a last time of 2 s at rate 25 gives 51. The
    // 1e-9 keeps a product just under a whole number, such as 49.9999999999, from dropping the
    // final frame.
    const auto count = static_cast<std::size_t>(std::floor(keys.keys.back().time * keys.rate + 1e-9)) + 1;
    const KeyPath path(keys);
    std::vector<CameraFrame> frames;
    frames.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        frames.push_back(FrameOfPose(path.At(static_cast<double>(k) / keys.rate)));
    return frames;
}

}  // namespace fx::tools
