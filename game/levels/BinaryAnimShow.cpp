/*
 * Runs the lesson as a cycle handed from button to animation to typewriter. OnClickNext sets the
 * animator's trigger and locks the button, an animation event calls ReportEnd with the finished
 * step, and the typing routine started there unlocks the button through its callback. The step
 * number comes from the animation, so presses are not counted here. One handle holds the typing
 * and one the pulse, and each is stopped before a new routine takes its place. Without a text or
 * sound manager the cycle still turns, with an empty line or in silence.
 */
#include "levels/BinaryAnimShow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/announce.h"
#include "eng/application.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/scene.h"
#include "eng/time.h"
#include "eng/ui/widgets.h"
#include "menus/SceneSytem.h"
#include "present/AudioManager.h"
#include "present/TextManager.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace rb {

namespace {

constexpr const char* kStepTrigger = "Step";
constexpr int kInputSound = 2;
constexpr float kPulseTop = 1.2f;

// The byte offset just after each character of a UTF-8 text. A cut-off sequence counts as one character
// and so does a stray byte, so a damaged line still types out whole and in order.
std::vector<std::size_t> characterEnds(const std::string& s) {
    // For "é1" the bytes are C3 A9 31: C3 announces two bytes, so the ends are 2 and 3.
    std::vector<std::size_t> ends;
    std::size_t i = 0;
    while (i < s.size()) {
        auto lead = static_cast<unsigned char>(s[i]);
        std::size_t len = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
        // Starting at 1 makes the outer loop advance even on a stray byte. Only real continuation
        // bytes inside the text are added, so a cut-off sequence never reads past the end.
        std::size_t n = 1;
        while (n < len && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        i += n;
        ends.push_back(i);
    }
    return ends;
}

// The system menu beside this object: among its parent's children (the scene's roots for a root).
SceneSytem* systemMenuBeside(const eng::GameObject& go) {
    // The object itself is among the children searched, and the first menu found in their order
    // wins.
    if (const eng::GameObject* parent = go.parent()) {
        for (const auto& child : parent->children())
            if (auto* s = child->getComponentInChildren<SceneSytem>(true)) return s;
    } else if (const eng::Scene* scene = go.scene()) {
        for (const auto& root : scene->roots())
            if (auto* s = root->getComponentInChildren<SceneSytem>(true)) return s;
    }
    return nullptr;
}

}  // namespace

void BinaryAnimShow::start() {
    if (nextBtu) {
        nextBtu->onClick.subscribe(this, &BinaryAnimShow::OnClickNext);
        shadow = nextBtu->gameObject().getComponent<eng::Shadow>();
    }
    // With step still 0 this sets the trigger, and the button stays locked until the first
    // ReportEnd has typed its line.
    OnClickNext();  // the first step plays at once
    if (speak) speak->text.clear();
}

void BinaryAnimShow::OnClickNext() {
    if (step == kLastStep) {
        if (SceneSytem* sys = systemMenuBeside(gameObject()))
            sys->NextScene();
        else
            eng::Log::warning(displayString() + ": no SceneSytem beside it to go on with");
    } else if (anim) {
        anim->setTrigger(kStepTrigger);
    }
    // Locked after either branch, so a second press cannot set the trigger again while the step
    // plays.
    OpenCloseNextBtn(false);
}

void BinaryAnimShow::ReportEnd(int x) {
    eng::Log::info("Report " + std::to_string(x));
    step = x;
    std::string line = MatManager::Tex ? MatManager::Tex->GetBinarySpeak(x) : std::string();
    eng::announce(line);  // the whole line at once; the bubble types it out
    // Two typing routines would write into the same text, and the older one would unlock the
    // button too early.
    typing_.stop();
    typing_ = startRoutine(StringChar(speak, std::move(line), [this](bool v) { OpenCloseNextBtn(v); }));
}

void BinaryAnimShow::ReloadTexts() {
    if (step <= 0 || !speak || !MatManager::Tex) return;
    // Read before stop(), which ends the routine and with it the answer.
    const bool typing = typing_.running();
    typing_.stop();
    speak->text = MatManager::Tex->GetBinarySpeak(step);
    // A stopped routine never reaches its own ending, so the sound and the button are settled
    // here. If nothing was typing, the button keeps its state: it may be locked because a step is
    // playing.
    if (typing) {
        if (Manager::Audio) Manager::Audio->WriterSourceStop();
        OpenCloseNextBtn(true);
    }
}

void BinaryAnimShow::OpenCloseNextBtn(bool v) {
    if (nextBtu) nextBtu->interactable = v;
    if (shadow) shadow->setEnabled(v);
    if (v && nextBtu) {
        pulse_.stop();
        pulse_ = startRoutine(AnimButton(nextBtu));
    }
}

void BinaryAnimShow::OnClickSound(int) {
    if (Manager::Audio) Manager::Audio->UISound(kInputSound);
}

float BinaryAnimShow::TypingRate(std::size_t characters) {
    // The two rates meet at 72 characters. A line of 40 types at 20 a second in 2 s; one of 144
    // types at 40 a second in 3.6 s.
    return std::max(kCharsPerSecond, float(characters) / kMaxLineSeconds);
}

eng::Routine BinaryAnimShow::StringChar(eng::Ref<eng::Text> text, std::string s,
                                        std::function<void(bool)> end) {
    if (Manager::Audio) Manager::Audio->WriterSourcePlay();
    if (text) text->text.clear();
    const std::vector<std::size_t> ends = characterEnds(s);
    const double rate = TypingRate(ends.size());
    double t = 0;
    // An index that ki cannot have below, so the first pass writes the first character even though
    // ki is 0.
    std::size_t shown = ends.size();  // nothing shown yet
    for (;;) {
        // With motion kept down the whole line shows at once.
        t += eng::Application::reducedMotion() ? double(ends.size()) : rate * double(eng::Time::deltaTime());
        const double k = std::floor(t);
        // t counts characters. A line of three shows 1, 2 and 3 of them at k = 0, 1 and 2, and
        // ends at k = 3; an empty line ends on the first pass.
        if (k >= double(ends.size())) {
            if (text) text->text = s;
            if (end) end(true);
            if (Manager::Audio) Manager::Audio->WriterSourceStop();
            co_return;
        }
        const auto ki = static_cast<std::size_t>(k);
        if (ki != shown) {
            if (text) text->text.assign(s, 0, ends[ki]);
            shown = ki;
        }
        co_await eng::nextFrame();
    }
}

eng::Routine BinaryAnimShow::AnimButton(eng::Ref<eng::Button> b) {
    if (!b) co_return;
    // The pulse before this one may have been stopped halfway, with the button still stretched.
    b->transform().setLocalScale({1, 1, 1});
    if (eng::Application::reducedMotion()) co_return;  // the pulse's end is where it began
    float t = 1;
    bool up = true;
    for (;;) {
        // The button may have been destroyed while the routine waited for the frame.
        if (!b) co_return;
        const float dt = eng::Time::deltaTime();
        // The height changes by 1 a second: about 0.2 s up to 1.2 and as long back. The frame that
        // falls below 1 sets exactly 1 and ends the pulse.
        t += up ? dt : -dt;
        if (t > kPulseTop) up = false;
        if (t < 1) {
            b->transform().setLocalScale({1, 1, 1});
            co_return;
        }
        b->transform().setLocalScale({1, t, 1});
        co_await eng::nextFrame();
    }
}

void BinaryAnimShow::animationFunctions(eng::AnimEventFunctions& out) {
    out.add("ReportEnd", this, &BinaryAnimShow::ReportEnd);
    out.add("OnClickSound", this, &BinaryAnimShow::OnClickSound);
}

void BinaryAnimShow::reflect(eng::Reflector& r) {
    RB_REF(r, speak);
    RB_REF(r, nextBtu);
    RB_REF(r, anim);
    RB_REF(r, shadow);
}

}  // namespace rb
