/*
 * Starts programs either detached or with their output collected, looks names up on PATH, and
 * supplies the process-wide platform object. Both ways of starting go through one helper that
 * limits what the child inherits, and they differ in the handles and flags they pass to it. A
 * collected run polls its output pipe and the process in turn, then settles the exit code and
 * clears away whatever is left in its job. Failed system calls on the way to a start become
 * std::system_error, while a run that exceeds its time is reported through an exit status of -1.
 */
#ifdef _WIN32
// The Windows platform of the desktop shell: programs are started with
// CreateProcessW from a command line quoted by the C run-time's rules,
// never through a shell, and inherit no handle but the standard ones they
// are given.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "desktop/komut_satiri.h"
#include "desktop/platform.h"
#include "desktop/tepsi_penceresi.h"
#include "storage/win_metin.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void _sistem_hatasi(DWORD e, const std::string& ne) {
  throw std::system_error(static_cast<int>(e), std::system_category(), ne);
}

// Owns one handle and closes it once. Null and INVALID_HANDLE_VALUE both count as empty, since
// Windows calls differ in which they return on failure. Copying is barred because two owners would
// close the same handle.
struct Tutamac {
  HANDLE h = nullptr;
  Tutamac() = default;
  explicit Tutamac(HANDLE h_) : h(h_) {}
  Tutamac(const Tutamac&) = delete;
  Tutamac& operator=(const Tutamac&) = delete;
  ~Tutamac() { kapat(); }
  void kapat() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// The null device, inheritable, for the standard handles of a child.
HANDLE _bos_aygit() {
  // The TRUE makes the handle inheritable, which every handle named in the child's handle list
  // must be.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) _sistem_hatasi(GetLastError(), "NUL");
  return h;
}

// Starts `arg` with the three standard handles and only those inherited.
PROCESS_INFORMATION _baslat(const std::vector<std::string>& arg, HANDLE girdi, HANDLE cikti, HANDLE hata,
                            DWORD bayraklar) {
  if (arg.empty()) _sistem_hatasi(ERROR_INVALID_PARAMETER, "boş komut");
  std::wstring uygulama = genis(arg[0]);
  std::wstring satir = genis(komut_satiri(arg));

  HANDLE liste[3];
  // A handle may stand in the list only once, or the start can fail. A detached start passes the
  // null device three times and gives n = 1; a collected run passes it twice beside the pipe and
  // gives n = 2.
  DWORD n = 0;
  for (HANDLE h : {girdi, cikti, hata})
    if (std::find(liste, liste + n, h) == liste + n) liste[n++] = h;
  // The first call is expected to fail; it only reports the size of the buffer the second call
  // fills.
  SIZE_T boy = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &boy);
  std::vector<char> alan(boy);
  auto* ozellik = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(alan.data());
  if (!InitializeProcThreadAttributeList(ozellik, 1, 0, &boy))
    _sistem_hatasi(GetLastError(), "InitializeProcThreadAttributeList");
  // Made only after the list is initialised, so the list is released on every way out, throws
  // included. It is declared after `alan` and therefore destroyed before the buffer it points
  // into.
  struct Sil {
    LPPROC_THREAD_ATTRIBUTE_LIST o;
    ~Sil() { DeleteProcThreadAttributeList(o); }
  } sil{ozellik};
  if (!UpdateProcThreadAttribute(ozellik, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, liste, n * sizeof(HANDLE),
                                 nullptr, nullptr))
    _sistem_hatasi(GetLastError(), "UpdateProcThreadAttribute");

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = girdi;
  si.StartupInfo.hStdOutput = cikti;
  si.StartupInfo.hStdError = hata;
  si.lpAttributeList = ozellik;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the mutable data(). Inheritance has to
  // be TRUE for the handle list to work; the list then narrows it to the handles named.
  if (!CreateProcessW(uygulama.c_str(), satir.data(), nullptr, nullptr, TRUE,
                      bayraklar | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                      &si.StartupInfo, &pi))
    _sistem_hatasi(GetLastError(), arg[0]);
  return pi;
}

class WinPlatform final : public Platform {
 public:
  std::optional<std::string> ortam(const std::string& ad) const override { return win_ortam(ad); }

  bool kok() const override {
    // Elevated: the process's token holds the administrators' full rights.
    HANDLE jeton = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &jeton)) return IsUserAnAdmin() != FALSE;
    TOKEN_ELEVATION y{};
    DWORD boy = 0;
    bool sonuc = GetTokenInformation(jeton, TokenElevation, &y, sizeof y, &boy) && y.TokenIsElevated != 0;
    CloseHandle(jeton);
    return sonuc;
  }

  void ayrik_baslat(const std::vector<std::string>& arg) override {
    Tutamac bos(_bos_aygit());
    PROCESS_INFORMATION pi =
        _baslat(arg, bos.h, bos.h, bos.h, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP);
    // Closing our handles does not end the program; it only gives up waiting for it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }

  CalismaSonucu calistir(const std::vector<std::string>& arg, int sure_ms) override {
    Tutamac bos(_bos_aygit());
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE oku = nullptr, yaz = nullptr;
    if (!CreatePipe(&oku, &yaz, &sa, 0)) _sistem_hatasi(GetLastError(), "CreatePipe");
    Tutamac okuma(oku), yazma(yaz);
    // Only the write end is meant for the child; the read end stays in this process.
    SetHandleInformation(oku, HANDLE_FLAG_INHERIT, 0);
    // The program and whatever it starts live in a job: killed together
    // when the time is up.
    Tutamac is(CreateJobObjectW(nullptr, nullptr));
    // Without a job the run still goes on, and only the program itself can then be killed.
    if (is.h) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION sinir{};
      sinir.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(is.h, JobObjectExtendedLimitInformation, &sinir, sizeof sinir);
    }
    // Started suspended so that it is in the job before it can run and start helpers outside it.
    PROCESS_INFORMATION pi = _baslat(arg, bos.h, yaz, bos.h, CREATE_NO_WINDOW | CREATE_SUSPENDED);
    Tutamac surec(pi.hProcess), is_parcacigi(pi.hThread);
    if (is.h) AssignProcessToJobObject(is.h, pi.hProcess);
    ResumeThread(pi.hThread);
    // Our own copy of the write end must go, or the pipe would never look abandoned and the peek
    // below could not end the loop.
    yazma.kapat();
    bos.kapat();

    CalismaSonucu sonuc;
    // With a negative `sure_ms` this moment is already past, so each use of it first checks that a
    // limit was given.
    const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(sure_ms);
    bool olduruldu = false, bitti = false;
    char tampon[4096];
    for (;;) {
      DWORD var = 0;
      if (!PeekNamedPipe(oku, nullptr, 0, nullptr, &var, nullptr)) break;  // every writer is gone
      if (var > 0) {
        DWORD n = 0;
        // Asks for no more than is waiting, so the read does not block: 10000 waiting bytes come
        // as 4096, 4096 and 1808.
        if (!ReadFile(oku, tampon, std::min<DWORD>(var, sizeof tampon), &n, nullptr) || n == 0) break;
        sonuc.cikti.append(tampon, n);
        continue;
      }
      // The program has ended and its output is read: helpers it left
      // behind with the pipe are not waited for.
      if (bitti) break;
      if (sure_ms >= 0 && std::chrono::steady_clock::now() >= son) {
        olduruldu = true;
        break;
      }
      // Also serves as the pause between polls. When the program has ended, another pass still
      // collects what it wrote just before.
      bitti = WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0;
    }
    // A program can close its output and go on running, so it gets the rest of its time: with a
    // limit of 5000 ms and the loop over after 1200, about 3800 remain.
    if (!olduruldu && sure_ms >= 0) {
      auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - std::chrono::steady_clock::now()).count();
      olduruldu = WaitForSingleObject(pi.hProcess, kalan > 0 ? static_cast<DWORD>(kalan) : 0) != WAIT_OBJECT_0;
    } else if (!olduruldu) {
      WaitForSingleObject(pi.hProcess, INFINITE);
    }
    if (olduruldu) {
      if (is.h) TerminateJobObject(is.h, 1);
      // Covers the case where there is no job or the program could not be put into it.
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
    } else if (is.h) {
      // The program has ended by itself, so this only stops helpers it left behind; its exit code
      // is unchanged.
      TerminateJobObject(is.h, 1);
    }
    DWORD kod = 0;
    // A killed program keeps the initial -1. Large codes turn negative in the cast: 0xC0000005
    // becomes -1073741819.
    if (!olduruldu && GetExitCodeProcess(pi.hProcess, &kod)) sonuc.cikis = static_cast<int>(kod);
    return sonuc;
  }

  std::unique_ptr<BildirimAlani> bildirim_alani() override {
    if (auto a = pencere_alani_ac()) return a;
    return Platform::bildirim_alani();
  }
};

// No execute permission is checked here; the extension decides. An error while looking counts as
// no file instead of throwing.
bool _calisabilir(const fs::path& yol) {
  std::error_code e;
  return fs::is_regular_file(yol, e);
}

std::string _kucuk(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The name as it is when it has an extension of PATHEXT, then with each of
// those extensions.
std::vector<std::string> _adlar(const std::string& ad, const std::string& pathext) {
  std::vector<std::string> uzantilar;
  for (std::string& u : liste_parcalari(pathext, ';'))
    if (!u.empty()) uzantilar.push_back(std::move(u));
  std::vector<std::string> o;
  std::string kucuk = _kucuk(ad);
  for (const auto& u : uzantilar) {
    std::string k = _kucuk(u);
    // Case is ignored and the name must be longer than the extension. With ".COM;.EXE", "tool.exe"
    // gives tool.exe, tool.exe.COM and tool.exe.EXE, while "tool" gives only tool.COM and
    // tool.EXE.
    if (kucuk.size() > k.size() && kucuk.compare(kucuk.size() - k.size(), k.size(), k) == 0) {
      o.push_back(ad);
      break;
    }
  }
  for (const auto& u : uzantilar) o.push_back(ad + u);
  return o;
}

}  // namespace

Platform& sistem_platformu() {
  static WinPlatform windows_platformu;
  return windows_platformu;
}

std::optional<std::string> yolda_bul(const std::string& ad, const std::string& path) {
  if (ad.empty()) return std::nullopt;
  const std::string pathext = platform().ortam("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD");
  const auto adlar = _adlar(ad, pathext);
  if (ad.find_first_of("/\\") != std::string::npos) {
    for (const auto& a : adlar)
      if (_calisabilir(dosya_yolu(a))) return a;
    return std::nullopt;
  }
  for (std::string klasor : liste_parcalari(path, ';')) {
    // A quoted folder is taken without its quotes.
    if (klasor.size() >= 2 && klasor.front() == '"' && klasor.back() == '"') klasor = klasor.substr(1, klasor.size() - 2);
    // Done after the quotes are removed, so an entry of two quotes also means the working folder,
    // and back() below never meets an empty text.
    if (klasor.empty()) klasor = ".";
    // All extensions are tried in one folder before the next, so folder order outranks extension
    // order.
    for (const auto& a : adlar) {
      std::string aday = klasor;
      if (aday.back() != '\\' && aday.back() != '/') aday += '\\';
      aday += a;
      if (_calisabilir(dosya_yolu(aday))) return aday;
    }
  }
  return std::nullopt;
}

std::optional<std::string> yolda_bul(const Platform& p, const std::string& ad) {
  // An unset PATH becomes one empty entry, so just the working folder is searched.
  return yolda_bul(ad, p.ortam("PATH").value_or(""));
}

bool ekran_var(const Platform&) { return true; }
#endif
