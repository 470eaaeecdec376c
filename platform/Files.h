#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole of a regular file, or nullopt when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);

// A file of the game's own in the data folder, read without following a link and without waiting
// on a FIFO: anything but a regular file of at most `limit` bytes is refused, and `why` says what
// stands there ("a symbolic link", "a FIFO", "larger than the limit of N bytes"). A folder there
// is Failed, as a file that cannot be read.
struct OwnFile {
    enum Status { Read, Missing, NotRegular, TooLarge, Failed };
    Status status = Missing;
    std::string text;
    std::string why;
};
OwnFile readOwnFile(const std::filesystem::path& file, uintmax_t limit);

// What stands at a path, told as a person would: "a symbolic link", "a FIFO", "a folder"...
std::string kindOfFile(const std::filesystem::path& file);

// Moves whatever stands at `file` (a link itself, never its target) to the first free name of
// "<file><suffix>", "<file><suffix>.1" ... ".999"; nothing there is ever replaced. Returns the
// new path, or nullopt with the reason.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file, const std::string& suffix,
                                              std::string& why);

// Opens `file` for writing as a fresh file: whatever is not a folder there (a planted link, a FIFO,
// a stale file) is removed first, and the open is exclusive, so no write follows a link. -1 with
// errno on failure.
int createFresh(const std::filesystem::path& file, int flags, unsigned mode);

// Writes the whole text, going on after interruptions; what was written (less on a failure,
// with errno set).
size_t writeAll(int fd, std::string_view text);

// Held while a player runs on a data folder: an advisory lock on a file in it, which the system
// lets go when the process ends however it ends.
class FolderLock {
public:
    enum Status { Held, Busy, Unavailable };
    // Takes the lock on folder/"player.lock" without waiting.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Status status() const { return status_; }
    const std::filesystem::path& file() const { return file_; }
    // Why the lock is Unavailable.
    const std::string& why() const { return why_; }

    static constexpr const char* kFileName = "player.lock";

private:
    std::filesystem::path file_;
    int fd_ = -1;
    Status status_ = Unavailable;
    std::string why_;
};

}  // namespace platform
