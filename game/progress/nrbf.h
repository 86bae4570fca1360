#pragma once
// The save file's codec: a string-keyed dictionary in the MS-NRBF binary stream format, laid out record
// for record as the .NET BinaryFormatter writes a Dictionary<string, object>, so that .NET programs read
// our files and we read theirs.
//
// Pure standard C++; no engine dependency. The reader takes untrusted bytes: every failure is an error
// text, never an exception, crash, hang or allocation beyond a small multiple of the input size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rb::nrbf {

// Strings are UTF-8 (the stream stores them as UTF-8 too); the writer refuses others and the reader
// takes a stream holding others as damaged, since .NET cannot read such a file back.
using Value = std::variant<std::string, std::int32_t, bool>;
using Entry = std::pair<std::string, Value>;
// Kept in insertion order: the writer emits the pairs in this order, the reader returns them in stream
// order (the order .NET enumerates them).
using Dictionary = std::vector<Entry>;

struct Result {
    Dictionary dictionary;
    std::string error;  // empty on success; otherwise one line saying what is wrong and at which byte
    std::string note;   // on success: something read past as .NET does (bytes after the end), for a log
    bool ok() const noexcept { return error.empty(); }
};

struct ReadOptions {
    // A well-formed pair whose value is of another kind (Double, null, an array...) is an error naming
    // its key; with this set it is left out instead, as .NET code reading only the keys it knows would.
    bool skipOtherKinds = false;
};

// Limits the reader enforces besides the size of the input itself.
inline constexpr std::size_t kMaxRecords = std::size_t{1} << 20;
inline constexpr int kMaxDepth = 64;

// The exact bytes BinaryFormatter.Serialize writes for a Dictionary<string, object> built with the
// default constructor and one Add per entry, in order. Throws std::invalid_argument on a repeated key
// (.NET's Add refuses it too) or a text that is not valid UTF-8, std::length_error on a string longer
// than the format allows.
std::vector<std::uint8_t> writeDictionary(const Dictionary& dictionary);

// Reads any stream .NET writes for such a dictionary: any pair order, strings shared by reference,
// typed or untyped member layouts, extra members and records it does not need; bytes after the end
// record are passed over, as .NET does. A Boolean byte other than 0 or 1 (.NET reads it as true) is a
// value of another kind here: no program of ours writes one, so it answers nothing.
Result readDictionary(std::span<const std::uint8_t> bytes, const ReadOptions& options = {});

// The bucket count .NET's Dictionary has after `count` Adds from empty (the stream's "HashSize").
std::int32_t hashSizeAfterAdds(std::size_t count);

// True when s is well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) noexcept;

// The value stored under `key`, or null.
const Value* find(const Dictionary& dictionary, std::string_view key);

}  // namespace rb::nrbf
