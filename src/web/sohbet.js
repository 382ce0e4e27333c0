/* Polvarine — sohbet paneli (bilgisayarlar arası ileti).
 *
 * Oturum açıkken sunucu düzenli yoklanır: kimler çevrimiçi, hangi kanalda
 * kaç okunmamış ileti var, son görülen iletiden bu yana başkalarının
 * yazdıkları (bildirim, ses, yanıp sönen başlık). Panel solda kişileri
 * (genel oda başta), sağda seçili kanalın akışını ve yazma kutusunu
 * gösterir; okunan kanalın işareti sunucuda ilerletilir, birebir
 * konuşmada karşı tarafın okuduğu iletiler işaretlenir.
 *
 * Kullanıcıdan ya da sunucudan gelen her metin yalnızca esc() ile girer.
 */
'use strict';

// acik: panel açık mı; kanal: 0 genel oda, değilse karşıdaki kullanıcının
// kimliği; son: görülen son ileti kimliği (null: henüz yoklanmadı); durum:
// son yoklama yanıtı; mesajlar: açık kanalın yüklenen iletileri (eskiden
// yeniye); daha: daha eski ileti var mı; karsi: karşı tarafın okuma işareti;
// zaman: sonraki yoklamanın zamanlayıcısı; gonderiliyor: gönderim sürüyor;
// baslik: başlık yanıp sönerken asıl başlık.
var SB = { acik: false, kanal: 0, son: null, durum: null, mesajlar: [], daha: false, karsi: 0, zaman: null, gonderiliyor: false, baslik: null };

// Yoklama aralıkları (ms): sayfa öndeyken ve arka plandayken. Sunucu son 30
// saniyede yoklayanı çevrimiçi sayar; ikisi de bunun altında kalır.
var SB_YOKLA = 5000, SB_YOKLA_ARKA = 20000;

// Karşı tarafın okuma işareti en çok bu sıklıkta yenilenir (ms).
var SB_KARSI_ARALIK = 4000;

var _sbSes = null;            // ses bağlamı (ilk çalışta kurulur)
var _sbBaslikZaman = null;    // başlık yanıp sönme zamanlayıcısı
var _sbKarsiZaman = 0;        // karşı işaretin son okunduğu an
var _sbNesil = 0;             // durdurmada artar: eski yanıtlar düşer
var _sbSayfaSira = 0;         // açık kanalın sayfa yüklemesi sayacı
var _sbOkunan = {};           // kanal -> sunucuya bildirilen okuma işareti
var _sbTaslak = {};           // kanal -> yazılıp gönderilmemiş metin
var _sbKul = null;            // verinin ait olduğu kullanıcı
var _sbOlaylarBagli = false;
var _sbEskiYukleniyor = false;
var _sbYoklaniyor = -1;       // süren yoklamanın nesli (-1: yok)

/* ---------- Ses ve başlık ---------- */

// Ses tercihi (yerel depoda; varsayılan açık). Değer verilirse kaydeder.
function sbSesAcik(deger) {
  try {
    if (deger !== undefined) localStorage.setItem('pv_sohbet_ses', deger ? '1' : '0');
    return localStorage.getItem('pv_sohbet_ses') !== '0';
  } catch (e) { return deger === undefined ? true : !!deger; }
}

// Kısa, iki perdeli bir uyarı sesi. Tarayıcı sesi engellerse sessiz geçer.
function sbSesCal() {
  if (!sbSesAcik()) return;
  try {
    var Baglam = window.AudioContext || window.webkitAudioContext;
    if (!Baglam) return;
    if (!_sbSes) _sbSes = new Baglam();
    if (_sbSes.state === 'suspended' && _sbSes.resume) _sbSes.resume().catch(function () { /* izin yok */ });
    var t = _sbSes.currentTime;
    [[880, 0], [1320, 0.12]].forEach(function (n) {
      var o = _sbSes.createOscillator(), g = _sbSes.createGain();
      o.type = 'sine';
      o.frequency.value = n[0];
      g.gain.setValueAtTime(0.0001, t + n[1]);
      g.gain.exponentialRampToValueAtTime(0.15, t + n[1] + 0.02);
      g.gain.exponentialRampToValueAtTime(0.0001, t + n[1] + 0.18);
      o.connect(g);
      g.connect(_sbSes.destination);
      o.start(t + n[1]);
      o.stop(t + n[1] + 0.2);
    });
  } catch (e) { /* ses çalınamadı */ }
}

// Pencere başlığını yanıp söndürür; başlık her zaman ürün adıyla biter.
function sbBaslikYak(sayi) {
  if (SB.baslik === null) SB.baslik = document.title;
  var yazi = '💬 ' + (sayi > 1 ? sayi + ' yeni ileti' : 'Yeni ileti') + ' — ' + SB.baslik;
  if (_sbBaslikZaman) clearInterval(_sbBaslikZaman);
  var goster = true;
  document.title = yazi;
  _sbBaslikZaman = setInterval(function () {
    // Arada sayfa değiştiyse yeni başlık asıl başlık olur.
    if (document.title !== yazi && document.title !== SB.baslik) SB.baslik = document.title;
    goster = !goster;
    document.title = goster ? yazi : SB.baslik;
  }, 1000);
}

function _sbBaslikDur() {
  if (_sbBaslikZaman) { clearInterval(_sbBaslikZaman); _sbBaslikZaman = null; }
  if (SB.baslik !== null) { document.title = SB.baslik; SB.baslik = null; }
}

/* ---------- Yoklama ---------- */

// Bir iletinin, oturumdaki kullanıcıya göre kanalı.
function sbMesajKanali(m) {
  if (m.alici === null || m.alici === undefined) return 0;
  return S.kul && Number(m.gonderen) === Number(S.kul.id) ? Number(m.alici) : Number(m.gonderen);
}

function _sbOkunmamis(kanal) {
  var o = SB.durum && SB.durum.okunmamis;
  return o ? Number(o[String(kanal)]) || 0 : 0;
}

// Rozet: toplam okunmamış; sıfırsa gizli.
function sbRozet(sayi) {
  if (sayi === undefined) sayi = SB.durum ? Number(SB.durum.toplam) || 0 : 0;
  var r = document.getElementById('sbRozet'), b = document.getElementById('sbBtn');
  if (r) { r.textContent = sayi > 99 ? '99+' : String(sayi); r.hidden = sayi <= 0; }
  if (b) {
    b.classList.toggle('var', sayi > 0);
    b.title = 'Sohbet (bilgisayarlar arası ileti)' + (sayi > 0 ? ' — ' + sayi + ' okunmamış' : '');
  }
}

// Sonraki yoklamayı kurar: öndeyken kısa, arka plandayken uzun aralıkla.
function sbZamanla() {
  if (SB.zaman) { clearTimeout(SB.zaman); SB.zaman = null; }
  if (!S.kul) return;
  SB.zaman = setTimeout(sbYukle, document.hidden ? SB_YOKLA_ARKA : SB_YOKLA);
}

// Sohbet durumunu yoklar: kişiler, okunmamışlar, yeni iletiler.
async function sbYukle() {
  if (SB.zaman) { clearTimeout(SB.zaman); SB.zaman = null; }
  // Süren bir yoklama varken ikincisi başlamaz (aynı yeni iletiler iki kez
  // bildirilmesin); süren yoklama bitince sonrakini kendisi kurar.
  if (!S.kul || _sbYoklaniyor === _sbNesil) return;
  var nesil = _sbNesil;
  _sbYoklaniyor = nesil;
  try {
    await _sbYokla(nesil);
  } finally {
    if (_sbYoklaniyor === nesil) _sbYoklaniyor = -1;
  }
}

async function _sbYokla(nesil) {
  var d;
  try {
    d = await apiGet('/sohbet/durum', { son: SB.son === null ? -1 : SB.son });
  } catch (e) {
    if (nesil === _sbNesil && e.kod !== 401) sbZamanla();
    return;
  }
  if (nesil !== _sbNesil || !S.kul) return;
  d = d || {};
  var onceki = SB.son;
  SB.son = Number(d.son_id) || 0;
  SB.durum = { kisiler: d.kisiler || [], okunmamis: d.okunmamis || {}, toplam: Number(d.toplam) || 0, son_id: SB.son };
  // Açık ve görünen kanala gelen iletiler okunmakta: bildirilmez, sayılmaz
  // (akış hemen yüklenir ve okuma işareti ilerler).
  var okuyor = SB.acik && !document.hidden;
  var okunan = okuyor ? _sbOkunmamis(SB.kanal) : 0;
  if (okunan) {
    delete SB.durum.okunmamis[String(SB.kanal)];
    SB.durum.toplam = Math.max(0, SB.durum.toplam - okunan);
  }
  sbRozet();
  if (SB.acik) { sbKisilerCiz(); sbBaslikCiz(); }
  var yeni = (d.yeni || []).slice().reverse();
  var bildirilecek = yeni.filter(function (m) { return !(okuyor && sbMesajKanali(m) === SB.kanal); });
  if (bildirilecek.length) sbBildir(bildirilecek);
  if (SB.acik) {
    if ((onceki !== null && SB.son !== onceki) || okunan > 0) await sbMesajYukle(true);
    else if (SB.kanal) await sbKarsiYenile();
  }
  if (nesil === _sbNesil) sbZamanla();
}

function _sbEnBuyuk() {
  var n = 0;
  SB.mesajlar.forEach(function (m) { if (Number(m.id) > n) n = Number(m.id); });
  return n;
}

// Yoklamayı başlatır. Adres "?sohbet=1" taşıyorsa paneli bir kez açar ve
// sorguyu, sayfayı yeniden yüklemeden adresten siler.
function sbBaslat() {
  if (!S.kul) return;
  _sbOlaylar();
  if (_sbKul !== S.kul.id) { _sbSifirla(); _sbKul = S.kul.id; }
  var ac = false;
  if (location.search) {
    var q = new URLSearchParams(location.search);
    if (q.get('sohbet') === '1') {
      ac = true;
      q.delete('sohbet');
      var kalan = q.toString();
      history.replaceState(history.state, '', location.pathname + (kalan ? '?' + kalan : '') + location.hash);
    }
  }
  sbYukle();
  if (ac) sbAc();
}

// Yoklamayı durdurur, rozeti gizler, paneli kapatır ve durumu siler.
function sbDurdur() {
  _sbNesil++;
  if (SB.zaman) { clearTimeout(SB.zaman); SB.zaman = null; }
  sbKapat();
  _sbBaslikDur();
  _sbSifirla();
  _sbKul = null;
  sbRozet(0);
}

function _sbSifirla() {
  _sbNesil++;
  _sbSayfaSira++;
  SB.kanal = 0; SB.son = null; SB.durum = null; SB.mesajlar = []; SB.daha = false; SB.karsi = 0; SB.gonderiliyor = false;
  _sbOkunan = {};
  _sbTaslak = {};
}

// Başkalarından gelen yeni iletiler için bildirim, ses ve başlık.
function sbBildir(liste) {
  liste.slice(-3).forEach(function (m) {
    var kanal = sbMesajKanali(m);
    var d = bildir('', 'ok', 8000);
    if (!d) return;
    d.classList.add('sb-bildirim');
    d.setAttribute('data-kanal', String(kanal));
    var metin = d.querySelector('.bildirim-metin');
    var ust = document.createElement('b');
    ust.textContent = '💬 ' + (m.gonderen_ad || sbKisiAd(m.gonderen)) + (kanal === 0 ? ' · Genel oda' : '');
    var alt = document.createElement('div');
    alt.className = 'sb-bildirim-metin';
    var s = String(m.metin || '');
    alt.textContent = s.length > 140 ? s.slice(0, 140) + '…' : s;
    metin.appendChild(ust);
    metin.appendChild(alt);
    d.addEventListener('click', function (e) {
      if (e.target.closest('.bildirim-kapat')) return;
      e.stopPropagation();
      if (d.parentNode) d.parentNode.removeChild(d);
      sbAc(kanal);
    });
  });
  sbSesCal();
  if (document.hidden || !document.hasFocus()) sbBaslikYak(liste.length);
}

/* ---------- Panel ---------- */

function sbAc(kanal) {
  var p = document.getElementById('sbPanel');
  if (!p || !S.kul) return;
  if (H.acik) zilKapat();
  if (kanal !== undefined && kanal !== null && Number(kanal) !== SB.kanal) _sbKanalDegis(Number(kanal) || 0);
  SB.acik = true;
  p.hidden = false;
  document.getElementById('sbBtn').classList.add('acik');
  sbCiz();
  _sbBaslikDur();
  sbMesajYukle(true);
  if (!SB.durum) sbYukle();
  var ta = p.querySelector('.sb-yaz textarea');
  if (ta && window.matchMedia && !window.matchMedia('(max-width: 700px)').matches) ta.focus();
}

function sbKapat() {
  var p = document.getElementById('sbPanel');
  var ta = p ? p.querySelector('.sb-yaz textarea') : null;
  if (ta) _sbTaslak[SB.kanal] = ta.value;
  SB.acik = false;
  _sbSayfaSira++;
  if (p) { p.hidden = true; p.innerHTML = ''; }
  var b = document.getElementById('sbBtn');
  if (b) b.classList.remove('acik');
}

function _sbKanalDegis(kanal) {
  var ta = document.querySelector('#sbPanel .sb-yaz textarea');
  if (ta) _sbTaslak[SB.kanal] = ta.value;
  _sbSayfaSira++;
  SB.kanal = kanal;
  SB.mesajlar = [];
  SB.daha = false;
  SB.karsi = 0;
}

// Kanalın adı: genel oda ya da kişinin adı.
function sbKisiAd(kanal) {
  kanal = Number(kanal) || 0;
  if (!kanal) return 'Genel oda';
  var k = SB.durum ? SB.durum.kisiler.filter(function (x) { return Number(x.id) === kanal; })[0] : null;
  return k ? k.ad : 'Kullanıcı #' + kanal;
}

function _sbKisi(kanal) {
  return SB.durum ? SB.durum.kisiler.filter(function (x) { return Number(x.id) === Number(kanal); })[0] || null : null;
}

function _sbBasHarf(ad) {
  var p = String(ad || '?').trim().split(/\s+/).filter(Boolean);
  var s = (p[0] ? p[0].charAt(0) : '?') + (p.length > 1 ? p[p.length - 1].charAt(0) : '');
  return s.toLocaleUpperCase('tr-TR');
}

// Panelin iskeleti: kişiler, başlık, akış ve yazma kutusu.
function sbCiz() {
  var p = document.getElementById('sbPanel');
  if (!p || !SB.acik) return;
  p.innerHTML = '<div class="sb-kisiler" role="list" aria-label="Kişiler"></div>' +
    '<div class="sb-sohbet"><div class="sb-bas"></div><div class="sb-akis" aria-live="polite"></div>' +
    '<form class="sb-yaz" autocomplete="off"><textarea rows="1" maxlength="2000" placeholder="İleti yazın…" title="Enter gönderir, Shift+Enter yeni satır açar" aria-label="İleti"></textarea>' +
    '<button type="submit" class="btn ana-btn kucuk sb-gonder" title="Gönder (Enter)"><span class="sb-gonder-ok" aria-hidden="true">➤</span><span class="sb-gonder-yazi">Gönder</span></button></form></div>';
  var ta = p.querySelector('textarea');
  ta.value = _sbTaslak[SB.kanal] || '';
  _sbBoyut(ta);
  ta.addEventListener('input', function () { _sbBoyut(ta); });
  ta.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) { e.preventDefault(); sbGonder(); }
  });
  p.querySelector('form').addEventListener('submit', function (e) { e.preventDefault(); sbGonder(); });
  sbKisilerCiz();
  sbBaslikCiz();
  sbAkisCiz(true);
}

function _sbBoyut(ta) {
  ta.style.height = 'auto';
  ta.style.height = Math.min(120, ta.scrollHeight + 2) + 'px';
}

// Kişiler sütunu: genel oda, sonra diğer kullanıcılar; çevrimiçi noktası ve
// okunmamış sayısıyla.
function sbKisilerCiz() {
  var kap = document.querySelector('#sbPanel .sb-kisiler');
  if (!kap) return;
  var satir = function (kanal, ad, alt, av, cevrimici) {
    var n = _sbOkunmamis(kanal);
    return '<button type="button" role="listitem" class="sb-kisi' + (SB.kanal === kanal ? ' aktif' : '') + (n ? ' okunmamis' : '') + '" data-kanal="' + esc(kanal) + '" title="' + esc(ad) + '">' +
      '<span class="sb-av' + (kanal === 0 ? ' genel' : '') + '">' + esc(av) +
      (kanal === 0 ? '' : '<i class="sb-nokta' + (cevrimici ? ' acik' : '') + '" title="' + (cevrimici ? 'Çevrimiçi' : 'Çevrimdışı') + '"></i>') + '</span>' +
      '<span class="sb-ad"><span class="sb-ad-metin">' + esc(ad) + '</span><small>' + esc(alt) + '</small></span>' +
      (n ? '<span class="sb-say" title="Okunmamış">' + esc(n > 99 ? '99+' : n) + '</span>' : '') + '</button>';
  };
  var kisiler = SB.durum ? SB.durum.kisiler : [];
  var cevrimici = kisiler.filter(function (k) { return k.cevrimici; }).length;
  var h = satir(0, 'Genel oda', cevrimici ? cevrimici + ' kişi çevrimiçi' : 'Herkes', '#', false);
  if (!SB.durum) h += '<div class="sb-kisi-bos soluk">Yükleniyor…</div>';
  else if (!kisiler.length) h += '<div class="sb-kisi-bos soluk">Başka kullanıcı yok</div>';
  kisiler.forEach(function (k) {
    h += satir(Number(k.id), k.ad, k.cevrimici ? 'çevrimiçi' : 'çevrimdışı', _sbBasHarf(k.ad), !!k.cevrimici);
  });
  kap.innerHTML = h;
}

// Konuşmanın başlığı: kanal adı, durum, ses düğmesi ve kapatma.
function sbBaslikCiz() {
  var kap = document.querySelector('#sbPanel .sb-bas');
  if (!kap) return;
  var k = SB.kanal ? _sbKisi(SB.kanal) : null;
  var alt;
  if (!SB.kanal) {
    var n = SB.durum ? SB.durum.kisiler.length + 1 : 0;
    alt = n ? 'Herkesin gördüğü oda · ' + n + ' kullanıcı' : 'Herkesin gördüğü oda';
  } else alt = k ? (k.cevrimici ? 'çevrimiçi' : 'çevrimdışı') + ' · @' + k.kullanici_adi : '';
  var ses = sbSesAcik();
  kap.innerHTML = '<span class="sb-av' + (SB.kanal ? '' : ' genel') + '">' + esc(SB.kanal ? _sbBasHarf(sbKisiAd(SB.kanal)) : '#') +
    (SB.kanal ? '<i class="sb-nokta' + (k && k.cevrimici ? ' acik' : '') + '"></i>' : '') + '</span>' +
    '<div class="sb-bas-ad"><span class="sb-kanal-ad">' + esc(sbKisiAd(SB.kanal)) + '</span><small>' + esc(alt) + '</small></div>' +
    '<button type="button" class="ikon sb-ses" aria-pressed="' + (ses ? 'true' : 'false') + '" title="' + (ses ? 'Yeni ileti sesi açık (kapatmak için tıklayın)' : 'Yeni ileti sesi kapalı (açmak için tıklayın)') + '">' + (ses ? '🔔' : '🔕') + '</button>' +
    '<button type="button" class="ikon sb-kapat" title="Kapat (Esc)">✕</button>';
}

// Saat: "YYYY-AA-GG HH:DD:SS" -> "HH:DD".
function sbSaat(zaman) {
  var m = /(\d{2}):(\d{2})/.exec(String(zaman || '').slice(10));
  return m ? m[1] + ':' + m[2] : '';
}

// Gün ayırıcısının metni: "Bugün", "Dün" ya da "15.03.2025 Cumartesi".
function sbGun(gun) {
  var bu = isoTarih(new Date());
  if (gun === bu) return 'Bugün';
  if (gun === gunEkle(bu, -1)) return 'Dün';
  var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(gun);
  if (!m) return tarihTR(gun);
  var gunler = ['Pazar', 'Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi'];
  return tarihTR(gun) + ' ' + gunler[new Date(+m[1], +m[2] - 1, +m[3]).getDay()];
}

// İleti akışı. sona: en alta kaydır (yoksa alttaysa altta kalır).
function sbAkisCiz(sona) {
  var akis = document.querySelector('#sbPanel .sb-akis');
  if (!akis) return;
  var altta = akis.scrollHeight - akis.scrollTop - akis.clientHeight < 48;
  var h = '';
  if (SB.daha) h += '<button type="button" class="btn mini sb-daha">Daha eski iletiler</button>';
  if (!SB.mesajlar.length) {
    h += '<div class="sb-bos soluk">' + (SB.yukleniyor ? 'Yükleniyor…' : SB.kanal ? 'Henüz ileti yok. ' + esc(sbKisiAd(SB.kanal)) + ' ile ilk iletiyi siz başlatın.' : 'Genel odada henüz ileti yok. Herkese ilk iletiyi siz yazın.') + '</div>';
  }
  var onceki = '';
  SB.mesajlar.forEach(function (m) {
    var gun = String(m.zaman || '').slice(0, 10);
    if (gun !== onceki) { h += '<div class="sb-gun">' + esc(sbGun(gun)) + '</div>'; onceki = gun; }
    var isaret = '';
    if (m.ben && SB.kanal) {
      isaret = Number(m.id) <= SB.karsi ? '<span class="sb-okundu" title="Okundu">✓✓</span>' : '<span class="sb-iletildi" title="Gönderildi">✓</span>';
    }
    h += '<div class="sb-m' + (m.ben ? ' ben' : '') + '" data-id="' + esc(m.id) + '">' +
      (!m.ben && !SB.kanal ? '<div class="sb-kim">' + esc(m.gonderen_ad) + '</div>' : '') +
      '<div class="sb-metin">' + esc(m.metin) + '</div>' +
      '<div class="sb-alt"><span class="sb-saat" title="' + esc(tarihTR(m.zaman) + ' ' + sbSaat(m.zaman)) + '">' + esc(sbSaat(m.zaman)) + '</span>' + isaret + '</div></div>';
  });
  var eskiYukseklik = akis.scrollHeight, eskiUst = akis.scrollTop;
  akis.innerHTML = h;
  if (sona === true || altta) akis.scrollTop = akis.scrollHeight;
  else if (sona === 'koru') akis.scrollTop = akis.scrollHeight - eskiYukseklik + eskiUst;
}

// Açık kanalın iletilerini yükler. yeni: en yeni sayfa (eldekilerle
// birleşir); değilse eldeki en eskiden önceki sayfa.
async function sbMesajYukle(yeni) {
  if (!SB.acik || !S.kul) return;
  var kanal = SB.kanal;
  var p = { kanal: kanal };
  var sira;
  if (yeni) sira = ++_sbSayfaSira;
  else {
    if (_sbEskiYukleniyor || !SB.mesajlar.length) return;
    p.once = SB.mesajlar[0].id;
    _sbEskiYukleniyor = true;
    sira = _sbSayfaSira;
  }
  if (yeni && !SB.mesajlar.length) { SB.yukleniyor = true; sbAkisCiz(true); }
  var d;
  try {
    d = await apiGet('/sohbet/mesajlar', p);
  } catch (e) {
    if (!yeni) _sbEskiYukleniyor = false;
    SB.yukleniyor = false;
    if (SB.acik && kanal === SB.kanal && e.kod !== 401) {
      var akis = document.querySelector('#sbPanel .sb-akis');
      if (akis && !SB.mesajlar.length) akis.innerHTML = '<div class="sb-bos kirmizi">' + esc(e.message) + '</div>';
      else bildir(e.message, 'hata');
    }
    return;
  } finally {
    if (!yeni) _sbEskiYukleniyor = false;
  }
  SB.yukleniyor = false;
  if (!SB.acik || kanal !== SB.kanal || (yeni && sira !== _sbSayfaSira)) return;
  d = d || {};
  var gelen = d.mesajlar || [];
  if (yeni) {
    _sbKarsiZaman = Date.now();
    SB.karsi = Number(d.karsi_okudu) || 0;
    var enBuyuk = _sbEnBuyuk();
    if (!SB.mesajlar.length || !gelen.length || (d.daha && Number(gelen[0].id) > enBuyuk)) {
      // Eldekilerle arada boşluk kalabilir: en yeni sayfa baştan alınır.
      if (gelen.length || !SB.mesajlar.length) { SB.mesajlar = gelen; SB.daha = !!d.daha; }
    } else {
      var ilk = Number(gelen[0].id);
      SB.mesajlar = SB.mesajlar.filter(function (m) { return Number(m.id) < ilk; }).concat(gelen);
    }
    sbAkisCiz();
  } else {
    var enEski = SB.mesajlar.length ? Number(SB.mesajlar[0].id) : Infinity;
    SB.mesajlar = gelen.filter(function (m) { return Number(m.id) < enEski; }).concat(SB.mesajlar);
    SB.daha = !!d.daha;
    sbAkisCiz('koru');
  }
  _sbOkunduYaz();
}

// Açık kanalın okuma işaretini sunucuda ilerletir (panel görünürken); o
// kanalın bekleyen bildirimleri de kalkar.
function _sbOkunduYaz() {
  if (!SB.acik || document.hidden || !S.kul) return;
  var kanal = SB.kanal, son = _sbEnBuyuk();
  document.querySelectorAll('#bildirimler .sb-bildirim[data-kanal="' + kanal + '"]').forEach(function (d) { d.parentNode.removeChild(d); });
  if (!son) return;
  var bekleyen = _sbOkunmamis(kanal);
  if (son <= (_sbOkunan[kanal] || 0) && !bekleyen) return;
  _sbOkunan[kanal] = Math.max(son, _sbOkunan[kanal] || 0);
  if (SB.durum && bekleyen) {
    delete SB.durum.okunmamis[String(kanal)];
    SB.durum.toplam = Math.max(0, SB.durum.toplam - bekleyen);
    sbRozet();
    sbKisilerCiz();
  }
  apiPost('/sohbet/okundu', { kanal: kanal, son_id: son }).catch(function () { _sbOkunan[kanal] = 0; });
}

// Birebir konuşmada karşı tarafın okuma işaretini, sınırlı sıklıkta yeniler.
async function sbKarsiYenile() {
  if (!SB.acik || !SB.kanal) return;
  if (Date.now() - _sbKarsiZaman < SB_KARSI_ARALIK) return;
  _sbKarsiZaman = Date.now();
  await sbMesajYukle(true);
}

// Yazma kutusundaki iletiyi açık kanala gönderir.
async function sbGonder() {
  var p = document.getElementById('sbPanel');
  var ta = p ? p.querySelector('.sb-yaz textarea') : null;
  if (!ta || SB.gonderiliyor) return;
  var metin = ta.value.trim();
  if (!metin) { ta.focus(); return; }
  if (Array.from(metin).length > 2000) { bildir('İleti en fazla 2000 karakter olabilir', 'hata'); return; }
  var kanal = SB.kanal;
  var dugme = p.querySelector('.sb-gonder');
  SB.gonderiliyor = true;
  if (dugme) dugme.disabled = true;
  try {
    var m = await apiPost('/sohbet/gonder', { kanal: kanal, metin: metin });
    if (m && SB.acik && kanal === SB.kanal) {
      if (!SB.mesajlar.some(function (x) { return Number(x.id) === Number(m.id); })) SB.mesajlar.push(m);
      _sbOkunan[kanal] = Math.max(Number(m.id) || 0, _sbOkunan[kanal] || 0);
      var simdiki = p.querySelector('.sb-yaz textarea');
      if (simdiki && simdiki.value.trim() === metin) { simdiki.value = ''; _sbBoyut(simdiki); }
      sbAkisCiz(true);
    } else if (m) delete _sbTaslak[kanal];
  } catch (e) {
    if (e.kod !== 401) bildir(e.message, 'hata');
  } finally {
    SB.gonderiliyor = false;
    var d2 = document.querySelector('#sbPanel .sb-gonder');
    if (d2) d2.disabled = false;
    var t2 = document.querySelector('#sbPanel .sb-yaz textarea');
    if (t2 && SB.acik) t2.focus();
  }
}

/* ---------- Olaylar ---------- */

function _sbOlaylar() {
  if (_sbOlaylarBagli) return;
  _sbOlaylarBagli = true;
  var p = document.getElementById('sbPanel');
  if (p) {
    // Panel içi tıklamalar belgeye ulaşmaz: yeniden çizimde yerinden kalkan
    // bir öğe kabuğun "dışarı tıklandı" denetimini yanıltmasın.
    p.addEventListener('click', function (e) {
      e.stopPropagation();
      var k = document.getElementById('kulAcilir');
      if (k) k.hidden = true;
      var kisi = e.target.closest('.sb-kisi');
      if (kisi) {
        var kanal = Number(kisi.getAttribute('data-kanal')) || 0;
        if (kanal !== SB.kanal) {
          _sbKanalDegis(kanal);
          sbCiz();
          sbMesajYukle(true);
        }
        var ta = p.querySelector('.sb-yaz textarea');
        if (ta) ta.focus();
        return;
      }
      if (e.target.closest('.sb-daha')) { sbMesajYukle(false); return; }
      if (e.target.closest('.sb-ses')) { sbSesAcik(!sbSesAcik()); sbBaslikCiz(); return; }
      if (e.target.closest('.sb-kapat')) { sbKapat(); }
    });
  }
  document.addEventListener('visibilitychange', function () {
    if (!S.kul || SB.son === null) return;
    if (!document.hidden) {
      if (document.hasFocus()) _sbBaslikDur();
      _sbOkunduYaz();
      sbYukle();
    } else sbZamanla();
  });
  window.addEventListener('focus', function () {
    _sbBaslikDur();
    if (S.kul && SB.acik) _sbOkunduYaz();
  });
}
