# The scope's capture and the tuner's figures against fixtures, the tuner's steps and gains on
# the simulated board in fast mode, and the gains written into a profile's text: their modules
# are plain C++, built here without the server.
include(${PROJECT_SOURCE_DIR}/cmake/Testing.cmake)
set(scope_tuner_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(web_scope_tuner_tests
    ${scope_tuner_dir}/scope_capture_test.cpp ${scope_tuner_dir}/step_response_test.cpp
    ${scope_tuner_dir}/tuner_profile_test.cpp
    ${scope_tuner_dir}/../scope_capture.cpp ${scope_tuner_dir}/../step_response.cpp
    ${scope_tuner_dir}/../tuner.cpp ${scope_tuner_dir}/../tuner_profile.cpp)
target_include_directories(web_scope_tuner_tests PRIVATE ${scope_tuner_dir}/..)
target_link_libraries(web_scope_tuner_tests PRIVATE tx390pp GTest::gtest_main)
tx390_add_gtest(web_scope_tuner_tests PREFIX "web." LABELS tools)
if(TARGET tx390sim)
    target_sources(web_scope_tuner_tests PRIVATE ${scope_tuner_dir}/tuner_test.cpp)
    target_link_libraries(web_scope_tuner_tests PRIVATE tx390sim)
    target_include_directories(web_scope_tuner_tests PRIVATE ${PROJECT_SOURCE_DIR}/sim/include)
    set_target_properties(web_scope_tuner_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
endif()
