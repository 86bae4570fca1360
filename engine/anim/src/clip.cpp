/*
 * Builds animation curves and event lists key by key, and samples curves at a given time. The
 * typed setters pack their value into a key and funnel into key(), which finds or creates the
 * curve for a path and property and inserts the key in time order. Sampling and duration() rely on
 * that order: the first searches by bisection, the second reads just the last key of a curve.
 */
#include "eng/anim/clip.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

float cleanTime(float t) {
    // Negative, infinite and NaN times become 0. A stored NaN would break the ordering that the
    // binary searches need.
    return std::isfinite(t) && t > 0 ? t : 0.0f;
}

// The last key at or before t; keys[0] when t lies before every key.
std::size_t keyAt(const std::vector<AnimKey>& keys, float t) {
    // Finds the first key later than t and steps back one. Among keys sharing a time the last
    // wins: with times 0, 1, 1, 2 and t = 1 the search stops at index 3, giving index 2.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
    return it == keys.begin() ? 0 : std::size_t(it - keys.begin()) - 1;
}

Vec4 vec(Vec3 v) {
    return {v.x, v.y, v.z, 0};
}

}  // namespace

bool isStepped(AnimProperty p) {
    return p == AnimProperty::Active || p == AnimProperty::Text;
}

Vec4 AnimCurve::sample(float t) const {
    if (keys.empty()) return Vec4(0);
    std::size_t i = keyAt(keys, t);
    const AnimKey& a = keys[i];
    // Holds the key's value for stepped properties, before the first key and after the last one,
    // so keys[i + 1] below exists.
    if (isStepped(property) || t <= a.time || i + 1 == keys.size()) return a.value;
    const AnimKey& b = keys[i + 1];  // b.time > t >= a.time, so the span is never empty
    // Keys at 1 and 3 sampled at 1.5 give f = 0.25; values 10 and 20 then blend to 12.5.
    float f = (t - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

const std::string& AnimCurve::sampleText(float t) const {
    // Static, so the returned reference outlives the call. Otherwise the reference points into a
    // key and lasts only until the keys change.
    static const std::string kNone;
    return keys.empty() ? kNone : keys[keyAt(keys, t)].text;
}

float AnimClip::duration() const {
    // A finite length of 0 or more wins; a negative or non-finite one means the end is taken from
    // the last key or event.
    if (length >= 0 && std::isfinite(length)) return length;
    float d = 0;
    for (const auto& c : curves_)
        if (!c.keys.empty()) d = std::max(d, c.keys.back().time);
    for (const auto& e : events_) d = std::max(d, e.time);
    return d;
}

AnimClip& AnimClip::key(std::string_view path, AnimProperty property, const AnimKey& k) {
    auto it = std::find_if(curves_.begin(), curves_.end(),
                           [&](const AnimCurve& c) { return c.path == path && c.property == property; });
    if (it == curves_.end()) {
        curves_.push_back(AnimCurve{std::string(path), property, {}});
        // push_back may reallocate and invalidate iterators, so the new curve is looked up afresh.
        it = curves_.end() - 1;
    }
    AnimKey clean = k;
    clean.time = cleanTime(k.time);
    // upper_bound places a key after those with the same time, so the key added last is the one
    // keyAt() picks.
    auto at = std::upper_bound(it->keys.begin(), it->keys.end(), clean.time,
                               [](float v, const AnimKey& x) { return v < x.time; });
    it->keys.insert(at, std::move(clean));
    return *this;
}

AnimClip& AnimClip::position(std::string_view path, std::initializer_list<VecKey> keys) {
    // An empty list adds nothing, not even an empty curve.
    for (const auto& k : keys) position(path, k.time, k.value);
    return *this;
}
AnimClip& AnimClip::rotation(std::string_view path, std::initializer_list<VecKey> keys) {
    for (const auto& k : keys) rotation(path, k.time, k.value);
    return *this;
}
AnimClip& AnimClip::scale(std::string_view path, std::initializer_list<VecKey> keys) {
    for (const auto& k : keys) scale(path, k.time, k.value);
    return *this;
}
AnimClip& AnimClip::color(std::string_view path, std::initializer_list<ColorKey> keys) {
    for (const auto& k : keys) color(path, k.time, k.value);
    return *this;
}
AnimClip& AnimClip::active(std::string_view path, std::initializer_list<FlagKey> keys) {
    for (const auto& k : keys) active(path, k.time, k.value);
    return *this;
}
AnimClip& AnimClip::text(std::string_view path, std::initializer_list<TextKey> keys) {
    for (const auto& k : keys) text(path, k.time, k.value);
    return *this;
}

AnimClip& AnimClip::position(std::string_view path, float time, Vec3 value) {
    return key(path, AnimProperty::Position, {time, vec(value), {}});
}
AnimClip& AnimClip::rotation(std::string_view path, float time, Vec3 value) {
    return key(path, AnimProperty::Rotation, {time, vec(value), {}});
}
AnimClip& AnimClip::scale(std::string_view path, float time, Vec3 value) {
    return key(path, AnimProperty::Scale, {time, vec(value), {}});
}
AnimClip& AnimClip::color(std::string_view path, float time, Color value) {
    return key(path, AnimProperty::Color, {time, {value.r, value.g, value.b, value.a}, {}});
}
AnimClip& AnimClip::active(std::string_view path, float time, bool value) {
    return key(path, AnimProperty::Active, {time, {value ? 1.0f : 0.0f, 0, 0, 0}, {}});
}
AnimClip& AnimClip::text(std::string_view path, float time, std::string value) {
    return key(path, AnimProperty::Text, {time, Vec4(0), std::move(value)});
}

AnimClip& AnimClip::event(const AnimEvent& e) {
    AnimEvent clean = e;
    clean.time = cleanTime(e.time);
    // Events at the same time keep the order in which they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), clean.time,
                               [](float v, const AnimEvent& x) { return v < x.time; });
    events_.insert(at, std::move(clean));
    return *this;
}

AnimClip& AnimClip::event(float time, std::string function) {
    AnimEvent e;
    e.time = time;
    e.function = std::move(function);
    return event(e);
}

AnimClip& AnimClip::event(float time, std::string function, int parameter) {
    AnimEvent e;
    e.time = time;
    e.function = std::move(function);
    e.intParameter = parameter;
    return event(e);
}

}  // namespace eng
