// The tuner's gains written into a stage profile's text in place, so that the comments, the
// layout and every other value of the file stay as the user wrote them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tx390/profile.hpp"

namespace tx390web {

// The text with the gains and registers of one axis replaced by those of `updated` (the
// profile the text reads as, with that axis's gains changed). Edits the values where the text
// has them ([axis.gains] / [axis.registers] tables, inline tables, or dotted keys), adds the
// missing ones beside them, or a table at the end of the axis. std::nullopt when the text has
// a shape this does not edit, or the edit would not read back as `updated`: the caller then
// writes the whole profile (write_profile()), losing the comments.
std::optional<std::string> edit_axis_gains(std::string_view text, const tx390::Profile& updated,
                                           int axis);

}  // namespace tx390web
