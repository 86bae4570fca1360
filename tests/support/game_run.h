#pragma once
// Runs the real program as a player's shell would, and keeps what it printed, line by line.
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace rbtest {

struct GameRun {
    int code = -1;  // exit code; -1 when the program did not exit normally
    std::vector<std::string> lines;

    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int at(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    bool mentions(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.find(part) != std::string::npos; });
    }
    std::string all() const {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
};

// One argument for the shell, whatever it holds.
inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; returns its exit code (-1 when it did not exit normally) and puts what it
// printed, stderr included, in `output`.
inline int runShell(const std::string& command, std::string& output) {
    output.clear();
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The locale a run starts under unless the caller's own assignments say otherwise: one that speaks
// Chinese, the language of the tests' expected lines, whatever locale the machine has. Only the
// messages' language is pinned (LC_ALL would override it, so it goes); dates and the rest stay the
// machine's.
inline const std::string kChineseRun = "env -u LC_ALL LC_MESSAGES=zh_CN.UTF-8 ";

// args are appended to the binary's path as written (quote paths yourself); stderr is kept too. The
// binary may begin with environment assignments or an `env ...` of its own, which win over the pin.
inline GameRun runGame(const std::string& binary, const std::string& args) {
    GameRun r;
    std::string out;
    r.code = runShell(kChineseRun + binary + " " + args, out);
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

}  // namespace rbtest
