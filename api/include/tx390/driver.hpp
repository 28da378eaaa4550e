// One generation of the driver library, loaded at run time or linked into the program, with
// the exports the API calls as function pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tx390/axdrv.h"

/** @file
 * Driver: one generation of the driver library, loaded at run time or the one the program
 * links, with its exports as function pointers. */

namespace tx390 {

/** A generation of the driver library, by its letter. */
enum class Generation : char {
    c = 'c',  ///< axdrv_c, the newest and fullest
    b = 'b',  ///< axdrv_b
    a = 'a',  ///< axdrv_a, the oldest: no error status, no velocity measurement
};

/** The generation of a letter. @param letter 'c', 'b' or 'a'.
 * @return the generation; std::nullopt for any other letter. */
std::optional<Generation> generation_of(char letter) noexcept;

/** What some generations lack; Driver::has() tells. */
enum class Capability {
    error_status,          ///< get_ErrorStatus (not in axdrv_a)
    velocity_measurement,  ///< get_v (not in axdrv_a)
    reference_input,       ///< get_RefSignal (not in axdrv_a)
};

/** The exports the API calls, as pointers of the public header's types (axdrv_c's, the
 * fullest; the older generations' exports of the same names have the same types). A pointer is
 * null where the generation lacks the export. StatusBoard is get_BoardStatus under its older
 * name. */
struct Exports {
    decltype(&::translate) translate = nullptr;               ///< translate
    decltype(&::execute) execute = nullptr;                   ///< execute
    decltype(&::Set_BaseAddress) set_base_address = nullptr;  ///< Set_BaseAddress
    decltype(&::Board_Installed) board_installed = nullptr;   ///< Board_Installed
    decltype(&::get_BoardStatus) board_status = nullptr;      ///< get_BoardStatus, StatusBoard
    int32_t(AXDRV_CALL* error_status)(void) = nullptr;        ///< get_ErrorStatus; not in a
    decltype(&::getQMC) get_qmc = nullptr;                    ///< getQMC
    decltype(&::setQMC) set_qmc = nullptr;                    ///< setQMC
    decltype(&::get_pos) get_pos = nullptr;                   ///< get_pos
    decltype(&::get_PosErr) get_pos_err = nullptr;            ///< get_PosErr
    decltype(&::get_stat) get_stat = nullptr;                 ///< get_stat
    decltype(&::moving) moving = nullptr;                     ///< moving
    decltype(&::MoveA) move_a = nullptr;                      ///< MoveA
    decltype(&::MoveR) move_r = nullptr;                      ///< MoveR
    int32_t(AXDRV_CALL* get_v)(int32_t) = nullptr;            ///< get_v; not in axdrv_a
    int32_t(AXDRV_CALL* get_ref_signal)(int32_t) = nullptr;   ///< get_RefSignal; not in a
    /** axdrv_c's VectorA (axes, targets, velocity, acceleration) */
    void(AXDRV_CALL* vector_c)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    /** axdrv_c's VectorR */
    void(AXDRV_CALL* vector_r_c)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    /** axdrv_b's VectorA (axes, targets, velocity) */
    void(AXDRV_CALL* vector_b)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    /** axdrv_b's VectorR */
    void(AXDRV_CALL* vector_r_b)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    /** axdrv_a's VectorA_12 (velocity, targets of axes 1 and 2) */
    void(AXDRV_CALL* vector_a)(int32_t, int32_t, int32_t) = nullptr;
    /** axdrv_a's VectorR_12 */
    void(AXDRV_CALL* vector_r_a)(int32_t, int32_t, int32_t) = nullptr;
    void(AXDRV_CALL* cancel)(void) = nullptr;  ///< Linux only: axdrv_cancel
};

/** One generation of the driver library. Shared by the Boards made on it. A loaded library
 * stays loaded for the rest of the process (its load-time step, bus trace and cancel event are
 * the process's), so a second load of a generation finds it as the first left it. */
class Driver {
  public:
    /** Loads `axdrv_<g>`: on Linux `libaxdrv_<g>.so.1`, then `libaxdrv_<g>.so`, from `directory`
     * when given, else from the lib directory beside the program's bin directory (the build tree's
     * `out/<preset>/lib`, an installed tree's libdir), then through the loader's search; on
     * Windows `axdrv_<g>.dll` from `directory` or beside the program, then the DLL search.
     * @param generation the generation.
     * @param directory  where to look first; empty: beside the program.
     * @return the loaded library.
     * @throw std::runtime_error with every place tried and why it failed, or naming an export
     *        that every generation has and the library lacks. */
    static std::shared_ptr<Driver> load(Generation generation, const std::string& directory = {});
    /** A driver of exports the program took itself (see tx390/linked_driver.hpp).
     * @param generation the generation the exports belong to.
     * @param exports    its exports; those every generation has must be set.
     * @param origin     what path() answers ("linked").
     * @return the driver. @throw std::invalid_argument when a required export is null. */
    static std::shared_ptr<Driver> of_exports(Generation generation, const Exports& exports,
                                              std::string origin);
    ~Driver();  ///< leaves the library loaded
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    /** @return the generation. */
    Generation generation() const noexcept { return generation_; }
    /** @return 'c', 'b' or 'a'. */
    char letter() const noexcept { return static_cast<char>(generation_); }
    /** @return 3, 2 or 1, as AXDRV_GENERATION counts. */
    int number() const noexcept;
    /** @return the file the library was loaded from, or the origin given to of_exports(). */
    const std::string& path() const noexcept { return path_; }
    /** @return the exports; a lacking one is null. */
    const Exports& exports() const noexcept { return exports_; }
    /** @param capability what to ask for. @return whether this generation has it. */
    bool has(Capability capability) const noexcept;
    /** @return ErrorStatus; std::nullopt in axdrv_a, which keeps none. */
    std::optional<int> error_status() const {
        // Inline: the board reads it after nearly every call.
        if (exports_.error_status == nullptr) return std::nullopt;
        return exports_.error_status();
    }

    /** Raises the library's cancel request (tx390/axdrv_ext.h): it ends every wait and edge
     * search running in the process. Safe in a signal handler (Linux: the export, which stores
     * to a lock-free flag) and in a console control handler (Windows: the named event). */
    void cancel() const noexcept;

    /** Whether an axis is in motion, in the same sense for every generation (axdrv_b's moving
     * answers 1 at rest). @param axis the axis. @return true in motion. */
    bool in_motion(int axis) const;

  private:
    Driver(Generation generation, std::string path, const Exports& exports);

    Generation generation_;
    std::string path_;
    Exports exports_;
#ifdef _WIN32
    char cancel_event_[64] = {};  // the named event that the DLL created when it loaded
#endif
};

/** The directory of the running program, with a trailing separator ("" when unknown).
 * @return the directory. */
std::string program_directory();

}  // namespace tx390
