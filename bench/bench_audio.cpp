// The music held whole against the music read from its file as it plays: the mixer's cost for one
// device block (1,024 stereo frames, about 21 ms of sound) and the memory the clip keeps. At 48 kHz,
// the rate the game opens its device at, the 44.1 kHz music is resampled; at 44.1 kHz it is copied.
//   bench_audio
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "eng/audio/mixer.h"
#include "eng/audio_clip.h"

namespace {

const std::string kMusic = std::string(RB_ASSETS) + "/Music/Marked.wav";

void BM_MixMusicBlock(benchmark::State& state) {
    const bool streamed = state.range(0) == 1;
    const int rate = int(state.range(1));
    std::string why;
    // A limit of 0 streams any 16-bit file; one above the file's size holds it whole.
    eng::ClipPtr clip = eng::openWavFile(kMusic, "music", streamed ? 0 : std::size_t(1) << 30, &why);
    if (!clip) return state.SkipWithError(("no music: " + why).c_str());
    eng::SoftwareMixer mixer;
    auto voice = mixer.createVoice();
    mixer.setClip(voice, clip);
    mixer.setLoop(voice, true);
    mixer.play(voice);
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        mixer.mix(out.data(), 1024, 2, rate);
        benchmark::DoNotOptimize(out.data());
    }
    const double held = double(clip->samples.size() * sizeof(std::int16_t)) +
                        (clip->stream ? double(eng::SampleStream::kWindowFrames) * clip->channels * 2 : 0.0);
    state.counters["clip_MB"] = held / (1024.0 * 1024.0);
    state.SetLabel(streamed ? "read as it plays" : "held whole");
}
BENCHMARK(BM_MixMusicBlock)
    ->ArgNames({"streamed", "rate"})
    ->ArgsProduct({{0, 1}, {48000, 44100}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
