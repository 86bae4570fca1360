#pragma once
// DevLog: the last lines of the engine log for the developer overlays, kept from the moment it is made
// (whether the overlays are open or not: a line costs one copy), with the warnings and errors apart for
// the error console. Lines may come from any thread.
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "eng/log.h"

namespace rb {

class DevLog {
public:
    static constexpr std::size_t kLines = 400;
    static constexpr std::size_t kProblems = 100;

    DevLog();
    ~DevLog();
    DevLog(const DevLog&) = delete;
    DevLog& operator=(const DevLog&) = delete;

    // Up to `count` lines ending `fromEnd` lines before the newest, oldest first.
    std::vector<eng::LogLine> lines(std::size_t count, std::size_t fromEnd = 0) const;
    std::vector<eng::LogLine> problems(std::size_t count) const;
    std::size_t size() const;
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }
    // Grows with every line taken; lets a reader tell that something is new.
    unsigned long version() const { return version_; }

    // A log line as the overlays show it: one line (breaks shown as " | "), at most `maxChars`
    // characters of text (an ellipsis marks a cut) with its colour tags kept and closed, warnings and
    // errors in their own colour. The log itself keeps the line as written.
    static std::string display(const eng::LogLine& line, std::size_t maxChars);

private:
    void take(const eng::LogLine& line);

    mutable std::mutex mutex_;
    std::deque<eng::LogLine> lines_, problems_;
    std::atomic<int> errors_{0}, warnings_{0};
    std::atomic<unsigned long> version_{0};
    int sink_ = 0;
};

}  // namespace rb
