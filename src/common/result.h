// Errors as values: what went wrong, and where (file and line when known).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zr9 {

struct Error {
    Error() = default;
    Error(std::string message_, std::filesystem::path file_ = {}, int line_ = 0)
        : message(std::move(message_)), file(std::move(file_)), line(line_) {}

    std::string message;        // what went wrong, in words for the user
    std::filesystem::path file; // the file concerned, empty when none
    int line = 0;               // 1-based line in that file, 0 when unknown

    // "FILE, line N: message", "FILE: message" or just the message.
    std::string Describe() const;
};

// Success, or the error that stopped the operation.
class Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// A value, or the error that kept it from being produced.
template <typename T> class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(state_); }
    Status status() const { return ok() ? Status() : Status(error()); }

private:
    std::variant<T, Error> state_;
};

} // namespace zr9
