#pragma once
// The engine log: information, warning and error lines, fanned out to sinks.
// Message texts are kept byte for byte (colour mark-up included); only a terminal sink may render it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);
    // The warning "This is Null.": a handler ran after its own object (or the one it was handed) was
    // destroyed, and does nothing.
    static void thisIsNull();

    // Sinks are called in the order they were added. The id removes the sink again.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Lines written since the program started; lets a script wait for a line logged after a point.
    static std::size_t lineCount();

    // "<color=#RRGGBB>text</color>" rendered as ANSI colour, for terminals.
    static std::string toAnsi(std::string_view text);
    // The same mark-up removed.
    static std::string stripMarkup(std::string_view text);
};

// Records every line while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;           // a line equal to text
    bool containsSubstring(std::string_view text) const;  // a line containing text
    int count(std::string_view text) const;               // lines equal to text
    int count(LogLevel level, std::string_view text) const;
    int count(LogLevel level) const;  // lines of that level, whatever they say
    std::vector<std::string> texts() const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int sink_;
};

}  // namespace eng
