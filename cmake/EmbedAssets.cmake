# Writes OUTPUT, a C++ file holding each of the FILES (a ';'-list) as an array and a table of
# them by name with their Content-Type, for tx390web::find_asset. Run as a script:
#   cmake -DOUTPUT=assets.cpp "-DFILES=a.html;b.js" -P EmbedAssets.cmake
set(types_html "text/html; charset=utf-8")
set(types_js "text/javascript; charset=utf-8")
set(types_css "text/css; charset=utf-8")
set(types_svg "image/svg+xml")
set(types_png "image/png")
set(types_json "application/json")
set(types_txt "text/plain; charset=utf-8")
set(types_md "text/markdown; charset=utf-8")

set(arrays "")
set(rows "")
set(index 0)
list(SORT FILES)
foreach(file IN LISTS FILES)
    get_filename_component(name "${file}" NAME)
    get_filename_component(extension "${file}" LAST_EXT)
    string(SUBSTRING "${extension}" 1 -1 extension)
    if(NOT DEFINED types_${extension})
        message(FATAL_ERROR "EmbedAssets: no Content-Type known for ${name}")
    endif()
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # An empty file still needs an array of one element.
    if(size EQUAL 0)
        set(bytes "0")
    endif()
    string(APPEND arrays "const unsigned char asset_${index}[] = {${bytes}};\n")
    string(APPEND rows "    {\"${name}\", \"${types_${extension}}\", asset_${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()

set(text "// Written by cmake/EmbedAssets.cmake from programs/tx390/web/assets: do not edit.
#include \"assets.h\"

#include <algorithm>
#include <string_view>

namespace tx390web {
namespace {
${arrays}}  // namespace

const Asset kAssets[] = {
${rows}};
const size_t kAssetCount = ${index};

const Asset* find_asset(std::string_view path) {
    const Asset* end = kAssets + kAssetCount;
    const Asset* found = std::find_if(kAssets, end, [&](const Asset& a) { return path == a.path; });
    return found == end ? nullptr : found;
}

}  // namespace tx390web
")
# Only a changed text touches the file, so that an unchanged page compiles nothing.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
