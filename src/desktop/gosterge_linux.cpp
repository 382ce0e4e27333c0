// The indicator icon through Ayatana AppIndicator, the balloon through
// libnotify. Both libraries (and GTK behind the first) are opened with
// dlopen on first use: their headers give the types of the functions, and
// a session without them, or a headless run, never loads them at all.
#include "desktop/gosterge.h"

#include <filesystem>

#ifndef PV_GOSTERGE_YOK
#include <dlfcn.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libnotify/notify.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>

#include "istek/ayarlar.h"

namespace fs = std::filesystem;

namespace {

// The functions used, found once in the opened libraries.
struct Islevler {
// decltype does not evaluate its operand, so each field gets the header's exact function type
// without the program linking to the symbol. The leading :: names the global function, not the
// field of the same name.
#define PV_ISLEV(ad) decltype(&::ad) ad = nullptr
  PV_ISLEV(gtk_init_check);
  PV_ISLEV(gtk_menu_new);
  PV_ISLEV(gtk_menu_item_new_with_label);
  PV_ISLEV(gtk_separator_menu_item_new);
  PV_ISLEV(gtk_menu_shell_append);
  PV_ISLEV(gtk_widget_show_all);
  PV_ISLEV(gtk_widget_destroy);
  PV_ISLEV(g_signal_connect_data);
  PV_ISLEV(g_main_context_iteration);
  PV_ISLEV(g_unix_fd_add);
  PV_ISLEV(g_source_remove);
  PV_ISLEV(g_object_unref);
  PV_ISLEV(g_object_ref_sink);
  PV_ISLEV(g_error_free);
  PV_ISLEV(app_indicator_new);
  PV_ISLEV(app_indicator_set_status);
  PV_ISLEV(app_indicator_set_menu);
  PV_ISLEV(app_indicator_set_title);
  PV_ISLEV(app_indicator_set_secondary_activate_target);
  // Balloons; null when libnotify is missing.
  PV_ISLEV(notify_init);
  PV_ISLEV(notify_notification_new);
  PV_ISLEV(notify_notification_add_action);
  PV_ISLEV(notify_notification_show);
#undef PV_ISLEV
  bool gtk_hazir = false;
};

template <class T>
bool _bul(void* kitaplik, T& hedef, const char* ad) {
  hedef = reinterpret_cast<T>(dlsym(kitaplik, ad));
  return hedef != nullptr;
}

// Opens the libraries and starts GTK once per process; null when anything
// is missing or the display cannot be opened.
const Islevler* _islevler() {
  static std::mutex m;
  static bool denendi = false;
  static Islevler f;
  std::lock_guard<std::mutex> k(m);
  // A failed first attempt is final: gtk_hazir stays false and the half-filled table is never
  // handed out.
  if (denendi) return f.gtk_hazir ? &f : nullptr;
  denendi = true;
  // dlsym on this handle also searches the libraries it depends on, so the GTK and GLib functions
  // are found through it too. The handle is never closed, which keeps the stored pointers valid
  // for the whole process.
  void* g = dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!g) return nullptr;
#define PV_BUL(ad) \
  if (!_bul(g, f.ad, #ad)) return nullptr
  PV_BUL(gtk_init_check);
  PV_BUL(gtk_menu_new);
  PV_BUL(gtk_menu_item_new_with_label);
  PV_BUL(gtk_separator_menu_item_new);
  PV_BUL(gtk_menu_shell_append);
  PV_BUL(gtk_widget_show_all);
  PV_BUL(gtk_widget_destroy);
  PV_BUL(g_signal_connect_data);
  PV_BUL(g_main_context_iteration);
  PV_BUL(g_unix_fd_add);
  PV_BUL(g_source_remove);
  PV_BUL(g_object_unref);
  PV_BUL(g_object_ref_sink);
  PV_BUL(g_error_free);
  PV_BUL(app_indicator_new);
  PV_BUL(app_indicator_set_status);
  PV_BUL(app_indicator_set_menu);
  PV_BUL(app_indicator_set_title);
  PV_BUL(app_indicator_set_secondary_activate_target);
#undef PV_BUL
  // Unlike gtk_init, this reports a display it cannot open instead of ending the process.
  if (!f.gtk_init_check(nullptr, nullptr)) return nullptr;
  f.gtk_hazir = true;
  if (void* n = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL)) {
    bool tam = _bul(n, f.notify_init, "notify_init") &&
               _bul(n, f.notify_notification_new, "notify_notification_new") &&
               _bul(n, f.notify_notification_add_action, "notify_notification_add_action") &&
               _bul(n, f.notify_notification_show, "notify_notification_show");
    // notify_init doubles as the switch for balloons: clearing it after a partial load or a failed
    // start makes balon do nothing, while the icon still works.
    if (!tam || !f.notify_init("Polvarine")) f.notify_init = nullptr;
  }
  return &f;
}

std::atomic<bool> _alan_var{false};

// The icon: the icon file beside the program's folder when there is one,
// else the desktop's stock icon of a program.
std::string _simge() {
  fs::path dosya = fs::path(APP_DIR) / ".." / "Paketleme" / "polvarine.ico";
  std::error_code e;
  // With APP_DIR "/opt/p/bin" this gives "/opt/p/Paketleme/polvarine.ico". The error code overload
  // makes a path that cannot be examined count as no file instead of throwing.
  if (fs::is_regular_file(dosya, e)) return fs::absolute(dosya, e).lexically_normal().string();
  return "application-x-executable";
}

// The callbacks only record events in olaylar_, and bekle hands these out one at a time in order.
// They run while the main context is iterated, and nothing locks the queue, so all calls belong on
// the one thread that drives GTK.
class GostergeAlani final : public BildirimAlani {
 public:
  explicit GostergeAlani(const Islevler& f) : f_(f) {}
  ~GostergeAlani() override {
    if (balon_) f_.g_object_unref(balon_);
    if (gosterge_) {
      f_.app_indicator_set_status(gosterge_, APP_INDICATOR_STATUS_PASSIVE);
      f_.g_object_unref(gosterge_);
    }
    if (menu_) f_.gtk_widget_destroy(menu_);
    if (menu_) f_.g_object_unref(menu_);
    // Let the bus hear the icon go before the thread moves on (bounded:
    // a source that is always ready must not hold the shutdown).
    for (int i = 0; i < 100 && f_.g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    // Released last, so no second area can start while this one is still being torn down.
    _alan_var = false;
  }

  // Also serves as the update: a repeated call keeps the indicator and its signal handler and
  // swaps only the menu, the title and the status.
  void ekle(const std::string& ipucu, const std::vector<MenuOgesi>& menu, int varsayilan) override {
    if (!gosterge_) {
      gosterge_ = f_.app_indicator_new("polvarine", _simge().c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
      f_.g_signal_connect_data(gosterge_, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
                               reinterpret_cast<GCallback>(&GostergeAlani::_baglanti), this, nullptr,
                               GConnectFlags(0));
    }
    // A new menu has a floating reference; sinking it makes this object an owner, which the later
    // g_object_unref matches.
    GtkWidget* yeni = f_.gtk_menu_new();
    (f_.g_object_ref_sink)(yeni);
    GtkWidget* birincil = nullptr;
    // Each menu item's handler gets the address of its entry, so the vector must not reallocate
    // while it is filled. The old menu's handlers still point here, but no main loop runs before
    // that menu is destroyed below.
    komutlar_.clear();
    komutlar_.reserve(menu.size());
    for (const auto& o : menu) {
      GtkWidget* oge = o.id == 0 ? f_.gtk_separator_menu_item_new() : f_.gtk_menu_item_new_with_label(o.metin.c_str());
      if (o.id != 0) {
        komutlar_.push_back({this, o.id});
        f_.g_signal_connect_data(oge, "activate", reinterpret_cast<GCallback>(&GostergeAlani::_secildi),
                                 &komutlar_.back(), nullptr, GConnectFlags(0));
      }
      if (o.id == varsayilan) birincil = oge;
      f_.gtk_menu_shell_append(reinterpret_cast<GtkMenuShell*>(yeni), oge);
    }
    f_.gtk_widget_show_all(yeni);
    f_.app_indicator_set_menu(gosterge_, reinterpret_cast<GtkMenu*>(yeni));
    if (birincil) f_.app_indicator_set_secondary_activate_target(gosterge_, birincil);
    if (menu_) {
      f_.gtk_widget_destroy(menu_);
      f_.g_object_unref(menu_);
    }
    menu_ = yeni;
    f_.app_indicator_set_title(gosterge_, ipucu.c_str());
    f_.app_indicator_set_status(gosterge_, APP_INDICATOR_STATUS_ACTIVE);
  }

  void balon(const std::string& baslik, const std::string& metin) override {
    if (!f_.notify_init) return;
    if (balon_) f_.g_object_unref(balon_);
    balon_ = f_.notify_notification_new(baslik.c_str(), metin.c_str(), _simge().c_str());
    // Notification services invoke the action named "default" when the balloon itself is clicked.
    f_.notify_notification_add_action(balon_, "default", "Paneli aç",
                                      &GostergeAlani::_balon_tiklandi, this, nullptr);
    GError* hata = nullptr;
    // A session without a notification service shows nothing; that is all.
    if (!f_.notify_notification_show(balon_, &hata) && hata) f_.g_error_free(hata);
  }

  // Only hides the icon; the next ekle makes the same indicator active again.
  void sil() override {
    if (gosterge_) f_.app_indicator_set_status(gosterge_, APP_INDICATOR_STATUS_PASSIVE);
  }

  AlanOlayi bekle(const std::vector<int>& dinlenen) override {
    std::vector<std::pair<Hazirlik, guint>> kaynaklar;
    kaynaklar.reserve(dinlenen.size());
    // The list is filled before any source is added, since each source keeps a pointer to its
    // element. For the same reason the sources are removed before the list goes out of scope.
    for (int fd : dinlenen) kaynaklar.push_back({Hazirlik{this, fd}, 0});
    for (auto& [h, id] : kaynaklar)
      id = f_.g_unix_fd_add(h.fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &GostergeAlani::_fd_hazir, &h);
    while (olaylar_.empty()) f_.g_main_context_iteration(nullptr, TRUE);
    for (auto& [h, id] : kaynaklar) f_.g_source_remove(id);
    // Further events stay queued: if descriptors 5 and 7 become ready in one iteration, this call
    // returns one and the next call returns the other without iterating.
    AlanOlayi o = olaylar_.front();
    olaylar_.pop_front();
    return o;
  }

 private:
  struct Komut {
    GostergeAlani* alan;
    int id;
  };
  struct Hazirlik {
    GostergeAlani* alan;
    int fd;
  };

  static void _secildi(GtkMenuItem*, gpointer veri) {
    auto* k = static_cast<Komut*>(veri);
    k->alan->olaylar_.push_back({AlanOlayi::komut, k->id});
  }
  // Only a return after a loss asks for a new ekle: connected, lost, connected queues one
  // yeniden_ekle, at the second connected.
  static void _baglanti(AppIndicator*, gboolean bagli, gpointer veri) {
    auto* a = static_cast<GostergeAlani*>(veri);
    if (!bagli) {
      a->koptu_ = true;
    } else if (a->koptu_) {
      a->koptu_ = false;
      a->olaylar_.push_back({AlanOlayi::yeniden_ekle, 0});
    }
  }
  static void _balon_tiklandi(NotifyNotification*, char*, gpointer veri) {
    static_cast<GostergeAlani*>(veri)->olaylar_.push_back({AlanOlayi::balon_tik, 0});
  }
  static gboolean _fd_hazir(gint fd, GIOCondition, gpointer veri) {
    auto* h = static_cast<Hazirlik*>(veri);
    // One report per wait: the loop reads the descriptor before it waits again.
    bool var = false;
    for (const auto& o : h->alan->olaylar_) var = var || (o.tur == AlanOlayi::hazir && o.deger == fd);
    if (!var) h->alan->olaylar_.push_back({AlanOlayi::hazir, fd});
    // bekle removes the source itself, so it must still exist after this returns.
    return G_SOURCE_CONTINUE;
  }

  const Islevler& f_;
  AppIndicator* gosterge_ = nullptr;
  GtkWidget* menu_ = nullptr;
  NotifyNotification* balon_ = nullptr;
  std::vector<Komut> komutlar_;
  std::deque<AlanOlayi> olaylar_;
  bool koptu_ = false;
};

}  // namespace

#endif  // PV_GOSTERGE_YOK

// A set address is enough and is not tested. Otherwise the socket must exist; a failing lookup
// sets e and counts as no bus instead of throwing.
bool oturum_yolu_var(const Platform& p) {
  namespace fs = std::filesystem;
  if (dolu_ortam(p, "DBUS_SESSION_BUS_ADDRESS")) return true;
  auto calisma = dolu_ortam(p, "XDG_RUNTIME_DIR");
  std::error_code e;
  return calisma && fs::is_socket(fs::path(*calisma) / "bus", e);
}

std::unique_ptr<BildirimAlani> gosterge_alani_ac() {
#ifdef PV_GOSTERGE_YOK
  return nullptr;
#else
  const Islevler* f = _islevler();
  if (!f) return nullptr;
  // Claimed only after the libraries have loaded, so a failed load leaves the flag clear. exchange
  // returns the old value: false lets the caller go on, true means an area already lives.
  if (_alan_var.exchange(true)) return nullptr;
  return std::make_unique<GostergeAlani>(*f);
#endif
}
