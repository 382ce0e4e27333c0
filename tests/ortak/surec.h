#pragma once
// A child process of a test: a program started with its arguments and
// changes to the environment, standard input empty, standard output and
// standard error into files (posix_spawn on Linux, CreateProcessW on
// Windows).
//
//   Surec p(PV_TEST_PROGRAM, {"--help"}, klasor / "p.out", klasor / "p.err",
//           {{"XDG_RUNTIME_DIR", klasor.string()}, {"DISPLAY", std::nullopt}});
//   p.bitis(10000) == 0;   // exit status; -1 while it still runs after 10 s
//
// A process still running when the object goes is killed and waited for.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Surec {
 public:
  // `ortam`: a value sets the variable, none removes it.
  Surec(const std::filesystem::path& program, const std::vector<std::string>& arg,
        const std::filesystem::path& cikti, const std::filesystem::path& hata,
        const std::map<std::string, std::optional<std::string>>& ortam = {});
  ~Surec();
  Surec(const Surec&) = delete;
  Surec& operator=(const Surec&) = delete;

  // The exit status (128 + the signal for a process killed by one), or -1
  // when the process has not ended within `ms`.
  int bitis(int ms);
  // Ends the process at once (SIGKILL, TerminateProcess).
  void oldur();
#ifndef _WIN32
  // Sends a signal to a process that has not been waited for yet.
  void sinyal(int s);
  int pid() const;
#endif

  struct Ic;

 private:
  std::unique_ptr<Ic> ic_;
};

// A file's bytes as text; on Windows "\r\n" read as "\n" (the console's
// line ends of a Windows program).
std::string cikti_oku(const std::filesystem::path& yol);
