// The chip settings of a board's axes as a stage profile: saved from the chip, loaded into it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx390/board.hpp"
#include "tx390/profile.hpp"

/** @file
 * Settings backup and restore: read_settings() reads every chip setting of chip_settings()
 * that the chip can read back into a Profile (write_profile() makes the file), and
 * settings_changes() with load_settings() show and write what a profile would change. A
 * setting the chip cannot read back (an empty ChipSetting::read) cannot be shown as changed
 * nor verified: read_settings() keeps the board profile's value of it, and settings_changes()
 * lists it as sent unread. */

namespace tx390 {

/** The settings read from a board. */
struct SavedSettings {
    /** The profile: the board's own profile (names, units, limits and the settings the chip
     * cannot read back kept) with what the chip holds; without one, every driven axis in
     * counts, named "axis<N>", with the widest limits the chip takes. */
    Profile profile;
    /** Settings that were read but cannot stand in the profile ("axis x (1): velocity 0 mm/s
     * is not above 0: not saved"). */
    std::vector<std::string> not_saved;
};

/** One setting that loading a profile sends. */
struct SettingChange {
    std::string axis;                      ///< the axis's label, "x (1)"
    std::string key;                       ///< the profile's key, "velocity", "gains.p"
    std::optional<std::string> old_value;  ///< what the chip holds; std::nullopt: cannot be read
    std::string new_value;                 ///< what the profile gives, as the chip takes it
    std::string line;                      ///< the text command that sets it, "1SV40000"
};

/** A profile of every axis the board drives, in counts: named "axis<N>", unit "counts", one
 * count per unit, with the widest limits and maxima the chip takes, so that its checks refuse
 * only what no count holds. For a program that serves a board without a profile in the same
 * shape as one with. @param board the board. @return the profile. */
Profile counts_profile(const Board& board);

/** Reads every readable chip setting of the board's axes (the board's profile's axes, or every
 * driven one). @param board the board. @return the profile and what could not be kept.
 * @throw Error, CommandFailed when a read fails. */
SavedSettings read_settings(const Board& board);

/** What loading the profile's settings would send: each readable setting it gives whose value
 * differs from the chip's, and each it gives that the chip cannot read back (always sent).
 * Reads only. @param board the board. @param profile the profile to load.
 * @return the changes, axis by axis in the order of chip_settings().
 * @throw LimitError for a value the profile's limits refuse; Error when a read fails. */
std::vector<SettingChange> settings_changes(const Board& board, const Profile& profile);

/** Sends the changes, in order. @param board the board. @param changes the changes.
 * @throw CommandFailed, Error for the first that fails. */
void load_settings(const Board& board, const std::vector<SettingChange>& changes);

}  // namespace tx390
