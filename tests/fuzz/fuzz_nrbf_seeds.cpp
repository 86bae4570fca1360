// Writes the seed corpus of fuzz_nrbf into the directory given: files from our writer and hand-built
// streams in the other layouts .NET produces.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nrbf_streams.h"
#include "progress/nrbf.h"

// Collects byte streams in memory and then writes each to its own file in the directory given as
// the sole argument, creating it if needed. Four seeds are complete dictionaries and two are
// assembled record by record, so that a fuzzer starts from valid structure. A wrong argument count
// returns 2 before anything is written.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    using nrbftest::Stream;
    std::vector<std::vector<std::uint8_t>> seeds = {
        rb::nrbf::writeDictionary({}),
        rb::nrbf::writeDictionary({{"buildSet", "Standard"},
                                   {"idClient", "5d0c8a4e-2f61-4b7a-9c3e-81f0a6d2b947"},
                                   {"userStamp", "2024/5/17 下午 3:04:05"},
                                   {"privacyPolicy", false},
                                   {"currentPlay", 0},
                                   {"maxSave", 0}}),
        rb::nrbf::writeDictionary({{"", ""}, {"a", ""}, {"b", -1}, {"c", true}}),
        nrbftest::smallDictionary(),
    };
    {
        Stream s;  // untyped members, shared strings, a library record and a Double
        s.header().dictionary(3, 3, 3).untypedClass(2, nrbftest::kComparerType, {}).pairArray(3, 3);
        s.u8(nrbftest::kLibrary).i32(20).text("mscorlib");
        s.typedClass(-4, nrbftest::kPairType, {{"key", nrbftest::tString}, {"value", nrbftest::tObject}}, 20);
        // The value of "b" refers back to string 6, so "a" and "b" share the text "s".
        s.string(5, "a").string(6, "s").pairLike(-7, -4).string(8, "b").ref(6);
        s.untypedClass(-9, nrbftest::kPairType, {"key", "value"}).string(10, "c");
        // The two zero words form the eight bytes of the Double 0.0.
        s.u8(nrbftest::kPrimitiveTyped).u8(nrbftest::pDouble).i32(0).i32(0);
        seeds.push_back(s.end().bytes);
    }
    {
        Stream s;  // pairs written after the array, strings without ids, arrays as values
        // The array holds only references to 30 and 31, whose records follow it, so a reader must
        // resolve ids that it has not met yet.
        s.header().dictionary(2, 3, 3).comparer(2).pairArray(3, 2).ref(30).ref(31);
        s.pair(30).string(-1, "a").ref(40).pairLike(31, 30).string(-1, "b").ref(41);
        s.u8(nrbftest::kArrayPrimitive).i32(40).i32(2).u8(nrbftest::pInt32).i32(1).i32(2);
        // One string plus a run of two nulls fills the declared length of 3.
        s.u8(nrbftest::kArrayString).i32(41).i32(3).string(42, "q").u8(nrbftest::kNullMultiple256).u8(2);
        seeds.push_back(s.end().bytes);
    }
    // Names follow the list order, seed0 to seed5, so a second run overwrites the same files.
    for (std::size_t i = 0; i < seeds.size(); ++i)
        std::ofstream(dir / ("seed" + std::to_string(i)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()),
                   static_cast<std::streamsize>(seeds[i].size()));
    return 0;
}
