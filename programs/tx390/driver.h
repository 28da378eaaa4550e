// The driver library of one generation, loaded at run time, with its exports as function
// pointers. tx390 is one program for every generation, so it links none of them.
#pragma once

#include <string>

#include "tx390/axdrv.h"

namespace tx390cli {

// Function types taken from the public header's declarations (axdrv_c's, the fullest); the
// older generations' exports of the same names have the same types. StatusBoard is
// get_BoardStatus under its older name.
struct Exports {
    decltype(&::translate) translate = nullptr;
    decltype(&::Set_BaseAddress) set_base_address = nullptr;
    decltype(&::Board_Installed) board_installed = nullptr;
    decltype(&::get_BoardStatus) board_status = nullptr;
    decltype(&::get_ErrorStatus) error_status = nullptr;  // absent in axdrv_a
    decltype(&::getQMC) get_qmc = nullptr;
    decltype(&::setQMC) set_qmc = nullptr;
    decltype(&::get_pos) get_pos = nullptr;
    decltype(&::get_PosErr) get_pos_err = nullptr;
    decltype(&::get_stat) get_stat = nullptr;
    decltype(&::moving) moving = nullptr;
    // The vector moves: axdrv_c's take an acceleration, axdrv_b's do not, axdrv_a's work on
    // axes 1 and 2 with the velocity first.
    void(AXDRV_CALL* vector_c)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* vector_r_c)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* vector_b)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* vector_r_b)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* vector_a)(int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* vector_r_a)(int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* cancel)(void) = nullptr;  // Linux only: axdrv_cancel
};

class Driver {
  public:
    // generation: 'c', 'b' or 'a'. Throws std::runtime_error with the loader's reasons when the
    // library cannot be loaded or lacks an export every generation has.
    explicit Driver(char generation);
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    char generation() const { return generation_; }
    // 3, 2 or 1, as AXDRV_GENERATION counts.
    int generation_number() const;
    const std::string& path() const { return path_; }
    const Exports& x() const { return exports_; }
    bool has_error_status() const { return exports_.error_status != nullptr; }
    int error_status() const { return has_error_status() ? exports_.error_status() : 0; }

    // Raises the library's cancel request. Safe in a signal handler (Linux: the export, which
    // stores to a lock-free flag) and in a console control handler (Windows: the named event).
    void cancel() const;

    // axdrv_b's moving answers 1 at rest, the others 1 in motion.
    bool in_motion(int axis) const;

  private:
    char generation_;
    std::string path_;
    void* handle_ = nullptr;
    Exports exports_;
};

// The directory of the running program, with a trailing separator ("" when unknown).
std::string program_directory();

}  // namespace tx390cli
