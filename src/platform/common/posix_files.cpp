#include "platform/common/posix_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/file_descriptor.h"
#include "platform/common/temporary_files.h"

namespace zentrivo::posix {
namespace {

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

// A name no other writer of the same file uses at the same moment: the process id and a counter.
std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    static std::atomic<std::uint64_t> counter{0};
    return path.parent_path() / temporary_file_name(path.filename().string(),
                                                    static_cast<std::uint64_t>(::getpid()),
                                                    counter.fetch_add(1));
}

bool process_runs(std::uint64_t process_id) {
    if (process_id == 0 || process_id > static_cast<std::uint64_t>(INT_MAX)) {
        return false; // no process has such an id (and 0 would address our own process group)
    }
    return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

// A write that was cut short (the process killed, the power gone) leaves its temporary file
// behind. Each later write of the same file removes those whose writer no longer runs; a
// temporary of a running writer, of this process, any other name and anything that is not a
// plain file are left alone.
void remove_abandoned_temporaries(const std::filesystem::path& path) {
    const std::string target = path.filename().string();
    const auto own_id = static_cast<std::uint64_t>(::getpid());
    std::error_code error;
    for (std::filesystem::directory_iterator entries(path.parent_path(), error), end;
         !error && entries != end; entries.increment(error)) {
        const std::optional<std::uint64_t> writer =
            temporary_file_writer(entries->path().filename().string(), target);
        if (!writer || *writer == own_id || process_runs(*writer)) {
            continue;
        }
        std::error_code status_error;
        if (entries->symlink_status(status_error).type() == std::filesystem::file_type::regular) {
            ::unlink(entries->path().c_str());
        }
    }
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
    remove_abandoned_temporaries(path);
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
