#include "platform/posix/posix_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/temporary_files.h"
#include "platform/posix/file_descriptor.h"

namespace zentrivo::posix {
namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

Status status_of(const std::error_code& error) {
    return error ? failure(os_error_text(error.message(), error.value())) : success();
}

std::error_code write_all(int fd, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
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
    return status_of(create_directories_error(path));
}

Status write_file_atomically(const std::filesystem::path& path, const std::string& content) {
    return status_of(write_file_atomically_error(path, content));
}

std::error_code create_directories_error(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error;
}

std::error_code write_file_atomically_error(const std::filesystem::path& path,
                                            const std::string& content) {
    remove_abandoned_temporaries(path);
    const std::filesystem::path temporary = temporary_sibling(path);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return last_error();
    }
    std::error_code error = write_all(fd.get(), content);
    if (!error && ::fsync(fd.get()) != 0) {
        error = last_error();
    }
    if (!error && ::close(fd.release()) != 0) {
        error = last_error();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = last_error();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
    return {};
}

} // namespace zentrivo::posix
