// [Persist][Nrbf] The save-file codec without the .NET runtime: layout, round trips, the stream layouts
// the reader must accept, and damaged or hostile input.
#include "progress/nrbf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "nrbf_streams.h"

namespace {

using namespace nrbftest;  // the stream builder and the format's codes
using rb::nrbf::Dictionary;
using rb::nrbf::readDictionary;
using rb::nrbf::writeDictionary;
using Bytes = std::vector<std::uint8_t>;

// A new player's save, shared by the round-trip, truncation, byte-flip and find tests.
// FlippedBytesGiveAnErrorOrTheSameShape counts on exactly six entries and FindsByKey on maxSave
// being 0, so a change here has to be carried over to both.
Dictionary newUser() {
    return {{"buildSet", "Standard"},
            {"idClient", "5d0c8a4e-2f61-4b7a-9c3e-81f0a6d2b947"},
            {"userStamp", "2024/5/17 15:04:05"},
            {"privacyPolicy", false},
            {"currentPlay", 0},
            {"maxSave", 0}};
}

// Builds n entries with distinct keys, as the writer throws on a repeated one. Every third value
// is an Int32 and the others are strings: for n = 4 that is k0 = 0, k1 = "v", k2 = "v", k3 = 3. A
// larger n so mixes both kinds and repeats a text many times.
Dictionary numbered(int n) {
    Dictionary d;
    for (int i = 0; i < n; ++i)
        d.emplace_back("k" + std::to_string(i), i % 3 == 0 ? rb::nrbf::Value{i} : rb::nrbf::Value{"v"});
    return d;
}

// ---- writer

TEST(NrbfWrite, LaysOutRecordsAsDotNetDoes) {
    // The hand-built streams copy the layout of files the .NET runtime wrote (see nrbf_streams.h).
    EXPECT_EQ(writeDictionary({{"a", "s"}, {"b", 3}, {"c", true}}), smallDictionary());
    // A pairsId of 0 makes the builder leave out the KeyValuePairs member as well as its
    // reference, so an empty dictionary goes straight from the comparer to the end record, with no
    // pair array at all.
    EXPECT_EQ(writeDictionary({}), Stream().header().dictionary(0, 0, 0).comparer(2).end().bytes);
    // Empty texts are one object in .NET: written once, then referenced; looking it up again costs an id
    // unless it was the object looked up last.
    Stream shared;
    shared.header().dictionary(3, 3, 3).comparer(2).pairArray(3, 3);
    // The first value refers to the key just written, 5, and costs no id, so the next pair is -6.
    // Key "x" then takes 7, and looking up the empty text again uses up 8 without writing it
    // anywhere, which is why the third pair is -9 and not -8.
    shared.pair(-4).string(5, "").ref(5).pairLike(-6, -4).string(7, "x").ref(5);
    shared.pairLike(-9, -4).string(10, "y").string(11, "z").end();
    EXPECT_EQ(writeDictionary({{"", ""}, {"x", ""}, {"y", "z"}}), shared.bytes);
}

TEST(NrbfWrite, RoundTripsThroughTheReader) {
    // The lowest Int32 is spelled -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied. The long texts sit around the steps of the 7-bit length prefix: 127 is
    // the single byte 7F, 128 becomes 80 01, and 20000 needs three bytes, A0 9C 01.
    const std::vector<Dictionary> cases = {
        {},
        newUser(),
        {{"privacyPolicy", true}, {"maxSave", -2147483647 - 1}, {"currentPlay", 2147483647}},
        {{"userStamp", "2024年5月17日 下午 3:04:05"}, {"", ""}, {"tab\tnew\nline", "\x01\x7f"}},
        {{std::string(127, 'k'), std::string(128, 'v')},
         {"long", std::string(20000, 'x')}},  // 1-3 byte lengths
        numbered(100),
    };
    for (const auto& d : cases) {
        // The reader is checked against the writer here, so a mistake made the same way in both
        // would pass. The byte-for-byte comparison with the hand-built streams in
        // LaysOutRecordsAsDotNetDoes covers that side.
        const auto r = readDictionary(writeDictionary(d));
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.dictionary, d);
    }
}

TEST(NrbfWrite, HashSizeFollowsTheRuntimesGrowth) {
    // Measured with Mono: the bucket count after n Adds to a new Dictionary.
    const std::vector<std::pair<std::size_t, std::int32_t>> cases = {{0, 0},
                                                                     {1, 3},
                                                                     {3, 3},
                                                                     {4, 7},
                                                                     {6, 7},
                                                                     {7, 7},
                                                                     {8, 17},
                                                                     {17, 17},
                                                                     {18, 37},
                                                                     {38, 89},
                                                                     {90, 197},
                                                                     {919, 919},
                                                                     {920, 1931},
                                                                     {5999471, 5999471},
                                                                     {5999472, 11998949},
                                                                     {11998950, 23997907}};
    for (const auto& [count, size] : cases) EXPECT_EQ(rb::nrbf::hashSizeAfterAdds(count), size) << count;
}

TEST(NrbfWrite, RefusesARepeatedKey) {
    // The first and last entries share a key but not a value. Dictionary itself holds both, so it
    // is the writer that has to notice; the reader has its own check, tested by the "repeated key"
    // case below.
    EXPECT_THROW(writeDictionary({{"a", 1}, {"b", 2}, {"a", 3}}), std::invalid_argument);
}

// ---- reader: layouts other than the writer's

TEST(NrbfRead, AcceptsTheOtherLayoutsDotNetWrites) {
    // Shared expectation of the cases whose streams differ from smallDictionary() in layout alone.
    // Cases with other contents spell out their own.
    const Dictionary abc = {{"a", "s"}, {"b", 3}, {"c", true}};
    struct Case {
        const char* name;
        Bytes bytes;
        Dictionary expected;
    };
    std::vector<Case> cases;
    {
        Stream s;  // values sharing string objects: an earlier value and a key
        s.header().dictionary(3, 3, 3).comparer(2).pairArray(3, 3);
        // The second value points at string 6, the first pair's value, and the third at string 5,
        // the first pair's key. A reader that remembered just the values would fail on "c", which
        // must come out as "a".
        s.pair(-4).string(5, "a").string(6, "s").pairLike(-7, -4).string(8, "b").ref(6);
        s.pairLike(-9, -4).string(10, "c").ref(5).end();
        cases.push_back({"shared strings", s.bytes, {{"a", "s"}, {"b", "s"}, {"c", "a"}}});
    }
    {
        Stream s;  // member types left out: every value is a record of its own
        s.header().dictionary(3, 3, 3).untypedClass(2, kComparerType, {}).pairArray(3, 3);
        // The pair class gives names but no types, and the later pairs take over that metadata
        // through -4. The comparer has an empty name list, so no values follow it and the pair
        // array comes next.
        s.untypedClass(-4, kPairType, {"key", "value"}).string(5, "a").string(6, "s");
        s.pairLike(-7, -4).string(8, "b").int32(3).pairLike(-9, -4).string(10, "c").boolean(true).end();
        cases.push_back({"untyped members", s.bytes, abc});
    }
    {
        Stream s;  // pairs of a class named by library, announced just before its first use
        s.header().dictionary(3, 3, 3).comparer(2).pairArray(3, 3);
        // The library record stands where the array's first element is due, yet it must not be
        // counted as one: the array has length 3 and three pairs still follow. Library id 20 has
        // to be announced before the class record that ends with it, otherwise the class is
        // refused as in the "unknown library" case.
        s.u8(kLibrary).i32(20).text("mscorlib");
        s.typedClass(-4, kPairType, {{"key", tString}, {"value", tObject}}, 20);
        s.string(5, "a").string(6, "s").pairLike(-7, -4).string(8, "b").int32(3);
        s.pairLike(-9, -4).string(10, "c").boolean(true).end();
        cases.push_back({"library class", s.bytes, abc});
    }
    {
        Stream s;  // pairs referenced from the array and written after it; members in another order
        s.header().typedClass(
            1, kDictionaryType,
            {{"KeyValuePairs", tSystemClass, 0, kPairType + "[]"}, {"HashSize", tPrimitive, pInt32}});
        // Values follow in the order the members were declared, so the pair array reference comes
        // before HashSize; Version and Comparer are missing altogether. The array then holds just
        // two references, and objects 30 and 31 arrive later as top-level records. References can
        // therefore be resolved only once the whole stream has been read.
        s.ref(3).i32(3).pairArray(3, 2).ref(30).ref(31);
        s.pair(30).string(5, "a").string(6, "s").pairLike(31, 30).string(8, "b").int32(3).end();
        cases.push_back({"forward references", s.bytes, {{"a", "s"}, {"b", 3}}});
    }
    {
        Stream s;  // Mono's XsdString style: every string under id -1
        s.header().dictionary(3, 3, 3).comparer(2).pairArray(3, 3);
        // Reusing -1 for several strings is no duplicate definition as long as nothing refers to
        // it. A reference to -1 would be ambiguous, which the "reference to an id several strings
        // share" case expects to be refused.
        s.pair(-4).string(-1, "a").string(-1, "s").pairLike(-5, -4).string(-1, "b").int32(3);
        s.pairLike(-6, -4).string(-1, "c").boolean(true).end();
        cases.push_back({"strings without ids", s.bytes, abc});
    }
    {
        Stream s;  // an ordinal comparer, a class with a member of its own
        s.header().dictionary(1, 3, 3);
        // The member is a typed primitive, so its value is one bare byte right after the class
        // record, without a record type of its own. The reader has to step over it even though the
        // comparer plays no part in the result, or it would take that 0 for the next record.
        s.typedClass(2, "System.OrdinalComparer", {{"_ignoreCase", tPrimitive, pBoolean}}).u8(0);
        s.pairArray(3, 1).pair(-4).string(5, "a").string(6, "s").end();
        cases.push_back({"ordinal comparer", s.bytes, {{"a", "s"}}});
    }
    // HashSize 0 is fine together with a pair array as long as the array is empty. The "HashSize 0
    // with pairs" case below is the refused counterpart.
    cases.push_back({"empty, with an empty pair array",
                     Stream().header().dictionary(0, 0, 3).comparer(2).pairArray(3, 0).end().bytes,
                     {}});

    for (const auto& c : cases) {
        const auto r = readDictionary(c.bytes);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        EXPECT_EQ(r.dictionary, c.expected) << c.name;
    }
}

// ---- reader: damaged and hostile input

// The small dictionary up to its pair array, for cases that damage what follows.
Stream upToPairs(std::int32_t length = 1, std::int32_t hashSize = 3) {
    // The stream is left open on purpose: the array has announced its length but holds no element
    // yet, so the record a caller appends next is read as entry 0. The caller also has to add the
    // end record.
    Stream s;
    s.header().dictionary(1, hashSize, 3).comparer(2).pairArray(3, length);
    return s;
}

Bytes nested(int depth) {
    Stream s;
    s.header().dictionary(1, 3, 3).comparer(2).pairArray(3, 1).pair(-4).string(5, "a");
    // Each Box has one object member whose value is the next Box, so the records nest instead of
    // standing side by side, and the final null fills the innermost one. Ids from 100 up stay
    // clear of the ids 1 to 5 used before them.
    for (int i = 0; i < depth; ++i) s.typedClass(100 + i, "Box", {{"inner", tObject}});
    s.null();
    return s.end().bytes;
}

// Takes the stream by value because the builder calls return a reference to the temporary they
// were called on. The copy lets a whole chain be passed in, and a named stream stays unchanged.
Bytes withEnd(Stream s) {
    return s.end().bytes;
}

TEST(NrbfRead, RejectsDamagedInputWithAMessage) {
    const Bytes good = smallDictionary();
    Bytes flippedHeader = good;
    flippedHeader[0] = 7;
    Bytes version = good;
    // The header is one type byte, the root id in bytes 1 to 4, the header id in 5 to 8, then the
    // major version from byte 9. Setting that low byte to 2 turns version 1.0 into 2.0, and the
    // message must name the same offset.
    version[9] = 2;

    // Differs from the accepted type in its second argument alone, so a check of the part before
    // the brackets would let it through.
    const std::string intDictionary = "System.Collections.Generic.Dictionary`2[[System.String" + kMscorlib +
                                      "],[System.Int32" + kMscorlib + "]]";

    Stream manyRecords;  // over a million records in a single small allocation each
    // The dictionary is a valid empty one and nothing refers to array 50, so the record count is
    // all that can fail. Each null is a record of one byte, and 1200000 of them pass the limit of
    // 1048576 (2^20) before the array is full.
    manyRecords.header().dictionary(0, 0, 0).comparer(2).u8(kArrayObject).i32(50).i32(1200000);
    for (int i = 0; i < 1200000; ++i) manyRecords.null();
    manyRecords.end();

    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;  // the message contains this
    };
    // Sizes in these cases are claims the stream does not back up, and the error must come from
    // checking them, not from trying to allocate. The prefix FF FF FF FF 7F holds five groups of
    // seven set bits, 35 bits in all, and three dimensions of 65536 multiply to 2^48, far past
    // 2^31 - 1. In "huge object array" the reader has to take the elements one by one until it
    // meets the end record. A Double is eight bytes, written here as two zero Int32 values.
    const std::vector<Case> cases = {
        {"empty input", {}, "empty input"},
        {"no header", flippedHeader, "stream header missing"},
        {"other version", version, "stream version 2.0 unsupported at byte 9"},
        {"missing MessageEnd", Bytes(good.begin(), good.end() - 1), "no MessageEnd"},
        {"unknown record", withEnd(upToPairs().u8(99)), "record type 99 unknown at byte"},
        {"remoting record", withEnd(upToPairs().u8(21)), "(MethodCall) not supported"},
        {"reference at top level", withEnd(Stream().header().ref(1)), "not expected at the top level"},
        {"MessageEnd inside an array", withEnd(upToPairs()), "(MessageEnd) not expected here"},
        {"huge string", withEnd(upToPairs().u8(kString).i32(9).length(0x7FFFFFFF)),
         "string of 2147483647 bytes"},
        {"string length beyond 31 bits",
         withEnd(upToPairs().u8(kString).i32(9).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F)),
         "string length out of range"},
        {"huge member count", withEnd(upToPairs().u8(kSystemClassTyped).i32(9).text("X").i32(0x7FFFFFFF)),
         "2147483647 members"},
        {"negative member count", withEnd(upToPairs().u8(kSystemClassTyped).i32(9).text("X").i32(-1)),
         "member count -1 is negative"},
        {"unknown member type",
         withEnd(upToPairs().u8(kSystemClassTyped).i32(9).text("X").i32(1).text("m").u8(9)),
         "member type 9 unknown"},
        {"huge object array", withEnd(upToPairs(0x7FFFFFFF).pair(-4).string(5, "a").string(6, "s")),
         "(MessageEnd) not expected"},
        {"huge primitive array", withEnd(upToPairs().u8(kArrayPrimitive).i32(9).i32(0x7FFFFFFF).u8(pInt64)),
         "2147483647 Int64 elements"},
        {"array dimensions overflow",
         withEnd(upToPairs().u8(kBinaryArray).i32(9).u8(2).i32(3).i32(65536).i32(65536).i32(65536)),
         "more than 2^31 - 1 elements"},
        {"null run past the array", withEnd(upToPairs(2).u8(kNullMultiple).i32(3)),
         "run of 3 nulls overruns"},
        {"null run outside an array", withEnd(upToPairs().pair(-4).string(5, "a").u8(kNullMultiple256).u8(2)),
         "(ObjectNullMultiple256) not expected here"},
        {"nesting", nested(100), "nesting deeper than 64"},
        {"too many records", manyRecords.bytes, "more than 1048576 records"},
        {"unknown class metadata", withEnd(upToPairs().pairLike(-4, -99)), "class metadata -99 unknown"},
        {"unknown library", withEnd(upToPairs().typedClass(-4, kPairType, {}, 77)), "library id 77 unknown"},
        {"object id 0", withEnd(upToPairs().pair(-4).string(0, "a")), "object id 0"},
        {"id defined twice", withEnd(upToPairs().pair(-4).string(3, "a").int32(1)),
         "object id 3 defined twice"},
        {"Boolean byte 2",
         withEnd(upToPairs().pair(-4).string(5, "a").u8(kPrimitiveTyped).u8(pBoolean).u8(2)),
         "Boolean byte 2"},
        {"invalid primitive type", withEnd(upToPairs().pair(-4).string(5, "a").u8(kPrimitiveTyped).u8(18)),
         "primitive type 18 invalid"},
        {"dangling reference", withEnd(upToPairs().pair(-4).string(5, "a").ref(42)),
         "reference to object 42, which is never defined"},
        {"reference to an id several strings share",
         withEnd(
             upToPairs(2).pair(-4).string(-1, "a").string(-1, "s").pairLike(-5, -4).string(-1, "b").ref(-1)),
         "names several strings"},
        {"root missing", withEnd(Stream().header(5).string(6, "x")), "root object 5 is not in the stream"},
        {"root of another kind", withEnd(Stream().header(1).string(1, "x")),
         "is a string, not a Dictionary<string, object>"},
        {"dictionary of other types", withEnd(Stream().header().typedClass(1, intDictionary, {})),
         "not a Dictionary<string, object>"},
        {"no HashSize", withEnd(Stream().header().typedClass(1, kDictionaryType, {})), "has no HashSize"},
        {"negative HashSize", withEnd(Stream().header().dictionary(0, -3, 0).comparer(2)),
         "HashSize that is not"},
        {"buckets without pairs", withEnd(Stream().header().dictionary(0, 3, 0).comparer(2)),
         "has buckets but no KeyValuePairs"},
        {"HashSize 0 with pairs", withEnd(upToPairs(1, 0).pair(-4).string(5, "a").null()),
         "HashSize 0 but holds pairs"},
        {"pairs not an array", withEnd(Stream().header().dictionary(1, 3, 2).comparer(2)),
         "is a System.Collections.Generic.GenericEqualityComparer"},
        {"pairs are the dictionary itself", withEnd(Stream().header().dictionary(1, 3, 1).comparer(2)),
         "is a System.Collections.Generic.Dictionary"},
        {"pair array holding itself", withEnd(upToPairs().ref(3)), "entry 0 of KeyValuePairs is an array"},
        {"null pair", withEnd(upToPairs().null()), "holds null entries"},
        {"pair of another class",
         withEnd(upToPairs().typedClass(-4, "Pair", {{"key", tString}}).string(5, "a")),
         "entry 0 of KeyValuePairs is a Pair, not a KeyValuePair<string, object>"},
        {"pair without value",
         withEnd(upToPairs().typedClass(-4, kPairType, {{"key", tString}}).string(5, "a")),
         "lacks its key or value"},
        {"null key", withEnd(upToPairs().pair(-4).null().int32(1)), "has a key that is not a string"},
        {"repeated key",
         withEnd(upToPairs(2).pair(-4).string(5, "a").int32(1).pairLike(-6, -4).string(7, "a").int32(2)),
         "key \"a\" appears twice"},
        {"Double value",
         withEnd(upToPairs().pair(-4).string(5, "maxSave").u8(kPrimitiveTyped).u8(pDouble).i32(0).i32(0)),
         "value of key \"maxSave\" is a Double, not a string, Int32 or Boolean"},
        {"null value", withEnd(upToPairs().pair(-4).string(5, "idClient").null()),
         "value of key \"idClient\" is null"},
        {"array value",
         withEnd(upToPairs().pair(-4).string(5, "k\x01").ref(9).u8(kArrayString).i32(9).i32(0)),
         "value of key \"k\\x01\" is an array"},
        {"pair as a value", withEnd(upToPairs().pair(-4).string(5, "loop").ref(-4)),
         "value of key \"loop\" is a System.Collections.Generic.KeyValuePair"},
    };
    for (const auto& c : cases) {
        const auto r = readDictionary(c.bytes);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        // No partial result may come with an error: in the "repeated key" case the first pair was
        // already good, yet the caller must see an empty dictionary.
        EXPECT_TRUE(r.dictionary.empty()) << c.name;
    }
}

// What .NET's own reader passes over is read here too: bytes after the end record, as when a longer
// file was written over in place. A Boolean byte of 2 (.NET: true) is no answer of ours: a value of
// another kind, named in the strict read and left out in the lenient one.
TEST(NrbfRead, WhatTheRuntimePassesOverIsPassedOver) {
    Bytes trailing = smallDictionary();
    const auto clean = readDictionary(trailing);
    // The extra bytes begin with 0, the header's record type, and end with 11, the end record's.
    // Reading on after the first end record, or looking for the end from the back, would go wrong
    // here.
    trailing.insert(trailing.end(), {0, 0xFF, 7, 0, 0, 0, 0, 11});
    const auto r = readDictionary(trailing);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.dictionary, clean.dictionary);
    // The leftover is reported in note, apart from error, so ok() stays true and a caller may
    // ignore it.
    EXPECT_EQ(r.note, "8 bytes after MessageEnd, not part of the stream");
    EXPECT_EQ(clean.note, "");

    const Bytes two = withEnd(upToPairs().pair(-4).string(5, "a").u8(kPrimitiveTyped).u8(pBoolean).u8(2));
    const auto strict = readDictionary(two);
    EXPECT_NE(strict.error.find("value of key \"a\" is a Boolean byte 2, neither 0 nor 1"), std::string::npos)
        << strict.error;
    // The pair with the odd Boolean is the only one, so leaving it out gives an empty dictionary
    // with ok() still true. An empty result is thus no sign of failure in the lenient read.
    const auto lenient = readDictionary(two, {.skipOtherKinds = true});
    EXPECT_TRUE(lenient.ok()) << lenient.error;
    EXPECT_TRUE(lenient.dictionary.empty());
}

// A type name of bytes that are no UTF-8 is quoted escaped, so the message is always valid UTF-8.
TEST(NrbfRead, DamagedNamesAreQuotedAsValidUtf8) {
    // Three kinds of damage in one name: FF occurs nowhere in UTF-8, C3 opens a two-byte form but
    // is followed by the letter i, and E4 B8 is a three-byte form cut off by the end of the name.
    const auto r = readDictionary(withEnd(Stream().header().typedClass(1, "Dict\xff\xc3ionary\xe4\xb8", {})));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(rb::nrbf::validUtf8(r.error)) << r.error;
    EXPECT_NE(r.error.find("Dict\\xff\\xc3ionary\\xe4\\xb8"), std::string::npos) << r.error;
}

// Texts .NET cannot decode: the writer refuses them, and a stream holding one is damaged, even under a
// key no one reads and even when other kinds are being left out.
TEST(NrbfUtf8, OnlyWellFormedTextIsWrittenOrRead) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    // Some literals are split because a hex escape swallows every hex digit after it: "\x80b"
    // would be one escape, not 80 and a b. C0 AF is an overlong slash (2F), ED A0 80 would be
    // U+D800 and F4 90 80 80 U+110000, one past the highest code point. In the EUC-JP date C7 AF
    // happens to be a well-formed pair, so the text fails only at B7.
    const Case cases[] = {
        {"ASCII and controls", "abc\x01\x7f", true},
        {"Chinese", "小明 下午", true},
        {"four-byte form", "\xF0\x9D\x84\x9E", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation byte",
         "a\x80"
         "b",
         false},
        {"one flipped ASCII byte",
         "0f8e\xCF"
         "c1a",
         false},
        {"EUC-JP date",
         "2026\xC7\xAF"
         "12\xB7\xEE",
         false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE5\xB0", false},
        {"byte FF", "\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rb::nrbf::validUtf8(c.text), c.valid);
        if (c.valid) {
            // Using the text as key and value at once checks both places in one round trip.
            EXPECT_EQ(readDictionary(writeDictionary({{c.text, c.text}})).dictionary,
                      (Dictionary{{c.text, c.text}}));
            continue;
        }
        // The bad text is tried as a value under a good key and then as a key with a good value,
        // as either must make the writer throw.
        EXPECT_THROW(writeDictionary({{"idClient", c.text}}), std::invalid_argument);
        EXPECT_THROW(writeDictionary({{c.text, 1}}), std::invalid_argument);
        const auto value = withEnd(upToPairs().pair(-4).string(5, "nickname").string(6, c.text));
        // skipOtherKinds leaves out values of another kind; a string that cannot be decoded is
        // still a string, so both settings must give the same error.
        for (bool skip : {false, true}) {
            const auto r = readDictionary(value, {.skipOtherKinds = skip});
            EXPECT_NE(r.error.find("value of key \"nickname\" at byte"), std::string::npos) << r.error;
            EXPECT_NE(r.error.find("is not valid UTF-8"), std::string::npos) << r.error;
        }
        const auto key = readDictionary(withEnd(upToPairs().pair(-4).string(5, c.text).int32(1)));
        EXPECT_NE(key.error.find("has a key that is not valid UTF-8"), std::string::npos) << key.error;
    }
}

TEST(NrbfRead, EveryTruncationIsAnError) {
    const Bytes file = writeDictionary(newUser());
    // Runs over each proper prefix, from nothing up to the file without its last byte. The span
    // views the first n bytes without copying. An empty prefix gives "empty input", and one that
    // lacks just the end record gives "no MessageEnd".
    for (std::size_t n = 0; n < file.size(); ++n) {
        const auto r = readDictionary(std::span(file.data(), n));
        ASSERT_FALSE(r.ok()) << n;
        EXPECT_TRUE(r.error.starts_with("truncated at byte") || r.error.starts_with("no MessageEnd") ||
                    r.error == "empty input")
            << n << ": " << r.error;
    }
}

TEST(NrbfRead, FlippedBytesGiveAnErrorOrTheSameShape) {
    // A flip inside a text or a number can leave a valid file; anything else must be refused cleanly.
    const Bytes file = writeDictionary(newUser());
    for (std::size_t i = 0; i < file.size(); ++i) {
        // 0x01 usually turns a letter into another letter and leaves a valid text, 0x80 makes
        // ASCII invalid and turns a short length prefix into a longer one, and 0xFF changes every
        // bit of the byte. A flip in currentPlay's value, say 0 to 1, reads fine, but no flip may
        // lose or add a pair: newUser() has six.
        for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes damaged = file;
            damaged[i] ^= mask;
            const auto r = readDictionary(damaged);
            if (r.ok())
                EXPECT_EQ(r.dictionary.size(), 6u) << i;
            else
                EXPECT_FALSE(r.error.empty());
        }
    }
}

TEST(NrbfRead, CanLeaveOutValuesOfOtherKinds) {
    Stream s;
    s.header().dictionary(3, 3, 3).comparer(2).pairArray(3, 3);
    // The null sits in the middle pair, so the lenient read has to carry on past it and still
    // deliver "c".
    s.pair(-4).string(5, "a").string(6, "s").pairLike(-7, -4).string(8, "x").null();
    s.pairLike(-9, -4).string(10, "c").boolean(true).end();
    EXPECT_EQ(readDictionary(s.bytes).error, "value of key \"x\" is null, not a string, Int32 or Boolean");
    const auto r = readDictionary(s.bytes, {.skipOtherKinds = true});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.dictionary, (Dictionary{{"a", "s"}, {"c", true}}));
}

TEST(NrbfFind, FindsByKey) {
    const Dictionary d = newUser();
    // Stops the test on a null pointer, since the next line dereferences the result. The stored
    // value is 0, so only the pointer tells a present zero from an absent key.
    ASSERT_NE(rb::nrbf::find(d, "maxSave"), nullptr);
    EXPECT_EQ(*rb::nrbf::find(d, "maxSave"), rb::nrbf::Value{0});
    EXPECT_EQ(rb::nrbf::find(d, "absent"), nullptr);
}

}  // namespace
