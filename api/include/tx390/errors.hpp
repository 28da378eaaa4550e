// The C++ API's errors: the library's ErrorStatus codes as std::error_code, and the exceptions
// the API throws.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

#include "tx390/axdrv_errors.h"

/** @file
 * Errors of the C++ API: the ErrorStatus codes as an enum and an error category, and the
 * exceptions that Board and Axis throw. */

namespace tx390 {

/** The ErrorStatus codes that the library documents: each is the code of tx390/axdrv_errors.h's
 * axdrv_error_code of the same name (AXDRV_ERR_NOT_READY for not_ready), which says what it
 * means, as docs/errors.md does. 0, no error, is an empty std::error_code. axdrv_a keeps no
 * error status. */
enum class Errc : int {
    checksum_mismatch = AXDRV_ERR_CHECKSUM_MISMATCH,
    ready_lost_in_transfer = AXDRV_ERR_READY_LOST_IN_TRANSFER,
    unknown_command_opcode = AXDRV_ERR_UNKNOWN_COMMAND_OPCODE,
    not_ready = AXDRV_ERR_NOT_READY,
    unknown_read_opcode = AXDRV_ERR_UNKNOWN_READ_OPCODE,
    select_not_ready = AXDRV_ERR_SELECT_NOT_READY,
    axis_not_installed = AXDRV_ERR_AXIS_NOT_INSTALLED,
    command_not_found = AXDRV_ERR_COMMAND_NOT_FOUND,
    value_out_of_range = AXDRV_ERR_VALUE_OUT_OF_RANGE,
    edge_search_canceled = AXDRV_ERR_EDGE_SEARCH_CANCELED,
    limit_before_reference = AXDRV_ERR_LIMIT_BEFORE_REFERENCE,
    edge_search_without_axis = AXDRV_ERR_EDGE_SEARCH_WITHOUT_AXIS,
    wait_canceled = AXDRV_ERR_WAIT_CANCELED,
};

/** The category of the ErrorStatus codes.
 * @return the category: its name is "tx390", its message for a code the text of
 *         axdrv_error_text() ("unknown error code" for one the library never sets). */
const std::error_category& error_category() noexcept;

/** An error_code of error_category(); lets `std::error_code ec = Errc::not_ready;` work.
 * @param code the code. @return the error_code. */
std::error_code make_error_code(Errc code) noexcept;

/** A call that left a code in ErrorStatus. what() names the call and the code with its text:
 * "get_pos(1): error status 51: the axis is not installed ...". */
class Error : public std::system_error {
  public:
    /** @param code the code the call left. @param call the call, as what() names it. */
    Error(int code, const std::string& call);
};

/** A text command whose report says that it failed (axdrv_report_is_error(): an "ERROR..."
 * report, "Wait canceled", "Find Edge canceled", ...). what() is describe_failure()'s text. */
class CommandFailed : public std::runtime_error {
  public:
    /** @param line the command line as given. @param report the library's report.
     *  @param code the error status it left (0: none, or axdrv_a). @param what the message. */
    CommandFailed(std::string line, std::string report, int code, const std::string& what);
    /** @return the command line as given. */
    const std::string& line() const noexcept { return line_; }
    /** @return the library's report, "ERROR[translate]: Command not found: 1XY". */
    const std::string& report() const noexcept { return report_; }
    /** @return the error status the command left; empty when none (always in axdrv_a). */
    std::error_code code() const noexcept;

  private:
    std::string line_, report_;
    int code_;
};

/** A text command line that the library's loose reading would take for another command or
 * value than typed (see why_not_as_typed()); nothing was sent. */
class LineRefused : public std::invalid_argument {
  public:
    /** @param line the line. @param reason why_not_as_typed()'s sentence. */
    LineRefused(std::string line, const std::string& reason);
    /** @return the refused line. */
    const std::string& line() const noexcept { return line_; }

  private:
    std::string line_;
};

/** "error status 12: <its text>", as the API's messages name a code.
 * @param code the code. @return the text. */
std::string describe_error_status(int code);

}  // namespace tx390

namespace std {
/** Errc converts to std::error_code. */
template <>
struct is_error_code_enum<tx390::Errc> : true_type {};
}  // namespace std
