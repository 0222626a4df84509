/*
 * Turns a target database into one block of bytes and back, and decides whether a compiled file
 * can stand in for analysing the pictures again. The bytes are a header (magic, version, settings
 * hash, target count), the targets, the search index with its length, and a checksum of everything
 * before it. Reading checks the header first, then walks the targets in the order they were
 * written, comparing each with the key expected at its place, and hands over a result only when
 * the whole file has passed. Keys tie a target to its picture's content and printed width, so a
 * changed scene is told from the file alone. The load and save functions at the end put this to
 * use for a tracker, by throwing or by leaving a note.
 */
#include "platform/ar/opencv/target_database_file.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/picture_rating.h"
#include "platform/ar/opencv/tracker_error.h"
#include "platform/core/whole_file.h"

namespace engine::ar {

namespace {

// Bumped with any change to how target features are taken (ORB's settings,
// the scales, the features per scale) that the constants below do not show.
constexpr const char* FEATURE_SETTINGS =
    "orb 1.2x8 edge19 harris fast12, half-pixel mapped; 1000 at 1, 1/2, 1/4; two thirds of it at "
    "each of 8 views tilted 2x (45 degree steps, at 1 and 1/2)";

// Fields go out as their bytes in memory, with no padding, tag or type between them. The type
// passed to Put therefore sets the width in the file, and Reader must ask for the same types in
// the same order.
class Writer {
  public:
    template <typename T>
    void Put(T value) {
        _bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Bytes(const void* data, size_t n) { _bytes.append(static_cast<const char*>(data), n); }
    // A mutable reference, so that the encoder can hash what is written so far and finally move
    // the string out.
    std::string& bytes() { return _bytes; }

  private:
    std::string _bytes;
};

// Reads fixed-size fields, checking each against the bytes that remain.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}
    template <typename T>
    bool Get(T& value) {
        // `_at` never passes the end, so the subtraction cannot wrap, whereas `_at + n` could for
        // a huge `n` taken from the file. A refused read leaves the position where it was, as in
        // the two methods below.
        if (_bytes.size() - _at < sizeof value) return false;
        // Copied rather than cast: names of any length come before the numbers, so a field may lie
        // at an unaligned address.
        std::memcpy(&value, _bytes.data() + _at, sizeof value);
        _at += sizeof value;
        return true;
    }
    bool Bytes(void* into, size_t n) {
        if (_bytes.size() - _at < n) return false;
        std::memcpy(into, _bytes.data() + _at, n);
        _at += n;
        return true;
    }
    bool Skip(size_t n) {
        if (_bytes.size() - _at < n) return false;
        _at += n;
        return true;
    }
    size_t remaining() const { return _bytes.size() - _at; }
    size_t at() const { return _at; }

  private:
    std::string_view _bytes;
    size_t _at = 0;
};

// Always false, so that a caller can return it directly. `why` may be `error` itself: the new text
// is built whole before it is assigned.
bool Fail(std::string& error, size_t at, const std::string& why) {
    error = "at byte " + std::to_string(at) + ": " + why;
    return false;
}

// With `keysOnly` the features and the reduced picture are stepped over,
// unchecked: the keys alone are wanted, and the tracker reads them whole.
bool ReadTarget(Reader& in, uint32_t index, TargetKey& key, TargetPicture& t, std::string& error,
                bool keysOnly = false) {
    const std::string which = "target " + std::to_string(index);
    const auto cut = [&] { return Fail(error, in.at(), which + ": the file ends early"); };
    uint32_t nameLength = 0;
    if (!in.Get(nameLength)) return cut();
    // The length is bounded before the name is resized, so a wild value cannot ask for gigabytes.
    if (nameLength == 0 || nameLength > MAX_TARGET_NAME)
        return Fail(error, in.at(),
                    which + ": a name of " + std::to_string(nameLength) + " bytes (1 to " +
                        std::to_string(MAX_TARGET_NAME) + ")");
    t.name.resize(nameLength);
    if (!in.Bytes(t.name.data(), nameLength)) return cut();
    key.name = t.name;
    uint32_t width = 0, height = 0;
    if (!in.Get(key.picture) || !in.Get(width) || !in.Get(height) || !in.Get(t.widthMetres) ||
        !in.Get(t.heightMetres))
        return cut();
    // Checked while still unsigned: after this both sides fit the int that cv::Size takes.
    if (width == 0 || height == 0 || width > MAX_TARGET_SIDE || height > MAX_TARGET_SIDE)
        return Fail(error, in.at(),
                    which + ": a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
    // Put as a negation of what is wanted, so that NaN, which fails each comparison, is refused
    // along with zero, negatives and infinities.
    if (!(std::isfinite(t.widthMetres) && t.widthMetres > 0 && std::isfinite(t.heightMetres) &&
          t.heightMetres > 0))
        return Fail(error, in.at(), which + ": a printed size that is not a positive number");
    key.widthMetres = t.widthMetres;
    t.pixels = cv::Size(int(width), int(height));
    uint32_t features = 0;
    // The count is held against the bytes left before anything is allocated: 1,000 features need
    // 44,000 bytes.
    if (!in.Get(features)) return cut();
    // Each feature is a point (8 bytes), an orientation (4) and a descriptor (32).
    if (features > MAX_TARGET_FEATURES || size_t(features) * 44 > in.remaining())
        return Fail(error, in.at(),
                    which + ": " + std::to_string(features) +
                        " features, more than the file or the limit (" +
                        std::to_string(MAX_TARGET_FEATURES) + ") holds");
    // Widening to size_t before multiplying keeps the product of two 32-bit sides from wrapping at
    // 32 bits. Skip refuses a product beyond the end, so the next target is read from the right
    // place.
    if (keysOnly) {
        uint32_t reducedWidth = 0, reducedHeight = 0;
        if (!in.Skip(size_t(features) * 44) || !in.Get(reducedWidth) || !in.Get(reducedHeight) ||
            !in.Skip(size_t(reducedWidth) * reducedHeight))
            return cut();
        return true;
    }
    // The results of Get and Bytes are not looked at from here to the descriptors, because the
    // check above found 44 bytes left for each feature and these reads take exactly that: 8 + 4 +
    // 32. A new field per feature must change the 44 there and in the skip as well. The file holds
    // all points, then all orientations, then all descriptors, not one feature after another.
    t.features.points.resize(features);
    for (cv::Point2f& p : t.features.points) {
        in.Get(p.x);
        in.Get(p.y);
        if (!(std::isfinite(p.x) && std::isfinite(p.y)))
            return Fail(error, in.at(), which + ": a feature point that is not a number");
    }
    t.features.angles.resize(features);
    for (float& a : t.features.angles) {
        in.Get(a);
        if (!std::isfinite(a))
            return Fail(error, in.at(), which + ": a feature orientation that is not a number");
    }
    // A matrix that create allocates is continuous, so one copy fills its rows. With no features
    // there is nothing to copy, and the data pointer is not used.
    t.features.descriptors.create(int(features), 32, CV_8U);
    if (features > 0) in.Bytes(t.features.descriptors.data, size_t(features) * 32);
    uint32_t reducedWidth = 0, reducedHeight = 0;
    if (!in.Get(reducedWidth) || !in.Get(reducedHeight)) return cut();
    // With both sides held to 192, the picture allocated next takes at most 36,864 bytes.
    if (reducedWidth == 0 || reducedHeight == 0 || reducedWidth > uint32_t(REDUCED_SIDE) ||
        reducedHeight > uint32_t(REDUCED_SIDE))
        return Fail(error, in.at(),
                    which + ": a reduced picture of " + std::to_string(reducedWidth) + " x " +
                        std::to_string(reducedHeight) + " pixels (at most " +
                        std::to_string(REDUCED_SIDE) + " a side)");
    t.reduced.create(int(reducedHeight), int(reducedWidth), CV_8U);
    if (!in.Bytes(t.reduced.data, size_t(reducedWidth) * reducedHeight)) return cut();
    return true;
}

// Names come first, since the later messages speak of one target by its name. The widths are
// compared exactly: a float is stored as its own bytes, so an unchanged width comes back
// identical.
bool Matches(const TargetKey& found, const TargetKey& want, std::string& error) {
    if (found.name != want.name)
        error = "holds target '" + found.name + "' where the scene has '" + want.name + "'";
    else if (found.picture != want.picture)
        error = "target '" + want.name + "': its picture has changed since the file was made";
    else if (found.widthMetres != want.widthMetres)
        error = "target '" + want.name + "': its printed width has changed since the file was made";
    else
        return true;
    return false;
}

}  // namespace

// Passing an earlier result as `hash` chains two pieces. That equals hashing them joined only when
// the first is a multiple of 8 bytes long, since otherwise the word boundaries fall elsewhere.
uint64_t ContentHash(std::string_view bytes, uint64_t hash) {
    // FNV-1a over 8-byte words (a picture of a thousand targets' worth of
    // pixels hashes in a tenth of the time byte by byte takes), then the
    // bytes left.
    size_t at = 0;
    // 20 bytes are taken as two words and then four single bytes. The memcpy reads a word from any
    // address.
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        hash ^= word;
        hash *= 0x100000001b3ull;
    }
    for (; at < bytes.size(); ++at) {
        hash ^= uint8_t(bytes[at]);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A target with pixels in memory is keyed by its size and pixels, one without by its file's raw
// bytes. The same picture given both ways thus gets different keys, and re-encoding a file changes
// its key even if it looks the same.
uint64_t PictureKey(const TrackerTarget& target) {
    if (!target.image.empty()) {
        // The size is hashed ahead of the pixels because 2 x 8 and 4 x 4 pictures can hold the
        // same 16 pixels in the same order.
        const int32_t size[2] = {target.image.width, target.image.height};
        const uint64_t h = ContentHash({reinterpret_cast<const char*>(size), sizeof size});
        return ContentHash(
            {reinterpret_cast<const char*>(target.image.rgba.data()), target.image.rgba.size()}, h);
    }
    // Through the content's bounded reader, like every content file: a pipe
    // or an oversized file in the picture's place keys as unreadable, and the
    // tracker's own picture check then says why.
    std::string bytes, error;
    // File contents are hashed on from a seed of their own, so an empty file does not key like one
    // that cannot be read. Unreadable pictures all share one key.
    if (!ReadTextFile(target.picture, bytes, error)) return ContentHash("unreadable");
    return ContentHash(bytes, ContentHash("file"));
}

// Stored in the header when writing and compared when reading, so changing any value named here
// makes existing files be refused and compiled again.
uint64_t BuildSettingsHash() {
    const std::string settings = std::string(FEATURE_SETTINGS) + "; working side " +
                                 std::to_string(TARGET_WORKING_SIDE) + "; reduced side " +
                                 std::to_string(REDUCED_SIDE) +
                                 // Its targets passed the rating, which a load then skips.
                                 "; trackable from score " + std::to_string(MIN_TRACKABLE_SCORE);
    return ContentHash(settings);
}

// The order and types of the fields must mirror DecodeHeader and ReadTarget; a change to either
// side needs the other and a new version number. `keys` runs parallel to the targets, and a target
// beyond its end is written with picture key 0.
std::string EncodeTargetDatabase(const TargetDatabase& database,
                                 const std::vector<TargetKey>& keys) {
    Writer out;
    out.Bytes(TARGET_DATABASE_MAGIC, sizeof TARGET_DATABASE_MAGIC);
    out.Put(TARGET_DATABASE_VERSION);
    out.Put(BuildSettingsHash());
    out.Put(uint32_t(database.size()));
    for (size_t i = 0; i < database.size(); ++i) {
        const TargetPicture& t = database[i];
        out.Put(uint32_t(t.name.size()));
        out.Bytes(t.name.data(), t.name.size());
        out.Put(i < keys.size() ? keys[i].picture : uint64_t(0));
        out.Put(uint32_t(t.pixels.width));
        out.Put(uint32_t(t.pixels.height));
        out.Put(t.widthMetres);
        out.Put(t.heightMetres);
        out.Put(uint32_t(t.features.points.size()));
        for (const cv::Point2f& p : t.features.points) {
            out.Put(p.x);
            out.Put(p.y);
        }
        // One orientation for each point, 0 where there is none, because the reader takes the
        // number of orientations from the number of points.
        for (size_t k = 0; k < t.features.points.size(); ++k)
            out.Put(k < t.features.angles.size() ? t.features.angles[k] : 0.0f);
        // One block is written below, so a matrix with gaps between its rows is first cloned into
        // a continuous one. The reader expects 32 bytes for each point, hence one descriptor row a
        // point.
        const cv::Mat d = t.features.descriptors.isContinuous() ? t.features.descriptors
                                                                : t.features.descriptors.clone();
        if (!d.empty()) out.Bytes(d.data, d.total() * d.elemSize());
        out.Put(uint32_t(t.reduced.cols));
        out.Put(uint32_t(t.reduced.rows));
        // Row by row, which leaves out any padding at the rows' ends.
        for (int y = 0; y < t.reduced.rows; ++y)
            out.Bytes(t.reduced.ptr(y), size_t(t.reduced.cols));
    }
    // The index, when built: a load need not build it again.
    const std::string index = database.EncodeIndex();
    // The length is written even when the index is not built. It is then 0, which the reader takes
    // as no index.
    out.Put(uint64_t(index.size()));
    out.Bytes(index.data(), index.size());
    // The argument is worked out before Put appends, so the checksum covers everything from the
    // magic on but not itself.
    out.Put(ContentHash(out.bytes()));
    // bytes() returns a reference, so without the move the whole file would be copied.
    return std::move(out.bytes());
}

namespace {

// The header checked (magic, checksum, version, settings, count): `in` is
// left at the first target.
bool DecodeHeader(std::string_view bytes, std::string_view& body, uint32_t& count,
                  std::string& error) {
    // The size test comes first: it keeps the memcmp within the bytes and the subtractions of 8
    // below from wrapping.
    if (bytes.size() < sizeof TARGET_DATABASE_MAGIC + 8 ||
        std::memcmp(bytes.data(), TARGET_DATABASE_MAGIC, sizeof TARGET_DATABASE_MAGIC) != 0)
        return Fail(error, 0, "not a target database file");
    // The checksum first: a file cut short or changed is refused whole.
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
    body = bytes.substr(0, bytes.size() - 8);
    if (ContentHash(body) != stored)
        return Fail(error, bytes.size() - 8, "the checksum does not match (cut short or changed)");
    // This reader starts after the magic, so its positions leave the magic out; the last step adds
    // it back.
    Reader in(body.substr(sizeof TARGET_DATABASE_MAGIC));
    uint32_t version = 0;
    uint64_t settings = 0;
    if (!in.Get(version) || !in.Get(settings) || !in.Get(count))
        return Fail(error, in.at(), "the file ends early");
    // Told before the settings are compared, so a file of another version is reported as that. The
    // places 8, 12 and 20 given here and below are the header's fields in turn: an 8-byte magic, a
    // 4-byte version, an 8-byte settings hash, then the count.
    if (version != TARGET_DATABASE_VERSION)
        return Fail(error, 8,
                    "version " + std::to_string(version) + ", this program reads version " +
                        std::to_string(TARGET_DATABASE_VERSION));
    if (settings != BuildSettingsHash()) return Fail(error, 12, "made with other feature settings");
    if (count > MAX_DATABASE_TARGETS)
        return Fail(error, 20,
                    std::to_string(count) + " targets, more than the limit (" +
                        std::to_string(MAX_DATABASE_TARGETS) + ")");
    // From here `body` runs from the first target up to the checksum, and its length tells the
    // callers where the targets start.
    body = body.substr(sizeof TARGET_DATABASE_MAGIC + in.at());
    return true;
}

}  // namespace

// With `expected` empty the targets are taken as they come; otherwise they must agree in number,
// order and content. `out` is untouched unless the whole file passes.
bool DecodeTargetDatabase(std::string_view bytes, const std::vector<TargetKey>& expected,
                          TargetDatabase& out, std::string& error) {
    std::string_view body;
    uint32_t count = 0;
    if (!DecodeHeader(bytes, body, count, error)) return false;
    // Tested before the loop, which indexes `expected` by the file's own count.
    if (!expected.empty() && count != expected.size())
        return Fail(error, 20,
                    "holds " + std::to_string(count) + " targets, the scene has " +
                        std::to_string(expected.size()));
    // Places in the file count from its start.
    const size_t start = bytes.size() - 8 - body.size();
    // In a file of 1,000 bytes with a 24-byte header, `body` has 968 bytes and `start` is 1000 - 8
    // - 968 = 24. The reader spans the file without its checksum, so at() is a true place in the
    // file.
    Reader in(bytes.substr(0, bytes.size() - 8));
    in.Skip(start);
    TargetDatabase database;
    for (uint32_t i = 0; i < count; ++i) {
        TargetKey key;
        TargetPicture t;
        if (!ReadTarget(in, i, key, t, error)) return false;
        // Matches leaves its reason in `error`, and Fail puts the place in front of it. The place
        // is the end of the target just read.
        if (!expected.empty() && !Matches(key, expected[i], error))
            return Fail(error, in.at(), error);
        // Targets go in by file order, and before the index is restored: the index refers to rows
        // of their stacked descriptors, and Add marks the database as not built.
        database.Add(std::move(t));
    }
    uint64_t indexBytes = 0;
    if (!in.Get(indexBytes)) return Fail(error, in.at(), "the file ends before the index");
    if (indexBytes > in.remaining())
        return Fail(
            error, in.at(),
            "an index of " + std::to_string(indexBytes) + " bytes, more than the file holds");
    // Without an index the database comes out not built, and Build must be called before it can
    // match. With one, Build does nothing.
    if (indexBytes > 0) {
        const size_t at = in.at();
        std::string_view index = bytes.substr(at, size_t(indexBytes));
        if (!database.RestoreIndex(index, error)) return Fail(error, at, error);
        in.Skip(size_t(indexBytes));
    }
    // The targets and the index must use up the bytes exactly, so a length that disagrees with the
    // contents is noticed.
    if (in.remaining() != 0)
        return Fail(error, in.at(),
                    std::to_string(in.remaining()) + " bytes after the last target");
    out = std::move(database);
    return true;
}

// Takes the same walk as DecodeTargetDatabase but fills in no features and steps over the index,
// so success here does not mean that a full read will succeed. `keys` is replaced only at the end.
bool DecodeTargetKeys(std::string_view bytes, std::vector<TargetKey>& keys, std::string& error) {
    std::string_view body;
    uint32_t count = 0;
    if (!DecodeHeader(bytes, body, count, error)) return false;
    Reader in(bytes.substr(0, bytes.size() - 8));
    in.Skip(bytes.size() - 8 - body.size());
    std::vector<TargetKey> found;
    for (uint32_t i = 0; i < count; ++i) {
        TargetKey key;
        TargetPicture t;
        if (!ReadTarget(in, i, key, t, error, true)) return false;
        found.push_back(std::move(key));
    }
    // Read even though the index is not wanted: its length is needed to check that nothing follows
    // it.
    uint64_t indexBytes = 0;
    if (!in.Get(indexBytes) || indexBytes > in.remaining())
        return Fail(error, in.at(), "the file ends before the index");
    in.Skip(size_t(indexBytes));
    if (in.remaining() != 0)
        return Fail(error, in.at(),
                    std::to_string(in.remaining()) + " bytes after the last target");
    keys = std::move(found);
    return true;
}

std::optional<Problem> WriteTargetDatabase(const std::filesystem::path& path,
                                           const TargetDatabase& database,
                                           const std::vector<TargetKey>& keys) {
    const std::string bytes = EncodeTargetDatabase(database, keys);
    // Written beside and renamed: a reader never sees half a file, and two
    // writers at once each rename a whole one.
    const std::filesystem::path partial =
        path.string() + "." + std::to_string(::getpid()) + ".partial";
    {
        // The inner scope closes the stream before the rename. The flush is tested because a full
        // disk may show only when buffered bytes are pushed out.
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        if (!f.write(bytes.data(), std::streamsize(bytes.size())) || !f.flush())
            return Problem{.file = partial.string(), .reason = "cannot write the target database"};
    }
    std::error_code ec;
    // The partial file lies in the same directory, so this is a rename within one file system,
    // which on POSIX replaces an existing file in one step.
    std::filesystem::rename(partial, path, ec);
    if (ec)
        return Problem{.file = path.string(),
                       .reason = "cannot write the target database (" + ec.message() + ")"};
    return std::nullopt;
}

namespace {

// The file's bytes, within MAX_DATABASE_BYTES; the problem naming it when not.
std::optional<Problem> ReadDatabaseBytes(const std::filesystem::path& path, std::string& bytes) {
    auto fault = [&](std::string reason) {
        return Problem{.file = path.string(), .reason = std::move(reason)};
    };
    std::error_code ec;
    // Asked before opening, so an oversized file is refused without allocating for it. A missing
    // file ends here too, with the system's reason.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fault("cannot read the target database (" + ec.message() + ")");
    if (size > MAX_DATABASE_BYTES)
        return fault("a target database of " + std::to_string(size) +
                     " bytes, more than the limit (" + std::to_string(MAX_DATABASE_BYTES) + ")");
    bytes.assign(size_t(size), '\0');
    std::ifstream f(path, std::ios::binary);
    // Reading fewer bytes than asked sets the stream's fail state, so a file that could not be
    // opened or has shrunk since its size was taken is refused here.
    if (!f.read(bytes.data(), std::streamsize(size)))
        return fault("cannot read the target database");
    return std::nullopt;
}

}  // namespace

std::optional<Problem> ReadTargetDatabase(const std::filesystem::path& path,
                                          const std::vector<TargetKey>& expected,
                                          TargetDatabase& out) {
    std::string bytes;
    if (std::optional<Problem> problem = ReadDatabaseBytes(path, bytes)) return problem;
    std::string error;
    if (!DecodeTargetDatabase(bytes, expected, out, error))
        return Problem{.file = path.string(), .reason = error};
    return std::nullopt;
}

std::optional<Problem> ReadTargetKeys(const std::filesystem::path& path,
                                      std::vector<TargetKey>& keys) {
    std::string bytes;
    if (std::optional<Problem> problem = ReadDatabaseBytes(path, bytes)) return problem;
    std::string error;
    if (!DecodeTargetKeys(bytes, keys, error))
        return Problem{.file = path.string(), .reason = error};
    return std::nullopt;
}

// Whether the keys cover this target as it is now. The first key of its name decides, and the
// width is compared first, so a changed width saves reading and hashing the picture.
bool Vouches(const std::vector<TargetKey>& keys, const TrackerTarget& target) {
    if (!target.pictureFault.empty()) return false;
    for (const TargetKey& k : keys)
        if (k.name == target.name)
            return k.widthMetres == target.physicalWidth && k.picture == PictureKey(target);
    return false;
}

// Reads and hashes each picture, so it costs time with many targets. The keys keep the targets'
// order, which the decoder relies on when it compares place by place.
std::vector<TargetKey> TargetKeys(const std::vector<TrackerTarget>& targets) {
    std::vector<TargetKey> keys;
    for (const TrackerTarget& t : targets) keys.push_back({t.name, PictureKey(t), t.physicalWidth});
    return keys;
}

// True means `out` is filled from the file. False means the caller has to compile from the
// pictures, with `note` saying why unless no file was named. A file that cannot be used throws
// when `rebuild` is off.
bool LoadCompiledTargets(const std::vector<TrackerTarget>& targets, const CompiledTargets& compiled,
                         TargetDatabase& out, std::string& note) {
    if (compiled.file.empty()) return false;
    // With `rebuild` on, a missing file is an ordinary first run and gets a milder note. With it
    // off, the read below fails and throws.
    if (compiled.rebuild && !std::filesystem::exists(compiled.file)) {
        note = compiled.file.string() + ": no target database yet; compiled from the pictures";
        return false;
    }
    const std::optional<Problem> problem =
        ReadTargetDatabase(compiled.file, TargetKeys(targets), out);
    if (!problem) {
        note = compiled.file.string() + ": target database read";
        return true;
    }
    if (!compiled.rebuild)
        throw TrackerError(problem->file,
                           problem->reason + " (compile it again: vuruz compile-targets)");
    note = problem->ToString() + "; compiled again from the pictures";
    return false;
}

// Writes whenever a file is named, without looking at `rebuild`; a failed write throws.
void SaveCompiledTargets(const std::vector<TrackerTarget>& targets, const CompiledTargets& compiled,
                         const TargetDatabase& database, std::string& note) {
    if (compiled.file.empty()) return;
    if (std::optional<Problem> problem =
            WriteTargetDatabase(compiled.file, database, TargetKeys(targets)))
        throw TrackerError(problem->file, problem->reason);
    // A note left by the load, saying why the targets were compiled again, is kept rather than
    // overwritten.
    if (note.empty()) note = compiled.file.string() + ": target database written";
}

}  // namespace engine::ar
