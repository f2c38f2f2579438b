// What the fuzz targets share: a work folder of their own, the sample course and its source read
// once, and an input that replaces one file of a set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

using Files = std::map<std::string, std::string>;  // name (may hold a folder) -> bytes

// A fresh folder of the fuzzer's own (on tmpfs where there is one), removed at exit.
std::filesystem::path scratch(const char* name);
// Empties the folder and writes the files into it.
void write_files(const std::filesystem::path& folder, const Files& files);
// The sample course's source (courseware/) and the course built from it, each read once.
const Files& course_source();
const Files& built_course();

// The input as a replacement of one file of the set: the first byte picks the file from names
// (a fixed list, so that a stored input means the same file however the set grows), the rest is
// its new content. An empty input leaves the set as it is.
Files with_one_replaced(const Files& files, std::span<const std::string_view> names,
                        const std::uint8_t* data, std::size_t size);
// The names of the built course's files and of its source's, in a fixed order.
std::span<const std::string_view> course_names();
std::span<const std::string_view> source_names();

}  // namespace fuzz
