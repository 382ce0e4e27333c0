/*
 * Keeps one tray icon alive and feeds the tray loop from a single queue. The window procedure
 * finds its object through the window's user data and only appends to the queue, apart from the
 * menu and the end of the session, which it handles on the spot. `bekle` empties that queue before
 * it waits again, so events come out in the order the window heard them. Window, messages and
 * waits belong to the thread that made the object. Texts pass through `alan_metni` on their way
 * into the shell's fixed-size fields.
 */
#ifdef _WIN32
// The Windows notification-area icon: a hidden window of the class
// "PolvarineTepsi" owns it; the window procedure turns what it hears into
// the tray loop's events, which `bekle` hands out one at a time while it
// pumps the thread's messages and watches the loop's event objects.
#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "desktop/tepsi_penceresi.h"
#include "istek/ayarlar.h"
#include "storage/win_metin.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT SIMGE_NO = 1;

// The icon: the program file's own first icon in the installed program,
// else "polvarine.ico" in "Paketleme" beside the program's folder, else
// the stock application icon.
HICON _simge() {
  // Each source that yields nothing falls through to the next, so a missing file costs the picture
  // and not the icon. A path that fills the whole buffer counts as cut off and is not used.
  if (KURULU) {
    wchar_t yol[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, yol, static_cast<DWORD>(std::size(yol)));
    if (n > 0 && n < std::size(yol)) {
      HICON kucuk = nullptr;
      if (ExtractIconExW(yol, 0, nullptr, &kucuk, 1) != 0 && kucuk) return kucuk;
    }
  }
  std::error_code e;
  fs::path dosya = dosya_yolu(APP_DIR) / ".." / "Paketleme" / "polvarine.ico";
  if (fs::is_regular_file(dosya, e)) {
    if (HANDLE h = LoadImageW(nullptr, dosya.wstring().c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE))
      return static_cast<HICON>(h);
  }
  return LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
}

// Window, icon and event queue of one tray. Its address is stored in the window, so the object
// must stay where it was made while the window lives.
class Alan final : public PencereAlani {
 public:
  Alan() {
    HINSTANCE hinst = GetModuleHandleW(nullptr);
    static const std::wstring sinif = genis(TEPSI_SINIFI);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Alan::_yonlendir;
    wc.hInstance = hinst;
    wc.lpszClassName = sinif.c_str();
    RegisterClassW(&wc);  // a second registration fails harmlessly
    gorev_cubugu_ = RegisterWindowMessageW(L"TaskbarCreated");
    // Without a parent and never shown, yet top-level and not message-only: broadcasts such as
    // "TaskbarCreated" and the session messages reach top-level windows only. `this` travels in
    // the creation parameters to `_yonlendir`, which needs it before this call returns.
    hwnd_ = CreateWindowExW(0, sinif.c_str(), L"Polvarine", 0, 0, 0, 0, 0, nullptr, nullptr, hinst, this);
    if (!hwnd_) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowExW");
    ikon_ = _simge();
  }

  ~Alan() override {
    if (hwnd_) {
      _sil();
      // DestroyWindow sends further messages; with the pointer cleared they go to the default
      // procedure and not into a half-destroyed object.
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  void* pencere() const override { return hwnd_; }
  unsigned gorev_cubugu_mesaji() const override { return gorev_cubugu_; }

  void ekle(const std::string& ipucu, const std::vector<MenuOgesi>& menu, int varsayilan) override {
    // Kept for `_menu`, which builds the popup afresh at each right click. A later call replaces
    // the entries and adds the icon again.
    menu_ = menu;
    varsayilan_ = varsayilan;
    NOTIFYICONDATAW n = _nid(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    n.uCallbackMessage = TEPSI_GERI_CAGIRMA;
    n.hIcon = ikon_;
    _doldur(n.szTip, std::size(n.szTip), ipucu);
    // Fails while there is no taskbar yet; "TaskbarCreated" brings it.
    Shell_NotifyIconW(NIM_ADD, &n);
  }

  void balon(const std::string& baslik, const std::string& metin) override {
    NOTIFYICONDATAW n = _nid(NIF_INFO);
    _doldur(n.szInfoTitle, std::size(n.szInfoTitle), baslik);
    _doldur(n.szInfo, std::size(n.szInfo), metin);
    n.dwInfoFlags = NIIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &n);
  }

  void sil() override { _sil(); }

  AlanOlayi bekle(const std::vector<int>& dinlenen) override {
    std::vector<HANDLE> h;
    // The descriptors are handles narrowed to int; LongToHandle widens them with their sign, as
    // Windows expects.
    for (int t : dinlenen) h.push_back(LongToHandle(t));
    for (;;) {
      if (!olaylar_.empty()) {
        AlanOlayi o = olaylar_.front();
        olaylar_.pop_front();
        return o;
      }
      // MWMO_INPUTAVAILABLE also wakes for input that was seen earlier but not removed; without it
      // such a message could lie unnoticed until the next one.
      DWORD r = MsgWaitForMultipleObjectsEx(static_cast<DWORD>(h.size()), h.data(), INFINITE, QS_ALLINPUT,
                                            MWMO_INPUTAVAILABLE);
      // With two handles, result 1 stands for the second handle and returns `dinlenen[1]`; result
      // 2 means window messages, which are pumped below.
      if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + h.size())
        return {AlanOlayi::hazir, dinlenen[r - WAIT_OBJECT_0]};
      if (r == WAIT_FAILED)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "MsgWaitForMultipleObjects");
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // Leaves only the pump; the outer loop then hands out the queued event.
        if (m.message == WM_QUIT) {
          olaylar_.push_back({AlanOlayi::kapat_istegi});
          break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
  }

 private:
  // Window and number together identify the icon to the shell, so adding, changing and deleting
  // must all start from here.
  NOTIFYICONDATAW _nid(UINT bayrak) const {
    NOTIFYICONDATAW n{};
    n.cbSize = sizeof n;
    n.hWnd = hwnd_;
    n.uID = SIMGE_NO;
    n.uFlags = bayrak;
    return n;
  }

  static void _doldur(wchar_t* alan, size_t birim, const std::string& metin) {
    std::wstring w = alan_metni(metin, birim);
    std::copy(w.begin(), w.end(), alan);
    // In bounds because `alan_metni` returns at most `birim - 1` units; `birim` must not be 0.
    alan[w.size()] = L'\0';
  }

  void _sil() {
    NOTIFYICONDATAW n = _nid(0);
    Shell_NotifyIconW(NIM_DELETE, &n);
  }

  // Shows the menu at the cursor and answers the chosen entry, 0 when it
  // was dismissed.
  int _menu() {
    HMENU m = CreatePopupMenu();
    if (!m) return 0;
    for (const auto& o : menu_) {
      // Id 0 marks a separator, which leaves 0 free to mean "nothing chosen" in the result.
      if (o.id == 0)
        AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
      else
        AppendMenuW(m, MF_STRING, static_cast<UINT_PTR>(o.id), genis(o.metin).c_str());
    }
    if (varsayilan_) SetMenuDefaultItem(m, static_cast<UINT>(varsayilan_), FALSE);
    POINT p{};
    GetCursorPos(&p);
    // The menu closes on a click elsewhere only if its owner is in the foreground; the WM_NULL
    // posted afterwards completes this known remedy for tray menus.
    SetForegroundWindow(hwnd_);
    int secim = static_cast<int>(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                p.x, p.y, 0, hwnd_, nullptr));
    PostMessageW(hwnd_, WM_NULL, 0, 0);
    DestroyMenu(m);
    return secim;
  }

  LRESULT _isle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
      if (msg == TEPSI_GERI_CAGIRMA) {
        // The icon uses the shell's original callback form, in which `lp` is the mouse or balloon
        // message itself.
        switch (static_cast<UINT>(lp)) {
          case WM_RBUTTONUP:
            if (int s = _menu()) olaylar_.push_back({AlanOlayi::komut, s});
            break;
          case WM_LBUTTONUP:
            olaylar_.push_back({AlanOlayi::tik});
            break;
          case NIN_BALLOONUSERCLICK:
            olaylar_.push_back({AlanOlayi::balon_tik});
            break;
          default:
            break;
        }
        return 0;
      }
      // The number is known only at run time, so it cannot be a case label. Were it 0 after a
      // failed registration, it would match the WM_NULL that `_menu` posts.
      if (gorev_cubugu_ != 0 && msg == gorev_cubugu_) {
        olaylar_.push_back({AlanOlayi::yeniden_ekle});
        return 0;
      }
      switch (msg) {
        case WM_QUERYENDSESSION:
          return TRUE;
        // `wp` is zero when the session goes on after all; then nothing is shut down.
        case WM_ENDSESSION:
          // The process may end as soon as this returns: the shutdown runs now.
          if (wp) {
            _sil();
            if (oturum_bitiyor) oturum_bitiyor();
            olaylar_.push_back({AlanOlayi::kapat_istegi});
          }
          return 0;
        case WM_CLOSE:
        case TEPSI_KAPAT_ISTEGI:
          // Returning 0 keeps the default procedure from destroying the window; the loop decides
          // when it goes.
          olaylar_.push_back({AlanOlayi::kapat_istegi});
          return 0;
        default:
          break;
      }
    } catch (const std::exception& e) {
      std::cerr << "Tepsi hatası: " << e.what() << std::endl;
    } catch (...) {
      std::cerr << "Tepsi hatası: bilinmeyen hata" << std::endl;
    }
    // Reached by unhandled messages and after a caught exception, since none may escape into the
    // system's calling code.
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  static LRESULT CALLBACK _yonlendir(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* a = reinterpret_cast<Alan*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE has stored the pointer.
    if (!a) return DefWindowProcW(hwnd, msg, wp, lp);
    return a->_isle(hwnd, msg, wp, lp);
  }

  HWND hwnd_ = nullptr;
  HICON ikon_ = nullptr;
  UINT gorev_cubugu_ = 0;
  std::vector<MenuOgesi> menu_;
  int varsayilan_ = 0;
  std::deque<AlanOlayi> olaylar_;
};

}  // namespace

std::wstring alan_metni(const std::string& metin, size_t birim) {
  std::wstring w = genis(metin);
  if (birim == 0) return {};
  // Example: "ab" and an emoji make four units. With `birim` 4 three are kept, the last being the
  // first half of the pair, so it is dropped too and "ab" remains.
  if (w.size() > birim - 1) {
    w.resize(birim - 1);
    if (!w.empty() && w.back() >= 0xD800 && w.back() <= 0xDBFF) w.pop_back();
  }
  return w;
}

std::unique_ptr<PencereAlani> pencere_alani_ac() {
  try {
    return std::make_unique<Alan>();
  } catch (const std::exception& e) {
    std::cerr << "Tepsi penceresi açılamadı: " << e.what() << std::endl;
    return nullptr;
  }
}
#endif
