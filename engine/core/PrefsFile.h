// The preferences file's form, "prefs.json" in the user data folder:
//
//   {"version": 1, "values": {"FirstLaunch": {"int": 1}, "volume": {"float": 0.5},
//                             "slimeName": {"string": "Slime1"}}}
//
// Floats that JSON cannot hold are kept as the strings "NaN", "Infinity" and
// "-Infinity", and strings that are not UTF-8 (a file name in another
// encoding) as {"bytes": "<hex of the bytes>"}. A UTF-8 byte-order mark at
// the start is skipped. Reading takes time linear in the file's size, whatever
// its damage. Reading goes entry by entry, so damage costs only what it
// touches: an entry whose key or value is malformed (broken JSON, bytes that
// are not UTF-8, a number beyond its type, a value of no known type) is
// dropped and the rest are kept. Problems are described by line and key,
// never by quoting the file's bytes (a damaged file may hold anything).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PrefValue = std::variant<int, float, std::string>;

struct PrefsFileContents {
  std::map<std::string, PrefValue> values;  // every entry that could be read
  std::vector<std::string> problems;        // one line per problem; empty for a sound file
  int dropped = 0;                          // entries lost to damage
  bool Damaged() const { return !problems.empty(); }
};

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Reads the file's text; never throws.
PrefsFileContents ReadPrefsFile(std::string_view text);
// The file's text for `values` (ReadPrefsFile gives them back unchanged);
// never throws for what a value holds.
std::string WritePrefsFile(const std::map<std::string, PrefValue>& values);

// Several writers share one preferences file (instances of the program, tabs
// of the browser). One writer's change of `key` is applied to `file`, the
// values as the shared file holds them now: `seen` is the value this writer
// last read or wrote there (none: absent), `mine` its value now (none:
// deleted). When the file still holds `seen`, `mine` is taken as it is (a
// deliberate change of a key the writer saw: a mute turned off stays off).
// When another writer changed the key since, a delete gives way to the
// other's value and of two ints the higher stays, so an unlock (1) or a
// count is never lowered by a writer that never saw it.
void MergePrefChange(std::map<std::string, PrefValue>& file, const std::string& key,
                     const std::optional<PrefValue>& seen, std::optional<PrefValue> mine);
// Every key whose value differs between `seen` (the file as this writer last
// read or wrote it) and `mine` (its values now), merged into `file` as above.
void MergePrefChanges(std::map<std::string, PrefValue>& file, const std::map<std::string, PrefValue>& seen,
                      const std::map<std::string, PrefValue>& mine);

}  // namespace engine
