#include "platform/windows/win32_file_system.h"

#include <atomic>
#include <limits>

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/common/temporary_files.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

struct CoTaskMemoryTraits {
    using Handle = wchar_t*;
    static Handle empty() { return nullptr; }
    static void close(Handle memory) { CoTaskMemFree(memory); }
};

Status last_error_failure() {
    return failure(last_os_error_description());
}

Status write_all(HANDLE file, const std::string& content) {
    std::size_t written_total = 0;
    while (written_total < content.size()) {
        const std::size_t remaining = content.size() - written_total;
        const auto chunk = static_cast<DWORD>(remaining < std::numeric_limits<DWORD>::max()
                                                  ? remaining
                                                  : std::numeric_limits<DWORD>::max());
        DWORD written = 0;
        if (!WriteFile(file, content.data() + written_total, chunk, &written, nullptr)) {
            return last_error_failure();
        }
        written_total += written;
    }
    return success();
}

// A name no other writer of the same file uses at the same moment: the process id and a counter.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    return target.parent_path() /
           to_utf16(temporary_file_name(to_utf8(target.filename().wstring()), GetCurrentProcessId(),
                                        counter.fetch_add(1)));
}

bool process_runs(std::uint64_t process_id) {
    if (process_id > std::numeric_limits<DWORD>::max()) {
        return false;
    }
    UniqueKernelHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id)));
    if (!process) {
        // Only a process that exists can refuse us.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD exit_code = 0;
    return GetExitCodeProcess(process.get(), &exit_code) && exit_code == STILL_ACTIVE;
}

// The writer of a temporary file of `target_name`, in the current form or the one earlier
// builds used; nullopt for any other name.
std::optional<std::uint64_t> writer_of(const std::string& file_name,
                                       const std::string& target_name) {
    if (auto writer = temporary_file_writer(file_name, target_name)) {
        return writer;
    }
    return earlier_windows_temporary_file_writer(file_name, target_name);
}

// A write that was cut short (the process killed, the power gone) leaves its temporary file
// behind. Each later write of the same file removes those whose writer no longer runs, including
// those of earlier builds; a temporary of a running writer, of this process, any other name and
// anything that is not a plain file are left alone.
void remove_abandoned_temporaries(const std::filesystem::path& target) {
    const std::string target_name = to_utf8(target.filename().wstring());
    std::error_code error;
    for (std::filesystem::directory_iterator entries(target.parent_path(), error), end;
         !error && entries != end; entries.increment(error)) {
        const std::optional<std::uint64_t> writer =
            writer_of(to_utf8(entries->path().filename().wstring()), target_name);
        if (!writer || *writer == GetCurrentProcessId() || process_runs(*writer)) {
            continue;
        }
        const DWORD attributes = GetFileAttributesW(entries->path().c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            DeleteFileW(entries->path().c_str());
        }
    }
}

Status write_temporary(const std::filesystem::path& temporary, const std::string& content) {
    UniqueFileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return last_error_failure();
    }
    if (Status written = write_all(file.get(), content); !written) {
        return written;
    }
    // The data must be on the disk before the rename makes it the file, or a crash right after
    // the rename could leave an empty file behind the new name.
    if (!FlushFileBuffers(file.get())) {
        return last_error_failure();
    }
    return success();
}

} // namespace

Result<std::filesystem::path> Win32FileSystem::roaming_app_data() {
    UniqueHandle<CoTaskMemoryTraits> folder;
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, folder.receive());
    if (FAILED(result)) {
        return failure(os_error_description(static_cast<std::uint32_t>(result)));
    }
    return std::filesystem::path(folder.get());
}

Result<std::string> Win32FileSystem::read_file(const std::filesystem::path& path) {
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return last_error_failure();
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
            return last_error_failure();
        }
        if (read == 0) {
            return content;
        }
        content.append(buffer, read);
    }
}

Status Win32FileSystem::create_directories(const std::filesystem::path& path) {
    std::filesystem::path partial;
    for (const auto& part : path) {
        partial /= part;
        if (!partial.has_relative_path() || part == L"." || part == L"..") {
            continue; // the root ("C:\", "\\server\share\") and dot parts exist by definition
        }
        if (CreateDirectoryW(partial.c_str(), nullptr)) {
            continue;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            return failure(os_error_description(error));
        }
        const DWORD attributes = GetFileAttributesW(partial.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return failure(os_error_description(ERROR_ALREADY_EXISTS));
        }
    }
    return success();
}

Status Win32FileSystem::write_file_atomically(const std::filesystem::path& path,
                                              const std::string& content) {
    remove_abandoned_temporaries(path);
    const std::filesystem::path temporary = temporary_sibling(path);
    Status status = write_temporary(temporary, content);
    if (status && !MoveFileExW(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        status = last_error_failure();
    }
    if (!status) {
        DeleteFileW(temporary.c_str());
    }
    return status;
}

} // namespace zentrivo::windows
