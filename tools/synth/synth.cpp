// rb_synth OUTDIR: writes every sound of the game under OUTDIR (Audio/*.wav, Music/Marked.wav).
//
// Sections: interface clicks (ui0..ui5) - level chimes - ticks - loops (run noise, typewriter, rolling
// ball) - the music. Loops are made seamless: their tails wrap round to their start.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace {

using namespace synth;

Buffer mono(double seconds) {
    return Buffer(1, seconds);
}

// Joins the end of a loop into its start over `xf` seconds, shortening it by that much.
std::vector<float> crossfadeLoop(const std::vector<float>& x, double xf) {
    auto n = x.size();
    auto f = std::size_t(xf * kRate);
    if (f * 2 >= n) return x;
    std::vector<float> out(x.begin(), x.end() - long(f));
    for (std::size_t i = 0; i < f; ++i) {
        float k = float(i) / float(f);
        out[i] = x[i] * k + x[n - f + i] * (1 - k);
    }
    return out;
}

// ---- interface clicks

// 0: a level button: a short soft tick.
Buffer ui0() {
    Buffer b = mono(0.09);
    b.add(chirp(1900, 1300, 0.08, 0.018, 0.8));
    b.add(noiseBurst(0.02, 0.0005, 0.004, 6000, 11, 0.25f));
    b.normalize(0.55f);
    return b;
}

// 1: a main button or page change: two quick rising notes.
Buffer ui1() {
    Buffer b = mono(0.2);
    b.add(tone(Wave::Triangle, noteHz(76), 0.09, 0.003, 0.035, 0.8f));
    b.add(tone(Wave::Triangle, noteHz(83), 0.12, 0.003, 0.045, 0.8f), 0.06);
    lowPass(b.data, 5000);
    b.normalize(0.55f);
    return b;
}

// 2: a bit toggle: a woody knock.
Buffer ui2() {
    Buffer b = mono(0.1);
    b.add(tone(Wave::Sine, 520, 0.1, 0.001, 0.02, 1.0f));
    b.add(tone(Wave::Sine, 1180, 0.05, 0.001, 0.008, 0.4f));
    b.add(noiseBurst(0.015, 0.0003, 0.003, 3500, 23, 0.3f));
    b.normalize(0.6f);
    return b;
}

// 3: start of a run: a bright rising arpeggio.
Buffer ui3() {
    Buffer b = mono(0.55);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) b.add(pluck(noteHz(notes[i]), 0.4, 0.8f, 31u + unsigned(i), 0.997), 0.06 * i);
    b.normalize(0.6f);
    return b;
}

// 4: level start or reset: a soft falling bell pair over a breath of air.
Buffer ui4() {
    Buffer b = mono(0.6);
    b.add(bell(noteHz(79), 0.5, 0.7f));
    b.add(bell(noteHz(72), 0.5, 0.7f), 0.09);
    auto air = noiseBurst(0.35, 0.08, 0.1, 1800, 41, 0.18f);
    highPass(air, 400);
    b.add(air);
    b.normalize(0.5f);
    return b;
}

// 5: a score bit or a NOT output: a clear ping.
Buffer ui5() {
    Buffer b = mono(0.35);
    b.add(bell(noteHz(88), 0.33, 0.8f));
    b.normalize(0.5f);
    return b;
}

// ---- level chimes

// Right: a major arpeggio of bells rising to the octave.
Buffer levelRight() {
    Buffer b = mono(1.3);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) b.add(bell(noteHz(notes[i]), 0.9, 0.7f), 0.1 * i);
    b.add(tone(Wave::Sine, noteHz(60), 1.0, 0.01, 0.35, 0.35f));
    reverb(b, 0.5f, 1.2, false);
    b.normalize(0.65f);
    return b;
}

// Wrong: two soft low notes falling by a semitone; gentle, never harsh for a child.
Buffer levelWrong() {
    Buffer b = mono(0.8);
    auto a = tone(Wave::Triangle, noteHz(55), 0.3, 0.01, 0.12, 0.8f);
    auto c = tone(Wave::Triangle, noteHz(54), 0.45, 0.01, 0.18, 0.8f);
    lowPass(a, 1400);
    lowPass(c, 1400);
    b.add(a);
    b.add(c, 0.22);
    b.normalize(0.55f);
    return b;
}

// ---- ticks

// A ball reaching a score bit: a small wooden tock.
Buffer scoreTick() {
    Buffer b = mono(0.08);
    b.add(tone(Wave::Sine, 880, 0.07, 0.0008, 0.012, 1.0f));
    b.add(noiseBurst(0.01, 0.0002, 0.002, 5000, 53, 0.3f));
    b.normalize(0.5f);
    return b;
}

// A ball touching a wire: a light metallic tick.
Buffer wireTick() {
    Buffer b = mono(0.06);
    b.add(tone(Wave::Sine, 2350, 0.05, 0.0005, 0.008, 0.7f));
    b.add(tone(Wave::Sine, 3710, 0.04, 0.0005, 0.005, 0.4f));
    b.normalize(0.4f);
    return b;
}

// ---- loops

struct Rumble {
    unsigned seed;
    double seconds;
    double leak, step;     // of the brown noise
    double lowHz, highHz;  // the band kept
    double fade;           // seconds joined into the loop's start
    float peak;
};

// Brown noise swelling with `level` over time, band-limited and looped without a seam.
Buffer rumbleLoop(const Rumble& r, const std::function<double(double)>& level) {
    Random rnd(r.seed);
    std::vector<float> x(std::size_t(r.seconds * kRate));
    double brown = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        brown = brown * r.leak + rnd.bipolar() * r.step;
        x[i] = float(brown * level(double(i) / kRate));
    }
    lowPass(x, r.lowHz);
    highPass(x, r.highHz);
    Buffer b = mono(0);
    b.data = crossfadeLoop(x, r.fade);
    b.normalize(r.peak);
    return b;
}

// The machine running: a low rumble of many balls on wooden rails.
Buffer runNoise() {
    return rumbleLoop({61, 4.5, 0.995, 0.08, 380, 35, 0.5, 0.35f}, [](double t) {
        return 0.75 + 0.25 * std::sin(2 * kPi * 2.0 * t) * std::sin(2 * kPi * 0.5 * t);
    });
}

// The narrator typing: key clicks at an uneven pace, a carriage bell now and then.
Buffer typewriter() {
    Buffer b = mono(2.4);
    Random rnd(71);
    double t = 0;
    int key = 0;
    while (t < 2.4 - 0.05) {
        auto click = noiseBurst(0.03, 0.0003, 0.005, 7000, 80u + unsigned(key), 0.8f);
        highPass(click, 1200);
        b.addWrapped(click, t);
        b.addWrapped(tone(Wave::Sine, 180 + 40 * rnd.uniform(), 0.03, 0.0005, 0.008, 0.4f), t);
        t += 0.09 + 0.08 * rnd.uniform();
        ++key;
    }
    b.normalize(0.4f);
    return b;
}

// One ball rolling: a softer rumble with the ball's turn in it.
Buffer ballRoll() {
    return rumbleLoop({91, 2.4, 0.99, 0.1, 900, 60, 0.4, 0.3f},
                      [](double t) { return 0.7 + 0.3 * std::sin(2 * kPi * 5.0 * t); });
}

// ---- the music
// "Marked": a calm tune in F major, 12 bars at 90 beats a minute (32 s), looping without a seam:
// pad chords, a soft bass, plucked arpeggios and a bell melody, in a small room.

struct Chord {
    int root;                // bass note
    std::vector<int> tones;  // pad and arpeggio notes
};

struct Note {
    double beat;  // from the start of the tune
    int midi;
    double beats;
};

Buffer music() {
    const double beat = 60.0 / 90.0, bar = 4 * beat;
    const std::vector<Chord> chords = {
        {41, {65, 69, 72}}, {38, {65, 69, 74}}, {46, {65, 70, 74}}, {48, {64, 67, 72}},
        {41, {65, 69, 72}}, {45, {64, 69, 72}}, {46, {65, 70, 74}}, {48, {64, 67, 72}},
        {38, {65, 69, 74}}, {46, {65, 70, 74}}, {43, {67, 70, 74}}, {48, {64, 67, 72}},
    };
    const double length = bar * double(chords.size());
    Buffer b(2, length);

    for (std::size_t i = 0; i < chords.size(); ++i) {
        const Chord& c = chords[i];
        double start = bar * double(i);
        // Pad: two slightly detuned triangles per tone, slow in and out, overlapping the next bar.
        for (int n : c.tones) {
            for (double det : {-0.12, 0.12}) {
                auto p =
                    tone(Wave::Triangle, noteHz(n) * std::pow(2.0, det / 12), bar + 0.8, 0.7, 2.2, 0.09f);
                lowPass(p, 1500);
                fadeEnds(p, 0.5);
                b.addWrapped(p, start, 1, float(det * 4));
            }
        }
        // Bass on beats 1 and 3.
        for (int k : {0, 2}) {
            auto bass = tone(Wave::Sine, noteHz(c.root), beat * 1.9, 0.02, 0.9, 0.32f);
            b.addWrapped(bass, start + k * beat);
        }
        // Arpeggio in eighths: up and down the chord, an octave lower than the melody.
        const int pattern[] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int e = 0; e < 8; ++e) {
            int n = c.tones[std::size_t(pattern[e])] - 12 + (e == 2 || e == 6 ? 12 : 0);
            auto pl = pluck(noteHz(n), beat * 1.4, 0.16f, 200u + unsigned(i * 8 + std::size_t(e)), 0.995);
            lowPass(pl, 2500);
            b.addWrapped(pl, start + e * beat / 2, 1, e % 2 ? 0.35f : -0.35f);
        }
    }

    // The melody, F major pentatonic, bar by bar.
    const std::vector<Note> melody = {
        {0, 81, 1},  {1, 84, 1},    {2, 81, 0.5},    {2.5, 79, 0.5}, {3, 77, 1},     {4, 77, 1},
        {5, 81, 1},  {6, 86, 2},    {8, 86, 1},      {9, 84, 0.5},   {9.5, 81, 0.5}, {10, 77, 2},
        {12, 79, 1}, {13, 81, 1},   {14, 79, 2},     {16, 81, 1},    {17, 84, 1},    {18, 86, 1},
        {19, 84, 1}, {20, 81, 1.5}, {21.5, 79, 0.5}, {22, 81, 2},    {24, 77, 1},    {25, 79, 1},
        {26, 81, 1}, {27, 77, 1},   {28, 79, 3},     {32, 86, 1},    {33, 84, 1},    {34, 81, 1},
        {35, 84, 1}, {36, 86, 1.5}, {37.5, 89, 0.5}, {38, 86, 2},    {40, 84, 1},    {41, 81, 1},
        {42, 79, 2}, {44, 79, 1},   {45, 81, 1},     {46, 79, 1},    {47, 72, 1},
    };
    for (const Note& n : melody) {
        double secs = std::max(1.2, n.beats * beat + 0.8);
        b.addWrapped(bell(noteHz(n.midi), secs, 0.22f), n.beat * beat, 1, 0.1f);
    }

    reverb(b, 0.9f, 1.6, true);
    b.normalize(0.6f);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rb_synth OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    struct Job {
        const char* name;
        std::function<Buffer()> make;
    };
    const Job jobs[] = {
        {"Audio/ui0", ui0},
        {"Audio/ui1", ui1},
        {"Audio/ui2", ui2},
        {"Audio/ui3", ui3},
        {"Audio/ui4", ui4},
        {"Audio/ui5", ui5},
        {"Audio/levelRight", levelRight},
        {"Audio/levelWrong", levelWrong},
        {"Audio/scoreTick", scoreTick},
        {"Audio/wireTick", wireTick},
        {"Audio/runNoise", runNoise},
        {"Audio/typewriter", typewriter},
        {"Audio/ballRoll", ballRoll},
        {"Music/Marked", music},
    };
    for (const Job& j : jobs) {
        std::string why;
        std::string path = dir + "/" + j.name + ".wav";
        if (!writeWav(path, j.make(), &why)) {
            std::fprintf(stderr, "rb_synth: %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}
