#include "log_file.h"

#include <cstdio>
#include <utility>

namespace rb::app {

LogFile::LogFile(std::string path, std::uintmax_t limit) : path_(std::move(path)), limit_(limit) {}

bool LogFile::open() {
    out_.open(path_, std::ios::binary | std::ios::trunc);
    size_ = 0;
    return bool(out_);
}

void LogFile::write(std::string_view line) {
    // A line longer than the limit on its own still goes in whole, as the only line of its file.
    if (size_ > 0 && size_ + line.size() + 1 > limit_) rotate();
    out_ << line << '\n';
    out_.flush();
    size_ += line.size() + 1;
}

void LogFile::rotate() {
    out_.close();
    const std::string older = path_ + ".1";
    std::rename(path_.c_str(), older.c_str());
    // A file that cannot be begun again leaves the stream failed: the lines are dropped, the game runs.
    open();
}

}  // namespace rb::app
