#pragma once
// How numbers are written: in messages as the Python package writes them (so that both say the
// same words), and in TOML text so that they read back as the same double.

#include <cstdint>
#include <string>

namespace tx390::profile_detail {

// A whole number as digits ("145"), any other as the shortest text that reads back as it, laid
// out as Python's repr lays it out ("0.5", "1e-05", "2e+16", "inf").
std::string message_number(double value);

// A TOML float that reads back as the same double: "145.0", "0.5", "1e-05".
std::string toml_float(double value);

// Half away from zero, by the formula the Python package uses too.
double round_half_away(double value);

}  // namespace tx390::profile_detail
