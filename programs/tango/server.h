// Tango's server loop around the station's devices.
#pragma once

#include <string>
#include <vector>

#include "station.h"

namespace tx390tango {

// Runs the server until it is told to end; arguments are Tango's (tango_arguments()).
// Answers the exit status.
int run_server(const std::string& program, const std::vector<std::string>& arguments,
               Station& station);

}  // namespace tx390tango
