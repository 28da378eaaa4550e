// The tools' strictness about text command lines.
#pragma once

#include <string>
#include <string_view>

/** @file
 * The tools' strictness about text command lines (Board::command()). The library reads a line
 * loosely: it trims the ends, keeps 16 characters, skips every character outside the language,
 * joins all letters into one mnemonic and all digits after the axis digit into one number, and
 * negates it for a '-' anywhere. A line that this reading would turn into another command or
 * value than the one typed is refused before it reaches the library. */

namespace tx390 {

/** Why the library would read the line as something else than typed.
 * @param line the line.
 * @return one sentence for a failure message; empty when the library reads the line as typed.
 *         Lines the library reads as typed but refuses itself (an unknown mnemonic, axis 5 to
 *         9, a number out of range) pass: its report says what is wrong. */
std::string why_not_as_typed(std::string_view line);

/** The text for a message of one line. @param text the text.
 * @return the text with every byte outside printable ASCII written as \\xNN. */
std::string printable(std::string_view text);

}  // namespace tx390
