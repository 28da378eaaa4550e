// Tango's server loop around the station's devices.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "station.h"

namespace tx390tango {

// Runs the server until it is told to end; arguments are Tango's (tango_arguments()), the
// axes read for their change events every event_period (0: never). Answers the exit status.
int run_server(const std::string& program, const std::vector<std::string>& arguments,
               Station& station, std::chrono::milliseconds event_period);

}  // namespace tx390tango
