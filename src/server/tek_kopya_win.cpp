#ifdef _WIN32
// The single instance of a port on Windows: the named mutex
// "Local\Polvarine_<port>" of the session, created (never acquired) and
// held open for the life of the process.
#include <windows.h>

#include <string>

#include "server/baslangic.h"

namespace {

// Never closed: the mutex exists while this process lives.
HANDLE _TEK_KOPYA = nullptr;

}  // namespace

std::wstring tek_kopya_adi(int port) { return L"Local\\Polvarine_" + std::to_wstring(port); }

bool tek_kopya_kilidi(int port) {
  HANDLE h = CreateMutexW(nullptr, FALSE, tek_kopya_adi(port).c_str());
  DWORD e = GetLastError();
  if (h) _TEK_KOPYA = h;
  return !(h && e == ERROR_ALREADY_EXISTS);
}
#endif
