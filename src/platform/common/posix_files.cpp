#include "platform/common/posix_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrivo::posix {
namespace {

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Status write_all(int fd, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(errno_text(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    return success();
}

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    std::random_device random;
    return path.parent_path() / ("." + path.filename().string() + ".tmp-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(random()));
}

} // namespace

std::string errno_text(int error_number) {
    return os_error_text(std::strerror(error_number), error_number);
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return failure(errno_text(errno));
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(errno_text(errno));
        }
        if (n == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

Status create_directories(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        return failure(os_error_text(error.message(), error.value()));
    }
    return success();
}

Status write_file_atomically(const std::filesystem::path& path, const std::string& content) {
    const std::filesystem::path temporary = temporary_sibling(path);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return failure(errno_text(errno));
    }
    Status status = write_all(fd.get(), content);
    if (status.ok() && ::fsync(fd.get()) != 0) {
        status = failure(errno_text(errno));
    }
    if (status.ok() && ::close(fd.release()) != 0) {
        status = failure(errno_text(errno));
    }
    if (status.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) {
        status = failure(errno_text(errno));
    }
    if (!status.ok()) {
        ::unlink(temporary.c_str());
        return status;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
    return success();
}

} // namespace zentrivo::posix
