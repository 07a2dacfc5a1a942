// Errors as values: what went wrong, and where (file, line and column when known).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zr9 {

// An entry of the text table as the core names it: its index and its English default. The
// core sits below the text table, so it carries the default along; text/default_texts.cpp
// takes the defaults of these entries from the core's headers (common/core_texts.h).
struct Table_Text {
    int index = -1;
    std::string_view english;
};

// Where the words of a message come from when it is shown: the text table in use, with the
// language the user picked. Without one, each text's English default stands.
class Text_Source {
public:
    virtual ~Text_Source() = default;
    virtual const std::string& Get_Text(int n) const = 0;
};

// The text with "%1", "%2", ... replaced by values[0], values[1], ...; a mark without a value
// stays as it is, so that a translation with a mark too many shows it instead of crashing.
std::string Fill_Text(std::string_view text, const std::vector<std::string>& values);

// The words of `text` in `texts`, or its English default when there is no table.
std::string Text_Of(const Table_Text& text, const Text_Source* texts);

// A file as the user knows it: relative to the workspace folder (PROJECTS/Demo/ParGen.xml) when
// it lies inside it, else the whole path.
std::string Shown_Name(const std::filesystem::path& file, const std::filesystem::path& workspace);

struct Error {
    Error() = default;
    Error(std::string message_, std::filesystem::path file_ = {}, int line_ = 0)
        : message(std::move(message_)), file(std::move(file_)), line(line_) {}
    // A message of the text table whose marks take `values_`; `message` holds its English.
    Error(Table_Text text_, std::vector<std::string> values_, std::filesystem::path file_ = {},
          int line_ = 0, int column_ = 0)
        : message(Fill_Text(text_.english, values_)), file(std::move(file_)), line(line_),
          column(column_), text(text_), values(std::move(values_)) {}

    std::string message;        // what went wrong, in English words for the user
    std::filesystem::path file; // the file concerned, empty when none
    int line = 0;               // 1-based line in that file, 0 when unknown
    int column = 0;             // 1-based column (in characters) in that line, 0 when unknown
    Table_Text text;            // the entry `message` was made from; index -1 when none
    std::vector<std::string> values;

    // The message alone, from `texts` when the error names an entry of the table.
    std::string Words(const Text_Source* texts = nullptr) const;
    // "FILE, line N, column C: message", "FILE, line N: message", "FILE: message" or just the
    // message, in the words of `texts` when given; FILE relative to `workspace` when given.
    std::string Describe(const Text_Source* texts = nullptr,
                         const std::filesystem::path& workspace = {}) const;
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
