// The Driver of the generation the program links (AXDRV_GENERATION, set by the pkg-config
// file and the CMake target of the library linked).
#pragma once

#include "tx390/axdrv.h"
#include "tx390/axdrv_ext.h"
#include "tx390/driver.hpp"

/** @file
 * linked_driver(): the Driver of the generation the program links, in place of one loaded at
 * run time. Include it in one file of a program linked against axdrv_c, axdrv_b or axdrv_a
 * (AXDRV_GENERATION chooses the header's declarations, as for tx390/axdrv.h). */

namespace tx390 {

/** The exports of the library the program links, as a Driver.
 * @return the driver; its path() is "linked". */
inline std::shared_ptr<Driver> linked_driver() {
    Exports e;
    e.translate = &::translate;
    e.execute = &::execute;
    e.set_base_address = &::Set_BaseAddress;
    e.board_installed = &::Board_Installed;
    e.get_qmc = &::getQMC;
    e.set_qmc = &::setQMC;
    e.get_pos = &::get_pos;
    e.get_pos_err = &::get_PosErr;
    e.get_stat = &::get_stat;
    e.moving = &::moving;
    e.move_a = &::MoveA;
    e.move_r = &::MoveR;
#if AXDRV_GENERATION == 3
    e.board_status = &::get_BoardStatus;
    e.vector_c = &::VectorA;
    e.vector_r_c = &::VectorR;
#else
    e.board_status = &::StatusBoard;
#endif
#if AXDRV_GENERATION >= 2
    e.error_status = &::get_ErrorStatus;
    e.get_v = &::get_v;
    e.get_ref_signal = &::get_RefSignal;
#endif
#if AXDRV_GENERATION == 2
    e.vector_b = &::VectorA;
    e.vector_r_b = &::VectorR;
#elif AXDRV_GENERATION == 1
    e.vector_a = &::VectorA_12;
    e.vector_r_a = &::VectorR_12;
#endif
#ifndef _WIN32
    e.cancel = &::axdrv_cancel;
#endif
    constexpr Generation generation = AXDRV_GENERATION == 3   ? Generation::c
                                      : AXDRV_GENERATION == 2 ? Generation::b
                                                              : Generation::a;
    return Driver::of_exports(generation, e, "linked");
}

}  // namespace tx390
