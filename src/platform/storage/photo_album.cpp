/*
 * Lists and removes the PNG photos of one album folder. A listing passes each regular file through
 * a name test, then a check of its first 33 and last 12 bytes, and sorts what is left by write
 * time. Names of rejected files stay in reported_, so later listings skip them silently; the
 * folder itself is read anew on every call.
 */
#include "platform/storage/photo_album.hpp"

#include "platform/system/log.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vel {

namespace {

constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The end chunk: length 0, "IEND", its CRC.
constexpr std::array<unsigned char, 12> kEnd{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The extension matches in either case, so "A.PNG" passes; names starting with a dot are refused.
bool isPngName(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string name = file.filename().string();
    return ext == ".png" && !name.starts_with(".");
}

}  // namespace

// Reads just the two ends of the file and decodes no pixels; a file cut short is caught by its
// missing end chunk.
bool looksLikeWholePng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 33> head{};  // signature, then the header chunk
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return false;
    // After the 8 signature bytes come the chunk length at 8, its type at 12, then width at 16 and
    // height at 20, numbers being stored most significant byte first.
    if (bigEndian(&head[8]) != 13 || std::memcmp(&head[12], "IHDR", 4) != 0) return false;
    std::uint32_t w = bigEndian(&head[16]), h = bigEndian(&head[20]);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    std::array<unsigned char, 12> tail{};
    // The first read succeeded, so the file has at least 33 bytes and 12 back from the end lies
    // inside it.
    in.seekg(-static_cast<std::streamoff>(tail.size()), std::ios::end);
    if (!in.read(reinterpret_cast<char*>(tail.data()), tail.size())) return false;
    return tail == kEnd;
}

FolderAlbum::FolderAlbum(std::filesystem::path picturesDir, std::string album)
    : folder_(std::move(picturesDir) / album) {}

std::vector<PhotoAlbum::Photo> FolderAlbum::photos() {
    struct Found {
        std::filesystem::file_time_type when;
        std::filesystem::path file;
    };
    std::vector<Found> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        std::error_code e;
        if (!entry.is_regular_file(e) || !isPngName(entry.path())) continue;
        if (!looksLikeWholePng(entry.path())) {
            if (reported_.insert(entry.path().filename().string()).second)
                log::warn("album: {} is not a whole picture; it is left out", entry.path().string());
            continue;
        }
        found.push_back({entry.last_write_time(e), entry.path()});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Equal times fall back to the name, which keeps the order the same from call to call.
        return a.when != b.when ? a.when < b.when : a.file.filename() < b.file.filename();
    });
    std::vector<Photo> out;
    for (const Found& f : found) {
        Picture picture;
        picture.path = std::filesystem::absolute(f.file, error).string();
        out.push_back({f.file.filename().string(), std::move(picture)});
    }
    return out;
}

bool FolderAlbum::remove(const Photo& photo) {
    // Just the last component of the name counts, so "../a.png" still means a.png in this folder.
    std::filesystem::path file = folder_ / std::filesystem::path(photo.name).filename();
    std::error_code error;
    if (std::filesystem::remove(file, error)) return true;
    log::warn("album: cannot remove {}: {}", file.string(), error ? error.message() : "no such photo");
    return false;
}

std::uint64_t FolderAlbum::revision() {
    // A photo saved or removed changes the folder's own time.
    std::error_code error;
    auto when = std::filesystem::last_write_time(folder_, error);
    // 0 stands for a folder whose time cannot be read, such as one not created yet.
    if (error) return 0;
    return static_cast<std::uint64_t>(when.time_since_epoch().count());
}

}  // namespace vel
