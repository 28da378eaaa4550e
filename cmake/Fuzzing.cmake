# The fuzzing build (TX390_FUZZ, preset fuzz): clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every object is compiled with the fuzzer's coverage instrumentation;
# only the harnesses link libFuzzer's main (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TX390_FUZZ needs clang: configure with the fuzz preset or "
                        "CC=clang CXX=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
