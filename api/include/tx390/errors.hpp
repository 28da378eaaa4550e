// The C++ API's errors: the library's ErrorStatus codes as std::error_code, and the exceptions
// the API throws.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

/** @file
 * Errors of the C++ API: the ErrorStatus codes as an enum and an error category, and the
 * exceptions that Board and Axis throw. */

namespace tx390 {

/** The ErrorStatus codes that the library documents (tx390/axdrv_ext.h, docs/errors.md), with
 * their values. 0, no error, is an empty std::error_code. axdrv_a keeps no error status. */
enum class Errc : int {
    checksum_mismatch = 1,           ///< the chip's checksum did not match the command
    ready_lost_in_transfer = 10,     ///< the chip stopped answering ready inside a transfer
    unknown_command_opcode = 11,     ///< setQMC was given no opcode the library sends
    not_ready = 12,                  ///< the chip was not ready for a command or a read
    unknown_read_opcode = 13,        ///< getQMC was given no opcode the library reads
    select_not_ready = 50,           ///< the chip was not ready for the axis selection
    axis_not_installed = 51,         ///< the axis is not installed on this board
    command_not_found = 101,         ///< the text command is not in the command table
    value_out_of_range = 102,        ///< the text command's number does not fit 32 bits
    edge_search_canceled = 230,      ///< the edge search was canceled
    limit_before_reference = 231,    ///< the edge search hit a limit switch first
    edge_search_without_axis = 232,  ///< the edge search was given no axis
    wait_canceled = 233,             ///< a wait was ended by the cancel request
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
