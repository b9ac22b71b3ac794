#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace zentrivo {

// A piece of work another thread hands to the main thread without allocating: a plain function
// and a small value it is called with, copied by bytes. The hook thread posts these, since a
// closure in a growing queue would allocate on a key press.
class MainThreadRequest {
public:
    static constexpr std::size_t VALUE_CAPACITY = 16;

    template <class Value>
    static MainThreadRequest make(void (*run)(const Value&),
                                  const std::type_identity_t<Value>& value) noexcept {
        static_assert(std::is_trivially_copyable_v<Value>,
                      "a request's value is copied by bytes across threads");
        static_assert(sizeof(Value) <= VALUE_CAPACITY &&
                          alignof(Value) <= alignof(std::max_align_t),
                      "a request's value must fit its fixed room");
        MainThreadRequest request;
        request.run_ = reinterpret_cast<void (*)()>(run);
        request.call_ = [](void (*erased)(), const void* bytes) {
            // The bytes were copied from a live value of a trivially copyable type, which makes
            // them that value.
            reinterpret_cast<void (*)(const Value&)>(erased)(
                *std::launder(static_cast<const Value*>(bytes)));
        };
        std::memcpy(request.value_.data(), &value, sizeof value);
        return request;
    }

    // On the main thread.
    void run() const {
        if (call_ != nullptr) {
            call_(run_, value_.data());
        }
    }

private:
    void (*run_)() = nullptr;
    void (*call_)(void (*)(), const void*) = nullptr;
    alignas(std::max_align_t) std::array<std::byte, VALUE_CAPACITY> value_{};
};

} // namespace zentrivo
