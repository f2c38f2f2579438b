// The fuzz targets' shared pieces: scratch folders, and the sample course built in-process once.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/course_tool.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Supplies the fuzz targets with folders on disk and file sets in memory. scratch creates a folder
// and records it in the list kept here, which remove_made walks at exit. course_source and
// built_course each fill a set on first use and keep it, so later runs skip the reading and
// building. For each input, with_one_replaced changes a copy of such a set and write_files puts it
// on disk.
std::vector<fs::path>& made() {
  static std::vector<fs::path> folders;
  return folders;
}

void remove_made() {
  // The error_code overload keeps a failed removal from throwing out of an exit handler, which
  // would terminate the process.
  std::error_code ignored;
  for (const fs::path& folder : made()) fs::remove_all(folder, ignored);
}

// The course files of a folder and its subfolders; the documents and scripts beside a source
// are not read.
Files read_tree(const fs::path& root) {
  Files files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || ext == ".md" || ext == ".py" ||
        e.path().filename() == "CMakeLists.txt")
      continue;
    std::ifstream in(e.path(), std::ios::binary);
    // Keys are paths relative to the root, so a file in a subfolder gets a name like
    // help/intro.txt, as source_names lists it.
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace

fs::path scratch(const char* name) {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  // The process id keeps fuzzers running side by side out of each other's folders.
  const fs::path folder =
      base / ("orq_fuzz_" + std::string(name) + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Calling made() before atexit constructs its static list first, so the list is destroyed only
  // after remove_made has run. The empty test registers the handler once.
  if (made().empty()) std::atexit(remove_made);
  made().push_back(folder);
  return folder;
}

void write_files(const fs::path& folder, const Files& files) {
  std::error_code ignored;
  // Only the contents go: a target may have made the folder its current directory.
  for (const auto& e : fs::directory_iterator(folder, ignored)) fs::remove_all(e.path(), ignored);
  for (const auto& [name, bytes] : files) {
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

const Files& course_source() {
  static const Files files = read_tree(ORQ_SOURCE_DIR "/courseware");
  return files;
}

const Files& built_course() {
  static const Files files = [] {
    const fs::path source = scratch("source");
    const fs::path out = scratch("built");
    write_files(source, course_source());
    if (!course_tool::build_course(source, out).empty()) {
      std::fprintf(stderr, "the sample course does not build\n");
      std::abort();
    }
    return read_tree(out);
  }();
  return files;
}

Files with_one_replaced(const Files& files, std::span<const std::string_view> names,
                        const std::uint8_t* data, std::size_t size) {
  Files result = files;
  if (size == 0 || names.empty()) return result;
  // With the 19 course names, a first byte of 21 picks index 2, orqv03.dat. A one-byte input
  // leaves the picked file empty.
  result[std::string(names[data[0] % names.size()])].assign(reinterpret_cast<const char*>(data + 1),
                                                            size - 1);
  return result;
}

std::span<const std::string_view> course_names() {
  static constexpr std::string_view kNames[] = {
      "orqv01.dat", "orqv02.dat", "orqv03.dat", "orqv04.dat",  "orqv05.dat",
      "orqv01.p1",  "orqv02.p1",  "orqv03.p1",  "orqv04.p1",   "orqv05.p1",
      "se_orq.dat", "oe_orq.dat", "orq_e.hlp",  "orq_ex.hlp",  "orq_et.hlp",
      "orq_es.hlp", "menu1.hlp",  "intro.hlp",  "orqlogo.pic",
  };
  return kNames;
}

std::span<const std::string_view> source_names() {
  static constexpr std::string_view kNames[] = {
      "passage1.txt",   "passage2.txt",    "passage3.txt",    "passage4.txt",
      "passage5.txt",   "logo.pgm",        "help/intro.txt",  "help/menu1.txt",
      "help/orq_e.txt", "help/orq_es.txt", "help/orq_et.txt", "help/orq_ex.txt",
  };
  return kNames;
}

}  // namespace fuzz
