/*
 * Stateless helpers in four groups: packing bits and text into binary form, listing and clearing a
 * component's events, mapping a locale tag to a language, and running work on background threads.
 * Text passes through a UTF-8 decoder and comes out as UTF-16 units written in binary digits. The
 * event helpers find events by having the component reflect itself into a collecting reflector,
 * then work on them by name. Delayed work runs on detached threads, behind a guard that logs
 * exceptions.
 */
#include "shell/Tools.h"

#include <cctype>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <thread>

#include "eng/application.h"
#include "eng/component.h"
#include "eng/log.h"
#include "eng/reflect.h"

namespace rb {

// ---- bits
std::uint8_t Tools::BoolToByte(const std::vector<bool>& bits) {
    // A wrong size is only logged, and the result is still computed: an empty list gives 0, and
    // values past the eighth are ignored.
    if (bits.empty() || bits.size() > 8) {
        eng::Log::error("BoolToByte takes 1 to 8 values, got " + std::to_string(bits.size()) + ".");
    }
    unsigned value = 0;
    // The first value lands in the lowest bit, so {true, false, true} gives 1 + 4 = 5.
    for (std::size_t i = 0; i < bits.size() && i < 8; ++i)
        if (bits[i]) value |= 1u << i;
    return static_cast<std::uint8_t>(value);
}

// ---- text
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i] and advances i. A broken sequence gives U+FFFD and consumes its
// lead byte and whatever continuation bytes were valid, so the next sequence decodes on its own.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    // The caller must ensure i < text.size(), because the lead byte is read unchecked. Bytes E2 82
    // AC show the path: the lead leaves 2, then 82 makes it 0x82, and AC makes it 0x20AC.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int more;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        // Stray continuation bytes, C0, C1 and anything above F4 cannot start a sequence, so only
        // that one byte is consumed.
        return kReplacement;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= text.size()) return kReplacement;
        unsigned char c = byte(i);
        // i still points at the offending byte, which the next call reads as a lead: E2 41 yields
        // U+FFFD and then "A".
        if (c < lo || c > hi) return kReplacement;
        // The narrowed range applies to the first continuation byte only; later ones may be
        // anything from 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

void appendByteDigits(std::string& out, unsigned byte) {
    for (int b = 7; b >= 0; --b) out.push_back((byte >> b) & 1 ? '1' : '0');
}

// Low byte first, each byte from its highest bit: "A" (0x0041) becomes 01000001 00000000, without
// the space.
void appendUnit(std::string& out, unsigned unit) {
    appendByteDigits(out, unit & 0xFF);
    appendByteDigits(out, unit >> 8);
}

}  // namespace

std::string Tools::StringToBinary(std::string_view text) {
    std::string out;
    // Sixteen digits per input byte is an upper bound, since no UTF-8 byte yields more than one
    // UTF-16 unit.
    out.reserve(text.size() * 16);
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = decodeUtf8(text, i);
        // Code points above U+FFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
        // give D83D and lower ten bits DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnit(out, 0xD800 + unsigned(cp >> 10));
            appendUnit(out, 0xDC00 + unsigned(cp & 0x3FF));
        } else {
            appendUnit(out, unsigned(cp));
        }
    }
    return out;
}

// ---- events
namespace {

struct DeclaredEvent {
    std::string name;
    eng::EventBase* event;
    bool isPublic;
};

// Collects the events a component reports from its reflect(). The stored pointers refer to the
// component's own events, so they must not outlive it.
class EventLister : public eng::Reflector {
public:
    std::vector<DeclaredEvent> events;
    void event(std::string_view name, eng::EventBase& e, bool isPublic, bool /*isStatic*/) override {
        events.push_back({std::string(name), &e, isPublic});
    }
};

std::vector<DeclaredEvent> declaredEvents(eng::Component& obj) {
    EventLister lister;
    obj.reflect(lister);
    return std::move(lister.events);
}

eng::EventBase* findEvent(eng::Component& obj, std::string_view name) {
    for (auto& d : declaredEvents(obj))
        if (d.name == name) return d.event;
    return nullptr;
}

}  // namespace

void Tools::ClearAllEvents(eng::Component* obj) {
    if (!obj) {
        eng::Log::info("Event null.");
        return;
    }
    // Private events are skipped here, though ClearEvents itself clears one when given its name.
    for (auto& d : declaredEvents(*obj))
        if (d.isPublic) ClearEvents(obj, d.name);
}

void Tools::ClearEvents(eng::Component* obj, std::string_view eventName) {
    if (!obj) return;
    auto list = GetObjectEventList(obj, eventName);
    if (!list) return;
    // Cannot be null, because the list above exists only when the same lookup succeeded.
    eng::EventBase* e = findEvent(*obj, eventName);
    // Removing the keys one by one (not clear()) takes exactly the handlers listed, duplicates included.
    for (auto& key : *list) e->unsubscribeKey(key);
}

std::optional<std::vector<eng::HandlerKey>> Tools::GetObjectEventList(eng::Component* obj,
                                                                      std::string_view eventName) {
    if (!obj) return std::nullopt;
    eng::EventBase* e = findEvent(*obj, eventName);
    // An unknown event and one without handlers both give nullopt, so a returned list is not
    // empty.
    if (!e || e->empty()) return std::nullopt;
    return e->handlerKeys();
}

// ---- device language
Tools::UserLanguage Tools::GetLanguage() {
    return LanguageOfTag(eng::Application::systemLanguage());
}

Tools::UserLanguage Tools::LanguageOfTag(std::string_view tag) {
    // Subtags, lower-cased: language first, then script and/or region.
    std::vector<std::string> parts(1);
    // Cuts at "-" or "_" and stops at an encoding or modifier suffix: "zh_CN.UTF-8" becomes "zh",
    // "cn". The vector starts with one element, so parts[0] exists even for an empty tag.
    for (char c : tag) {
        if (c == '-' || c == '_') {
            parts.emplace_back();
        } else if (c == '.' || c == '@') {
            break;
        } else {
            parts.back().push_back(char(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    const std::string& lang = parts[0];
    if (lang == "zh") {
        // The first subtag that decides wins, so "zh-Hans-HK" is simplified although its region
        // alone would mean traditional. Without such a subtag, Chinese defaults to simplified.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            if (p == "hans" || p == "cn" || p == "sg") return UserLanguage::Chinese;
            if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return UserLanguage::ChineseTraditional;
        }
        return UserLanguage::Chinese;
    }
    struct Entry {
        const char* code;
        UserLanguage language;
    };
    static constexpr Entry kKnown[] = {
        {"ar", UserLanguage::Arabic},   {"fr", UserLanguage::French},  {"de", UserLanguage::German},
        {"ja", UserLanguage::Japanese}, {"ko", UserLanguage::Korean},  {"pt", UserLanguage::Portuguese},
        {"ru", UserLanguage::Russian},  {"es", UserLanguage::Spanish},
    };
    for (const Entry& e : kKnown)
        if (lang == e.code) return e.language;
    // Any other language, including an empty tag, falls back to English.
    return UserLanguage::English;
}

// ---- time and threads
std::string Tools::GetTimeStamp() {
    using namespace std::chrono;
    auto ms = round<milliseconds>(system_clock::now().time_since_epoch());
    return std::to_string(ms.count());
}

namespace {

// A background action that throws must not take the program down with it.
void runGuarded(const std::function<void()>& action, const char* what) {
    try {
        action();
    } catch (const std::exception& e) {
        eng::Log::error(std::string(what) + ": " + e.what());
    } catch (...) {
        eng::Log::error(std::string(what) + ": unknown failure");
    }
}

// Local wall-clock time now, read from the C library's time zone rules.
std::chrono::local_time<std::chrono::milliseconds> localNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // time_t may drop the fraction of a second, so it is measured separately and added back to the
    // calendar fields.
    auto sub = duration_cast<milliseconds>(now - system_clock::from_time_t(t));
    local_days date{year{tm.tm_year + 1900} / month{unsigned(tm.tm_mon + 1)} / day{unsigned(tm.tm_mday)}};
    return date + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec} + sub;
}

}  // namespace

void Tools::ScheduleAction(std::function<void()> action,
                           std::chrono::local_time<std::chrono::milliseconds> when) {
    if (!action) throw std::invalid_argument("action");
    // The span is taken now, so a later change of clock or zone does not move the call.
    auto span = when - localNow();
    // A far-off date would overflow the clock; two centuries is "never" for a running game.
    constexpr auto kFar = std::chrono::hours(24 * 365 * 200);
    // The limit keeps the steady clock's sum in range where it counts 64-bit nanoseconds, which
    // hold about 292 years. A moment already past becomes a zero wait, so the action still runs on
    // the new thread.
    if (span > kFar) span = kFar;
    if (span.count() < 0) span = span.zero();
    auto due = std::chrono::steady_clock::now() + span;
    // The thread owns the action and cannot be joined or cancelled. The action runs off the main
    // thread, so work that belongs there has to be posted, for instance through
    // MainThreadDispatcher.
    std::thread([action = std::move(action), due] {
        std::this_thread::sleep_until(due);
        runGuarded(action, "ScheduleAction");
    }).detach();
}

void Tools::ThreadReport(std::function<void()> action) {
    if (!action) throw std::invalid_argument("action");
    std::thread([action = std::move(action)] {
        // The pause follows each line, so the action starts about three seconds after the call, on
        // this same background thread.
        for (int i = 0; i < 3; ++i) {
            eng::Log::info("ThreadProc:  " + std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        runGuarded(action, "ThreadReport");
    }).detach();
}

}  // namespace rb
