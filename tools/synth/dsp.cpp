/*
 * Generates mono sample vectors from oscillators, decaying sines, noise and a delay line, mixes
 * them into interleaved buffers, and stores a buffer as 16-bit WAV. The generators shape their
 * samples first and call fadeEnds last, so that filtering cannot bring back a click at either end.
 * Buffer::add places the results on a timeline, reverb and normalize then work on the whole mix,
 * and writeWav clips whatever still exceeds full scale. Times in seconds become frames by
 * truncation at kRate, and randomness comes from explicit seeds.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace synth {

Buffer::Buffer(int ch, double seconds)
    : channels(ch), data(std::size_t(std::max(0.0, seconds) * kRate) * std::size_t(ch), 0.0f) {}

// Mixes on top of what is there. A negative start is moved to frame 0, samples past the end are
// dropped, and a mono buffer ignores pan.
void Buffer::add(const std::vector<float>& mono, double start, float gain, float pan) {
    auto first = std::size_t(std::max(0.0, start) * kRate);
    float l = gain, r = gain;
    if (channels == 2) {
        // Constant-power pan.
        double a = (std::clamp(pan, -1.0f, 1.0f) + 1) * kPi / 4;
        // The factor sqrt(2) makes the centre neutral: pan 0 gives an angle of pi/4, and cos(pi/4)
        // * sqrt(2) = 1 on both sides. Hard left gives 1.41 * gain on the left and 0 on the right.
        l = gain * float(std::cos(a)) * float(std::sqrt(2.0));
        r = gain * float(std::sin(a)) * float(std::sqrt(2.0));
    }
    for (std::size_t i = 0; i < mono.size() && first + i < frames(); ++i) {
        if (channels == 1) {
            at(first + i, 0) += mono[i] * gain;
        } else {
            at(first + i, 0) += mono[i] * l;
            at(first + i, 1) += mono[i] * r;
        }
    }
}

// A signal may be longer than the buffer and then laps it several times. With 100 frames, a start
// at frame 90 and 250 samples, the pieces are 10, 100, 100 and 40 long.
void Buffer::addWrapped(const std::vector<float>& mono, double start, float gain, float pan) {
    std::size_t n = frames();
    // An empty buffer must leave here, because the modulo below would divide by zero.
    if (n == 0) return;
    auto first = std::size_t(std::max(0.0, start) * kRate) % n;
    // Add in pieces: what runs past the end continues at frame 0.
    std::vector<float> piece;
    std::size_t done = 0;
    while (done < mono.size()) {
        std::size_t at0 = (first + done) % n;
        std::size_t len = std::min(mono.size() - done, n - at0);
        piece.assign(mono.begin() + long(done), mono.begin() + long(done + len));
        add(piece, double(at0) / kRate, gain, pan);
        done += len;
    }
}

float Buffer::peak() const {
    float p = 0;
    for (float s : data) p = std::max(p, std::fabs(s));
    return p;
}

void Buffer::normalize(float target) {
    float p = peak();
    // Silence and an empty buffer both peak at 0 and stay as they are, which avoids dividing by
    // zero.
    if (p <= 0) return;
    float k = target / p;
    for (float& s : data) s *= k;
}

// Xorshift maps zero to zero forever, so the state must be nonzero; the constructor replaces a
// zero seed with 1.
std::uint32_t Random::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

float Random::uniform() {
    // Only the top 24 bits are kept because a float holds 24 bits exactly. The result therefore
    // stays below 1 and cannot round up to it.
    return float(next() >> 8) / float(1u << 24);
}
float Random::bipolar() {
    return uniform() * 2 - 1;
}

double noteHz(int midi) {
    // Equal temperament from A4 = note 69 = 440 Hz: 12 notes up doubles the frequency, so note 81
    // gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

std::size_t count(double seconds) {
    return std::size_t(std::max(0.0, seconds) * kRate);
}

// With attack 0.01 and decay 0.1 the level is 0.5 at t = 0.005, 1 at 0.01 and 0.37 at 0.11. A zero
// attack starts at full level, and a zero decay holds it.
double envelope(double t, double attack, double decay) {
    double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double fall = decay > 0 && t > attack ? std::exp(-(t - attack) / decay) : 1.0;
    return rise * fall;
}

double wave(Wave w, double phase) {  // phase in cycles
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(2 * kPi * p);
        case Wave::Triangle:
            // Starts at -1, crosses 0 at a quarter cycle and peaks at 1 at half a cycle.
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Square:
            return p < 0.5 ? 1 : -1;
        case Wave::Saw:
            return 2 * p - 1;
    }
    return 0;
}

}  // namespace

std::vector<float> tone(Wave w, double hz, double seconds, double attack, double decay, float amp) {
    std::vector<float> out(count(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        out[i] = float(amp * envelope(t, attack, decay) * wave(w, hz * t));
    }
    fadeEnds(out, 0.004);
    return out;
}

std::vector<float> bell(double hz, double seconds, float amp) {
    // Partials of a small struck bar: ratios and their own decay times.
    const double ratio[] = {1.0, 2.76, 5.40, 8.93};
    const double level[] = {1.0, 0.45, 0.22, 0.10};
    // Fractions of the note's length: in a 0.5 s bell the lowest partial has a time constant of
    // 0.45 s and the highest 0.045 s, so the sound mellows as it rings.
    const double decay[] = {0.9, 0.35, 0.18, 0.09};
    std::vector<float> out(count(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate, s = 0;
        for (int k = 0; k < 4; ++k)
            s += level[k] * std::exp(-t / (decay[k] * seconds)) * std::sin(2 * kPi * hz * ratio[k] * t);
        // A 2 ms linear rise softens the strike. The levels add up to 1.77, so after dividing by
        // 1.6 no sample exceeds about 1.11 * amp.
        out[i] = float(amp * s * std::min(1.0, t / 0.002) / 1.6);
    }
    fadeEnds(out, 0.004);
    return out;
}

std::vector<float> pluck(double hz, double seconds, float amp, std::uint32_t seed, double damping) {
    Random rnd(seed);
    // The delay is a whole number of frames, so pitch is quantised: 440 Hz gives 100 frames. The
    // minimum of 2 keeps two distinct neighbours to average.
    std::size_t period = std::max<std::size_t>(2, std::size_t(kRate / hz));
    std::vector<float> line(period);
    for (float& s : line) s = rnd.bipolar();
    // Soften the excitation so the pluck is round rather than bright.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 1; i < period; ++i) line[i] = 0.5f * (line[i] + line[i - 1]);
    std::vector<float> out(count(seconds));
    std::size_t pos = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float cur = line[pos];
        float nxt = line[(pos + 1) % period];
        out[i] = cur * amp;
        // Averaging neighbours on each trip round the line wears down high frequencies faster than
        // low ones, as on a real string. Damping below 1 makes the low ones fade too.
        line[pos] = float(damping * 0.5 * (cur + nxt));
        pos = (pos + 1) % period;
    }
    // The random excitation can have a nonzero mean, which the averaging hardly reduces; this
    // removes that offset.
    highPass(out, 30);
    fadeEnds(out, 0.01);
    return out;
}

std::vector<float> noiseBurst(double seconds, double attack, double decay, double cutoffHz,
                              std::uint32_t seed, float amp) {
    Random rnd(seed);
    std::vector<float> out(count(seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(amp * envelope(double(i) / kRate, attack, decay) * rnd.bipolar());
    lowPass(out, cutoffHz);
    fadeEnds(out, 0.002);
    return out;
}

std::vector<float> chirp(double fromHz, double toHz, double seconds, double decay, float amp) {
    std::vector<float> out(count(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // The sweep covers equal musical intervals in equal times: from 1900 to 1300 Hz, the
        // midpoint is about 1572 Hz, not 1600. Both frequencies must be positive.
        double f = fromHz * std::pow(toHz / fromHz, t / seconds);
        // Phase is accumulated because the frequency changes; multiplying f by t would give the
        // wrong pitch.
        phase += f / kRate;
        out[i] = float(amp * envelope(t, 0.002, decay) * std::sin(2 * kPi * phase));
    }
    fadeEnds(out, 0.003);
    return out;
}

void lowPass(std::vector<float>& x, double cutoffHz) {
    // One-pole smoothing: each output moves the fraction a towards the input, about 0.13 at 1000
    // Hz. The state starts at 0.
    double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate), y = 0;
    for (float& s : x) {
        y += a * (s - y);
        s = float(y);
    }
}

void highPass(std::vector<float>& x, double cutoffHz) {
    double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate), low = 0;
    for (float& s : x) {
        low += a * (s - low);
        s = float(s - low);
    }
}

void fadeEnds(std::vector<float>& x, double seconds) {
    // Capping at half the length keeps the two fades from overlapping. When n is 0 the loop is
    // skipped, so the division by n is never reached.
    std::size_t n = std::min(x.size() / 2, count(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        float k = float(i) / float(n);
        x[i] *= k;
        x[x.size() - 1 - i] *= k;
    }
}

namespace {

// A feedback delay: input returns after len frames, then repeats scaled by feedback. The store
// member low-passes what is fed back, so later echoes get duller.
struct Comb {
    std::vector<float> buf;
    std::size_t pos = 0;
    float feedback, damp, store = 0;
    Comb(std::size_t len, float fb, float d) : buf(len, 0.0f), feedback(fb), damp(d) {}
    float run(float in) {
        float out = buf[pos];
        store = out * (1 - damp) + store * damp;
        buf[pos] = in + store * feedback;
        pos = (pos + 1) % buf.size();
        return out;
    }
};

// Thickens the combs' echoes. A unit impulse gives -1 at once, then 1, 0.5 and 0.25 after one, two
// and three delay lengths.
struct AllPass {
    std::vector<float> buf;
    std::size_t pos = 0;
    explicit AllPass(std::size_t len) : buf(len, 0.0f) {}
    float run(float in) {
        float b = buf[pos];
        buf[pos] = in + b * 0.5f;
        pos = (pos + 1) % buf.size();
        return b - in;
    }
};

}  // namespace

void reverb(Buffer& b, float wet, double roomSeconds, bool wrap) {
    const std::size_t combLen[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const std::size_t apLen[] = {556, 441, 341};
    // roomSeconds acts only through this feedback: 1.2 gives 0.82, and from 1.8 up it stays at
    // 0.88. Staying below 1 makes the tail die away.
    float fb = float(std::clamp(0.70 + 0.1 * roomSeconds, 0.5, 0.88));
    std::size_t n = b.frames();
    // The wet signal is kept apart until both channels are done, since the right channel and a
    // second pass must still read the dry input.
    std::vector<float> out[2];
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<Comb> combs;
        std::vector<AllPass> aps;
        std::size_t spread = ch == 0 ? 0 : 23;  // the right channel's taps differ: width
        for (std::size_t len : combLen) combs.emplace_back(len + spread, fb, 0.25f);
        for (std::size_t len : apLen) aps.emplace_back(len + spread);
        out[ch].assign(n, 0.0f);
        // A loop is run twice and the second pass kept, so its tail rings into its own start.
        int passes = wrap ? 2 : 1;
        for (int p = 0; p < passes; ++p) {
            for (std::size_t i = 0; i < n; ++i) {
                float in = 0;
                // Both sides are fed the same average of the input channels, so stereo width in
                // the tail comes from the differing delay lengths.
                for (int c = 0; c < b.channels; ++c) in += b.at(i, c);
                in *= 0.015f / float(b.channels);
                float s = 0;
                for (auto& c : combs) s += c.run(in);
                for (auto& a : aps) s = a.run(s);
                out[ch][i] = s;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (b.channels == 1) {
            b.at(i, 0) += wet * 0.5f * (out[0][i] + out[1][i]);
        } else {
            b.at(i, 0) += wet * out[0][i];
            b.at(i, 1) += wet * out[1][i];
        }
    }
}

bool writeWav(const std::string& path, const Buffer& b, std::string* why) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        if (why) *why = "cannot create the file";
        return false;
    }
    // Bytes are written lowest first, as WAV requires, whatever the machine's own byte order.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        f.put(char(v & 0xFF));
        f.put(char(v >> 8));
    };
    auto bytes = std::uint32_t(b.data.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: the 44-byte header less 8 is 36.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(std::uint16_t(b.channels));
    u32(kRate);
    u32(std::uint32_t(kRate * b.channels * 2));
    u16(std::uint16_t(b.channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float s : b.data) {
        // Clamping comes before the conversion, so 1.2 becomes 32767 instead of wrapping to a
        // negative value.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        u16(std::uint16_t(std::int16_t(v)));
    }
    // Flushing first lets an error in still-buffered data show in the check below.
    f.flush();
    if (!f) {
        if (why) *why = "write failed";
        return false;
    }
    return true;
}

}  // namespace synth
