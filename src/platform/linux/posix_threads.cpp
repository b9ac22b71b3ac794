/*
 * Runs a body on a detached thread that names itself first, and turns a failed thread creation
 * into a failure status instead of an exception.
 */
#include "platform/linux/posix_threads.h"

#include <pthread.h>
#include <system_error>
#include <thread>

namespace zentrivo::linux_desktop {

std::string kernel_thread_name(const std::string& name) {
    return name.substr(0, 15);
}

Status PosixThreads::start_detached(const std::string& name, std::function<void()> body) {
    try {
        std::thread thread([thread_name = kernel_thread_name(name), body = std::move(body)] {
            // pthread_setname_np refuses a longer name outright and sets nothing, hence the cut
            // beforehand.
            pthread_setname_np(pthread_self(), thread_name.c_str());
            body();
        });
        thread.detach();
        return success();
    } catch (const std::system_error& error) {
        return failure(os_error_text(error.code().message(), error.code().value()));
    }
}

} // namespace zentrivo::linux_desktop
