/*
 * Reads, writes, moves and locks files at paths where something other than a plain file may stand.
 * Apart from readFile, which follows links, the functions act on what stands at the path itself.
 * readOwnFile and FolderLock open first and then judge the descriptor with fstat, and kindOfMode
 * words the finding for their messages. A descriptor from createFresh belongs to the caller, while
 * readOwnFile closes its own and FolderLock keeps one open for as long as it holds the lock.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace fs = std::filesystem;

namespace {
std::string kindOfMode(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISREG(mode)) return "a regular file";
    return "not a regular file";
}
}  // namespace

std::optional<std::string> readFile(const fs::path& file) {
    std::error_code ec;
    // The error_code form turns a failed lookup into false instead of an exception. A folder or
    // FIFO is turned down here, before the stream would try to open it.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    // An empty file sets the fail bit on buffer, not on in, so it still comes back as an empty
    // text.
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

std::string kindOfFile(const fs::path& file) {
    struct stat st {};
    // A failed lookup of whatever cause, a folder without search permission included, also reads
    // as "nothing".
    if (::lstat(file.c_str(), &st) != 0) return "nothing";
    return kindOfMode(st.st_mode);
}

OwnFile readOwnFile(const fs::path& file, uintmax_t limit) {
    OwnFile out;
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, and
    // O_NOFOLLOW makes a link in the last place fail the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved before lstat below, which may overwrite errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return out;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            out.status = OwnFile::NotRegular;
            out.why = kindOfMode(st.st_mode);
        } else {
            out.status = OwnFile::Failed;
            out.why = std::strerror(err);
        }
        return out;
    }
    struct stat st {};
    // A FIFO opens without error under O_NONBLOCK, so the kind is checked here, on the descriptor:
    // the path could name something else by now. Should fstat fail, st is still zero and the text
    // is "not a regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A folder there is left alone: it can neither hold the start nor lead elsewhere.
        out.status = S_ISDIR(st.st_mode) ? OwnFile::Failed : OwnFile::NotRegular;
        out.why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kindOfMode(st.st_mode);
        ::close(fd);
        return out;
    }
    const std::string tooLarge = "larger than the limit of " + std::to_string(limit) + " bytes";
    if (static_cast<uintmax_t>(st.st_size) > limit) {
        out.status = OwnFile::TooLarge;
        out.why = tooLarge;
        ::close(fd);
        return out;
    }
    // The size may change while it is read: the limit holds for what is read, not what was said.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.status = OwnFile::Failed;
            out.why = std::strerror(errno);
            out.text.clear();
            break;
        }
        if (n == 0) {
            out.status = OwnFile::Read;
            break;
        }
        // The limit is inclusive: with a limit of 10, ten bytes pass and an eleventh gives
        // TooLarge. The text is cleared so that no partial content goes out.
        if (out.text.size() + static_cast<size_t>(n) > limit) {
            out.status = OwnFile::TooLarge;
            out.why = tooLarge;
            out.text.clear();
            break;
        }
        out.text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<fs::path> setAside(const fs::path& file, const std::string& suffix, std::string& why) {
    for (int n = 0; n < 1000; ++n) {
        fs::path to = file;
        to += n == 0 ? suffix : suffix + "." + std::to_string(n);
        // The check for a free name and the move are one step, so nothing can take the name in
        // between.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
        if (errno == EEXIST) continue;
        if (errno != EINVAL) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        // A file system without the no-replace rename: a second name, then the old one goes.
        if (::link(file.c_str(), to.c_str()) == 0) {
            ::unlink(file.c_str());
            return to;
        }
        if (errno == EEXIST) continue;
        why = std::strerror(errno);
        return std::nullopt;
    }
    why = "every name for a copy is taken";
    return std::nullopt;
}

int createFresh(const fs::path& file, int flags, unsigned mode) {
    struct stat st {};
    // The result of unlink is not looked at: if something still stands there, a folder included,
    // O_EXCL makes the open fail.
    if (::lstat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(file.c_str());
    return ::open(file.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

size_t writeAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is given here for the caller to report.
            if (n == 0) errno = EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

FolderLock::FolderLock(const fs::path& folder) : file_(folder / kFileName) {
    // What a planted link or FIFO stands for is nobody's lock: it goes, its target stays untouched.
    struct stat st {};
    if (::lstat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) ::unlink(file_.c_str());
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // A folder the player cannot write to may still hold the file: a lock needs no writing.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        why_ = std::strerror(errno);
        return;
    }
    // Checked again on the descriptor, since the path may have changed after the lstat above.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = kindOfMode(st.st_mode) + " stands there";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // flock belongs to this one opening of the file, so a second FolderLock on the folder gets
    // Busy even within the same process.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        status_ = errno == EWOULDBLOCK ? Busy : Unavailable;
        why_ = std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    status_ = Held;
}

FolderLock::~FolderLock() {
    // Closing lets the lock go. The file stays, because removing it would let two processes lock
    // different files under one name.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
