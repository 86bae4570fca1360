/*
 * Keeps the newest engine log lines in bounded queues and turns a line into bounded, tag-balanced
 * text. The constructor registers a sink that feeds take(), which appends under the mutex, drops
 * the oldest line past the limit, counts and raises the version; the readers copy lines out under
 * the same mutex. display() works on its arguments alone and needs no lock.
 */
#include "dev/DevLog.h"

#include <algorithm>

namespace rb {

DevLog::DevLog() {
    sink_ = eng::Log::addSink([this](const eng::LogLine& l) { take(l); });
}

DevLog::~DevLog() {
    // The sink captured this, so it has to be gone before the queues and the mutex are destroyed.
    eng::Log::removeSink(sink_);
}

void DevLog::take(const eng::LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    if (lines_.size() > kLines) lines_.pop_front();
    if (line.level != eng::LogLevel::Info) {
        problems_.push_back(line);
        if (problems_.size() > kProblems) problems_.pop_front();
        ++(line.level == eng::LogLevel::Error ? errors_ : warnings_);
    }
    ++version_;
}

std::vector<eng::LogLine> DevLog::lines(std::size_t count, std::size_t fromEnd) const {
    std::lock_guard lock(mutex_);
    // Both subtractions are clamped, so a request past either end shrinks instead of wrapping:
    // with 10 lines, count 4 and fromEnd 8, end is 2, begin is 0 and two lines come back.
    const std::size_t end = lines_.size() - std::min(fromEnd, lines_.size());
    const std::size_t begin = end - std::min(count, end);
    return {lines_.begin() + std::ptrdiff_t(begin), lines_.begin() + std::ptrdiff_t(end)};
}

std::vector<eng::LogLine> DevLog::problems(std::size_t count) const {
    std::lock_guard lock(mutex_);
    const std::size_t begin = problems_.size() - std::min(count, problems_.size());
    return {problems_.begin() + std::ptrdiff_t(begin), problems_.end()};
}

std::size_t DevLog::size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of a colour tag at s[i] ("<color=#RRGGBB>", "<color=#RRGGBBAA>" or "</color>"), or 0.
std::size_t tagAt(std::string_view s, std::size_t i, bool* opens) {
    if (s.compare(i, 8, "</color>") == 0) {
        *opens = false;
        return 8;
    }
    if (s.compare(i, 8, "<color=#") != 0) return 0;
    for (std::size_t digits : {std::size_t(8), std::size_t(6)}) {
        // The '>' must follow the digits directly: "<color=#FFC845>" fails at eight digits and
        // passes at six, giving 9 + 6 = 15.
        if (i + 8 + digits >= s.size() || s[i + 8 + digits] != '>') continue;
        bool hex = true;
        for (std::size_t k = 0; k < digits; ++k) hex = hex && isHex(s[i + 8 + k]);
        if (hex) {
            *opens = true;
            return 9 + digits;
        }
    }
    return 0;
}

}  // namespace

std::string DevLog::display(const eng::LogLine& line, std::size_t maxChars) {
    std::string out;
    std::string_view s = line.text;
    std::size_t chars = 0;
    int open = 0;
    bool cut = false;
    for (std::size_t i = 0; i < s.size();) {
        bool opens = false;
        if (std::size_t n = tagAt(s, i, &opens)) {
            // A closing tag with nothing open is text to the renderer too: keep the balance right.
            if (opens || open > 0) {
                out.append(s.substr(i, n));
                open += opens ? 1 : -1;
            }
            i += n;
            continue;
        }
        // Tested when another visible character is due, so text of exactly maxChars gets no
        // ellipsis.
        if (chars == maxChars) {
            cut = true;
            break;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the UTF-8 length, so a cut cannot split a character; the clamp
        // covers a sequence broken off at the end.
        std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        n = std::min(n, s.size() - i);
        if (s[i] == '\n') {
            out += " | ";
        } else if (s[i] == '\r' || s[i] == '\t') {
            out += ' ';
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
        ++chars;
    }
    if (cut) out += "…";
    for (; open > 0; --open) out += "</color>";
    switch (line.level) {
        case eng::LogLevel::Warning:
            return "<color=#FFC845>warning: " + out + "</color>";
        case eng::LogLevel::Error:
            return "<color=#FF6060>error: " + out + "</color>";
        case eng::LogLevel::Info:
            break;
    }
    return out;
}

}  // namespace rb
