// Tray mode's stand-in for the notification-area icon: this desktop offers
// the program no icon, so the loop only waits for the end of the desktop
// session (a shutdown signal) or for `kapat`.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <iostream>
#include <system_error>

#include "desktop/masaustu.h"

Tepsi::Tepsi(std::string url_, std::vector<std::string> ag_adresleri, std::string veri_klasoru,
             bool bilgi_goster)
    : url(std::move(url_)), ag(std::move(ag_adresleri)), klasor(std::move(veri_klasoru)),
      bilgi(bilgi_goster) {
  // The wake-up channel exists from the start, so a `kapat` that comes
  // before the loop runs is not lost: the loop then ends at once.
  uyandirma_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Tepsi::~Tepsi() {
  int fd = uyandirma_.exchange(-1);
  if (fd >= 0) close(fd);
}

void Tepsi::kapat() {
  int fd = uyandirma_.load();
  if (fd < 0) return;
  uint64_t bir = 1;
  ssize_t n = write(fd, &bir, sizeof bir);
  (void)n;
}

void Tepsi::calistir() {
  sigset_t sinyaller;
  sigemptyset(&sinyaller);
  sigaddset(&sinyaller, SIGTERM);
  sigaddset(&sinyaller, SIGHUP);
  sigaddset(&sinyaller, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinyaller, nullptr);
  int sfd = signalfd(-1, &sinyaller, SFD_CLOEXEC);
  if (sfd < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
  int efd = uyandirma_.load();
  for (;;) {
    pollfd p[2] = {{sfd, POLLIN, 0}, {efd, POLLIN, 0}};
    int r = poll(p, efd >= 0 ? 2 : 1, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(sfd);
      kapatildi = true;
      throw std::system_error(e, std::generic_category(), "poll");
    }
    if (p[0].revents & POLLIN) {
      signalfd_siginfo bilgi_{};
      ssize_t n = read(sfd, &bilgi_, sizeof bilgi_);
      (void)n;
      // The session ends: the icon goes, the shutdown runs, the loop ends.
      kapatildi = true;
      if (kapanis) {
        try {
          kapanis();
        } catch (const std::exception& e) {
          std::cerr << "Kapanış hatası: " << e.what() << std::endl;
        }
      }
      break;
    }
    if (efd >= 0 && (p[1].revents & POLLIN)) break;
  }
  close(sfd);
  kapatildi = true;
}
