// The generation being built: its traits, picked by AXDRV_GEN from the generations the build
// lists (cmake/Generations.cmake; each one's value in src/generations/<g>.h). The same modules are
// compiled once per generation; code reads kTraits with `if constexpr`.
#pragma once

#ifndef AXDRV_GEN
#error "AXDRV_GEN must be defined by the build (3 = axdrv_c, 2 = axdrv_b, 1 = axdrv_a)"
#endif

#include "generation_list.h"
#include "generations/traits.h"

namespace tx390 {

enum class Generation { A = 1, B = 2, C = 3 };
inline constexpr Generation kGeneration = static_cast<Generation>(AXDRV_GEN);

consteval const GenerationTraits& traits_of(int number) {
    for (const GenerationTraits* t : kAllGenerations) {
        if (t->number == number) return *t;
    }
    throw "AXDRV_GEN names no generation of cmake/Generations.cmake";
}

inline constexpr const GenerationTraits& kTraits = traits_of(AXDRV_GEN);

}  // namespace tx390
