// MS-NRBF dictionary codec.
//
//   1. Format vocabulary: record, member and primitive type codes, the mscorlib type names
//   2. Writer: the record sequence BinaryFormatter emits for Dictionary<string, object>
//   3. Parser: bytes -> records -> a flat table of objects (no references followed yet)
//   4. Resolver: root dictionary -> pairs -> Dictionary, following each reference one hop at a time
#include "progress/nrbf.h"

#include <array>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace rb::nrbf {
namespace {

// ---- 1. Format vocabulary

enum Record : std::uint8_t {
    // The numbers are the byte that opens each record in the stream, and recordName uses them as
    // indexes into its table, so both have to change together. The numbers 18 to 20 stand for no
    // record and have empty names there.
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

// These codes say how a member or an array element is stored. With kPrimitive the bare value
// follows without a record of its own; with every other code a full record stands in its place,
// which is why instance() and array() branch on kPrimitive alone.
enum BinaryType : std::uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

// Only the codes the code below treats one by one are named. The other primitives are handled
// through kPrimitiveSizes.
enum Primitive : std::uint8_t {
    kBoolean = 1,
    kChar = 3,
    kDecimal = 5,
    kInt32 = 8,
};

// Indexed by primitive code and as long as kPrimitiveSizes, so a code that isValuePrimitive
// accepts can index both tables without another check.
constexpr std::array<std::string_view, 19> kPrimitiveNames = {
    "",      "Boolean", "Byte",     "Char",     "",       "Decimal", "Double", "Int16", "Int32", "Int64",
    "SByte", "Single",  "TimeSpan", "DateTime", "UInt16", "UInt32",  "UInt64", "Null",  "String"};

// Encoded size of a primitive value; 0 for the two variable-length ones (Char is one UTF-8 sequence,
// Decimal a length-prefixed string) and for codes that never carry a value.
constexpr std::array<std::uint8_t, 19> kPrimitiveSizes = {0, 1, 1, 0, 0, 0, 8, 2, 4, 8,
                                                          1, 4, 8, 8, 2, 4, 8, 0, 0};

// The bound is tested first because the code may be any byte from the stream. Code 4 has size 0
// and is neither Char nor Decimal, so it is refused, and so are 17 (Null) and 18 (String).
bool isValuePrimitive(std::uint8_t p) {
    return p < kPrimitiveSizes.size() && (kPrimitiveSizes[p] != 0 || p == kChar || p == kDecimal);
}

// Gives an empty name for a number without a record, including one past the end of the table.
std::string_view recordName(std::uint8_t r) {
    // clang-format off
    constexpr std::array<std::string_view, 23> names = {
        "SerializedStreamHeader", "ClassWithId", "SystemClassWithMembers", "ClassWithMembers",
        "SystemClassWithMembersAndTypes", "ClassWithMembersAndTypes", "BinaryObjectString", "BinaryArray",
        "MemberPrimitiveTyped", "MemberReference", "ObjectNull", "MessageEnd", "BinaryLibrary",
        "ObjectNullMultiple256", "ObjectNullMultiple", "ArraySinglePrimitive", "ArraySingleObject",
        "ArraySingleString", "", "", "", "MethodCall", "MethodReturn"};
    // clang-format on
    return r < names.size() ? names[r] : std::string_view{};
}

// Every mscorlib type in the stream is named with the assembly-qualified form of .NET 4.
#define RB_MSCORLIB ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"
// Only the writer uses these full names. On reading, isStringObjectGeneric compares the type names
// and lets the assembly part be anything without brackets.
constexpr std::string_view kDictionaryType =
    "System.Collections.Generic.Dictionary`2[[System.String" RB_MSCORLIB "],[System.Object" RB_MSCORLIB "]]";
constexpr std::string_view kComparerType =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String" RB_MSCORLIB "]]";
constexpr std::string_view kPairType = "System.Collections.Generic.KeyValuePair`2[[System.String" RB_MSCORLIB
                                       "],[System.Object" RB_MSCORLIB "]]";
// The dictionary declares its KeyValuePairs member with this array type, hence the trailing "[]",
// while the array record itself names the element type, kPairType.
constexpr std::string_view kPairArrayType =
    "System.Collections.Generic.KeyValuePair`2[[System.String" RB_MSCORLIB "],[System.Object" RB_MSCORLIB
    "]][]";
#undef RB_MSCORLIB

// Ids .NET gives the fixed objects; pairs and strings take the following ones in stream order.
constexpr std::int32_t kDictionaryId = 1;
constexpr std::int32_t kComparerId = 2;
// The last fixed id: the writer counts on from here, so the first pair is -4 and its key string 5.
constexpr std::int32_t kPairsId = 3;

// ---- 2. Writer

class Out {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    // Writes the low byte first. The shift is done on the unsigned value, so negative numbers come
    // out in two's complement: -1 gives FF FF FF FF and 300 gives 2C 01 00 00.
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<std::uint8_t>(u >> s));
    }
    // Length-prefixed string: byte count in 7-bit groups, low group first, then the UTF-8 bytes.
    void text(std::string_view s) {
        // The limit makes the cast below lossless and keeps the prefix within the five bytes that
        // Parser::text() accepts.
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::length_error("nrbf: string longer than 2^31 - 1 bytes");
        auto n = static_cast<std::uint32_t>(s.size());
        // The cast drops all but the low eight bits, and the set top bit says that another group
        // follows. For 300 the first byte is AC (44 with the top bit set) and 2 remains, which is
        // written as 02.
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void string(std::int32_t id, std::string_view s) {
        u8(kObjectString);
        i32(id);
        text(s);
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

// Returns the smallest size in the growth sequence that holds `count` entries: 6 or 7 entries give
// 7, and 8 give 17. The result goes into the stream as HashSize, which the resolver wants above 0
// whenever there are pairs.
std::int32_t hashSizeAfterAdds(std::size_t count) {
    if (count == 0) return 0;
    // Bucket counts the runtime's Dictionary moves through as Adds fill it (measured with Mono); past the
    // last one it takes the first prime at or above twice the old size whose predecessor 101 does not
    // divide.
    constexpr std::array<std::int32_t, 20> kGrowth = {3,      7,      17,     37,      89,      197,    431,
                                                      919,    1931,   4049,   8419,    17519,   36353,  75431,
                                                      156437, 324449, 672827, 1395263, 2893249, 5999471};
    for (const std::int32_t size : kGrowth)
        if (count <= static_cast<std::size_t>(size)) return size;
    constexpr std::int64_t kLargest = 0x7FEFFFFD;  // the runtime's largest array length
    // Only odd divisors are tried, so the argument has to be odd; the search below sees to that.
    auto isPrime = [](std::int64_t n) {
        for (std::int64_t d = 3; d * d <= n; d += 2)
            if (n % d == 0) return false;
        return true;
    };
    // Kept in 64 bits so that doubling cannot overflow before it is compared with kLargest.
    std::int64_t size = kGrowth.back();
    while (static_cast<std::int64_t>(count) > size) {
        // Once doubling would pass the largest array length, that length is the answer. It still
        // covers the count, because writeDictionary refuses far smaller numbers of entries than
        // this.
        if (2 * size > kLargest) return static_cast<std::int32_t>(kLargest);
        // Setting the low bit makes the first candidate odd and steps of 2 keep it so. The first
        // search, after 5999471, starts at 11998943.
        std::int64_t p = (2 * size) | 1;
        while (!isPrime(p) || (p - 1) % 101 == 0) p += 2;
        size = p;
    }
    return static_cast<std::int32_t>(size);
}

// Checks the whole dictionary before the first byte is produced, then writes the entries in the
// order given. Duplicate keys and bad UTF-8 throw std::invalid_argument, sizes beyond the format
// std::length_error; SaveLoad::write and MergeSaves catch these and keep what is stored.
std::vector<std::uint8_t> writeDictionary(const Dictionary& dictionary) {
    {
        // The set holds views of the caller's keys, which stay valid because the dictionary is not
        // changed here. The resolver refuses a key that appears twice, so such a stream could not
        // be read back.
        std::unordered_set<std::string_view> seen;
        for (const auto& [key, value] : dictionary)
            if (!seen.insert(key).second)
                throw std::invalid_argument("nrbf: key \"" + key + "\" added twice");
        // The resolver refuses text that is not UTF-8 under any key, even with skipOtherKinds, so
        // one bad string written here would make the whole save unreadable.
        for (const auto& [key, value] : dictionary) {
            const auto* text = std::get_if<std::string>(&value);
            if (!validUtf8(key) || (text && !validUtf8(*text)))
                throw std::invalid_argument("nrbf: the entry at key \"" + key + "\" is not valid UTF-8");
        }
    }
    const std::size_t count = dictionary.size();
    // An entry uses up to three ids, one each for the pair, its key and a string value, after the
    // three fixed ones. The bound keeps the int32 counter `next` from overflowing.
    if (count > static_cast<std::size_t>((std::numeric_limits<std::int32_t>::max() - kPairsId) / 3 - 1))
        throw std::length_error("nrbf: too many entries");

    Out out;
    out.u8(kHeader);
    out.i32(kDictionaryId);  // root
    out.i32(-1);             // header id
    out.i32(1);              // format version 1.0
    out.i32(0);

    // The dictionary names its members through ISerializable; an empty one has no pair array at all.
    out.u8(kSystemClassWithMembersAndTypes);
    // A class record has a fixed order: id, type name, member count, all member names, one type
    // byte for each member, the extra type information in the same order, and then the values.
    // Changing one member means changing each of these places.
    out.i32(kDictionaryId);
    out.text(kDictionaryType);
    // The pair array is the fourth member, so every `count != 0` test below has to agree with this
    // number. The resolver reads a missing KeyValuePairs as an empty dictionary when HashSize is
    // 0.
    out.i32(count == 0 ? 3 : 4);
    out.text("Version");
    out.text("Comparer");
    out.text("HashSize");
    if (count != 0) out.text("KeyValuePairs");
    // The type bytes of all members come first, and only then what they need in addition: Int32
    // for Version, a class name for Comparer, Int32 for HashSize, and the array type for the
    // pairs. Parser::memberTypes reads them in the same two passes.
    out.u8(kPrimitive);
    out.u8(kSystemClass);
    out.u8(kPrimitive);
    if (count != 0) out.u8(kSystemClass);
    out.u8(kInt32);
    out.text(kComparerType);
    out.u8(kInt32);
    if (count != 0) out.text(kPairArrayType);

    // The values start here. Version and HashSize are declared as primitives, so their four bytes
    // stand bare, without a record byte in front.
    out.i32(static_cast<std::int32_t>(count));  // Version: one change per Add
    // Comparer and pairs are referenced before they are written. That works because the parser
    // checks references only after it has reached MessageEnd.
    out.u8(kMemberReference);
    out.i32(kComparerId);
    out.i32(hashSizeAfterAdds(count));
    if (count != 0) {
        out.u8(kMemberReference);
        out.i32(kPairsId);
    }

    out.u8(kSystemClassWithMembersAndTypes);
    out.i32(kComparerId);
    out.text(kComparerType);
    // The comparer has no members, so neither type bytes nor values follow the count.
    out.i32(0);

    if (count != 0) {
        // The array record holds id, shape, rank, length, element type byte and element type name,
        // in the order binaryArray() reads them. The pairs follow at once as its elements.
        out.u8(kBinaryArray);
        out.i32(kPairsId);
        out.u8(0);  // single-dimensional, zero-based
        out.i32(1);
        out.i32(static_cast<std::int32_t>(count));
        out.u8(kSystemClass);
        out.text(kPairType);

        // Pairs are value types written inline under negated ids; the first carries the metadata that
        // the others point back to. Every empty text in .NET is the one String.Empty object, written once
        // and referenced after that. The runtime's id counter moves on every object lookup except a
        // lookup of the very object it looked up last, even when the object already has an id.
        std::int32_t next = kPairsId + 1;
        // With three fixed ids this is -4. Later pairs name this id to share its member names and
        // types.
        const std::int32_t firstPairId = -next;
        std::int32_t emptyId = 0;
        bool lastWasEmpty = false;
        // Writes a string under the next id, or a reference when the empty string has been written
        // before. For the entries a="" and b="" the pair is -4, "a" is 5 and the empty text 6; the
        // second pair is -7 and "b" is 8. The second empty text becomes a reference to 6, but the
        // counter still moves past 9, so a third pair would be -10. An empty text straight after
        // another one leaves the counter alone.
        auto putString = [&](std::string_view s) {
            if (s.empty() && emptyId != 0) {
                if (!lastWasEmpty) ++next;
                lastWasEmpty = true;
                out.u8(kMemberReference);
                out.i32(emptyId);
                return;
            }
            if (s.empty()) emptyId = next;
            lastWasEmpty = s.empty();
            out.string(next++, s);
        };
        for (const auto& [key, value] : dictionary) {
            // The pair takes its number before its key and value take theirs, so the ids run in
            // stream order; only the sign differs.
            const std::int32_t pairId = -next++;
            if (pairId == firstPairId) {
                out.u8(kSystemClassWithMembersAndTypes);
                out.i32(pairId);
                out.text(kPairType);
                out.i32(2);
                out.text("key");
                out.text("value");
                out.u8(kString);
                out.u8(kObject);
            } else {
                // This short record holds only the pair's own id and the id of the one with the
                // metadata. The parser has to have met that one already, so the first pair must
                // stay the one written in full.
                out.u8(kClassWithId);
                out.i32(pairId);
                out.i32(firstPairId);
            }
            // The key is declared as a string and the value as an object. Either way a full record
            // is expected, so an Int32 or Boolean value has to bring its own record byte and type
            // code.
            putString(key);
            if (const auto* text = std::get_if<std::string>(&value)) {
                putString(*text);
            } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
                out.u8(kMemberPrimitiveTyped);
                out.u8(kInt32);
                out.i32(*i);
            } else {
                out.u8(kMemberPrimitiveTyped);
                out.u8(kBoolean);
                // std::get throws for a variant holding anything else, so a new kind of Value
                // needs its own branch before this one.
                out.u8(std::get<bool>(value) ? 1 : 0);
            }
        }
    }
    out.u8(kMessageEnd);
    // A member of a local object is not moved on return by itself; without std::move the whole
    // buffer would be copied.
    return std::move(out.bytes);
}

// Accepts exactly the well-formed sequences, and an empty text too. The writer and the resolver
// share this test, so what one writes the other accepts.
bool validUtf8(std::string_view s) noexcept {
    std::size_t i = 0;
    const std::size_t n = s.size();
    // Includes the bounds check, so a sequence cut off by the end of the text is refused instead
    // of being read past it.
    auto cont = [&](std::size_t at) { return at < n && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80; };
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Without a following byte this is 0. E0 and F0 then fail their range test at once, and
        // the other lead bytes fail in cont() below.
        const auto c1 = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0;
        std::size_t len = 0;
        // Two-byte leads start at C2, because C0 and C1 could only encode characters below 80 in
        // overlong form. A stray continuation byte (80 to BF) matches no branch and is refused.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // E0 needs A0.. (no overlong form), ED at most 9F (no surrogates).
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return false;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F0 needs 90.. (no overlong form), F4 at most 8F (nothing above U+10FFFF).
            if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return false;
            len = 4;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k)
            if (!cont(i + k)) return false;
        i += len;
    }
    return true;
}

// Searches from the front and returns a pointer into the dictionary, which holds only until the
// dictionary is changed. Null means the key is absent.
const Value* find(const Dictionary& dictionary, std::string_view key) {
    for (const auto& entry : dictionary)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

namespace {

// ---- 3. Parser

struct Failure {
    // Becomes Result::error as it is. Parser and Resolver throw this type instead of returning
    // codes, and readDictionary catches it, so it does not leave this file.
    std::string text;
};

// Offsets count from the first byte of the input, header included.
std::string at(std::size_t offset) {
    return " at byte " + std::to_string(offset);
}

// A member value or array element as the stream holds it.
struct Val {
    enum class Kind : std::uint8_t { null, primitive, object, reference };
    Kind kind = Kind::null;
    // The primitive's type code; it has a meaning only when kind is primitive.
    std::uint8_t primitive = 0;
    // Primitives other than Int32 and Boolean are only stepped over and leave 0 here, so the type
    // code has to be checked before this number is used.
    std::int64_t number = 0;  // Int32/Boolean value; object index; referenced id; null run length
};

struct MemberType {
    // The default fits class records that carry no type bytes: each of their members is a full
    // record.
    std::uint8_t binary = kObject;
    std::uint8_t primitive = 0;
};

// Member names and types of one class, shared by all instances that refer to it. names[i],
// types[i] and an instance's values[i] belong together. The names are views into the input bytes.
struct Meta {
    std::string_view name;
    std::vector<std::string_view> names;
    std::vector<MemberType> types;
};

// One object of the stream. Strings are views into the input, so the bytes given to the parser
// have to outlive the table.
struct Object {
    enum class Kind : std::uint8_t { string, instance, array };
    Object(Kind k, std::size_t start) : kind(k), offset(start) {}
    Kind kind;
    std::size_t offset;       // where its record begins
    std::string_view text;    // string
    std::uint32_t meta = 0;   // instance
    // Elements of primitive arrays are not kept either: such an array leaves this empty whatever
    // its length.
    std::vector<Val> values;  // instance members in order; array elements that are not null
    bool hasNulls = false;    // array
    bool pairArray = false;  // array shaped like .NET's KeyValuePair<,>[]: one dimension, zero-based, structs
};

// Lies outside the valid indexes, which start at 0. Since lookup() also answers -1 for an unknown
// id, callers need a single test for "no object".
constexpr std::int32_t kAmbiguous = -1;

// Walks the input once from front to back and fills objects and metas. run() has to finish without
// a Failure before lookup() and the tables are used, because only its last step proves that the
// references lead somewhere.
class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> in) : in_(in) {}

    void run() {
        header();
        for (;;) {
            if (pos_ == in_.size()) throw Failure{"no MessageEnd" + at(pos_)};
            const std::uint8_t type = in_[pos_];
            if (type == kMessageEnd) {
                // MessageEnd and top-level libraries are consumed here without value(), so they
                // have to be counted here for the record limit to cover them.
                countRecord();
                ++pos_;
                break;
            }
            // Handled here because value() would go on to demand another value record after a
            // library, while at the top level MessageEnd may follow it.
            if (type == kBinaryLibrary) {
                countRecord();
                ++pos_;
                library();
                continue;
            }
            // The result can be dropped: define() has already put the object into the table under
            // its id.
            value(0, Where::top);
        }
        // .NET stops reading at MessageEnd too: what follows (an older, longer file written over in
        // place) is not part of the stream.
        trailing = in_.size() - pos_;
        // Done last because references may point forward, as the writer's own do for the comparer
        // and the pair array.
        for (const auto& [id, offset] : references_) {
            const auto it = ids_.find(id);
            if (it == ids_.end())
                throw Failure{"reference to object " + std::to_string(id) + ", which is never defined," +
                              at(offset)};
            if (it->second == kAmbiguous)
                throw Failure{"reference to object " + std::to_string(id) + ", which names several strings," +
                              at(offset)};
        }
    }

    // Object index for an id that run() has checked, or -1.
    std::int64_t lookup(std::int32_t id) const {
        const auto it = ids_.find(id);
        return it == ids_.end() ? -1 : it->second;
    }

    std::int32_t rootId = 0;
    std::size_t trailing = 0;  // bytes after MessageEnd
    std::vector<Object> objects;
    std::vector<Meta> metas;

private:
    enum class Where { top, member, element };

    // -- primitive reads; each checks the bytes left first --
    void need(std::size_t n, std::size_t start) const {
        // Written as a subtraction because pos_ never passes the end, so it cannot wrap, whereas
        // pos_ + n could with a huge n.
        if (in_.size() - pos_ < n) throw Failure{"truncated" + at(start)};
    }
    std::uint8_t u8() {
        need(1, pos_);
        return in_[pos_++];
    }
    std::int32_t i32() {
        need(4, pos_);
        std::uint32_t u = 0;
        // Lowest byte first, the mirror of Out::i32. Each byte is widened to unsigned before the
        // shift, so the top byte cannot shift into a sign bit.
        for (int s = 0; s < 32; s += 8) u |= std::uint32_t{in_[pos_++]} << s;
        return static_cast<std::int32_t>(u);
    }
    std::int32_t count(std::string_view what) {
        const std::size_t start = pos_;
        const std::int32_t n = i32();
        // Refusing negative numbers here lets callers convert the result to std::size_t without
        // turning -1 into a huge size.
        if (n < 0) throw Failure{std::string(what) + " " + std::to_string(n) + " is negative" + at(start)};
        return n;
    }
    std::string_view text() {
        const std::size_t start = pos_;
        std::uint32_t length = 0;
        for (int group = 0;; ++group) {
            const std::uint8_t b = u8();
            // Four groups give 28 bits, so the fifth byte may add only three more to stay below
            // 2^31. The same test refuses a set top bit, so the loop ends at the fifth byte at the
            // latest.
            if (group == 4 && b > 0x07) throw Failure{"string length out of range" + at(start)};
            // For the bytes AC 02 the first group gives 44 and the second adds 2 << 7 = 256,
            // together 300.
            length |= std::uint32_t{b & 0x7Fu} << (7 * group);
            if ((b & 0x80) == 0) break;
        }
        if (in_.size() - pos_ < length)
            throw Failure{"truncated" + at(start) + ": string of " + std::to_string(length) + " bytes, " +
                          std::to_string(in_.size() - pos_) + " left"};
        // A view, not a copy, and not yet checked as UTF-8. The resolver checks the keys and
        // values it takes, and names used in messages go through printable().
        const std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), length);
        pos_ += length;
        return s;
    }
    std::uint8_t valuePrimitive() {
        const std::size_t start = pos_;
        const std::uint8_t p = u8();
        // After this check the code can index kPrimitiveSizes and kPrimitiveNames anywhere below.
        if (!isValuePrimitive(p))
            throw Failure{"primitive type " + std::to_string(p) + " invalid" + at(start)};
        return p;
    }
    // Consumes exactly one bare value of the given type. Even a value nobody wants has to be
    // measured correctly, because the next record starts right behind it.
    Val primitive(std::uint8_t p) {
        Val v{Val::Kind::primitive, p, 0};
        const std::size_t start = pos_;
        if (p == kBoolean) {
            const std::uint8_t b = u8();
            // Kept as it is: .NET reads any byte but 0 as true, and whoever asks decides what that means.
            v.number = b;
        } else if (p == kInt32) {
            v.number = i32();
        } else if (p == kChar) {
            const std::uint8_t lead = u8();
            // The lead byte alone tells how many bytes follow: E2, for example, has two. The bytes
            // that follow are stepped over unchecked, as the character itself is not kept.
            const int extra = lead < 0x80                   ? 0
                              : lead >= 0xC2 && lead < 0xE0 ? 1
                              : lead >= 0xE0 && lead < 0xF0 ? 2
                              : lead >= 0xF0 && lead < 0xF5 ? 3
                                                            : -1;
            if (extra < 0) throw Failure{"Char is not UTF-8" + at(start)};
            need(static_cast<std::size_t>(extra), start);
            pos_ += static_cast<std::size_t>(extra);
        } else if (p == kDecimal) {
            text();
        } else {
            need(kPrimitiveSizes[p], start);
            pos_ += kPrimitiveSizes[p];
        }
        return v;
    }

    // Limits the work and memory a stream can ask for. A run of nulls counts as one record however
    // long it is, which is why array() does not store the nulls.
    void countRecord() {
        if (++records_ > kMaxRecords)
            throw Failure{"more than " + std::to_string(kMaxRecords) + " records" + at(pos_)};
    }

    // -- records --
    void header() {
        if (in_.empty()) throw Failure{"empty input"};
        if (in_[0] != kHeader)
            throw Failure{"stream header missing (record type " + std::to_string(in_[0]) + ")" + at(0)};
        countRecord();
        ++pos_;
        // Only noted here. The root may be defined anywhere in the stream, so Resolver::run looks
        // it up once everything has been read.
        rootId = i32();
        i32();  // header id, used by remoting only
        const std::size_t versionAt = pos_;
        const std::int32_t major = i32();
        const std::int32_t minor = i32();
        if (major != 1 || minor != 0)
            throw Failure{"stream version " + std::to_string(major) + "." + std::to_string(minor) +
                          " unsupported" + at(versionAt)};
    }

    void library() {
        const std::size_t start = pos_;
        const std::int32_t id = i32();
        text();
        // Only the id is remembered, so that class records can be checked against it; the
        // library's name is stepped over.
        if (!libraries_.insert(id).second)
            throw Failure{"library id " + std::to_string(id) + " defined twice" + at(start)};
    }

    // A class may only name a library announced earlier in the stream; unlike object references,
    // this is checked on the spot.
    void knownLibrary() {
        const std::size_t start = pos_;
        const std::int32_t id = i32();
        if (!libraries_.contains(id))
            throw Failure{"library id " + std::to_string(id) + " unknown" + at(start)};
    }

    // Reads id, name and member names, and returns an index, not a reference, because metas may be
    // reallocated when nested classes are read. The caller still has to read the type bytes and
    // register the id.
    std::uint32_t classInfo(std::int32_t& id) {
        id = i32();
        Meta meta;
        meta.name = text();
        const std::size_t countAt = pos_;
        const std::int32_t n = count("member count");
        // Checked before anything is reserved, so a count of two billion in a short file fails
        // here instead of asking for that much memory.
        if (static_cast<std::size_t>(n) > in_.size() - pos_)  // every name takes a byte at least
            throw Failure{"truncated" + at(countAt) + ": " + std::to_string(n) + " members"};
        meta.names.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) meta.names.push_back(text());
        meta.types.assign(static_cast<std::size_t>(n), MemberType{});  // untyped members hold records
        metas.push_back(std::move(meta));
        return static_cast<std::uint32_t>(metas.size() - 1);
    }

    // Reads what follows a type byte and keeps only the primitive code; class names and library
    // ids are stepped over. The type byte is already consumed, so typeAt gives its place for the
    // message.
    MemberType additionalInfo(std::uint8_t binary, std::size_t typeAt) {
        MemberType t{binary, 0};
        switch (binary) {
            case kPrimitive:
            case kPrimitiveArray:
                t.primitive = valuePrimitive();
                break;
            case kSystemClass:
                text();
                break;
            case kClass:
                text();
                i32();  // library of the member's class; the member's own record names it again
                break;
            case kString:
            case kObject:
            case kObjectArray:
            case kStringArray:
                break;
            default:
                throw Failure{"member type " + std::to_string(binary) + " unknown" + at(typeAt)};
        }
        return t;
    }

    // Two passes, because all type bytes stand together before the first extra information. The
    // reference to the Meta stays valid throughout, as nothing read here adds to metas.
    void memberTypes(Meta& meta) {
        const std::size_t n = meta.types.size();
        const std::size_t typesAt = pos_;
        need(n, typesAt);
        for (std::size_t i = 0; i < n; ++i) meta.types[i].binary = in_[pos_ + i];
        pos_ += n;
        for (std::size_t i = 0; i < n; ++i) meta.types[i] = additionalInfo(meta.types[i].binary, typesAt + i);
    }

    // Enters a finished object and returns its index. Instances and arrays arrive here only after
    // their contents, so inner objects get lower indexes than the ones around them.
    std::uint32_t define(std::int32_t id, Object&& object) {
        if (id == 0) throw Failure{"object id 0" + at(object.offset)};
        const auto index = static_cast<std::int32_t>(objects.size());
        const auto [it, fresh] = ids_.try_emplace(id, index);
        if (!fresh) {
            // One of the runtime's formatter styles writes every string under id -1; a reference to such an
            // id is refused in run().
            const bool strings = object.kind == Object::Kind::string &&
                                 (it->second == kAmbiguous ||
                                  objects[static_cast<std::size_t>(it->second)].kind == Object::Kind::string);
            if (!strings)
                throw Failure{"object id " + std::to_string(id) + " defined twice" + at(object.offset)};
            // The string is still added below. Where it stands inline it is reached by its index,
            // and only a reference by id would be ambiguous.
            it->second = kAmbiguous;
        }
        objects.push_back(std::move(object));
        return static_cast<std::uint32_t>(index);
    }

    Val instance(std::int32_t id, std::uint32_t meta, std::size_t start, int depth) {
        Object object{Object::Kind::instance, start};
        object.meta = meta;
        const std::size_t n = metas[meta].types.size();
        object.values.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The copy matters because value() may read another class record, and growing metas
            // would leave a reference dangling.
            const MemberType t = metas[meta].types[i];  // copied: reading may grow metas
            // A primitive member is a bare value, any other a full record one level deeper.
            // Exactly one value is added for each type, and member() relies on that to match names
            // with values.
            object.values.push_back(t.binary == kPrimitive ? primitive(t.primitive)
                                                           : value(depth + 1, Where::member));
        }
        return {Val::Kind::object, 0, define(id, std::move(object))};
    }

    Val array(std::int32_t id, std::int64_t length, const MemberType& element, std::size_t start, int depth) {
        Object object{Object::Kind::array, start};
        if (element.binary == kPrimitive) {
            const std::uint8_t p = element.primitive;
            // Char and Decimal vary in length but take at least one byte each, which is enough to
            // refuse impossible lengths before the loop starts. The product cannot overflow 64
            // bits with lengths below 2^31.
            const std::size_t least = kPrimitiveSizes[p] == 0 ? 1 : kPrimitiveSizes[p];
            if (static_cast<std::uint64_t>(length) * least > in_.size() - pos_)
                throw Failure{"truncated" + at(start) + ": " + std::to_string(length) + " " +
                              std::string(kPrimitiveNames[p]) + " elements, " +
                              std::to_string(in_.size() - pos_) + " bytes left"};
            if (kPrimitiveSizes[p] != 0) {
                // Fixed-size elements are skipped in one step, as the test above has shown that
                // all their bytes are there.
                pos_ += static_cast<std::size_t>(length) * least;
            } else {
                for (std::int64_t i = 0; i < length; ++i) primitive(p);
            }
        } else {
            // Elements are records; runs of nulls count for many elements in a few bytes, so only the
            // others are kept.
            for (std::int64_t i = 0; i < length;) {
                const std::size_t elementAt = pos_;
                const Val v = value(depth + 1, Where::element);
                if (v.kind == Val::Kind::null) {
                    // With 3 of 5 elements read, a run of 2 still fits and a run of 3 is refused.
                    // A single null counts as a run of 1.
                    if (v.number > length - i)
                        throw Failure{"run of " + std::to_string(v.number) + " nulls overruns the array" +
                                      at(elementAt)};
                    object.hasNulls = true;
                    i += v.number;
                } else {
                    object.values.push_back(v);
                    ++i;
                }
            }
        }
        return {Val::Kind::object, 0, define(id, std::move(object))};
    }

    Val binaryArray(std::size_t start, int depth) {
        const std::int32_t id = i32();
        const std::size_t shapeAt = pos_;
        const std::uint8_t shape = u8();
        if (shape > 5) throw Failure{"array shape " + std::to_string(shape) + " unknown" + at(shapeAt)};
        const std::size_t rankAt = pos_;
        const std::int32_t rank = i32();
        if (rank < 1 || rank > 32)
            throw Failure{"array rank " + std::to_string(rank) + " invalid" + at(rankAt)};
        // The dimensions are multiplied into one element count, since the elements follow in one
        // flat sequence. Testing after every factor keeps the product of two numbers below 2^31
        // within 64 bits.
        std::int64_t length = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            const std::size_t lengthAt = pos_;
            length *= count("array length");
            if (length > std::numeric_limits<std::int32_t>::max())
                throw Failure{"array of more than 2^31 - 1 elements" + at(lengthAt)};
        }
        // Shapes 3 to 5 carry a lower bound for each dimension. The bounds are read only to get
        // past them.
        const bool offset = shape >= 3;
        if (offset)
            for (std::int32_t i = 0; i < rank; ++i) i32();
        const std::size_t typeAt = pos_;
        const MemberType element = additionalInfo(u8(), typeAt);
        Val v = array(id, length, element, start, depth);
        // v.number is the index define() returned. The flag can be set only now, because array()
        // creates the object and does not know its shape.
        objects[static_cast<std::size_t>(v.number)].pairArray =
            shape == 0 && rank == 1 && (element.binary == kSystemClass || element.binary == kClass);
        return v;
    }

    // Reads one record in a value position (or an object record at the top level) and returns what it
    // stands for: a primitive, a null (run), the object it defined, or a reference to be checked later.
    Val value(int depth, Where where) {
        // Nested records are read by recursion through instance() and array(), so this limit is
        // what keeps a deeply nested stream from using up the call stack.
        if (depth > kMaxDepth) throw Failure{"nesting deeper than " + std::to_string(kMaxDepth) + at(pos_)};
        for (;;) {
            const std::size_t start = pos_;
            if (pos_ == in_.size()) throw Failure{"truncated" + at(start)};
            countRecord();
            const std::uint8_t type = u8();
            const bool inValue = where != Where::top;
            switch (type) {
                case kBinaryLibrary:  // announces the library of the class record that follows
                    library();
                    // Stays in the loop, so the record after the library is the one that yields
                    // the value. Each round counts a record, so a long chain of libraries meets
                    // the record limit.
                    continue;
                case kClassWithId: {
                    const std::int32_t id = i32();
                    const std::size_t metaAt = pos_;
                    const std::int32_t metaId = i32();
                    const auto it = metaById_.find(metaId);
                    // The metadata must have been read earlier. Only full class records are
                    // registered, so this id has to name one of those and not another ClassWithId.
                    if (it == metaById_.end())
                        throw Failure{"class metadata " + std::to_string(metaId) + " unknown" + at(metaAt)};
                    return instance(id, it->second, start, depth);
                }
                case kSystemClassWithMembers:
                case kClassWithMembers:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes: {
                    std::int32_t id = 0;
                    const std::uint32_t meta = classInfo(id);
                    if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes)
                        memberTypes(metas[meta]);
                    // The library id stands behind the type bytes, so it can be read only after
                    // memberTypes().
                    if (type == kClassWithMembers || type == kClassWithMembersAndTypes) knownLibrary();
                    // Registered before the members are read, so that a nested object of the same
                    // class can already refer to this metadata.
                    metaById_[id] = meta;
                    return instance(id, meta, start, depth);
                }
                case kObjectString: {
                    const std::int32_t id = i32();
                    Object object{Object::Kind::string, start};
                    object.text = text();
                    return {Val::Kind::object, 0, define(id, std::move(object))};
                }
                case kBinaryArray:
                    return binaryArray(start, depth);
                case kArraySinglePrimitive: {
                    const std::int32_t id = i32();
                    const std::int32_t length = count("array length");
                    return array(id, length, MemberType{kPrimitive, valuePrimitive()}, start, depth);
                }
                case kArraySingleObject:
                case kArraySingleString: {
                    const std::int32_t id = i32();
                    const std::int32_t length = count("array length");
                    return array(id, length, MemberType{type == kArraySingleString ? kString : kObject, 0},
                                 start, depth);
                }
                case kMemberPrimitiveTyped:
                    // A break leaves the switch and reaches the throw below it, which reports the
                    // record as not expected at this place.
                    if (!inValue) break;
                    return primitive(valuePrimitive());
                case kMemberReference:
                    if (!inValue) break;
                    // Kept with its offset and checked at the end of run(), as the object may
                    // still be to come.
                    references_.emplace_back(i32(), start);
                    return {Val::Kind::reference, 0, references_.back().first};
                case kObjectNull:
                    if (!inValue) break;
                    return {Val::Kind::null, 0, 1};
                case kObjectNullMultiple256:
                case kObjectNullMultiple: {
                    // A run stands for several elements, so it makes sense only in an array; a
                    // class member takes exactly one value.
                    if (where != Where::element) break;
                    const std::int64_t n = type == kObjectNullMultiple256 ? u8() : count("null count");
                    // A run of 0 would not move the element loop in array() forward, so it is
                    // refused.
                    if (n == 0) throw Failure{"run of 0 nulls" + at(start)};
                    return {Val::Kind::null, 0, n};
                }
                case kHeader:
                case kMessageEnd:
                    break;
                case kMethodCall:
                case kMethodReturn:
                    throw Failure{"record type " + std::to_string(type) + " (" +
                                  std::string(recordName(type)) + ") not supported" + at(start)};
                default:
                    throw Failure{"record type " + std::to_string(type) + " unknown" + at(start)};
            }
            throw Failure{"record type " + std::to_string(type) + " (" + std::string(recordName(type)) +
                          ") not expected " + (where == Where::top ? "at the top level" : "here") +
                          at(start)};
        }
    }

    // Not owned: the caller's bytes have to stay in place as long as the parser and the views in
    // its tables are used.
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::size_t records_ = 0;
    std::unordered_map<std::int32_t, std::int32_t> ids_;  // object id -> index in objects, or kAmbiguous
    // Id of the class record that carries the metadata -> index in metas.
    std::unordered_map<std::int32_t, std::uint32_t> metaById_;
    std::unordered_set<std::int32_t> libraries_;
    std::vector<std::pair<std::int32_t, std::size_t>> references_;  // id, where the reference stands
};

// ---- 4. Resolver

// Text from the stream as it may appear in a one-line message: control bytes and bytes that are no
// UTF-8 escaped, long texts cut between characters, so the message itself is always valid UTF-8.
std::string printable(std::string_view s, std::size_t shown) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string q;
    std::size_t i = 0;
    // `shown` limits the bytes taken from the source, not the length of the result: an escape
    // turns one byte into four, and a character that begins before the limit is still written
    // whole.
    while (i < s.size() && i < shown) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The length guessed from the lead byte is only a proposal; validUtf8 decides. If it
        // refuses, this one byte is escaped and the next is looked at afresh.
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c >= 0x80 && i + n <= s.size() && validUtf8(s.substr(i, n))) {
            q.append(s.substr(i, n));
            i += n;
            continue;
        }
        // The quote and the backslash are escaped as well, so a key cannot seem to end its
        // quotation early. A line break becomes \x0a, which keeps the message on one line.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            q += "\\x";
            q += kHex[c >> 4];
            q += kHex[c & 15];
        } else {
            q += static_cast<char>(c);
        }
        ++i;
    }
    if (s.size() > i) q += "...";
    return q;
}

std::string quoted(std::string_view key) {
    return "\"" + printable(key, 60) + "\"";
}

// "<prefix>[[System.String, <assembly>],[System.Object, <assembly>]]" with nothing nested inside.
bool isStringObjectGeneric(std::string_view name, std::string_view generic) {
    const std::string prefix = std::string(generic) + "[[System.String,";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    // The first bracket after the String argument must close it and lead straight to the Object
    // argument. A nested generic has an opening bracket earlier and fails here.
    const std::size_t close = name.find_first_of("[]");
    if (close == std::string_view::npos || !name.substr(close).starts_with("],[System.Object,")) return false;
    name.remove_prefix(close + std::string_view("],[System.Object,").size());
    // The only brackets left must be the two at the very end, so an array type with a trailing
    // "[]" does not pass as the type itself.
    return name.find_first_of("[]") == name.size() - 2 && name.ends_with("]]");
}

// Turns the parser's tables into a Dictionary. It keeps references to the parser and the options,
// so both must outlive it, and it needs a parser whose run() has succeeded.
class Resolver {
public:
    Resolver(const Parser& parser, const ReadOptions& options) : p_(parser), options_(options) {}

    Dictionary run() {
        const std::int64_t rootIndex = p_.lookup(p_.rootId);
        if (rootIndex < 0)
            throw Failure{"root object " + std::to_string(p_.rootId) + " is not in the stream"};
        const Object& root = p_.objects[static_cast<std::size_t>(rootIndex)];
        // The kind is tested before meta() is called, because the meta index has a meaning only
        // for instances; a string or an array would show class 0.
        if (root.kind != Object::Kind::instance ||
            !isStringObjectGeneric(meta(root).name, "System.Collections.Generic.Dictionary`2"))
            throw Failure{"root object" + at(root.offset) + " is " +
                          describe({Val::Kind::object, 0, rootIndex}) + ", not a Dictionary<string, object>"};

        // The size is used only to tell an empty dictionary from a filled one. It is not compared
        // with the number of pairs.
        const Val* hashSize = member(root, "HashSize");
        if (!hashSize) throw Failure{"dictionary" + at(root.offset) + " has no HashSize"};
        if (hashSize->kind != Val::Kind::primitive || hashSize->primitive != kInt32 || hashSize->number < 0)
            throw Failure{"dictionary" + at(root.offset) +
                          " has a HashSize that is not an Int32 of 0 or more"};

        const Val* pairsVal = member(root, "KeyValuePairs");
        if (!pairsVal || pairsVal->kind == Val::Kind::null) {
            // HashSize 0 without pairs is how writeDictionary stores an empty dictionary.
            if (hashSize->number == 0) return {};
            throw Failure{"dictionary" + at(root.offset) + " has buckets but no KeyValuePairs"};
        }
        const Object* pairs = deref(*pairsVal);
        if (!pairs || pairs->kind != Object::Kind::array || !pairs->pairArray)
            throw Failure{"KeyValuePairs of the dictionary" + at(root.offset) + " is " + describe(*pairsVal) +
                          ", not an array of pairs"};
        // Nulls are not among the stored values, so without this test they would vanish silently
        // and the entry numbers in the messages below would be off.
        if (pairs->hasNulls) throw Failure{"KeyValuePairs" + at(pairs->offset) + " holds null entries"};
        if (hashSize->number == 0 && !pairs->values.empty())
            throw Failure{"dictionary" + at(root.offset) + " has HashSize 0 but holds pairs"};

        Dictionary out;
        out.reserve(pairs->values.size());
        std::unordered_set<std::string_view> keys;
        for (std::size_t i = 0; i < pairs->values.size(); ++i) {
            const std::string entry = "entry " + std::to_string(i) + " of KeyValuePairs";
            const Object* pair = deref(pairs->values[i]);
            if (!pair || pair->kind != Object::Kind::instance ||
                !isStringObjectGeneric(meta(*pair).name, "System.Collections.Generic.KeyValuePair`2"))
                throw Failure{entry + " is " + describe(pairs->values[i]) +
                              ", not a KeyValuePair<string, object>"};
            const Val* keyVal = member(*pair, "key");
            const Val* value = member(*pair, "value");
            if (!keyVal || !value) throw Failure{entry + at(pair->offset) + " lacks its key or value"};
            const Object* key = deref(*keyVal);
            if (!key || key->kind != Object::Kind::string)
                throw Failure{entry + at(pair->offset) + " has a key that is not a string"};
            if (!validUtf8(key->text))
                throw Failure{entry + at(key->offset) + " has a key that is not valid UTF-8"};
            // Comes before convert(), so a repeated key is refused even if one of its values would
            // have been skipped.
            if (!keys.insert(key->text).second) throw Failure{"key " + quoted(key->text) + " appears twice"};
            // A null result leaves the entry out, which happens only with skipOtherKinds.
            // SaveLoad::Parse depends on this: it reads strictly first and then, if that fails,
            // once more with such entries left out.
            if (auto v = convert(*value, key->text)) out.emplace_back(std::string(key->text), std::move(*v));
        }
        return out;
    }

private:
    const Meta& meta(const Object& o) const { return p_.metas[o.meta]; }

    const Val* member(const Object& instance, std::string_view name) const {
        const Meta& m = meta(instance);
        for (std::size_t i = 0; i < m.names.size(); ++i)
            if (m.names[i] == name) return &instance.values[i];
        return nullptr;
    }

    // One hop: a value names an object directly or by id; nothing here walks further, so reference
    // cycles cannot loop.
    const Object* deref(const Val& v) const {
        // Stays -1 for nulls and primitives, which name no object, so callers get a null pointer
        // for them and need no test of their own.
        std::int64_t index = -1;
        if (v.kind == Val::Kind::object) index = v.number;
        if (v.kind == Val::Kind::reference) index = p_.lookup(static_cast<std::int32_t>(v.number));
        return index < 0 ? nullptr : &p_.objects[static_cast<std::size_t>(index)];
    }

    // What a value is, for messages: "a Double", "null", "an array", "a <class name>"...
    std::string describe(const Val& v) const {
        if (v.kind == Val::Kind::null) return "null";
        if (v.kind == Val::Kind::primitive) {
            const std::string_view name = kPrimitiveNames[v.primitive];
            return (name.starts_with('I') || name.starts_with('U') ? "an " : "a ") + std::string(name);
        }
        const Object* o = deref(v);
        if (!o) return "an unresolved reference";
        switch (o->kind) {
            case Object::Kind::string:
                return "a string";
            case Object::Kind::array:
                return "an array";
            case Object::Kind::instance:
                break;
        }
        return "a " + printable(meta(*o).name, 80);
    }

    // Returns the value, or nothing when it is of another kind and the options allow skipping;
    // without that option a foreign kind is a Failure naming the key.
    std::optional<Value> convert(const Val& v, std::string_view key) const {
        if (v.kind == Val::Kind::primitive && v.primitive == kInt32)
            return Value{static_cast<std::int32_t>(v.number)};
        if (v.kind == Val::Kind::primitive && v.primitive == kBoolean) {
            if (v.number <= 1) return Value{v.number != 0};
            // .NET would read true; an answer of ours is 0 or 1, so this one is no answer at all.
            if (options_.skipOtherKinds) return std::nullopt;
            throw Failure{"value of key " + quoted(key) + " is a Boolean byte " + std::to_string(v.number) +
                          ", neither 0 nor 1"};
        }
        if (const Object* o = deref(v); o && o->kind == Object::Kind::string) {
            // Not a kind we skip: a damaged text under any key makes the whole file suspect.
            if (!validUtf8(o->text))
                throw Failure{"value of key " + quoted(key) + at(o->offset) + " is not valid UTF-8"};
            // Copied here, because the result has to outlive the input bytes that the view points
            // into.
            return Value{std::string(o->text)};
        }
        if (options_.skipOtherKinds) return std::nullopt;
        throw Failure{"value of key " + quoted(key) + " is " + describe(v) +
                      ", not a string, Int32 or Boolean"};
    }

    const Parser& p_;
    const ReadOptions& options_;
};

}  // namespace

// Malformed input and lack of memory are reported through Result::error, so callers test ok()
// first. The values returned are copies and do not depend on `bytes` afterwards.
Result readDictionary(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
    Result result;
    try {
        Parser parser(bytes);
        parser.run();
        result.dictionary = Resolver(parser, options).run();
        if (parser.trailing > 0)
            result.note = std::to_string(parser.trailing) + " bytes after MessageEnd, not part of the stream";
    } catch (const Failure& f) {
        result.error = f.text;
    } catch (const std::bad_alloc&) {
        result.error = "out of memory reading " + std::to_string(bytes.size()) + " bytes";
    }
    // Memory can run out while the note is built, when the dictionary is already filled; clearing
    // it means that a failed result holds no entries.
    if (!result.ok()) result.dictionary.clear();
    return result;
}

}  // namespace rb::nrbf
