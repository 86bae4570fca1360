#pragma once
// Hand-built MS-NRBF streams for the codec's tests and the fuzzer's seeds: the pieces a .NET
// Dictionary<string, object> stream is made of, to be assembled in legal and damaged ways.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nrbftest {

inline const std::string kMscorlib =
    ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline const std::string kStringObject =
    "[[System.String" + kMscorlib + "],[System.Object" + kMscorlib + "]]";
inline const std::string kDictionaryType = "System.Collections.Generic.Dictionary`2" + kStringObject;
inline const std::string kComparerType =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String" + kMscorlib + "]]";
inline const std::string kPairType = "System.Collections.Generic.KeyValuePair`2" + kStringObject;

// Record, member and primitive type codes used below.
enum : std::uint8_t {
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassTyped = 4,
    kClassTyped = 5,
    kString = 6,
    kBinaryArray = 7,
    kPrimitiveTyped = 8,
    kReference = 9,
    kNull = 10,
    kEnd = 11,
    kLibrary = 12,
    kNullMultiple256 = 13,
    kNullMultiple = 14,
    kArrayPrimitive = 15,
    kArrayObject = 16,
    kArrayString = 17,
};
enum : std::uint8_t { tPrimitive = 0, tString = 1, tObject = 2, tSystemClass = 3, tClass = 4 };
enum : std::uint8_t { pBoolean = 1, pDouble = 6, pInt32 = 8, pInt64 = 9 };

struct Member {
    std::string name;
    std::uint8_t type;
    std::uint8_t primitive = 0;  // for tPrimitive
    std::string className = {};  // for tSystemClass
};

class Stream {
public:
    Stream& u8(int v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Stream& i32(std::int32_t v) {
        for (int s = 0; s < 32; s += 8) u8(static_cast<int>((static_cast<std::uint32_t>(v) >> s) & 0xFF));
        return *this;
    }
    Stream& length(std::uint32_t n) {
        for (; n >= 0x80; n >>= 7) u8(static_cast<int>((n & 0x7F) | 0x80));
        return u8(static_cast<int>(n));
    }
    Stream& text(std::string_view s) {
        length(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Stream& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Stream& string(std::int32_t id, std::string_view s) { return u8(kString).i32(id).text(s); }
    Stream& ref(std::int32_t id) { return u8(kReference).i32(id); }
    Stream& null() { return u8(kNull); }
    Stream& int32(std::int32_t v) { return u8(kPrimitiveTyped).u8(pInt32).i32(v); }
    Stream& boolean(bool v) { return u8(kPrimitiveTyped).u8(pBoolean).u8(v ? 1 : 0); }
    Stream& end() { return u8(kEnd); }

    // Class record with member names and types (record 4, or 5 with a library id); member values follow.
    Stream& typedClass(std::int32_t id, std::string_view name, const std::vector<Member>& members,
                       std::int32_t library = 0) {
        u8(library ? kClassTyped : kSystemClassTyped)
            .i32(id)
            .text(name)
            .i32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) text(m.name);
        for (const auto& m : members) u8(m.type);
        for (const auto& m : members) {
            if (m.type == tPrimitive) u8(m.primitive);
            if (m.type == tSystemClass) text(m.className);
        }
        if (library) i32(library);
        return *this;
    }
    // Class record with member names only (record 2); every value follows as a record.
    Stream& untypedClass(std::int32_t id, std::string_view name, const std::vector<std::string>& names) {
        u8(kSystemClassWithMembers).i32(id).text(name).i32(static_cast<std::int32_t>(names.size()));
        for (const auto& n : names) text(n);
        return *this;
    }

    // The dictionary record (id 1) with its members' values: Version, a reference to the comparer (id 2),
    // HashSize and, when pairsId is not 0, a reference to the pair array.
    Stream& dictionary(std::int32_t version, std::int32_t hashSize, std::int32_t pairsId) {
        std::vector<Member> members = {{"Version", tPrimitive, pInt32},
                                       {"Comparer", tSystemClass, 0, kComparerType},
                                       {"HashSize", tPrimitive, pInt32}};
        if (pairsId) members.push_back({"KeyValuePairs", tSystemClass, 0, kPairType + "[]"});
        typedClass(1, kDictionaryType, members).i32(version).ref(2).i32(hashSize);
        if (pairsId) ref(pairsId);
        return *this;
    }
    Stream& comparer(std::int32_t id = 2) { return typedClass(id, kComparerType, {}); }
    Stream& pairArray(std::int32_t id, std::int32_t length) {
        return u8(kBinaryArray).i32(id).u8(0).i32(1).i32(length).u8(tSystemClass).text(kPairType);
    }
    // A pair with its metadata (key and value records follow), and one that points back at it.
    Stream& pair(std::int32_t id) {
        return typedClass(id, kPairType, {{"key", tString}, {"value", tObject}});
    }
    Stream& pairLike(std::int32_t id, std::int32_t metaId) { return u8(kClassWithId).i32(id).i32(metaId); }

    std::vector<std::uint8_t> bytes;
};

// {"a": "s", "b": 3, "c": true} laid out as .NET writes it.
inline std::vector<std::uint8_t> smallDictionary() {
    Stream s;
    s.header().dictionary(3, 3, 3).comparer(2).pairArray(3, 3);
    s.pair(-4).string(5, "a").string(6, "s");
    s.pairLike(-7, -4).string(8, "b").int32(3);
    s.pairLike(-9, -4).string(10, "c").boolean(true);
    return s.end().bytes;
}

}  // namespace nrbftest
