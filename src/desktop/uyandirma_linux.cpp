// The tray's wake-up and the ending signals as Linux descriptors.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "desktop/uyandirma.h"

int uyandirma_ac() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

// Adds 1 to the counter, which stays readable until it is read, so repeated calls merge into one
// wake-up. The result can be ignored: a write refused because the counter is full finds it
// readable already.
void uyandir(int t) {
  if (t < 0) return;
  uint64_t bir = 1;
  ssize_t n = write(t, &bir, sizeof bir);
  (void)n;
}

void uyandirma_kapat(int t) {
  if (t >= 0) close(t);
}

int tanitici_bekle(const std::vector<int>& dinlenen, int sure_ms) {
  std::vector<pollfd> p;
  for (int fd : dinlenen) p.push_back({fd, POLLIN, 0});
  for (;;) {
    int r = poll(p.data(), p.size(), sure_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw std::system_error(errno, std::generic_category(), "poll");
    if (r == 0) return -1;
    // The earliest ready entry of `dinlenen` wins. Hang-ups and errors count as ready, otherwise
    // poll would return at once again and again.
    for (const auto& d : p)
      if (d.revents & (POLLIN | POLLHUP | POLLERR)) return d.fd;
  }
}

KapanisIstekleri::KapanisIstekleri() {
  sigset_t sinyaller;
  sigemptyset(&sinyaller);
  sigaddset(&sinyaller, SIGTERM);
  sigaddset(&sinyaller, SIGHUP);
  sigaddset(&sinyaller, SIGINT);
  // Blocking comes first, or a signal would still take its default action and end the process. The
  // mask holds for this thread and those it starts later.
  pthread_sigmask(SIG_BLOCK, &sinyaller, nullptr);
  t_ = signalfd(-1, &sinyaller, SFD_CLOEXEC | SFD_NONBLOCK);
  if (t_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
}

KapanisIstekleri::~KapanisIstekleri() { close(t_); }

KapanisIstekleri::Istek KapanisIstekleri::oku() {
  signalfd_siginfo bilgi{};
  // The descriptor does not block, so an empty one fails the read and gives `yok`.
  if (read(t_, &bilgi, sizeof bilgi) != static_cast<ssize_t>(sizeof bilgi)) return yok;
  // Ctrl+C or a plain close from outside; SIGTERM and SIGHUP end the session.
  return bilgi.ssi_signo == SIGINT ? kesme : oturum_sonu;
}

void KapanisIstekleri::bitti() {}
