/*
 * Puts bytes on disk in two stages: writeTempFile fills and flushes a new file, then
 * replaceFileAtomically renames it over the target and flushes the directory, because the rename
 * is itself a directory change. The temporary file sits in the target's own directory since rename
 * cannot cross file systems. removeStaleTempFiles reads the process id back out of names built
 * from the same tempPrefix, so the writer's name format and the parsing there must change
 * together.
 */
#include "platform/system/atomic_file.hpp"

#include "platform/system/log.hpp"
#include "platform/system/stored_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>

namespace vel {
namespace {

// Shared by all threads of the process, so two writes for the same target get different numbers.
std::atomic<unsigned> tempCounter{0};

std::string tempPrefix(std::string_view forName) { return "." + std::string(forName) + ".tmp-"; }

// write may take fewer bytes than asked, so each pass goes on from `done`. `failure` is set only
// when false is returned; empty input succeeds without a write.
bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& failure) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::optional<std::filesystem::path> writeTempFile(const std::filesystem::path& dir, std::string_view forName,
                                                   std::span<const std::uint8_t> bytes, std::string& error) {
    const std::string prefix = tempPrefix(forName) + std::to_string(::getpid()) + "-";
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / (prefix + std::to_string(tempCounter.fetch_add(1)));
        // O_EXCL refuses a name that exists, so no other file is overwritten; the loop then tries
        // the next number.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            error = "cannot create a file in " + dir.string() + ": " + errnoText(errno);
            return std::nullopt;
        }
    }
    if (fd < 0) {
        error = "cannot find a free temporary name in " + dir.string();
        return std::nullopt;
    }
    int failure = 0;
    bool ok = writeAll(fd, bytes, failure);
    // Without this flush, a crash after the rename could leave the target's name on missing data.
    if (ok && ::fsync(fd) != 0) {
        failure = errno;
        ok = false;
    }
    // Closes even after a failed write, but keeps the first error as the reason.
    if (::close(fd) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + (dir / std::string(forName)).string() + ": " + errnoText(failure);
        return std::nullopt;
    }
    return temp;
}

bool replaceFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                           std::string& error) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    const auto temp = writeTempFile(dir, file.filename().string(), bytes, error);
    if (!temp) return false;
    if (::rename(temp->c_str(), file.c_str()) != 0) {
        // unlink may change errno, so the rename's reason is saved first.
        const int failure = errno;
        ::unlink(temp->c_str());
        error = "cannot replace " + file.string() + ": " + errnoText(failure);
        return false;
    }
    syncDirectory(dir);
    return true;
}

void syncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        log::debug("cannot open {} to flush it: {}", dir.string(), errnoText(errno));
        return;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) log::debug("cannot flush {}: {}", dir.string(), errnoText(errno));
    ::close(fd);
    keepStoredFiles();
}

void removeStaleTempFiles(const std::filesystem::path& dir, std::string_view forName) {
    const std::string prefix = tempPrefix(forName);
    std::error_code code;
    std::filesystem::directory_iterator it(dir, code), end;
    for (; !code && it != end; it.increment(code)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        long pid = 0;
        const auto [stop, parsed] = std::from_chars(first, last, pid);
        // ".a.tmp-12-3" parses as pid 12 and stops at '-'. Zero and negative numbers are skipped
        // because kill would take them as process groups.
        if (parsed != std::errc() || stop == last || *stop != '-' || pid <= 0) continue;
        // Signal 0 sends nothing and only tests for the process. Only ESRCH proves it gone; EPERM,
        // for one, means it runs under another user, so its file stays.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeCode;
        if (std::filesystem::remove(it->path(), removeCode))
            log::debug("removed the unfinished write {}", it->path().string());
    }
}

}  // namespace vel
