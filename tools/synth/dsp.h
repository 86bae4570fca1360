#pragma once
// The synthesizer's building blocks: a sample buffer, oscillators, envelopes, filters, a small
// reverb and the WAV writer. Everything is deterministic: the same build makes the same files.
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Interleaved float samples at kRate.
struct Buffer {
    int channels = 1;
    std::vector<float> data;

    Buffer(int ch, double seconds);
    std::size_t frames() const { return data.size() / std::size_t(channels); }
    float& at(std::size_t frame, int ch) { return data[frame * std::size_t(channels) + std::size_t(ch)]; }
    // Adds a mono signal starting at `start` seconds, panned -1 (left) .. 1 (right).
    void add(const std::vector<float>& mono, double start = 0, float gain = 1, float pan = 0);
    // Adds a mono signal starting at `start`, wrapping past the end to the beginning: for loops,
    // so a tail that rings over the loop point sounds at the start again.
    void addWrapped(const std::vector<float>& mono, double start = 0, float gain = 1, float pan = 0);
    float peak() const;
    // Scales so the loudest sample is `target`.
    void normalize(float target);
};

// Repeatable pseudo-random numbers (xorshift).
class Random {
public:
    explicit Random(std::uint32_t seed) : s_(seed ? seed : 1) {}
    std::uint32_t next();
    float uniform();  // 0..1
    float bipolar();  // -1..1

private:
    std::uint32_t s_;
};

double noteHz(int midi);

enum class Wave { Sine, Triangle, Square, Saw };
// A note of a wave with an attack/decay envelope: rises over `attack`, then decays exponentially
// with time constant `decay`, with a short fade at the end against clicks.
std::vector<float> tone(Wave w, double hz, double seconds, double attack, double decay, float amp = 1);
// A bell-like note: a few inharmonic partials, each decaying on its own.
std::vector<float> bell(double hz, double seconds, float amp = 1);
// A plucked string (a delay line with a damped average).
std::vector<float> pluck(double hz, double seconds, float amp, std::uint32_t seed, double damping = 0.996);
// White noise with an envelope, low-passed at `cutoffHz`.
std::vector<float> noiseBurst(double seconds, double attack, double decay, double cutoffHz,
                              std::uint32_t seed, float amp = 1);
// A pitch sweep (for clicks and blips).
std::vector<float> chirp(double fromHz, double toHz, double seconds, double decay, float amp = 1);

// Filters in place.
void lowPass(std::vector<float>& x, double cutoffHz);
void highPass(std::vector<float>& x, double cutoffHz);
// A short linear fade-in and fade-out.
void fadeEnds(std::vector<float>& x, double seconds);

// A small stereo reverb (parallel combs into all-passes), wet mix added to the buffer.
void reverb(Buffer& b, float wet, double roomSeconds, bool wrap);

// Writes 16-bit PCM; false with a reason on failure.
bool writeWav(const std::string& path, const Buffer& b, std::string* why);

}  // namespace synth
