// Runs a fuzz target over files without libFuzzer: every file named on the
// command line, and every file inside a named folder, is one input. Used by
// builds that are not made with clang, so the regression corpus still runs
// under every compiler and sanitizer the tests use.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> dosyalar;
  for (int i = 1; i < argc; ++i) {
    const fs::path p(argv[i]);
    if (fs::is_directory(p)) {
      for (const auto& g : fs::recursive_directory_iterator(p))
        if (g.is_regular_file()) dosyalar.push_back(g.path());
    } else {
      dosyalar.push_back(p);
    }
  }
  for (const auto& d : dosyalar) {
    std::ifstream f(d, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  std::printf("%zu girdi denendi\n", dosyalar.size());
  return 0;
}
