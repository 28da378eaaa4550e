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

}  // namespace tx390tango
