#pragma once
// The --log file: every line as the log wrote it, rotated at a size so that a long run (a night of
// turbo additions) cannot fill the disk. When FILE reaches the limit it becomes FILE.1 (an older FILE.1
// goes) and a new FILE is begun, so at most twice the limit is ever kept.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace rb::app {

class LogFile {
public:
    static constexpr std::uintmax_t kDefaultLimit = 8u << 20;

    explicit LogFile(std::string path, std::uintmax_t limit = kDefaultLimit);
    // False when the file cannot be written at all (say so and stop).
    bool open();
    // One line and its newline, flushed.
    void write(std::string_view line);

private:
    void rotate();

    std::string path_;
    std::uintmax_t limit_;
    std::uintmax_t size_ = 0;
    std::ofstream out_;
};

}  // namespace rb::app
