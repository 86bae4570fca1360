#pragma once
// AnimClip: keyframed properties of objects under an animator, and timed events.
//
// A curve names its object by a path relative to the animator's object ("" is that object itself,
// "Board/Ball2" a grandchild) and one property of it:
//   Position, Rotation, Scale  the transform's local position, Euler angles (degrees) and scale;
//                              for a widget the position's x and y are its anchored position;
//   Color                      the colour of the object's graphic (image or text label);
//   Active                     the object's own active flag;
//   Text                       the text of the object's text label, or else of its mesh's label.
// Vectors and colours are interpolated linearly between keys; the active flag and texts hold the value
// of the last key reached. Before its first key a curve has the first key's value, after its last the
// last one's. Two keys at the same time make a jump: the later one holds from that time on.
//
//   AnimClip c("Intro");
//   c.position("Ball", {{0, {8, 0, 0}}, {1, {0, 0, 0}}});   // rolls in over one second
//   c.active("Ball/Glow", {{0, false}, {1, true}});
//   c.event(1, "ReportEnd", 1);                              // calls ReportEnd(1) at one second
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"

namespace eng {

enum class AnimProperty { Position, Rotation, Scale, Color, Active, Text };

// True for the properties that hold the last key's value instead of blending.
bool isStepped(AnimProperty p);

struct AnimKey {
    float time = 0;
    Vec4 value{0, 0, 0, 0};  // xyz for vectors, rgba for colours, x (0 or 1) for the active flag
    std::string text;        // for Text
};

struct AnimCurve {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;  // in time order

    // The value at time t (see the rules at the top of this file). A curve without keys gives zeros.
    Vec4 sample(float t) const;
    const std::string& sampleText(float t) const;
};

// A call made when the clip's playback passes `time`: the operation named `function` of a component on
// the animator's object, with the parameter its signature takes (see AnimEventTarget).
struct AnimEvent {
    float time = 0;
    std::string function;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

class AnimClip {
public:
    struct VecKey {
        float time;
        Vec3 value;
    };
    struct ColorKey {
        float time;
        Color value;
    };
    struct FlagKey {
        float time;
        bool value;
    };
    struct TextKey {
        float time;
        std::string value;
    };

    AnimClip() = default;
    explicit AnimClip(std::string clipName) : name(std::move(clipName)) {}

    std::string name;
    // Seconds; below 0 the clip lasts until its last key or event.
    float length = -1;
    // A looping clip starts again at its end and never ends; one without length cannot loop.
    bool loop = false;

    // The clip's duration: `length`, or the time of its last key or event.
    float duration() const;

    const std::vector<AnimCurve>& curves() const { return curves_; }
    const std::vector<AnimEvent>& events() const { return events_; }

    // Adds keys to the curve of (path, property), creating it on first use; the keys stay in time order
    // (a key at a time already keyed goes after the keys there). Times below zero, or not numbers, are 0.
    AnimClip& key(std::string_view path, AnimProperty property, const AnimKey& k);
    AnimClip& position(std::string_view path, std::initializer_list<VecKey> keys);
    AnimClip& rotation(std::string_view path, std::initializer_list<VecKey> keys);
    AnimClip& scale(std::string_view path, std::initializer_list<VecKey> keys);
    AnimClip& color(std::string_view path, std::initializer_list<ColorKey> keys);
    AnimClip& active(std::string_view path, std::initializer_list<FlagKey> keys);
    AnimClip& text(std::string_view path, std::initializer_list<TextKey> keys);
    // Single keys, for clips written by code in a loop.
    AnimClip& position(std::string_view path, float time, Vec3 value);
    AnimClip& rotation(std::string_view path, float time, Vec3 value);
    AnimClip& scale(std::string_view path, float time, Vec3 value);
    AnimClip& color(std::string_view path, float time, Color value);
    AnimClip& active(std::string_view path, float time, bool value);
    AnimClip& text(std::string_view path, float time, std::string value);

    // Events, kept in time order (equal times in the order added).
    AnimClip& event(const AnimEvent& e);
    AnimClip& event(float time, std::string function);
    AnimClip& event(float time, std::string function, int parameter);

private:
    std::vector<AnimCurve> curves_;
    std::vector<AnimEvent> events_;
};

}  // namespace eng
