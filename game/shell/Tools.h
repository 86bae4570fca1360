#pragma once
// Tools: small shared helpers, all static.
//
// Sections: bits · bit display (needs the UI layer, ToolsUi.cpp) · text · events declared by a component ·
// device language · time and threads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/event.h"

namespace eng {
class Component;
class Image;
class Text;
}  // namespace eng

namespace rb {

class Tools {
public:
    Tools() = delete;

    enum class UserLanguage : std::int32_t {
        English = 0,
        French = 1,
        Spanish = 2,
        Portuguese = 3,
        Russian = 4,
        Arabic = 5,
        German = 6,
        Japanese = 7,
        Korean = 8,
        Chinese = 9,
        ChineseTraditional = 10,
    };

    // ---- bits
    // Value i of the list is bit i (the first value is the least significant). Takes 1 to 8 values;
    // an empty list gives 0 and values past the eighth are ignored, both with an error line.
    static std::uint8_t BoolToByte(const std::vector<bool>& bits);

    // ---- bit display
    // Colours the image white for true, black for false. A label, if given, shows "1" or "0" in the
    // opposite colour; a text, if given, then replaces the label's text. A null image is skipped.
    static void TextAndImageShow(eng::Image* image, bool value, eng::Text* label = nullptr,
                                 std::optional<std::string> text = std::nullopt);

    // ---- text
    // The UTF-16 little-endian bytes of a UTF-8 text, each as 8 binary digits, low byte of each unit
    // first. Malformed UTF-8 counts as U+FFFD, one per broken sequence.
    static std::string StringToBinary(std::string_view text);

    // ---- events declared by a component (through its reflect())
    // Removes every handler from every public event, instance or class-wide; "Event null." for none.
    static void ClearAllEvents(eng::Component* obj);
    // Removes every handler from the named event of the object, public or not.
    static void ClearEvents(eng::Component* obj, std::string_view eventName);
    // The handlers now on the named event, or none when there is no such event or it is empty.
    static std::optional<std::vector<eng::HandlerKey>> GetObjectEventList(eng::Component* obj,
                                                                          std::string_view eventName);

    // ---- device language
    static UserLanguage GetLanguage();
    // The mapping behind GetLanguage, for a tag such as "zh-CN", "zh-Hant-TW", "pt_BR" or "ar".
    static UserLanguage LanguageOfTag(std::string_view tag);

    // ---- time and threads
    // Milliseconds since 1970-01-01 00:00:00 UTC, in decimal.
    static std::string GetTimeStamp();
    // Runs the action once the local wall-clock time `when` has come, on a detached background thread
    // (at once there if it has already passed). Never blocks the caller. The action must not touch
    // the scene directly: post to MainThreadDispatcher for that. Throws std::invalid_argument
    // ("action") for an empty action.
    static void ScheduleAction(std::function<void()> action,
                               std::chrono::local_time<std::chrono::milliseconds> when);
    // On a new detached thread: logs "ThreadProc:  0", "... 1", "... 2" a second apart, waits one more
    // second, then runs the action there. Throws std::invalid_argument("action") for an empty action.
    static void ThreadReport(std::function<void()> action);
};

}  // namespace rb
