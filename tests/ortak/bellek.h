#pragma once
// The test process's resident memory, for tests that bound what hostile
// clients may make the server take, and PV_SANITIZER, set in the builds
// with AddressSanitizer or ThreadSanitizer, which run several times slower
// and shadow every byte.
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PV_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PV_SANITIZER 1
#endif
#endif

#ifndef _WIN32
// A "<ad>:" line of a process's status in /proc ("VmRSS", "VmHWM"; `surec`
// "self" or a process id), in kB; -1 when it cannot be read.
inline long surec_durumu_kb(const std::string& surec, const std::string& ad) {
  std::ifstream f("/proc/" + surec + "/status");
  std::string satir;
  while (std::getline(f, satir))
    if (satir.rfind(ad + ":", 0) == 0) return std::stol(satir.substr(ad.size() + 1));
  return -1;
}
#endif

// The resident memory of the process (the working set on Windows), in kB;
// -1 when it cannot be read.
inline long rss_kb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS m{};
  m.cb = sizeof m;
  if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &m, sizeof m)) return -1;
  return static_cast<long>(m.WorkingSetSize / 1024);
#else
  return surec_durumu_kb("self", "VmRSS");
#endif
}
