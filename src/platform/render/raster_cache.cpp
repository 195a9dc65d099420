/*
 * Reads and writes cached pictures as single files named by a hash of their key, each holding a
 * fixed header, the full key, the source bytes and the packed pixels. load() checks these in that
 * order and gives up at the first mismatch; store() writes the same layout to a temporary file,
 * renames it into place and then has keepWithinBudget() count it and trim the folder. The two
 * share the files' modification times: load() renews them and trimming removes the oldest first.
 * The first failed write turns store() off for the rest of the object's life, while load() goes on
 * working.
 */
#include "platform/render/raster_cache.hpp"

#include "platform/system/atomic_file.hpp"
#include "platform/system/log.hpp"

#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vel {

namespace {

constexpr char kMagic[8] = {'V', 'E', 'L', 'R', 'A', 'S', 'T', '1'};
// 80 MiB. load() refuses a larger file before it reads any of it, which also bounds the buffers it
// sizes from the header.
constexpr std::uintmax_t kMaxEntryBytes = std::uintmax_t{80} << 20;
constexpr std::string_view kSuffix = ".raster";

// The fixed part of an entry; the key, the source and the pixels follow it.
struct Header {
    // The struct goes to disk as its raw 56 bytes, in the machine's own byte order. A change to
    // its fields needs a new magic or a new entry number in rasteriserVersion(), or old files
    // would be read with the wrong layout.
    char magic[8];
    std::uint32_t keyBytes, sourceBytes;
    // The held rectangle is the part of the canvas that has stored pixels; its four numbers stay
    // zero when the picture has no surface.
    std::int32_t canvasW, canvasH, heldX, heldY, heldW, heldH;
    float naturalX, naturalY;
    // Covers the packed pixels alone; the key and the source are compared byte for byte instead.
    std::uint64_t pixelHash;
};

// Four bytes a pixel, as in ARGB8888. The sides are widened before multiplying so the product is
// not formed in 32-bit int, and an empty or negative side gives 0.
std::size_t pixelBytes(const Header& h) {
    return h.heldW > 0 && h.heldH > 0 ? static_cast<std::size_t>(h.heldW) * static_cast<std::size_t>(h.heldH) * 4 : 0;
}

// The held pixels row after row, without the surface's row padding.
std::string packedPixels(const SDL_Surface& s) {
    // Packing makes the stored size depend on width and height alone, which is what load()
    // computes from the header; the pitch can differ from one surface to another.
    std::string out(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 4, '\0');
    for (int y = 0; y < s.h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * s.w * 4,
                    static_cast<const char*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch,
                    static_cast<std::size_t>(s.w) * 4);
    return out;
}

// Closes the file on whichever return load() takes; -1 from a failed open is left alone. A copy
// would close the same descriptor twice.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A read may deliver less than was asked for, so it repeats until all bytes are in. End of file
// before that counts as failure; asking for 0 bytes succeeds without reading.
bool readAll(int fd, char* into, std::size_t bytes) {
    while (bytes > 0) {
        ssize_t n = ::read(fd, into, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Short writes go on from where they stopped, and a signal's interruption is retried. On an error
// errno is left for store() to report.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::uint64_t hashBytes(std::string_view bytes) {
    // The length goes into the start value, so inputs that differ only in trailing zero bytes
    // start apart.
    std::uint64_t h = 0xcbf29ce484222325ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        // Copied rather than cast, since the bytes need not be aligned for a 64-bit read. The word
        // has the machine's byte order, and so has the hash.
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    // The tail that fills no whole word goes in byte by byte: 20 bytes make two words and four
    // single steps.
    for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
    return h ^ (h >> 32);
}

std::string RasterCache::rasteriserVersion() {
    // The version of the library loaded at run time, not of the headers built against. After an
    // update the old entries are no longer found and age out through trimming.
    const SDL_version* v = IMG_Linked_Version();
    return "sdl-image-" + std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
           std::to_string(v->patch) + "/entry-1";
}

RasterCache::RasterCache(std::filesystem::path dir, std::uint64_t budgetBytes)
    : dir_(std::move(dir)), budget_(budgetBytes) {}

std::filesystem::path RasterCache::fileFor(std::string_view key) const {
    char name[32];
    // Sixteen hex digits, zero-padded. Two keys may share a name; load() tells them apart by the
    // full key inside, and store() lets the later one replace the earlier.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hashBytes(key)));
    return dir_ / (std::string(name) + std::string(kSuffix));
}

std::optional<CachedRaster> RasterCache::load(std::string_view key, std::string_view source) {
    const std::string fullKey = rasteriserVersion() + "|" + std::string(key);
    const std::filesystem::path file = fileFor(fullKey);
    // Non-blocking: a FIFO in an entry's place is refused below instead of hanging the game.
    FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat info {};
    // Asked of the open descriptor, not the path, so the file checked is the one read even if a
    // rename replaces the entry meanwhile.
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto fileBytes = static_cast<std::uintmax_t>(info.st_size);
    Header h;
    if (fileBytes > kMaxEntryBytes || !readAll(in.fd, reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.canvasW <= 0 || h.canvasH <= 0 || h.heldW < 0 ||
        h.heldH < 0 || h.heldW > h.canvasW || h.heldH > h.canvasH)
        return std::nullopt;
    // Checked before anything is allocated from the header's lengths: together they must equal the
    // real file size, already limited to kMaxEntryBytes.
    const std::uintmax_t expected = std::uintmax_t{sizeof h} + h.keyBytes + h.sourceBytes + pixelBytes(h);
    if (fileBytes != expected) return std::nullopt;  // cut short or grown: not whole
    // Only the very same picture reads an entry back, whatever its file is called.
    std::string names(std::size_t{h.keyBytes} + h.sourceBytes, '\0');
    if (!readAll(in.fd, names.data(), names.size())) return std::nullopt;
    if (std::string_view(names).substr(0, h.keyBytes) != fullKey || std::string_view(names).substr(h.keyBytes) != source)
        return std::nullopt;
    CachedRaster out;
    out.picture.canvasW = h.canvasW;
    out.picture.canvasH = h.canvasH;
    out.natural = {h.naturalX, h.naturalY};
    if (pixelBytes(h) > 0) {
        out.picture.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, h.heldW, h.heldH, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!out.picture.pixels) return std::nullopt;
        SDL_Surface& surface = *out.picture.pixels;
        const std::size_t rowBytes = static_cast<std::size_t>(h.heldW) * 4;
        if (static_cast<std::size_t>(surface.pitch) == rowBytes) {
            // Rows without padding, as stored: read straight into the surface.
            char* into = static_cast<char*>(surface.pixels);
            if (!readAll(in.fd, into, pixelBytes(h)) || hashBytes({into, pixelBytes(h)}) != h.pixelHash)
                return std::nullopt;
        } else {
            // SDL may pad the rows of the surface, so the pixels are read packed, checked, and
            // then spread out row by row.
            std::string packed(pixelBytes(h), '\0');
            if (!readAll(in.fd, packed.data(), packed.size()) || hashBytes(packed) != h.pixelHash) return std::nullopt;
            for (int y = 0; y < h.heldH; ++y)
                std::memcpy(static_cast<char*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch,
                            packed.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
        }
        out.picture.held = {h.heldX, h.heldY, h.heldW, h.heldH};
    } else if (hashBytes({}) != h.pixelHash) {
        // store() hashes an empty string when there is no surface, so an entry without pixels must
        // carry just that checksum.
        return std::nullopt;
    }
    // Used now: the last to go when the cache is trimmed.
    std::error_code code;
    // An error here is ignored: the picture is still returned, and the entry merely keeps its
    // older place in the trimming order.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), code);
    return out;
}

void RasterCache::store(std::string_view key, std::string_view source, const CachedRaster& raster) {
    if (!writable_.load()) return;
    const std::string fullKey = rasteriserVersion() + "|" + std::string(key);
    const TrimmedPicture& picture = raster.picture;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.keyBytes = static_cast<std::uint32_t>(fullKey.size());
    h.sourceBytes = static_cast<std::uint32_t>(source.size());
    h.canvasW = picture.canvasW, h.canvasH = picture.canvasH;
    std::string pixels;
    if (picture.pixels) {
        // Entries have no field for a pixel format, so other formats are not stored. This is no
        // write failure and leaves writing on.
        if (picture.pixels->format->format != SDL_PIXELFORMAT_ARGB8888) return;
        pixels = packedPixels(*picture.pixels);
        h.heldX = picture.held.x, h.heldY = picture.held.y, h.heldW = picture.pixels->w, h.heldH = picture.pixels->h;
    }
    h.naturalX = raster.natural.x, h.naturalY = raster.natural.y;
    h.pixelHash = hashBytes(pixels);

    auto fail = [&](const std::string& why) {
        // exchange() returns the earlier value, so of several threads failing at once only one
        // warns.
        if (writable_.exchange(false))
            log::warn("pictures are not kept in {}: {}; they are rasterised at every start", dir_.string(), why);
    };
    std::error_code code;
    std::filesystem::create_directories(dir_, code);
    if (code) return fail("cannot make the folder: " + code.message());
    const std::filesystem::path file = fileFor(fullKey);
    static std::atomic<unsigned> counter{0};
    // In the same folder, so the rename stays within one file system and readers see the old entry
    // or the whole new one. Process id and counter keep writers apart; the leading dot and ".tmp-"
    // are what keepWithinBudget() looks for.
    const std::filesystem::path temp =
        dir_ / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errnoText(errno));
    bool ok = writeAll(fd, {reinterpret_cast<const char*>(&h), sizeof h}) && writeAll(fd, fullKey) &&
              writeAll(fd, source) && writeAll(fd, pixels);
    // Saved at once, because close() and unlink() may overwrite errno.
    int writeError = ok ? 0 : errno;
    // close() runs even after a failed write, and its own error counts too, since some file
    // systems report a failed write only here.
    if (::close(fd) != 0 && ok) ok = false, writeError = errno;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = false, writeError = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(errnoText(writeError));
    }
    keepWithinBudget(sizeof h + fullKey.size() + source.size() + pixels.size());
}

// Past the budget, the entries used longest ago go until a quarter of it is free again; so do
// temporary files a run left behind when it ended between writing and renaming.
void RasterCache::keepWithinBudget(std::uint64_t added) {
    // Guards bytesHeld_ and the trimming; the entry itself was written before, outside the lock.
    std::lock_guard lock(sizeMutex_);
    struct File {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        std::uint64_t bytes;
    };
    // Lists the entries and, on the way, deletes temporary files over an hour old; younger ones
    // may still be in use by another process.
    auto list = [&] {
        std::vector<File> files;
        std::error_code code;
        for (const auto& item : std::filesystem::directory_iterator(dir_, code)) {
            const std::string name = item.path().filename().string();
            std::error_code e;
            if (!item.is_regular_file(e)) continue;
            const auto used = item.last_write_time(e);
            if (name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
                files.push_back({item.path(), used, static_cast<std::uint64_t>(item.file_size(e))});
            else if (name.starts_with(".") && name.find(".tmp-") != std::string::npos &&
                     used < std::filesystem::file_time_type::clock::now() - std::chrono::hours(1))
                std::filesystem::remove(item.path(), e);
        }
        return files;
    };
    if (!bytesHeld_) {
        std::uint64_t total = 0;
        for (const File& f : list()) total += f.bytes;
        bytesHeld_ = total;  // the entry just written is among them
    } else {
        *bytesHeld_ += added;
    }
    if (*bytesHeld_ <= budget_) return;
    // Counted afresh, since the running sum also adds entries that replaced one of the same name.
    std::vector<File> files = list();
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    std::uint64_t total = 0;
    for (const File& f : files) total += f.bytes;
    for (const File& f : files) {
        // With a budget of 1000 and entries of 400 (oldest), 300 and 350, the total of 1050 drops
        // to 650 after the first, which is under 750, so the rest stay. A file that cannot be
        // removed keeps its bytes in the total.
        if (total <= budget_ - budget_ / 4) break;
        std::error_code e;
        if (std::filesystem::remove(f.path, e)) total -= f.bytes;
    }
    bytesHeld_ = total;
}

}  // namespace vel
