# The generations of the library, newest first: each one's name (axdrv_<g>), its number (the
# sources' AXDRV_GEN and the header's AXDRV_GENERATION) and the sources of its own under src/
# beside the shared ones. What else it is lies in its traits, src/generations/<g>.h; its exports
# in src/exports/axdrv_<g>.exports. Every list of generations in the build reads
# TX390_GENERATIONS.
#
#   tx390_generation(<g> <number> <its own sources...>)
set(TX390_GENERATIONS)
macro(tx390_generation gen number)
    list(APPEND TX390_GENERATIONS ${gen})
    set(TX390_GENERATION_${gen} ${number})
    set(TX390_SOURCES_${gen} ${ARGN})
endmacro()

tx390_generation(c 3 board/presets.cpp motion/tuning.cpp motion/vector_c.cpp)
tx390_generation(b 2 motion/vector_b.cpp)
tx390_generation(a 1 motion/vector_12.cpp exports/description_a.cpp)

# The same list for the sources: generation_list.h (beside the generated public headers, not
# installed) includes every generation's traits, so that src/base/generation.h picks one by AXDRV_GEN
# and the reference generator prints them all.
set(includes "")
set(values "")
foreach(gen IN LISTS TX390_GENERATIONS)
    string(APPEND includes "#include \"generations/${gen}.h\"\n")
    list(APPEND values "&generations::${gen}")
endforeach()
list(JOIN values ", " values)
file(CONFIGURE OUTPUT ${TX390_GENERATED_INCLUDE_DIR}/generation_list.h CONTENT
"// The generations as cmake/Generations.cmake lists them. Written by the build; do not edit.
#pragma once

${includes}
namespace tx390 {
inline constexpr const GenerationTraits* kAllGenerations[] = {${values}};
}  // namespace tx390
" @ONLY)
unset(includes)
unset(values)
