/*
 * Ties the library's numeric error codes to std::error_code and builds the exception texts, with
 * axdrv_error_text supplying the wording.
 */
#include "tx390/errors.hpp"

#include "tx390/axdrv_ext.h"

namespace tx390 {
namespace {

class Category final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tx390"; }
    std::string message(int code) const override { return axdrv_error_text(code); }
};

}  // namespace

const std::error_category& error_category() noexcept {
    // Error categories compare by address, so every code must refer to this one instance.
    static const Category category;
    return category;
}

std::error_code make_error_code(Errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

std::string describe_error_status(int code) {
    return "error status " + std::to_string(code) + ": " + axdrv_error_text(code);
}

// std::system_error adds the category's message to this text, so it is not written here.
Error::Error(int code, const std::string& call)
    : std::system_error(code, error_category(), call + ": error status " + std::to_string(code)) {}

CommandFailed::CommandFailed(std::string line, std::string report, int code,
                             const std::string& what)
    : std::runtime_error(what), line_(std::move(line)), report_(std::move(report)), code_(code) {}

// Code 0 gives an empty error_code, which tests false.
std::error_code CommandFailed::code() const noexcept {
    if (code_ == 0) return {};
    return {code_, error_category()};
}

LineRefused::LineRefused(std::string line, const std::string& reason)
    : std::invalid_argument(line + ": not sent: " + reason), line_(std::move(line)) {}

}  // namespace tx390
