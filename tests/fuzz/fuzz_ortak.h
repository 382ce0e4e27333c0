#pragma once
// Shared pieces of the fuzz targets. A target defines
// LLVMFuzzerTestOneInput; it is linked either with libFuzzer (clang) or
// with surucu.cpp, which feeds it every file of the regression corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A broken promise: report it and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void bozuk(const std::string& neden) {
  std::fprintf(stderr, "BOZUK: %s\n", neden.c_str());
  std::abort();
}

inline void sart(bool kosul, const std::string& neden) {
  if (!kosul) bozuk(neden);
}
