#pragma once
// Keyframed tracks that a state of an animator plays.
//
// A track writes one target: the local position, local rotation (Euler degrees, interpolated per
// axis, then applied Z, X, Y) or local scale of the animator's object or of a descendant found by
// a "/"-separated path of names ("" is the animator's own object), or a float field of a component
// on that object, named by its registered type and its serialised field name. Keys are sorted by
// time (seconds from the start of the state); values between keys are interpolated linearly and
// hold the first or last key's value outside them.

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace rt {

enum class TrackProperty : uint8_t { Position, Rotation, Scale, Float };

// What a track writes. The controller lists each distinct target once; tracks refer to it by index.
struct ClipBinding {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    std::string component; // Float only: registered type name ("CanvasGroup" or the full name)
    std::string field;     // Float only: serialised field name
    friend bool operator==(const ClipBinding&, const ClipBinding&) = default;
};

struct Vec3Key {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

struct FloatKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct ClipTrack {
    int binding = 0;
    std::vector<Vec3Key> vectorKeys; // Position, Rotation, Scale
    std::vector<FloatKey> floatKeys; // Float
};

struct AnimationClip {
    std::vector<ClipTrack> tracks;
    // The time of the last key of any track, in seconds.
    float length = 0.0f;

    bool empty() const { return tracks.empty(); }
};

// The value of non-empty key lists at `time`.
glm::vec3 Sample(const std::vector<Vec3Key>& keys, float time);
float Sample(const std::vector<FloatKey>& keys, float time);

} // namespace rt
