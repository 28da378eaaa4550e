// The page's files, compiled into the program (cmake/EmbedAssets.cmake writes the table from
// every file in assets/).
#pragma once

#include <cstddef>
#include <string_view>

namespace tx390web {

struct Asset {
    const char* path;  // "index.html"
    const char* type;  // its Content-Type
    const unsigned char* data;
    size_t size;
};

extern const Asset kAssets[];
extern const size_t kAssetCount;

// The asset of a name, or nullptr.
const Asset* find_asset(std::string_view path);

}  // namespace tx390web
