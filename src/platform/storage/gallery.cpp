/*
 * Saves images as PNG files in album folders under a pictures directory and never replaces an
 * existing file. Each save checks both names, encodes the image, writes a temporary file and then
 * gives it the first free final name. With background saving on, each request gets its own thread,
 * which stores its result under the mutex; the callback waits until deliverAnswers joins that
 * thread, so deliverAnswers has to be called regularly for answers to arrive before destruction.
 */
#include "platform/storage/gallery.hpp"

#include "platform/storage/photo_offer.hpp"
#include "platform/system/atomic_file.hpp"
#include "platform/system/printable.hpp"
#include "platform/system/log.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <string>

namespace vel {
namespace {

// Leaves room for a "-NNNN" suffix and the temporary name's decorations within NAME_MAX (255).
constexpr std::size_t kMaxNameBytes = 200;
// Number 0 is the plain name, so suffixes run from -1 to -9999 and stay within the four digits
// reserved above.
constexpr int kMaxNumberedNames = 10000;

// Why a single path component from outside is unsafe to use, or empty when it is fine.
std::string unsafeNameReason(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > kMaxNameBytes) return "is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    // Covers "." and ".." as well as hidden names, so a name cannot step out of its parent folder.
    if (name.front() == '.') return "starts with a dot";
    if (name.back() == ' ') return "ends with a space";
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters; the cast lets them pass.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return "contains a path separator";
        if (byte < 0x20 || byte == 0x7f) return "contains a control character";
    }
    return {};
}

bool endsWithPng(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    // Setting bit 0x20 folds ASCII upper case to lower, so 'P' (0x50) becomes 'p' (0x70) and
    // ".PNG" matches too.
    return tail[0] == '.' && (tail[1] | 0x20) == 'p' && (tail[2] | 0x20) == 'n' && (tail[3] | 0x20) == 'g';
}

// Gives `temp` the name `target` unless that name exists. 0 on success, else the errno.
int linkNoReplace(const std::filesystem::path& temp, const std::filesystem::path& target) {
#ifdef __EMSCRIPTEN__
    // The browser's file system: one thread and no other process, so a look first is enough.
    std::error_code code;
    // Plain rename() would replace an existing target, hence the look beforehand.
    if (std::filesystem::exists(target, code)) return EEXIST;
    return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
#else
    // The check for an existing name and the rename are one atomic step, so two threads saving the
    // same name cannot overwrite each other.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: link() also refuses an existing name.
    if (::link(temp.c_str(), target.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
#endif
}

}  // namespace

std::string_view toString(PermissionResult result) {
    switch (result) {
        case PermissionResult::Granted: return "Granted";
        case PermissionResult::Denied: return "Denied";
        case PermissionResult::ShouldAsk: return "ShouldAsk";
    }
    // Reached only by a value outside the enumerators.
    return "Denied";
}

Gallery::Gallery(std::filesystem::path picturesDir) : picturesDir_(std::move(picturesDir)) {}

// Worker threads use this object, so all of them are joined before its members go away; pending
// callbacks run here, inside the destructor.
Gallery::~Gallery() { deliverAnswers(true); }

void Gallery::saveImageThen(RgbImage image, std::string album, std::string fileName,
                            std::function<void(PermissionResult)> answer) {
    if (background_) {
        Saving& saving = saving_.emplace_back();
        saving.answer = std::move(answer);
        // Shared ownership lets the thread's lambda hold the pixels while this function can still
        // take them back if the thread cannot start.
        auto shot = std::make_shared<RgbImage>(std::move(image));
        try {
            // The thread writes through a reference to its entry, so entries of saving_ must keep
            // their address until the thread is joined. The names are copied because the
            // parameters end with this call.
            saving.thread = std::thread([this, &saving, shot, album, fileName] {
                PermissionResult result = saveImage(*shot, album, fileName);
                std::lock_guard lock(mutex_);
                saving.result = result;
            });
            return;
        } catch (const std::system_error&) {
            answer = std::move(saving.answer);  // no thread: saved here, below
            saving_.pop_back();
            image = std::move(*shot);
        }
    }
    PermissionResult result = saveImage(image, album, fileName);
    // On this path the callback runs before saveImageThen returns, on the caller's thread.
    if (answer) answer(result);
}

// Without waitForAll, unfinished saves are skipped and stay queued, so a later short save may be
// answered before an earlier long one.
void Gallery::deliverAnswers(bool waitForAll) {
    for (auto it = saving_.begin(); it != saving_.end();) {
        bool done;
        {
            std::lock_guard lock(mutex_);
            done = it->result.has_value();
        }
        if (!done && !waitForAll) {
            ++it;
            continue;
        }
        // A stored result means the thread is at its end, so this join is brief unless waitForAll
        // is set. After it the result can be read without the lock.
        it->thread.join();
        if (it->answer) it->answer(*it->result);
        it = saving_.erase(it);
    }
}

PermissionResult Gallery::saveImage(const RgbImage& image, std::string_view album, std::string_view fileName) {
    const auto deny = [&](const std::string& why) {
        log::warn("photo not saved to album \"{}\" as \"{}\": {}", printable(album), printable(fileName), why);
        return PermissionResult::Denied;
    };
    if (auto why = unsafeNameReason(album); !why.empty()) return deny("the album name " + why);
    if (auto why = unsafeNameReason(fileName); !why.empty()) return deny("the file name " + why);
    if (!endsWithPng(fileName) || fileName.size() == 4) return deny("only .png file names are accepted");

    std::string error;
    const auto bytes = encodePng(image, &error);
    // Empty output is the sign of failure; the reason is then in error.
    if (bytes.empty()) return deny(error);

    const std::filesystem::path dir = picturesDir_ / std::string(album);
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    // An existing folder makes create_directories return false without an error, so the error code
    // is tested instead of the return value.
    if (code) return deny("cannot create the folder " + dir.string() + ": " + code.message());

    const std::string name(fileName);
    removeStaleTempFiles(dir, name);
    // The bytes are written under a temporary name first, so the final name appears only with the
    // whole content behind it.
    const auto temp = writeTempFile(dir, name, bytes, error);
    if (!temp) return deny(error);

    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    const std::string_view extension = std::string_view(name).substr(name.size() - 4);
    for (int number = 0; number < kMaxNumberedNames; ++number) {
        // If "Shot.PNG" is taken, "Shot-1.PNG" is tried next, then "Shot-2.PNG"; the extension
        // keeps its spelling.
        const std::string candidate =
            number == 0 ? name : std::string(stem) + "-" + std::to_string(number) + std::string(extension);
        const std::filesystem::path target = dir / candidate;
        const int failure = linkNoReplace(*temp, target);
        // The temporary file is still in place after this refusal and is reused for the next
        // number.
        if (failure == EEXIST) continue;
        if (failure != 0) {
            ::unlink(temp->c_str());
            return deny("cannot name the file " + target.string() + ": " + errnoText(failure));
        }
        syncDirectory(dir);
        log::info("photo saved to {}", target.string());
        offerPhoto(target);
        // Several saves can finish on different threads; the last to get here sets the path that
        // lastSaved returns.
        std::lock_guard lock(mutex_);
        lastSaved_ = target;
        return PermissionResult::Granted;
    }
    ::unlink(temp->c_str());
    return deny("no free file name left in " + dir.string());
}

// Returns a copy made under the lock, so a save finishing later cannot change it; empty until a
// save succeeds.
std::optional<std::filesystem::path> Gallery::lastSaved() const {
    std::lock_guard lock(mutex_);
    return lastSaved_;
}

}  // namespace vel
