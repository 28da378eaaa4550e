# tx390 web: the console's server, built into tx390 where TX390_WEB is on. Every .cpp here is
# a part of it (a feature registers itself: web_console.h), and every file in assets/ is
# compiled in, so that a feature adds files without touching this script.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json 3.9 REQUIRED)

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
file(GLOB web_sources CONFIGURE_DEPENDS ${web_dir}/*.cpp)
file(GLOB web_assets CONFIGURE_DEPENDS ${web_dir}/assets/*)
set(web_assets_cpp ${CMAKE_CURRENT_BINARY_DIR}/web_assets.cpp)
add_custom_command(OUTPUT ${web_assets_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${web_assets_cpp} "-DFILES=${web_assets}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedAssets.cmake
    DEPENDS ${web_assets} ${PROJECT_SOURCE_DIR}/cmake/EmbedAssets.cmake
    COMMENT "Embedding the web console's page"
    VERBATIM)
target_sources(tx390 PRIVATE ${web_sources} ${web_assets_cpp})
target_include_directories(tx390 PRIVATE ${web_dir})
target_compile_definitions(tx390 PRIVATE TX390_HAVE_WEB)
# The library's own defines (TLS, zlib, brotli) so that its header and its .so agree.
target_link_libraries(tx390 PRIVATE PkgConfig::HTTPLIB nlohmann_json::nlohmann_json)
set(TX390_WEB_ASSETS ${web_assets})

if(TX390_BUILD_TESTS)
    include(${web_dir}/tests/scope_tuner_tests.cmake)
endif()
if(TX390_BUILD_TESTS AND TARGET tx390sim)
    include(${PROJECT_SOURCE_DIR}/cmake/Testing.cmake)
    include(${web_dir}/tests/web_tests.cmake)
endif()
