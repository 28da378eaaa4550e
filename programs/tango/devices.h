// The two device classes: TX390Axis (one device per axis, in the shape of a motor) and
// TX390Board (the board itself, and its text language when allowed).
#pragma once

#include "station.h"
#include "tango_glue.h"

namespace tx390tango {

// The station the devices serve; set before Tango makes the classes.
void serve(Station& station);
Tango::DeviceClass* make_axis_class();
Tango::DeviceClass* make_board_class();
// The thread that reads the axes every period and pushes their change events: started once the
// server is set up (a period of 0: never), stopped before it ends (SIGINT and SIGTERM stop it
// too).
void start_events(std::chrono::milliseconds period);
void stop_events();

}  // namespace tx390tango
