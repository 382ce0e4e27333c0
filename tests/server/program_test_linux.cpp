// The built program as a process under Linux signals: banner, ports, the
// second start, the browser it starts, and (installed build) the log file
// and tray mode. Each test runs its own copy on a free loopback port with
// its own data folder. The starts that end by themselves (exit statuses of
// a bad start): program_cikis_test.cpp.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "program_sureci.h"
#include "server/baslangic.h"

namespace fs = std::filesystem;
using namespace program_testi;

namespace {

// The banner opens and closes with this rule, so the tests wait for the last text line followed by
// it. Waiting for the rule alone would already succeed at the top of a half-written banner.
const std::string CIZGI = std::string(60, '=') + "\n";

// One temporary folder serves a test as lock folder, as the place of the captured output and as
// the parent of the data folder. SetUp only composes the database path and creates nothing there,
// so a test can tell from the files whether the program got as far as opening its data.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test sees the empty paths.
    if (KURULU) GTEST_SKIP() << "konsol kipi yalnızca geliştirme derlemesinde";
    klasor = gecici.yol();
    veri = (klasor / "veri" / "halvoren.db").string();
  }
  // `ek` goes after the fixed arguments. A test that wants the browser started writes its own
  // list, because --tarayici-acma is always in this one.
  std::vector<std::string> arg(int port, std::vector<std::string> ek = {}) {
    std::vector<std::string> a = {"--port", std::to_string(port), "--veri", veri, "--tarayici-acma"};
    a.insert(a.end(), ek.begin(), ek.end());
    return a;
  }
  // The whole console banner, compared for equality and not by search, so a stray line also fails
  // the test. `ag_satirlari` stands between the address and the data line and must bring its own
  // line ends.
  std::string konsol_afisi(int port, const std::string& ag_satirlari = "") {
    return CIZGI + "  Polvarine 1.0.0 çalışıyor\n" + std::string(60, '-') + "\n" +
           "  Adres : http://127.0.0.1:" + std::to_string(port) + "\n" + ag_satirlari + "  Veri  : " + veri +
           "\n" + "  Kapatmak için bu pencereyi kapatın (veya Ctrl+C).\n" + CIZGI;
  }
  // The processes are locals of the test bodies, so they are gone before this folder object is
  // destroyed.
  GeciciKlasor gecici;
  fs::path klasor;
  std::string veri;
};

}  // namespace

// The output is compared twice, before the signal and after the end, so a farewell line in console
// mode would fail here.
TEST_F(Program, AfisVeCtrlCIleSifir) {
  int port = bos_port();
  ProgramSureci p(klasor, arg(port));
  ASSERT_TRUE(p.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << p.cikti() << p.hata();
  EXPECT_EQ(p.cikti(), konsol_afisi(port));
  EXPECT_TRUE(port_dinleniyor(port));
  EXPECT_TRUE(fs::exists(veri));
  p.sinyal(SIGINT);
  EXPECT_EQ(p.bitis(10000), 0);
  // Nothing after the banner, and the port is free at once.
  EXPECT_EQ(p.cikti(), konsol_afisi(port));
  EXPECT_EQ(p.hata(), "");
  EXPECT_FALSE(port_dinleniyor(port));
}

TEST_F(Program, SigtermVeSighupIleSifir) {
  for (int sinyal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sinyal);
    int port = bos_port();
    // The signal number goes into the output names (SIGTERM is 15: p15.out and p15.err), so the
    // banner of one round is not taken for that of the next. Both rounds use the same database, so
    // the second also starts on existing data.
    ProgramSureci p(klasor, arg(port), {}, "p" + std::to_string(sinyal));
    ASSERT_TRUE(p.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << p.hata();
    // A connection still open does not keep the port.
    Istemci i(static_cast<uint16_t>(port));
    // The answer proves that the server has accepted this connection before the signal is sent.
    EXPECT_EQ(i.istek("GET", "/api/durum").durum, 200);
    p.sinyal(sinyal);
    EXPECT_EQ(p.bitis(10000), 0);
    EXPECT_FALSE(port_dinleniyor(port));
  }
}

TEST_F(Program, IkinciKopyaIlkineDevreder) {
  int port = bos_port();
  ProgramSureci ilk(klasor, arg(port), {}, "ilk");
  ASSERT_TRUE(ilk.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << ilk.hata();

  // Same port and same lock folder, but a data path of its own: whatever appears there could only
  // come from the second start.
  std::string ikinci_veri = (klasor / "ikinci" / "halvoren.db").string();
  ProgramSureci ikinci(klasor, {"--port", std::to_string(port), "--veri", ikinci_veri, "--tarayici-acma"}, {},
                       "ikinci");
  EXPECT_EQ(ikinci.bitis(10000), 0);
  EXPECT_EQ(ikinci.cikti(),
            "Polvarine zaten çalışıyor (http://127.0.0.1:" + std::to_string(port) + "). Panel açılıyor...\n");
  EXPECT_FALSE(fs::exists(ikinci_veri));
  // Not even the folder was made, so the handover has to be decided before the data path is
  // touched.
  EXPECT_FALSE(fs::exists(fs::path(ikinci_veri).parent_path()));
  ilk.sinyal(SIGINT);
  EXPECT_EQ(ilk.bitis(10000), 0);
}

TEST_F(Program, KilitTutulupCevapGecikirseBekler) {
  // Another process holds the lock of the port and begins to answer a
  // moment later: the start waits for it and hands over.
  int port = bos_port();
  // The name must be exactly the one the program locks for this port in XDG_RUNTIME_DIR, or the
  // start would find no holder and simply run. The flock lasts until fd is closed at the end of
  // the test.
  int fd = open((klasor / ("Polvarine_" + std::to_string(port) + ".kilit")).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  ProgramSureci p(klasor, arg(port));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // A wait of 0 ms only polls: -1 means the start is still waiting after 1.2 seconds, neither
  // given up nor opened.
  EXPECT_EQ(p.bitis(0), -1);
  EXPECT_EQ(p.cikti(), "");
  // Listening begins only now; until this point a connection to the port was refused.
  int s = soket_bagla(port, true);
  ASSERT_GE(s, 0);
  // Plays the running copy for a single connection: reads once, answers with a Server header and a
  // version body of 18 bytes, and closes.
  std::thread cevapci([s] {
    int c = accept(s, nullptr, nullptr);
    if (c < 0) return;
    char t[2048];
    ssize_t n = read(c, t, sizeof t);
    std::string g = "{\"surum\": \"1.0.0\"}";
    std::string cevap = "HTTP/1.1 200 OK\r\nServer: Polvarine/1.0.0\r\nContent-Length: " +
                        std::to_string(g.size()) + "\r\nConnection: close\r\n\r\n" + g;
    n = write(c, cevap.data(), cevap.size());
    (void)n;
    close(c);
  });
  // EXPECT and not ASSERT: an early return here would destroy a thread that is still joinable,
  // which terminates the whole test program.
  EXPECT_EQ(p.bitis(5000), 0);
  EXPECT_EQ(p.cikti(), "Polvarine zaten çalışıyor (http://127.0.0.1:" + std::to_string(port) + "). Panel açılıyor...\n");
  EXPECT_FALSE(fs::exists(veri));
  // On Linux this wakes an accept that is still blocked, which then fails and lets the thread
  // return. Without it the join would hang if the program never connected.
  shutdown(s, SHUT_RDWR);
  close(s);
  cevapci.join();
  close(fd);
}

// A foreign program listens on the first port and the ports after it are
// busy up to a free one: the program opens on the first free port of the
// ten it tries, and gives up when all ten are busy though the eleventh is
// free. The test holds every other port of the row itself, so the ports
// skipped are known to be busy and the free one to be the first.
TEST_F(Program, YabanciDinleyiciSonrakiPort) {
  // The nearest port, the last one of the ten and the first one beyond them. With ilk = 25000 the
  // program must open on 25001, then on 25009; in the third round only 25010 is free and it must
  // end with status 1, naming 25000-25009.
  for (const int bos : {1, 9, 10}) {
    SCOPED_TRACE("boş port: ilk + " + std::to_string(bos));
    auto [ilk, soketler] = on_port_tut(11);
    ASSERT_EQ(soketler.size(), 11u);
    // Only the first socket listens. The others are merely bound, which is enough to make a bind
    // by the program fail.
    ASSERT_EQ(listen(soketler[0], 16), 0);  // the foreign program
    close(soketler[size_t(bos)]);
    // Marks the socket as closed, so the loop at the end does not close a number that may
    // meanwhile belong to another descriptor.
    soketler[size_t(bos)] = -1;
    ProgramSureci p(klasor, arg(ilk), {}, "p" + std::to_string(bos));
    if (bos < 10) {
      ASSERT_TRUE(p.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << p.cikti() << p.hata();
      EXPECT_EQ(p.cikti(), konsol_afisi(ilk + bos));
      EXPECT_TRUE(port_dinleniyor(ilk + bos));
      p.sinyal(SIGINT);
      EXPECT_EQ(p.bitis(10000), 0);
    } else {
      EXPECT_EQ(p.bitis(20000), 1);
      EXPECT_NE(p.hata().find("Uygun port bulunamadı (" + std::to_string(ilk) + "-" + std::to_string(ilk + 9) +
                              " arası portlar kullanımda)."),
                std::string::npos)
          << p.hata();
      EXPECT_EQ(p.cikti(), "");
      EXPECT_FALSE(port_dinleniyor(ilk + bos));
    }
    for (int s : soketler)
      if (s >= 0) close(s);
  }
}

TEST_F(Program, AyrintiliIstekSatiriEkler) {
  int port = bos_port();
  ProgramSureci sade(klasor, arg(port), {}, "sade");
  ASSERT_TRUE(sade.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << sade.hata();
  {
    Istemci i(static_cast<uint16_t>(port));
    EXPECT_EQ(i.istek("GET", "/api/durum?x=1").durum, 200);
  }
  // Gives a request line time to reach the files, so that its absence below means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  sade.sinyal(SIGINT);
  EXPECT_EQ(sade.bitis(10000), 0);
  EXPECT_EQ((sade.cikti() + sade.hata()).find("/api/durum"), std::string::npos);

  port = bos_port();
  ProgramSureci ayrintili(klasor, arg(port, {"--ayrintili"}), {}, "ayrintili");
  ASSERT_TRUE(ayrintili.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << ayrintili.hata();
  {
    Istemci i(static_cast<uint16_t>(port));
    EXPECT_EQ(i.istek("GET", "/api/durum?x=1").durum, 200);
  }
  // The request line goes to standard error, hence the file given. It is awaited because it may be
  // written after the client has its answer.
  EXPECT_TRUE(ayrintili.bekle_metin("\"GET /api/durum?x=1 HTTP/1.1\" 200", 5000, klasor / "ayrintili.err"))
      << ayrintili.cikti() << ayrintili.hata();
  ayrintili.sinyal(SIGINT);
  EXPECT_EQ(ayrintili.bitis(10000), 0);
}

// The program finds its front-end by itself, whether it carries the
// package or serves the folder.
TEST_F(Program, OnYuzuKendisiBulur) {
  int port = bos_port();
  ProgramSureci p(klasor, arg(port));
  ASSERT_TRUE(p.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << p.hata();
  const std::string kaynak = fs::path(PV_KAYNAK_KOK) / "src" / "web";
  {
    Istemci i(static_cast<uint16_t>(port));
    // The last path names no file: it gets the index page with status 200, not 404.
    for (const char* yol : {"/", "/style.css", "/yok/boyle-bir-sayfa"}) {
      Cevap c = i.istek("GET", yol);
      EXPECT_EQ(c.durum, 200) << yol;
      const std::string ad = std::string(yol) == "/style.css" ? "style.css" : "index.html";
      EXPECT_EQ(c.govde, dosya_oku(fs::path(kaynak) / ad)) << yol;
    }
  }
  p.sinyal(SIGINT);
  EXPECT_EQ(p.bitis(10000), 0);
}

TEST_F(Program, LanAgSatirlari) {
  int port = bos_port();
  ProgramSureci p(klasor, arg(port, {"--lan"}));
  ASSERT_TRUE(p.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << p.hata();
  std::string c = p.cikti();
  // The network addresses depend on the machine, so only the frame is checked: a network line
  // straight after the address, and a line ending in the port straight before the data line.
  EXPECT_NE(c.find("  Adres : http://127.0.0.1:" + std::to_string(port) + "\n  Ağ    : "), std::string::npos) << c;
  EXPECT_NE(c.find(":" + std::to_string(port) + "\n  Veri  : " + veri + "\n"), std::string::npos) << c;
  p.sinyal(SIGINT);
  EXPECT_EQ(p.bitis(10000), 0);
}

// A fake browser on PATH records the argument vector it was started with.
TEST_F(Program, TarayiciArgumanVektoru) {
  fs::create_directories(klasor / "bin");
  fs::path kayit = klasor / "kayit";
  // The record is written under another name and then renamed, so once it exists it is complete
  // and the loops below need only wait for existence.
  std::string betik = "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$KAYIT.yeni\"\n"
                      "mv \"$KAYIT.yeni\" \"$KAYIT\"\n";
  // Both browsers are on PATH, and the expected vector begins with Edge, so this also fixes which
  // one is preferred.
  betik_yaz(klasor / "bin" / "microsoft-edge", betik);
  betik_yaz(klasor / "bin" / "google-chrome", betik);
  // The space and the non-ASCII letters show that the path arrives as one argument, neither split
  // nor altered.
  fs::path profil = klasor / "profil klasörü";
  std::map<std::string, std::optional<std::string>> ortam = {
      {"PATH", (klasor / "bin").string() + ":/usr/bin:/bin"},
      {"KAYIT", kayit.string()},
      {"PV_PENCERE_PROFIL", profil.string()},
  };
  int port = bos_port();
  // The argument list is written out because arg() would add --tarayici-acma.
  ProgramSureci p(klasor, {"--port", std::to_string(port), "--veri", veri}, ortam);
  ASSERT_TRUE(p.bekle_metin("Ctrl+C).\n" + CIZGI, 20000)) << p.hata();
  auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(kayit) && std::chrono::steady_clock::now() < son)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(kayit)) << p.hata();
  // One line for each argument, the program path first. --no-sandbox is expected only when the
  // test runs as root, and --start-maximized only while the profile folder is new.
  std::string beklenen = (klasor / "bin" / "microsoft-edge").string() + "\n--app=http://127.0.0.1:" +
                         std::to_string(port) + "\n--user-data-dir=" + profil.string() +
                         "\n--no-first-run\n--no-default-browser-check\n--disable-sync\n" +
                         (geteuid() == 0 ? "--no-sandbox\n" : "") + "--start-maximized\n";
  EXPECT_EQ(dosya_oku(kayit), beklenen);
  EXPECT_TRUE(fs::is_directory(profil));

  // A second start hands over and opens the panel at the first port, now
  // with the profile folder that exists.
  fs::remove(kayit);
  ProgramSureci ikinci(klasor, {"--port", std::to_string(port), "--veri", veri}, ortam, "ikinci");
  EXPECT_EQ(ikinci.bitis(10000), 0);
  son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(kayit) && std::chrono::steady_clock::now() < son)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The same vector without its last argument: the 18 characters of "--start-maximized\n" are cut
  // off.
  std::string sonra = beklenen.substr(0, beklenen.size() - std::string("--start-maximized\n").size());
  EXPECT_EQ(dosya_oku(kayit), sonra);
  p.sinyal(SIGINT);
  EXPECT_EQ(p.bitis(10000), 0);
}

TEST_F(Program, TepsiKipiOturumSonundaKapanir) {
  int port = bos_port();
  ProgramSureci p(klasor, arg(port, {"--tepsi"}));
  // The first wait checks how the banner begins, the second that it is complete; the tray banner
  // ends with a different sentence from the console one.
  ASSERT_TRUE(p.bekle_metin(CIZGI + "  Polvarine", 20000) && p.bekle_metin("Programı kapat.\n" + CIZGI, 20000))
      << p.cikti() << p.hata();
  EXPECT_EQ(dosya_oku(klasor / "p.out").find("Ctrl+C"), std::string::npos);
  EXPECT_TRUE(port_dinleniyor(port));
  p.sinyal(SIGHUP);
  EXPECT_EQ(p.bitis(10000), 0);
  std::string c = p.cikti();
  EXPECT_TRUE(c.ends_with("Programı kapat.\n" + CIZGI + "Program kapatılıyor...\n"))
      << c;
  // First and last occurrence are the same, so the closing line was written once.
  EXPECT_EQ(c.find("Program kapatılıyor..."), c.rfind("Program kapatılıyor..."));
  EXPECT_FALSE(port_dinleniyor(port));
}

// ---- The installed program ------------------------------------------------

class KuruluProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The opposite condition to the fixture above: in a given build the tests of just one of the
    // two run.
    if (!KURULU) GTEST_SKIP() << "yalnızca kurulu derlemede";
    klasor = gecici.yol();
    veri = (klasor / "veri" / "halvoren.db").string();
    // The log is expected beside the database, in the folder taken from --veri.
    gunluk = klasor / "veri" / "program.log";
  }
  GeciciKlasor gecici;
  fs::path klasor, gunluk;
  std::string veri;
};

TEST_F(KuruluProgram, GunlukDevriTepsiKipiVeKapanis) {
  fs::create_directories(gunluk.parent_path());
  // One byte over the limit, the smallest size that must be moved to program.log.1.
  std::string eski(GUNLUK_SINIRI + 1, 'e');
  dosya_yaz(gunluk, eski);
  int port = bos_port();
  ProgramSureci p(klasor, {"--port", std::to_string(port), "--veri", veri, "--tarayici-acma"});
  ASSERT_TRUE(p.bekle_metin("Programı kapat.\n" + CIZGI, 20000, gunluk)) << dosya_oku(gunluk) << p.hata();
  EXPECT_EQ(dosya_oku(fs::path(gunluk.string() + ".1")), eski);
  std::string g = dosya_oku(gunluk);
  std::regex bas("\n----- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d -----\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(g, m, bas));
  // The new log begins with the time stamp header, so nothing of the old text was carried over.
  EXPECT_EQ(m.position(0), 0);
  EXPECT_EQ(g.substr(m.length(0)),
            CIZGI + "  Polvarine 1.0.0 çalışıyor\n" + std::string(60, '-') + "\n  Adres : http://127.0.0.1:" +
                std::to_string(port) + "\n  Veri  : " + veri +
                "\n  Kapatmak için: saatin yanındaki simgeye sağ tıklayın > Programı kapat.\n" + CIZGI);
  // The console stays empty.
  EXPECT_EQ(p.cikti(), "");
  EXPECT_EQ(p.hata(), "");
  p.sinyal(SIGTERM);
  EXPECT_EQ(p.bitis(10000), 0);
  g = dosya_oku(gunluk);
  EXPECT_TRUE(g.ends_with("Programı kapat.\n" + CIZGI + "Program kapatılıyor...\n")) << g;

  // A log of exactly the limit is kept and appended to on the next start.
  std::string tam(GUNLUK_SINIRI, 't');
  dosya_yaz(gunluk, tam);
  ProgramSureci ikinci(klasor, {"--port", std::to_string(port), "--veri", veri, "--tarayici-acma"}, {}, "ikinci");
  ASSERT_TRUE(ikinci.bekle_metin("Programı kapat.\n" + CIZGI, 20000, gunluk)) << ikinci.hata();
  // The 7 characters after the old text are a line end, five dashes and a space: the start of the
  // next header, appended.
  EXPECT_EQ(dosya_oku(gunluk).substr(0, tam.size() + 7), tam + "\n----- ");
  // Still the first old log, so this start moved nothing.
  EXPECT_EQ(dosya_oku(fs::path(gunluk.string() + ".1")), eski);
  ikinci.sinyal(SIGINT);
  EXPECT_EQ(ikinci.bitis(10000), 0);
}

TEST_F(KuruluProgram, BaslatmaHatasiGunlugeVeKutuya) {
  auto [ilk, soketler] = on_port_tut();
  ASSERT_EQ(soketler.size(), 10u);
  // A fake zenity records the box it would have shown.
  fs::create_directories(klasor / "bin");
  betik_yaz(klasor / "bin" / "zenity",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$KAYIT\"\n");
  ProgramSureci p(klasor, {"--port", std::to_string(ilk), "--veri", veri},
                  {{"PATH", (klasor / "bin").string() + ":/usr/bin:/bin"},
                   {"DISPLAY", ":99"},
                   {"KAYIT", (klasor / "kutu").string()}});
  EXPECT_EQ(p.bitis(20000), 1);
  std::string beklenen = "Uygun port bulunamadı (" + std::to_string(ilk) + "-" + std::to_string(ilk + 9) +
                         " arası portlar kullanımda).";
  EXPECT_NE(dosya_oku(gunluk).find("RuntimeError: " + beklenen), std::string::npos) << dosya_oku(gunluk);
  // Read without waiting, so the program may end only after the box command has finished. The
  // error text itself spans several lines within the one --text argument.
  EXPECT_EQ(dosya_oku(klasor / "kutu"),
            "--error\n--title=Polvarine - Hata\n--text=Program bir hata nedeniyle başlatılamadı:\n\n"
            "RuntimeError: " + beklenen +
                "\n\nAyrıntı veri klasöründeki program.log dosyasındadır.\n--no-markup\n"
                "--icon-name=dialog-error\n--ok-label=Tamam\n");
  // The sockets stay bound until the program has ended; closing one earlier could give it a free
  // port.
  for (int s : soketler) close(s);
}
