#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zentrivo {

// An operation that either succeeds or fails with one user-facing error text. The program has no
// error codes of its own: every failure carries the exact sentence the caller hands on.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status failure(std::string text) { return Status(std::move(text)); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return *error_; }

private:
    explicit Status(std::string text) : error_(std::move(text)) {}
    std::optional<std::string> error_;
};

inline Status success() {
    return Status();
}
inline Status failure(std::string text) {
    return Status::failure(std::move(text));
}

// A value or one error text.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Status failed) : state_(std::in_place_index<1>, failed.error()) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(state_); }
    Status status() const { return ok() ? success() : failure(error()); }

private:
    std::variant<T, std::string> state_;
};

// The form in which every operating-system failure reaches the user:
// "<system description> (os error <code>)".
inline std::string os_error_text(const std::string& description, std::int64_t code) {
    return description + " (os error " + std::to_string(code) + ")";
}

} // namespace zentrivo
