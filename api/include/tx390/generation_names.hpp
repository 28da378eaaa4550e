#pragma once

/** @file
 * The generations' letters as the programs and the profile list them: in their options, their
 * choices and their messages, always from kEveryGeneration. */

#include <string>
#include <string_view>
#include <vector>

#include "tx390/generations.hpp"

namespace tx390 {

/** A generation's letter as a text of its own.
 * @param facts the generation.
 * @return its letter as a one-character text ("c"). */
constexpr std::string_view letter_text(const GenerationFacts& facts) noexcept {
    return {&facts.letter, 1};
}

/** Every generation's letter.
 * @return the letters of kEveryGeneration, newest first. */
inline std::vector<std::string_view> generation_letters() {
    std::vector<std::string_view> letters;
    for (const GenerationFacts& facts : kEveryGeneration) letters.push_back(letter_text(facts));
    return letters;
}

/** Texts joined as a sentence lists them.
 * @param items the texts, in their order.
 * @return "x", "x or y", "x, y or z"; "" for none. */
inline std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t index = 0; index < items.size(); ++index) {
        if (index > 0) text += index + 1 == items.size() ? " or " : ", ";
        text += items[index];
    }
    return text;
}

}  // namespace tx390
