#include "eng/log.h"

#include <algorithm>
#include <mutex>

namespace eng {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::recursive_mutex mutex;  // other threads may log; sinks run one line at a time
    std::vector<SinkEntry> sinks;
    // Ids count up and are not handed out again after a removal, so a stale id cannot remove
    // somebody else's sink.
    int nextId = 1;
    std::size_t lines = 0;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}
void Log::thisIsNull() {
    write(LogLevel::Warning, "This is Null.");
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    std::lock_guard lock(state().mutex);
    ++state().lines;
    // Works on a copy, because a sink may add or remove sinks from inside its call; the lock is
    // recursive and lets it through. Such a change takes effect from the next write.
    std::vector<SinkEntry> sinks = state().sinks;
    for (auto& s : sinks) s.sink(line);
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().mutex);
    auto& v = state().sinks;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const SinkEntry& e) { return e.id == id; }), v.end());
}

std::size_t Log::lineCount() {
    std::lock_guard lock(state().mutex);
    return state().lines;
}

namespace {

// Calls onText for plain runs and onColour for each "<color=#RRGGBB>" / "</color>" tag.
template <class Text, class Open, class Close>
void scanMarkup(std::string_view s, Text onText, Open onOpen, Close onClose) {
    std::size_t i = 0;
    while (i < s.size()) {
        // An opening tag is 15 characters: 8 for the prefix, 6 digits and the '>' at offset 14.
        // The digits themselves are not checked here.
        if (s.compare(i, 8, "<color=#") == 0 && i + 15 <= s.size() && s[i + 14] == '>') {
            onOpen(s.substr(i + 8, 6));
            i += 15;
        } else if (s.compare(i, 8, "</color>") == 0) {
            onClose();
            i += 8;
        } else {
            // The search starts one past i, so a '<' that opens no tag comes out as text and the
            // loop still moves on: "a<b" gives "a", then "<b".
            std::size_t next = s.find('<', i + 1);
            if (next == std::string_view::npos) next = s.size();
            onText(s.substr(i, next - i));
            i = next;
        }
    }
}

}  // namespace

std::string Log::toAnsi(std::string_view text) {
    std::string out;
    scanMarkup(
        text, [&](std::string_view t) { out += t; },
        [&](std::string_view hex) {
            unsigned v = 0;
            for (char c : hex) {
                v <<= 4;
                if (c >= '0' && c <= '9')
                    v |= unsigned(c - '0');
                else if (c >= 'a' && c <= 'f')
                    v |= unsigned(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')
                    v |= unsigned(c - 'A' + 10);
            }
            out += "\x1b[38;2;" + std::to_string((v >> 16) & 255) + ";" + std::to_string((v >> 8) & 255) +
                   ";" + std::to_string(v & 255) + "m";
        },
        [&] { out += "\x1b[0m"; });
    return out;
}

std::string Log::stripMarkup(std::string_view text) {
    std::string out;
    scanMarkup(
        text, [&](std::string_view t) { out += t; }, [](std::string_view) {}, [] {});
    return out;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the capture must stay where it is until its
    // destructor unregisters it.
    sink_ = Log::addSink([this](const LogLine& l) { lines_.push_back(l); });
}

LogCapture::~LogCapture() {
    Log::removeSink(sink_);
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

bool LogCapture::containsSubstring(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

int LogCapture::count(std::string_view text) const {
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::count(LogLevel level, std::string_view text) const {
    return int(std::count_if(lines_.begin(), lines_.end(),
                             [&](const LogLine& l) { return l.level == level && l.text == text; }));
}

int LogCapture::count(LogLevel level) const {
    return int(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& l : lines_) out.push_back(l.text);
    return out;
}

}  // namespace eng
