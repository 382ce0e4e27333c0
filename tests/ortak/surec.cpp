/*
 * Starts a child process with its output sent to files, then polls, signals or reaps it, with one
 * implementation for Windows and one for POSIX. The constructor overlays the caller's changes on a
 * copy of this process's environment, wires up the three standard streams and throws if the start
 * fails. Both versions share one piece of state: the exit status stays empty until the end of the
 * process has been observed, and from then on it answers waits and turns kills into no-ops.
 */
#include "ortak/surec.h"

#ifdef _WIN32
#include <windows.h>

#include "desktop/komut_satiri.h"
#include "storage/win_metin.h"
#include "storage/yol.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

std::string cikti_oku(const fs::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  std::string m = s.str();
#ifdef _WIN32
  std::string o;
  o.reserve(m.size());
  // Only a '\r' directly before '\n' is dropped, so "a\r\r\nb" becomes "a\r\nb" and a lone '\r'
  // stays.
  for (size_t i = 0; i < m.size(); ++i)
    if (!(m[i] == '\r' && i + 1 < m.size() && m[i + 1] == '\n')) o += m[i];
  return o;
#else
  return m;
#endif
}

#ifdef _WIN32

namespace {

// Folds ASCII letters only; names differing in the case of other letters stay separate keys.
std::wstring buyuk(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return s;
}

HANDLE dosya_ac(const fs::path& yol, bool yaz) {
  // TRUE makes the handle inheritable; without it the child could not use it as a standard stream.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  // Sharing everything lets a test read the output file while the child still has it open for
  // writing.
  HANDLE h = ::CreateFileW(yol.wstring().c_str(), yaz ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                           yaz ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("açılamadı: " + yol.string());
  return h;
}

}  // namespace

struct Surec::Ic {
  HANDLE surec = nullptr;
  std::optional<int> durum;
};

Surec::Surec(const fs::path& program, const std::vector<std::string>& arg, const fs::path& cikti,
             const fs::path& hata, const std::map<std::string, std::optional<std::string>>& ortam)
    : ic_(std::make_unique<Ic>()) {
  std::vector<std::string> argumanlar = {yol_metni(program)};
  argumanlar.insert(argumanlar.end(), arg.begin(), arg.end());
  std::wstring satir = genis(komut_satiri(argumanlar));

  // The environment, names compared without case as Windows does.
  std::map<std::wstring, std::pair<std::wstring, std::wstring>> env;  // upper name -> name, value
  if (wchar_t* e = ::GetEnvironmentStringsW()) {
    for (const wchar_t* p = e; *p; p += wcslen(p) + 1) {
      std::wstring s = p;
      // Searching from index 1 splits "=C:=C:\x" at index 3, into the name "=C:" and the value
      // "C:\x".
      const size_t i = s.find(L'=', 1);  // "=C:=C:\..." entries start with '='
      if (i != std::wstring::npos) env[buyuk(s.substr(0, i))] = {s.substr(0, i), s.substr(i + 1)};
    }
    ::FreeEnvironmentStringsW(e);
  }
  // The uppercase key makes a change to "PATH" replace an inherited "Path" instead of adding a
  // second entry.
  for (const auto& [k, v] : ortam) {
    const std::wstring ad = genis(k);
    if (v)
      env[buyuk(ad)] = {ad, genis(*v)};
    else
      env.erase(buyuk(ad));
  }
  std::wstring blok;
  for (const auto& [_, kv] : env) {
    blok += kv.first + L"=" + kv.second;
    blok += L'\0';
  }
  blok += L'\0';

  HANDLE out = dosya_ac(cikti, true), err = dosya_ac(hata, true), bos = dosya_ac("NUL", false);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = bos;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const BOOL ok = ::CreateProcessW(nullptr, satir.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, blok.data(), nullptr, &si, &pi);
  // Read before the handles are closed, since those calls may overwrite the last error.
  const DWORD kod = ::GetLastError();
  ::CloseHandle(out);
  ::CloseHandle(err);
  ::CloseHandle(bos);
  if (!ok) throw std::runtime_error("CreateProcessW: " + std::to_string(kod));
  ::CloseHandle(pi.hThread);
  ic_->surec = pi.hProcess;
}

Surec::~Surec() {
  if (!ic_->durum) {
    oldur();
    bitis(10000);
  }
  ::CloseHandle(ic_->surec);
}

int Surec::bitis(int ms) {
  if (ic_->durum) return *ic_->durum;
  // A timeout leaves the status empty, so the caller may wait again.
  if (::WaitForSingleObject(ic_->surec, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return -1;
  DWORD kod = 0;
  ::GetExitCodeProcess(ic_->surec, &kod);
  ic_->durum = static_cast<int>(kod);
  return *ic_->durum;
}

void Surec::oldur() {
  // 137 is 128 + 9, the status the POSIX branch reports after SIGKILL.
  if (!ic_->durum) ::TerminateProcess(ic_->surec, 137);
}

#else

struct Surec::Ic {
  pid_t pid = -1;
  std::optional<int> durum;

  bool bitti_mi() {
    if (durum) return true;
    int d = 0;
    // With WNOHANG, waitpid answers 0 while the child runs. Once it answers the pid, the child is
    // reaped and cannot be waited for again, so the status is kept here.
    if (::waitpid(pid, &d, WNOHANG) == pid) {
      durum = WIFEXITED(d) ? WEXITSTATUS(d) : 128 + WTERMSIG(d);
      return true;
    }
    return false;
  }
};

Surec::Surec(const fs::path& program, const std::vector<std::string>& arg, const fs::path& cikti,
             const fs::path& hata, const std::map<std::string, std::optional<std::string>>& ortam)
    : ic_(std::make_unique<Ic>()) {
  std::vector<std::string> a = {program.string()};
  a.insert(a.end(), arg.begin(), arg.end());
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    const size_t i = s.find('=');
    if (i != std::string::npos) env[s.substr(0, i)] = s.substr(i + 1);
  }
  for (const auto& [k, v] : ortam) {
    if (v)
      env[k] = *v;
    else
      env.erase(k);
  }
  std::vector<std::string> envs;
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  // These pointers refer into the strings of a and envs, so neither vector may change before
  // posix_spawn returns.
  std::vector<char*> argv, envp;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : envs) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, cikti.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, hata.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  sigset_t bos;
  sigemptyset(&bos);
  // A child inherits the signal mask; emptying it keeps signals blocked in the calling thread
  // deliverable to the child.
  posix_spawnattr_setsigmask(&at, &bos);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK);
  // The error number is the return value, not errno.
  const int rc = posix_spawn(&ic_->pid, argv[0], &fa, &at, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  if (rc != 0) throw std::runtime_error("posix_spawn: " + std::to_string(rc));
}

Surec::~Surec() {
  if (!ic_->bitti_mi()) {
    oldur();
    int d;
    ::waitpid(ic_->pid, &d, 0);
  }
}

int Surec::bitis(int ms) {
  const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The state is checked before the deadline, so a wait of 0 ms still notices a process that has
  // ended.
  while (!ic_->bitti_mi()) {
    if (std::chrono::steady_clock::now() >= son) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return *ic_->durum;
}

void Surec::oldur() { sinyal(SIGKILL); }

void Surec::sinyal(int s) {
  // After reaping, the system may give the pid to another process, so no signal is sent then.
  if (!ic_->durum) ::kill(ic_->pid, s);
}

int Surec::pid() const { return ic_->pid; }

#endif
