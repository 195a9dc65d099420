/*
 * Opens the file once and does the type check, the size check and the reading on that one
 * descriptor, so what was checked is what is read even if the path changes meanwhile. The measured
 * size only sets the first buffer; a read returning 0 decides where the text ends. Failures leave
 * through failWith, while FileDescriptor closes the file on each way out.
 */
#include "platform/system/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vel {

namespace {

std::nullopt_t failWith(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

// Only exact multiples get a larger unit: 2048 gives "2 KiB", 1536 stays "1536 bytes".
std::string sizeText(std::uintmax_t bytes) {
    if (bytes >= (std::uintmax_t{1} << 20) && bytes % (std::uintmax_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> readFileText(const std::filesystem::path& file, std::string* error,
                                        std::uintmax_t maxBytes) {
    // Non-blocking open: a FIFO put in a file's place must not hang the game; it is refused below.
    FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (in.fd < 0) {
        const int code = errno;
        if (code == ENOENT) return failWith(error, "not found");
        return failWith(error, std::string("cannot be opened: ") + std::system_category().message(code));
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) return failWith(error, std::string("read failed: ") + std::system_category().message(errno));
    if (S_ISDIR(info.st_mode)) return failWith(error, "a folder, not a file");
    if (!S_ISREG(info.st_mode)) return failWith(error, "not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return failWith(error, "larger than " + sizeText(maxBytes));

    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        // A 10-byte file also comes here after its first full read: the buffer grows to 4106, and
        // the next read returns 0 and ends the loop.
        if (filled == text.size()) {
            // The file may have grown since it was measured: read on, within the limit.
            if (text.size() > maxBytes) return failWith(error, "larger than " + sizeText(maxBytes));
            text.resize(text.size() + 4096);
        }
        const ssize_t got = ::read(in.fd, text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failWith(error, std::string("read failed: ") + std::system_category().message(errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    // The added 4096 bytes can reach past the limit: with maxBytes 10, a file grown to 12 is
    // caught only here.
    if (text.size() > maxBytes) return failWith(error, "larger than " + sizeText(maxBytes));
    return text;
}

}  // namespace vel
