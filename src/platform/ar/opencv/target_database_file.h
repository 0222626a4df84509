#pragma once
// A target database compiled once and kept in a file: every target's features
// and reduced picture, keyed on a hash of its picture's contents and of the
// settings the features were taken with, so that loading a scene with many
// pictures skips the feature extraction. The file is outside input: every
// size in it is checked against the bytes that remain and against fixed
// limits before anything is allocated, and a file that does not match the
// targets (another picture, another size, other settings, another version)
// is refused with the reason, never trusted. Format: docs/tracking.md.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ar/opencv/fwd.h"
#include "platform/ar/opencv/target_database.h"
#include "platform/core/errors.h"

namespace engine::ar {

struct CompiledTargets;

// What a database file must match, target by target, in order.
struct TargetKey {
    std::string name;
    uint64_t picture = 0;  // PictureKey of the picture's bytes
    float widthMetres = 0;
};

inline constexpr char TARGET_DATABASE_MAGIC[8] = {'V', 'Z', 'T', 'A', 'R', 'G', 'D', 'B'};
// 2: the vocabulary index follows the targets.
inline constexpr uint32_t TARGET_DATABASE_VERSION = 2;
// Limits on what a file may hold, checked before allocating.
inline constexpr size_t MAX_DATABASE_BYTES = size_t(2) << 30;
inline constexpr uint32_t MAX_DATABASE_TARGETS = 100000;
inline constexpr uint32_t MAX_TARGET_FEATURES = 16384;
inline constexpr uint32_t MAX_TARGET_NAME = 1024;
inline constexpr uint32_t MAX_TARGET_SIDE = 16384;

// FNV-1a, 64 bits, over 8-byte little-endian words and then the bytes left:
// the key of a picture's bytes, of the build settings, and the checksum.
uint64_t ContentHash(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325ull);
// The key of a target's picture: its file's bytes, or its image's size and pixels.
uint64_t PictureKey(const TrackerTarget& target);
// The hash of the settings the features are taken with; a file made with
// other settings is stale.
uint64_t BuildSettingsHash();

// The database and its keys as the file's bytes.
std::string EncodeTargetDatabase(const TargetDatabase& database,
                                 const std::vector<TargetKey>& keys);
// Fills `out` (Add'ed, not yet Built) from `bytes`; false with `error` (the
// place and the reason) when they are not a database file of this version
// and settings, or do not match `expected` (empty: any targets).
bool DecodeTargetDatabase(std::string_view bytes, const std::vector<TargetKey>& expected,
                          TargetDatabase& out, std::string& error);

// The keys `bytes` hold, in order, the header and checksum checked as
// DecodeTargetDatabase checks them (the features are stepped over).
bool DecodeTargetKeys(std::string_view bytes, std::vector<TargetKey>& keys, std::string& error);

// The problem (the file and the reason) when the file cannot be written.
std::optional<Problem> WriteTargetDatabase(const std::filesystem::path& path,
                                           const TargetDatabase& database,
                                           const std::vector<TargetKey>& keys);
// As DecodeTargetDatabase, from a file: the problem (the file and the reason)
// when it is refused, none when `out` is filled.
std::optional<Problem> ReadTargetDatabase(const std::filesystem::path& path,
                                          const std::vector<TargetKey>& expected,
                                          TargetDatabase& out);

// As DecodeTargetKeys, from a file: the problem (the file and the reason) when
// it is refused, none when `keys` is filled.
std::optional<Problem> ReadTargetKeys(const std::filesystem::path& path,
                                      std::vector<TargetKey>& keys);

// Whether a database of `keys` vouches for `target`: it holds a target of its
// name, printed width and picture (by PictureKey), which passed the tracker's
// checks when the database was compiled (the settings hash includes the
// rating's threshold), so that a scene's load need not decode and rate the
// picture again. A target whose path is refused never is.
bool Vouches(const std::vector<TargetKey>& keys, const TrackerTarget& target);

// The keys of `targets`, in order (each picture's bytes are hashed).
std::vector<TargetKey> TargetKeys(const std::vector<TrackerTarget>& targets);

// The tracker's use of a compiled database. Load: true when `compiled.file`
// is read into `out` for `targets` (`note` says so); false when there is no
// file to read, or, with `compiled.rebuild`, when it does not match (`note`
// gives the file and the reason); throws TrackerError with the file and the
// reason when it does not match and is not to be rebuilt. Save: with a file,
// writes `database` there (a TrackerError when it cannot).
bool LoadCompiledTargets(const std::vector<TrackerTarget>& targets, const CompiledTargets& compiled,
                         TargetDatabase& out, std::string& note);
void SaveCompiledTargets(const std::vector<TrackerTarget>& targets, const CompiledTargets& compiled,
                         const TargetDatabase& database, std::string& note);

}  // namespace engine::ar
