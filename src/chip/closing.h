// The closing commands that end a sequence of settings: the update of the selected axis, and of
// every axis.
#pragma once

#include "port/protocol.h"

namespace tx390 {

inline void close_single_axis() {
    set_qmc(kUpdateAxis, 0);
}
inline void close_all_axes() {
    set_qmc(kUpdateAxes, 15);
}

}  // namespace tx390
