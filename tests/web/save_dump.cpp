// rb_save_dump FILE: a save file's dictionary, one "key<TAB>kind<TAB>value" line a pair in stream
// order, so the browser test can hold the page's save against the desktop game's. Exit 2 on a file
// that cannot be read or decoded.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "progress/nrbf.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: rb_save_dump FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::cerr << "rb_save_dump: cannot read " << argv[1] << "\n";
        return 2;
    }
    auto r = rb::nrbf::readDictionary(bytes);
    if (!r.ok()) {
        std::cerr << "rb_save_dump: " << argv[1] << ": " << r.error << "\n";
        return 2;
    }
    for (const auto& [key, value] : r.dictionary) {
        std::cout << key << '\t';
        if (auto* s = std::get_if<std::string>(&value)) std::cout << "String\t" << *s;
        if (auto* i = std::get_if<std::int32_t>(&value)) std::cout << "Int32\t" << *i;
        if (auto* b = std::get_if<bool>(&value)) std::cout << "Boolean\t" << (*b ? "true" : "false");
        std::cout << '\n';
    }
    return 0;
}
