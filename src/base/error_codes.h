// The ErrorStatus codes by name: the public axdrv_error_code, one list for the library, its
// documentation and the C++ API. ErrorStatus and the chip gate's fields hold them as bytes.
#pragma once

#include <cstdint>

#include "tx390/axdrv_errors.h"

namespace tx390 {

// A code as a byte field stored it; every value stored there came from the enum.
constexpr axdrv_error_code stored_error_code(uint8_t field) {
    return static_cast<axdrv_error_code>(field);
}

}  // namespace tx390
