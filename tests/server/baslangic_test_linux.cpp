// The single-instance lock of a port: a lock file under XDG_RUNTIME_DIR
// (or a private folder under /tmp) held with flock by a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ortak/gecici.h"
#include "server/baslangic.h"

namespace fs = std::filesystem;

TEST(TekKopya, AyniPortIkinciKezYok) {
  GeciciKlasor gecici;
  fs::path k = gecici.yol();
  setenv("XDG_RUNTIME_DIR", k.c_str(), 1);
  EXPECT_EQ(calisma_klasoru(), k.string());
  EXPECT_TRUE(tek_kopya_kilidi(41001));
  EXPECT_FALSE(tek_kopya_kilidi(41001));
  EXPECT_TRUE(tek_kopya_kilidi(41002));
  EXPECT_TRUE(fs::exists(k / "Polvarine_41001.kilit"));
}

TEST(TekKopya, BaskaSurecTutuyorsa) {
  GeciciKlasor gecici;
  fs::path k = gecici.yol();
  setenv("XDG_RUNTIME_DIR", k.c_str(), 1);
  int boru[2];
  ASSERT_EQ(pipe(boru), 0);
  pid_t cocuk = fork();
  if (cocuk == 0) {
    bool ilk = tek_kopya_kilidi(41003);
    char c = ilk ? '1' : '0';
    ssize_t n = write(boru[1], &c, 1);
    (void)n;
    sleep(30);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(boru[0], &c, 1), 1);
  EXPECT_EQ(c, '1');
  EXPECT_FALSE(tek_kopya_kilidi(41003));
  // After the holder has ended the port is free again.
  kill(cocuk, SIGKILL);
  int d;
  waitpid(cocuk, &d, 0);
  EXPECT_TRUE(tek_kopya_kilidi(41003));
}

TEST(TekKopya, KilitYapilamazsaIlkKopyaSayilir) {
  GeciciKlasor gecici;
  fs::path k = gecici.yol();
  setenv("XDG_RUNTIME_DIR", k.c_str(), 1);
  fs::create_directory(k / "Polvarine_41004.kilit");
  EXPECT_TRUE(tek_kopya_kilidi(41004));
  EXPECT_TRUE(tek_kopya_kilidi(41004));
}

TEST(TekKopya, TmpAltindaOzelKlasor) {
  unsetenv("XDG_RUNTIME_DIR");
  std::string k = calisma_klasoru();
  EXPECT_EQ(k, "/tmp/polvarine-" + std::to_string(geteuid()));
  EXPECT_EQ(fs::status(k).permissions() & fs::perms::all, fs::perms::owner_all);
}
