/* Polvarine — uygulama kabuğu: tema, yan menü, adres (hash) yönlendiricisi,
 * giriş ve ilk kurulum ekranları, firma değiştirme, şifre değiştirme,
 * güncelleme bildirimi, Hakkında penceresi, hızlı düğmeler ve tuşlar.
 * Sayfaların yükleneceği son betiktir; en sonda baslat() çalışır.
 * Sayfalar kabuğun yalnızca şu adlarını kullanır: git, yenile, lsAl, lsYaz,
 * yonlendir, cikis, temaUygula, arayuzGuncelle, firmaDegistir,
 * sifreDegistir, guncellemeBildir ve hizliTahsilat; kitaplıklar (core.js,
 * sayfalar.js, kitaplik/) kabuğu hiç çağırmaz, kabuğun dinlediği bir olay
 * bırakır (kabugaBildir: pv:oturum-bitti, pv:git, pv:guncelleme). Kabuk
 * sayfalara yalnızca SAYFALAR tablosundan ve sayfaHizmeti ile ulaşır.
 */
'use strict';

/* ---------- Yerel depo ---------- */

// Yerel depodan okur; depo kullanılamıyorsa varsayılanı verir.
function lsAl(anahtar, varsayilan) {
  try {
    var v = localStorage.getItem(anahtar);
    return v === null ? varsayilan : v;
  } catch (e) { return varsayilan; }
}
// Yerel depoya yazar (null siler); depo hataları yok sayılır.
function lsYaz(anahtar, deger) {
  try {
    if (deger === null || deger === undefined) localStorage.removeItem(anahtar);
    else localStorage.setItem(anahtar, String(deger));
  } catch (e) { /* gizli pencere ya da dolu depo: seçim yalnızca bu oturumda geçerli */ }
}

/* ---------- Tema ---------- */

// Temayı uygular: verilen ('koyu' | 'acik'), yoksa saklanan, o da yoksa
// sistemin koyu mod tercihi.
function temaUygula(tema) {
  if (tema !== 'koyu' && tema !== 'acik') {
    tema = lsAl('pv_tema', null);
    if (tema !== 'koyu' && tema !== 'acik') {
      tema = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 'koyu' : 'acik';
    }
  }
  if (tema === 'koyu') document.documentElement.setAttribute('data-tema', 'koyu');
  else document.documentElement.removeAttribute('data-tema');
  return tema;
}
function _temaDegistir() {
  var yeni = document.documentElement.getAttribute('data-tema') === 'koyu' ? 'acik' : 'koyu';
  lsYaz('pv_tema', yeni);
  temaUygula(yeni);
}
temaUygula();
// Kayıtlı bir seçim yokken sistemin açık/koyu değişikliği hemen izlenir.
if (window.matchMedia) {
  var _sistemTema = window.matchMedia('(prefers-color-scheme: dark)');
  var _temaIzle = function () { if (lsAl('pv_tema', null) === null) temaUygula(); };
  if (_sistemTema.addEventListener) _sistemTema.addEventListener('change', _temaIzle);
}

/* ---------- Menü ---------- */

// Sayfa tablosundaki işlev (core.js'in SAYFALAR'ı; sayfa betikleri doldurur).
function _fn(ad) { return Object.prototype.hasOwnProperty.call(SAYFALAR, ad) ? SAYFALAR[ad] : null; }

// Yan menü, gruplar halinde. Her öğe: anahtar (yönlendiricinin menü anahtarı),
// ad, ikon, hash ve açan sayfanın sayfa tablosundaki adı.
var MENU = [
  { grup: 'Genel', ogeler: [
    { anahtar: 'panel', ad: 'Panel', ikon: '🏠', hash: '#/', sayfa: 'panel' }
  ] },
  { grup: 'Kartlar', ogeler: [
    { anahtar: 'cariler', ad: 'Cari Hesaplar', ikon: '👥', hash: '#/cariler', sayfa: 'cariler' },
    { anahtar: 'stoklar', ad: 'Stoklar', ikon: '📦', hash: '#/stoklar', sayfa: 'stoklar' },
    { anahtar: 'kasa', ad: 'Kasalar', ikon: '💵', hash: '#/kasalar', sayfa: 'hesaplar' },
    { anahtar: 'banka', ad: 'Bankalar', ikon: '🏦', hash: '#/bankalar', sayfa: 'hesaplar' }
  ] },
  { grup: 'Belgeler', ogeler: [
    { anahtar: 'belgeler/fatura/satis', ad: 'Satış Faturaları', ikon: '🧾', hash: '#/belgeler/fatura/satis', sayfa: 'belgeler' },
    { anahtar: 'belgeler/fatura/alis', ad: 'Alış Faturaları', ikon: '📥', hash: '#/belgeler/fatura/alis', sayfa: 'belgeler' },
    { anahtar: 'belgeler/irsaliye/satis', ad: 'İrsaliyeler', ikon: '🚚', hash: '#/belgeler/irsaliye/satis', sayfa: 'belgeler' },
    { anahtar: 'belgeler/siparis/satis', ad: 'Siparişler', ikon: '📋', hash: '#/belgeler/siparis/satis', sayfa: 'belgeler' },
    { anahtar: 'belgeler/teklif/satis', ad: 'Teklifler', ikon: '📝', hash: '#/belgeler/teklif/satis', sayfa: 'belgeler' }
  ] },
  { grup: 'Para ve Stok', ogeler: [
    { anahtar: 'finans', ad: 'Para Hareketleri', ikon: '💳', hash: '#/finans', sayfa: 'finans' },
    { anahtar: 'cekler', ad: 'Çek ve Senetler', ikon: '🧷', hash: '#/cekler', sayfa: 'cekler' },
    { anahtar: 'pos', ad: 'Hızlı Satış', ikon: '🛒', hash: '#/pos', sayfa: 'pos' },
    { anahtar: 'etiket', ad: 'Etiket ve Barkod', ikon: '🏷', hash: '#/etiket', sayfa: 'etiket' }
  ] },
  { grup: 'Raporlar', ogeler: [
    { anahtar: 'raporlar', ad: 'Raporlar', ikon: '📊', hash: '#/raporlar', sayfa: 'raporlar' }
  ] },
  { grup: 'Sistem', ogeler: [
    { anahtar: 'ayarlar', ad: 'Ayarlar', ikon: '⚙', hash: '#/ayarlar', sayfa: 'ayarlar' }
  ] }
];

// Kasiyerin gördüğü menü öğeleri.
var KASIYER_MENU = [
  { anahtar: 'panel', ad: 'Satış Ekranı', ikon: '🏠', hash: '#/', sayfa: 'kasiyerPanel' },
  { anahtar: 'pos', ad: 'Hızlı Satış', ikon: '🛒', hash: '#/pos', sayfa: 'pos' },
  { anahtar: 'belgeler/fatura/satis', ad: 'Satış Faturaları', ikon: '🧾', hash: '#/belgeler/fatura/satis', sayfa: 'belgeler' },
  { anahtar: 'finans', ad: 'Tahsilatlar', ikon: '💰', hash: '#/finans', sayfa: 'finans' },
  { anahtar: 'cariler', ad: 'Cari Hesaplar', ikon: '👥', hash: '#/cariler', sayfa: 'cariler' },
  { anahtar: 'stoklar', ad: 'Stoklar', ikon: '📦', hash: '#/stoklar', sayfa: 'stoklar' },
  { anahtar: 'rapor/kasiyer', ad: 'Gün Sonu Raporu', ikon: '📊', hash: '#/rapor/kasiyer', sayfa: 'rapor' }
];

// Firma seçilmemişken de açılabilen sayfalar (menü anahtarı ve yolun ilk parçası).
var _FIRMASIZ = ['ayarlar', 'kilavuz'];

// Kasiyere açık yolların ilk parçaları.
var KASIYER_ROTA = ['', 'cariler', 'cari', 'stoklar', 'stok', 'belgeler', 'belge', 'finans', 'pos', 'rapor', 'kilavuz'];

function _menuOgeleri() {
  if (kasiyer()) return [{ grup: 'Satış', ogeler: KASIYER_MENU }];
  return MENU;
}

// Yan menüyü oturumdaki rol için çizer; sayfası henüz olmayan öğe gösterilmez.
function menuCiz() {
  var h = '';
  _menuOgeleri().forEach(function (g) {
    var ogeler = g.ogeler.filter(function (o) {
      // Firma seçilmeden yalnızca firmaya bağlı olmayan sayfalar gösterilir.
      if (!S.firma && _FIRMASIZ.indexOf(o.anahtar) < 0) return false;
      return !!_fn(o.sayfa);
    });
    if (!ogeler.length) return;
    h += '<div class="menu-grup">' + esc(g.grup) + '</div>';
    ogeler.forEach(function (o) {
      h += '<a href="' + esc(o.hash) + '" data-anahtar="' + esc(o.anahtar) + '"><span class="m-ikon">' + esc(o.ikon) + '</span><span>' + esc(o.ad) + '</span></a>';
    });
  });
  $('#menu').innerHTML = h;
  var kl = $('.yan-link[data-git="#/kilavuz"]');
  if (kl) kl.hidden = !_fn('kilavuz');
  // Hızlı düğmeler, sayfaları geldikçe görünür.
  var f2 = $('.hizli [data-git="#/belge/fatura/satis/yeni"]'), f3 = $('.hizli [data-git="#/pos"]');
  if (f2) f2.hidden = !_fn('belge') || !S.firma;
  if (f3) f3.hidden = !_fn('pos') || !S.firma;
  $('#hizliTahsilat').hidden = !S.firma;
}

// Menüde anahtarın öğesini işaretler.
function menuIsaretle(anahtar) {
  $$('#menu a').forEach(function (a) { a.classList.toggle('aktif', a.dataset.anahtar === anahtar); });
}

function _basHarfler(ad) {
  var p = String(ad || '?').trim().split(/\s+/).filter(Boolean);
  var s = p.length > 1 ? p[0][0] + p[p.length - 1][0] : (p[0] || '?').slice(0, 2);
  return s.toLocaleUpperCase('tr-TR');
}

// Başlık çubuğunu, firma adını, kullanıcıyı ve menüyü S'ye göre yeniler.
function arayuzGuncelle() {
  $('#firmaAd').textContent = S.firma ? S.firma.unvan : 'Firma seçilmedi';
  $('#firmaSec').title = S.firma ? S.firma.unvan + ' — Firma değiştir' : 'Firma değiştir';
  $('#kulAd').textContent = S.kul ? S.kul.ad : '';
  $('#kulAvatar').textContent = S.kul ? _basHarfler(S.kul.ad) : '?';
  $('#kulBtn').title = S.kul ? S.kul.ad + ' (' + (ROL_AD[S.kul.rol] || S.kul.rol) + ')' : '';
  $('#hkSurum').textContent = S.surum || '1.0';
  var ayarB = $('#kulAcilir [data-git="#/ayarlar"]');
  if (ayarB) ayarB.hidden = kasiyer() || !_fn('ayarlar');
  menuCiz();
  menuIsaretle(_aktifAnahtar);
}

/* ---------- Yönlendirici ---------- */

// Yollar: [parçalar, sayfa işlevi, menü anahtarı]. ":ad" parçası parametredir;
// menü anahtarında ":ad" parametrenin değeriyle değiştirilir.
var ROTA = [
  [[], _fn('panel'), 'panel'],
  [['cariler'], _fn('cariler'), 'cariler'],
  [['cari', ':id'], _fn('cari'), 'cariler'],
  [['stoklar'], _fn('stoklar'), 'stoklar'],
  [['stok', ':id'], _fn('stok'), 'stoklar'],
  [['kasalar'], _fn('hesaplar'), 'kasa'],
  [['bankalar'], _fn('hesaplar'), 'banka'],
  [['hesap', ':tur', ':id'], _fn('hesap'), ':tur'],
  [['finans'], _fn('finans'), 'finans'],
  [['cekler'], _fn('cekler'), 'cekler'],
  [['belgeler', ':tur', ':yon'], _fn('belgeler'), 'belgeler/:tur/:yon'],
  [['belge', ':tur', ':yon', ':id'], _fn('belge'), 'belgeler/:tur/:yon'],
  [['belge', ':id'], _fn('belge'), ''],
  [['raporlar'], _fn('raporlar'), 'raporlar'],
  [['rapor', ':ad'], _fn('rapor'), 'raporlar'],
  [['pos'], _fn('pos'), 'pos'],
  [['etiket'], _fn('etiket'), 'etiket'],
  [['ayarlar'], _fn('ayarlar'), 'ayarlar'],
  [['ayarlar', ':sekme'], _fn('ayarlar'), 'ayarlar'],
  [['kilavuz'], _fn('kilavuz'), 'kilavuz'],
  [['kilavuz', ':bolum'], _fn('kilavuz'), 'kilavuz']
];
// Yol ön eklerine göre kasiyer menüsünün anahtarı (ör. rapor/kasiyer).
var _aktifAnahtar = '';
var sonHash = null;

// "#/belge/fatura/satis/yeni?x=1" -> {parcalar: [...], q: {x: '1'}}
function rotaCoz(hash) {
  var h = String(hash || '').replace(/^#/, '').replace(/^\/+/, '');
  var i = h.indexOf('?'), sorgu = '';
  if (i >= 0) { sorgu = h.slice(i + 1); h = h.slice(0, i); }
  var parcalar = h.split('/').filter(function (x) { return x !== ''; }).map(function (x) {
    try { return decodeURIComponent(x); } catch (e) { return x; }
  });
  var q = {};
  if (sorgu) new URLSearchParams(sorgu).forEach(function (v, k) { q[k] = v; });
  return { parcalar: parcalar, q: q };
}

// Parçalara uyan ilk yolu ve parametrelerini verir (yoksa null).
function rotaBul(parcalar) {
  for (var i = 0; i < ROTA.length; i++) {
    var r = ROTA[i], desen = r[0];
    if (desen.length !== parcalar.length) continue;
    var p = {}, uydu = true;
    for (var j = 0; j < desen.length; j++) {
      if (desen[j].charAt(0) === ':') p[desen[j].slice(1)] = parcalar[j];
      else if (desen[j] !== parcalar[j]) { uydu = false; break; }
    }
    if (!uydu) continue;
    var anahtar = r[2].replace(/:(\w+)/g, function (_, ad) { return p[ad] || ''; });
    if (r[0][0] === 'rapor' && p.ad === 'kasiyer') anahtar = kasiyer() ? 'rapor/kasiyer' : anahtar;
    return { rota: r, fn: r[1], p: p, anahtar: anahtar, sira: i };
  }
  return null;
}

function _sayfaBaslik(anahtar) {
  var bulunan = '';
  _menuOgeleri().forEach(function (g) { g.ogeler.forEach(function (o) { if (o.anahtar === anahtar) bulunan = o.ad; }); });
  return bulunan;
}
// Sayfa başlığını yazar; pencere başlığı ürün adıyla biter.
function _baslikYaz(metin) {
  $('#baslik').textContent = $('#baslik').title = metin || 'Polvarine';
  document.title = metin ? metin + ' — Polvarine' : 'Polvarine';
}

function _bilgiKarti(ikon, baslik, metin, dugmeler) {
  return '<div class="kart"><div class="kart-govde bos"><div class="bos-ikon">' + esc(ikon) + '</div>' +
    '<h3 style="color:var(--brand);margin-bottom:6px">' + esc(baslik) + '</h3><div>' + esc(metin) + '</div>' + (dugmeler || '') + '</div></div>';
}

// Sayfa işlevi olmayan ana sayfa: firmanın karşılama kartı ve başlangıç adımları.
function _karsilama(kap) {
  var saat = new Date().getHours();
  var selam = saat < 6 ? 'İyi geceler' : saat < 12 ? 'Günaydın' : saat < 18 ? 'İyi günler' : 'İyi akşamlar';
  var h = '<div class="kart karsilama-kart"><div class="kart-govde"><div class="karsilama">' +
    '<img src="assets/polvarine-simge.svg" alt="" width="56" height="56">' +
    '<div><h2>' + esc(selam) + ', ' + esc(S.kul ? S.kul.ad : '') + '</h2>' +
    '<div class="soluk">' + esc(S.firma ? S.firma.unvan : 'Firma seçilmedi') + ' · ' + esc(tarihTR(bugun())) + '</div></div></div></div></div>';
  var l = [];
  _menuOgeleri().forEach(function (g) { g.ogeler.forEach(function (o) { if (o.anahtar !== 'panel' && o.anahtar !== 'ayarlar' && _fn(o.sayfa)) l.push(o); }); });
  if (l.length) {
    h += '<div class="kasiyer-hizli">' + l.map(function (o) {
      return '<a href="' + esc(o.hash) + '"><span>' + esc(o.ikon) + '</span>' + esc(o.ad) + '</a>';
    }).join('') + '</div>';
  }
  if (yonetici() && _fn('ayarlar')) {
    var adimlar = [
      ['🏢', 'Firma bilgilerinizi tamamlayın', 'Adres, vergi bilgileri ve logo faturalarınızda görünür.', '#/ayarlar/firmalar'],
      ['👤', 'Çalışma arkadaşlarınızı ekleyin', 'Her kişiye kendi kullanıcı adını ve rolünü verin.', '#/ayarlar/kullanicilar'],
      ['🎨', 'Görünümü seçin', 'Açık ya da koyu tema; bu bilgisayar için saklanır.', '#/ayarlar/gorunum']
    ];
    h += '<div class="kart"><div class="kart-bas"><h3>Başlarken</h3></div><div class="kart-govde baslarken">' + adimlar.map(function (a, i) {
      return '<a class="adim" href="' + esc(a[3]) + '"><span class="adim-no">' + (i + 1) + '</span><span class="adim-ikon">' + esc(a[0]) + '</span>' +
        '<span class="adim-metin"><b>' + esc(a[1]) + '</b><small>' + esc(a[2]) + '</small></span><span class="adim-ok">›</span></a>';
    }).join('') + '</div></div>';
  }
  kap.innerHTML = h;
}

// Adresteki sayfayı çizer. zorla: aynı adres olsa da yeniden çizer.
async function yonlendir(zorla) {
  if (!S.kul) return;
  var hash = location.hash || '#/';
  if (!zorla && hash === sonHash) return;
  sonHash = hash;
  var sayac = ++rotaSayac;
  sayfaDinleyicileriniKaldir();
  _yanKapat();
  $('#kulAcilir').hidden = true;
  var c = rotaCoz(hash);
  var b = rotaBul(c.parcalar);
  var kap = $('#icerik');
  kap.innerHTML = '';
  // Yeniden çizimde içerik canlandırması tekrar oynasın.
  kap.style.animation = 'none'; void kap.offsetWidth; kap.style.animation = '';
  var fn = b ? b.fn : null;
  if (b && b.sira === 0) fn = kasiyer() ? (_fn('kasiyerPanel') || _fn('panel')) : _fn('panel');
  _aktifAnahtar = b ? b.anahtar : '';
  menuIsaretle(_aktifAnahtar);
  if (b && kasiyer() && KASIYER_ROTA.indexOf(c.parcalar[0] || '') < 0) {
    _baslikYaz('Yetki yok');
    kap.innerHTML = _bilgiKarti('🔒', 'Bu sayfa için yetkiniz yok', 'Satış / Kasiyer yetkisiyle bu sayfa açılamaz. Gerekirse yöneticinize başvurun.', '<div><a class="btn ana-btn" href="#/">Ana sayfaya dön</a></div>');
    return;
  }
  if (b && !S.firma && _FIRMASIZ.indexOf(c.parcalar[0] || '') < 0) {
    _baslikYaz('Firma seçin');
    kap.innerHTML = _bilgiKarti('🏢', 'Önce çalışılacak firmayı seçin', 'Kayıtlar firmaya göre tutulur; devam etmek için bir firma seçin.',
      '<div style="margin-top:12px"><button type="button" class="btn ana-btn" id="firmaSecKart">Firma seç</button></div>');
    $('#firmaSecKart').onclick = function () { firmaSecModal(true); };
    return;
  }
  if (b && b.sira === 0 && !fn) { _baslikYaz(kasiyer() ? 'Satış Ekranı' : 'Panel'); _karsilama(kap); return; }
  if (!b || !fn) {
    _baslikYaz('Sayfa bulunamadı');
    kap.innerHTML = _bilgiKarti('🧭', 'Sayfa bulunamadı', b ? 'Bu sayfa henüz hazır değil.' : 'Adres hiçbir sayfaya karşılık gelmiyor.', '<div><a class="btn ana-btn" href="#/">Ana sayfaya dön</a></div>');
    return;
  }
  _baslikYaz(_sayfaBaslik(_aktifAnahtar) || (b.sira === 0 ? 'Panel' : ''));
  var p = Object.assign({}, b.p, { q: c.q, sayac: sayac });
  if (b.rota[0][0] === 'kasalar') p.tur = 'kasa';
  if (b.rota[0][0] === 'bankalar') p.tur = 'banka';
  try {
    await fn(kap, p);
  } catch (e) {
    if (sayac !== rotaSayac) return;
    if (e && e.kod === 401) return;
    kap.innerHTML = _bilgiKarti('⚠', 'Sayfa açılamadı', e && e.message ? e.message : String(e), '<div><button type="button" class="btn ana-btn" data-git="' + esc(hash) + '">Yeniden dene</button></div>');
  }
}
// Geçerli sayfayı yeniden çizer.
function yenile() { return yonlendir(true); }
// Bir adrese gider (aynı adresse sayfayı yeniler).
function git(hash) {
  if (!hash) return;
  if (location.hash === hash || (hash === '#/' && !location.hash)) yenile();
  else location.hash = hash;
}
window.addEventListener('hashchange', function () { yonlendir(); });
// Kitaplığın kabuğa bıraktığı olaylar (core.js, kabugaBildir).
window.addEventListener('pv:git', function (e) { git(e.detail.hash); });
window.addEventListener('pv:oturum-bitti', function (e) { oturumBitti(e.detail && e.detail.mesaj); });
window.addEventListener('pv:guncelleme', function (e) { guncellemeBildir(e.detail); });

/* ---------- Giriş ve kurulum ---------- */

function girisGoster() {
  sayfaDinleyicileriniKaldir();
  $('#uygulama').hidden = true;
  $('#giris').hidden = false;
  _baslikYaz('');
}

// Giriş ekranına bir kart koyar: logo, başlık, alt başlık ve gövde (güvenli HTML).
function girisKart(baslik, alt, govde, o) {
  o = o || {};
  var koyu = document.documentElement.getAttribute('data-tema') === 'koyu';
  $('#giris').innerHTML =
    '<button type="button" class="ikon giris-tema" title="Açık / koyu tema">◐</button>' +
    '<div class="giris-kart' + (o.genis ? ' genis-kart' : '') + '">' +
    '<img class="giris-logo" src="assets/' + (koyu ? 'polvarine-logo-koyu.svg' : 'polvarine-logo.svg') + '" alt="Polvarine">' +
    '<h2>' + esc(baslik) + '</h2>' + (alt ? '<p class="giris-alt">' + esc(alt) + '</p>' : '') +
    '<div class="giris-govde">' + govde + '</div>' +
    '<div class="giris-dip">Polvarine' + (S.surum ? ' ' + esc(S.surum) : '') + ' · Verileriniz bu bilgisayarda saklanır</div></div>';
  $('#giris .giris-tema').onclick = function () {
    _temaDegistir();
    var k = document.documentElement.getAttribute('data-tema') === 'koyu';
    $('#giris .giris-logo').src = 'assets/' + (k ? 'polvarine-logo-koyu.svg' : 'polvarine-logo.svg');
  };
  girisGoster();
  return $('#giris .giris-kart');
}

function _girisMesaj(kart, mesaj, tur) {
  var m = $('.giris-mesaj', kart);
  if (!m) return;
  m.className = 'giris-mesaj ' + (tur === 'bilgi' ? 'giris-bilgi' : 'giris-hata');
  m.textContent = mesaj || '';
  m.hidden = !mesaj;
}

// Giriş ekranı: kullanıcı adı, şifre ve (birden çok firma varsa) firma seçimi.
// mesaj: ekranın üstünde gösterilecek metin; tur 'bilgi' ya da hata.
async function girisEkrani(mesaj, tur) {
  var kart = girisKart('Giriş Yap', 'Hesabınızla oturum açın',
    '<div class="giris-mesaj" hidden></div>' +
    '<form class="form tek" id="girisForm" novalidate autocomplete="on">' +
    '<div class="alan"><label for="gKadi">Kullanıcı adı</label><input type="text" id="gKadi" name="kullanici_adi" autocomplete="username" autocapitalize="none" spellcheck="false"></div>' +
    '<div class="alan"><label for="gSifre">Şifre</label><input type="password" id="gSifre" name="sifre" autocomplete="current-password"></div>' +
    '<div class="alan" id="gFirmaAlan" hidden><label for="gFirma">Firma</label><select id="gFirma" name="firma_id"></select></div>' +
    '<button type="submit" class="btn ana-btn" id="gGir">Giriş Yap</button></form>');
  _girisMesaj(kart, mesaj, tur);
  var kadi = $('#gKadi'), sifre = $('#gSifre'), secim = $('#gFirma');
  kadi.value = lsAl('pv_son_kullanici', '');
  (kadi.value ? sifre : kadi).focus();
  try {
    var firmalar = await api('/giris-firmalar', { sessiz: true });
    if (Array.isArray(firmalar) && firmalar.length) {
      var son = lsAl('pv_son_firma', '');
      secim.innerHTML = firmalar.map(function (f) {
        return '<option value="' + esc(f.id) + '"' + (String(f.id) === son ? ' selected' : '') + '>' + esc(f.unvan) + '</option>';
      }).join('');
      $('#gFirmaAlan').hidden = firmalar.length < 2;
    }
  } catch (e) { /* firma listesi olmadan da giriş yapılabilir */ }
  $('#girisForm').addEventListener('submit', async function (e) {
    e.preventDefault();
    var dugme = $('#gGir');
    if (dugme.disabled) return;
    if (!kadi.value.trim()) { _girisMesaj(kart, 'Kullanıcı adınızı yazın'); kadi.focus(); return; }
    dugme.disabled = true;
    dugme.classList.add('mesgul');
    try {
      await apiPost('/giris', { kullanici_adi: kadi.value.trim(), sifre: sifre.value, firma_id: secim.value ? Number(secim.value) : null }, { sessiz: true });
      lsYaz('pv_son_kullanici', kadi.value.trim());
      if (secim.value) lsYaz('pv_son_firma', secim.value);
      await baslat();
    } catch (h) {
      _girisMesaj(kart, h.message);
      sifre.value = '';
      sifre.focus();
    } finally {
      dugme.disabled = false;
      dugme.classList.remove('mesgul');
    }
  });
}

var KURULUM_ALANLAR = [
  { tur: 'baslik', etiket: 'Firma bilgileri' },
  { ad: 'unvan', etiket: 'Firma ünvanı', zorunlu: true, genis: true, yerTutucu: 'Örn. Yıldız Ticaret Ltd. Şti.' },
  { ad: 'vergi_dairesi', etiket: 'Vergi dairesi' },
  { ad: 'vergi_no', etiket: 'Vergi no / TC kimlik no' },
  { ad: 'tel', etiket: 'Telefon', tur: 'tel' },
  { ad: 'il', etiket: 'İl' },
  { ad: 'adres', etiket: 'Adres', genis: true },
  { tur: 'baslik', etiket: 'Yönetici hesabı' },
  { ad: 'ad', etiket: 'Adınız soyadınız', zorunlu: true, otomatik: 'name' },
  { ad: 'kullanici_adi', etiket: 'Kullanıcı adı', zorunlu: true, otomatik: 'username' },
  { ad: 'sifre', etiket: 'Şifre', tur: 'sifre', zorunlu: true, otomatik: 'new-password', ipucu: 'En az 4 karakter' },
  { ad: 'sifre2', etiket: 'Şifre (tekrar)', tur: 'sifre', zorunlu: true, otomatik: 'new-password' }
];

// İlk kurulum: ilk firma ve yönetici hesabı; kurulumdan sonra oturum açıktır.
function kurulumEkrani() {
  var kart = girisKart('Kuruluma Hoş Geldiniz', 'Firmanızı ve yönetici hesabınızı oluşturun; birkaç saniye sürer.',
    '<div class="giris-mesaj" hidden></div><form id="kurulumForm" novalidate autocomplete="off">' + formHtml(KURULUM_ALANLAR, {}) +
    '<div style="margin-top:16px"><button type="submit" class="btn ana-btn" id="kKur">Kurulumu Tamamla</button></div></form>', { genis: true });
  $('#f_unvan').focus();
  $('#kurulumForm').addEventListener('submit', async function (e) {
    e.preventDefault();
    var dugme = $('#kKur');
    if (dugme.disabled) return;
    var v;
    try {
      v = formOku(kart, KURULUM_ALANLAR);
      if (v.sifre !== v.sifre2) { $('#f_sifre2').focus(); throw new Error('Şifreler birbirini tutmuyor'); }
    } catch (h) { _girisMesaj(kart, h.message); return; }
    delete v.sifre2;
    ['vergi_dairesi', 'vergi_no', 'tel', 'il', 'adres'].forEach(function (k) { if (v[k] === '') delete v[k]; });
    dugme.disabled = true;
    dugme.classList.add('mesgul');
    try {
      await apiPost('/kurulum', v, { sessiz: true });
      lsYaz('pv_son_kullanici', v.kullanici_adi);
      await baslat();
      bildir('Kurulum tamamlandı. Hoş geldiniz!');
    } catch (h) {
      _girisMesaj(kart, h.message);
    } finally {
      dugme.disabled = false;
      dugme.classList.remove('mesgul');
    }
  });
}

// Sunucu oturumun bittiğini (401) bildirdiğinde: durum temizlenir, zil ve
// sohbet durur, giriş ekranı açılır. Kimse oturumda değilse bir şey yapmaz.
function oturumBitti(mesaj) {
  if (!S.kul) return;
  S.kul = null;
  S.firma = null;
  onbellekSil();
  zilKapat();
  sbDurdur();
  H.veri = null; H.acik = false;
  _zilDurdur();
  _modallar.slice().forEach(function (m) { m.kapat(); });
  $('#bildirimler').innerHTML = '';
  var dlg = $('#hakkindaDlg');
  if (dlg && dlg.open) dlg.close();
  sonHash = null;
  var m = String(mesaj || '');
  var kucuk = trlow(m);
  girisEkrani(kucuk.indexOf('oturum') >= 0 || kucuk.indexOf('giriş') >= 0 ? m : 'Oturumunuz kapandı. Lütfen tekrar giriş yapın.');
}

/* ---------- Başlangıç ---------- */

var _zilSaat = null;
function _zilDurdur() { if (_zilSaat) { clearInterval(_zilSaat); _zilSaat = null; } }

// Sunucunun durumunu okur ve ekranı seçer: kurulum, giriş ya da uygulama.
async function baslat() {
  var d;
  try {
    d = await api('/durum', { sessiz: true });
  } catch (e) {
    girisKart('Bağlantı kurulamadı', '', '<div class="giris-hata">' + esc(e.message) + '</div>' +
      '<button type="button" class="btn ana-btn" id="tekrarDene">Tekrar dene</button>');
    $('#tekrarDene').onclick = baslat;
    return;
  }
  d = d || {};
  S.surum = d.surum || '';
  S.bugun = d.bugun || '';
  $('#hkSurum').textContent = S.surum || '1.0';
  if (!d.kurulu) { S.kul = null; kurulumEkrani(); return; }
  if (!d.kullanici) { S.kul = null; girisEkrani(); return; }
  S.kul = d.kullanici;
  S.firma = d.firma || null;
  onbellekSil();
  $('#giris').hidden = true;
  $('#giris').innerHTML = '';
  $('#uygulama').hidden = false;
  arayuzGuncelle();
  if (yonetici()) {
    guncellemeBildir(d.guncelleme || null);
    if (d.guncellendi) yenilikleriGoster(d.guncellendi);
  } else guncellemeBildir(null);
  sonHash = null;
  if (!S.firma) {
    // Firma seçilmeden şirket verisi okunamaz: önce seçim.
    yonlendir(true);
    firmaSecModal(true);
    return;
  }
  zilYukle();
  _zilDurdur();
  _zilSaat = setInterval(function () { if (S.kul && document.visibilityState === 'visible') zilYukle(); }, 5 * 60 * 1000);
  sbBaslat();
  yonlendir(true);
}

/* ---------- Sürüm bildirimleri ---------- */

// Güncelleme şeridi: yeni sürüm ve indirme bağlantısı (yöneticiye).
function guncellemeBildir(g) {
  var s = $('#guncSerit');
  if (!g || !g.surum || lsAl('pv_gunc_kapali', '') === String(g.surum)) { s.hidden = true; s.innerHTML = ''; return; }
  var indir = g.indir ? guvenliBaglanti(g.indir, g.izinli) : '';
  s.innerHTML = '<span>🚀 Yeni sürüm hazır: <b>Polvarine ' + esc(g.surum) + '</b>' + (g.tarih ? ' (' + esc(tarihTR(g.tarih)) + ')' : '') + '</span>' +
    (g.notlar ? '<button type="button" class="btn mini" id="guncNot">Yenilikler</button>' : '') +
    (indir ? '<a class="btn mini ana-btn" target="_blank" rel="noopener" href="' + esc(indir) + '">İndir</a>' : '') +
    '<button type="button" class="btn mini" id="guncKapat" title="Bu sürüm için gizle">✕</button>';
  s.hidden = false;
  var n = $('#guncNot');
  if (n) n.onclick = function () {
    var p = document.createElement('div');
    p.style.whiteSpace = 'pre-wrap';
    p.textContent = g.notlar;
    modal({ baslik: 'Polvarine ' + g.surum + ' — Yenilikler', govde: p, butonlar: [{ metin: 'Kapat', sinif: 'ana-btn' }] });
  };
  $('#guncKapat').onclick = function () { lsYaz('pv_gunc_kapali', g.surum); s.hidden = true; };
}

// Sürüm değiştiğinde bir kez: eski ve yeni sürüm, alınan veritabanı kopyası.
function yenilikleriGoster(g) {
  if (!g || !g.yeni) return;
  var anahtar = 'pv_yenilik_' + g.yeni + '_' + (g.dosya || '');
  if (lsAl(anahtar, '')) return;
  lsYaz(anahtar, '1');
  var d = document.createElement('div');
  var p1 = document.createElement('p');
  p1.textContent = 'Polvarine ' + (g.eski || 'önceki sürüm') + ' sürümünden ' + g.yeni + ' sürümüne güncellendi.';
  var p2 = document.createElement('p');
  p2.className = 'soluk';
  p2.textContent = g.dosya ? 'Güncellemeden önce veritabanınızın bir kopyası alındı: ' + g.dosya : 'Verileriniz olduğu gibi korunuyor.';
  d.appendChild(p1);
  d.appendChild(p2);
  modal({ baslik: 'Program güncellendi', boyut: 'dar', govde: d, butonlar: [{ metin: 'Tamam', sinif: 'ana-btn' }] });
}

/* ---------- Firma ---------- */

// Oturumun firmasını değiştirir ve sayfayı yeni firmayla yeniden çizer.
async function firmaDegistir(id) {
  await apiPost('/firma-sec', { id: id });
  lsYaz('pv_son_firma', id);
  var d = await api('/durum', { sessiz: true });
  S.kul = d.kullanici;
  S.firma = d.firma || null;
  onbellekSil();
  arayuzGuncelle();
  bildir((S.firma ? S.firma.unvan : 'Firma') + ' seçildi');
  zilYukle();
  if (!_zilSaat) sbBaslat();
  if (!_zilSaat) _zilSaat = setInterval(function () { if (S.kul && document.visibilityState === 'visible') zilYukle(); }, 5 * 60 * 1000);
  yenile();
}

// Firma seçme penceresi: etkin firmalar. zorunlu: henüz firma seçilmemişken.
async function firmaSecModal(zorunlu) {
  var l;
  try { l = await apiGet('/firmalar'); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return; }
  var etkin = (l || []).filter(function (f) { return Number(f.aktif) === 1; });
  var kap = document.createElement('div');
  kap.className = 'firma-liste';
  if (!etkin.length) {
    kap.innerHTML = '<div class="bos"><div class="bos-ikon">🏢</div><div>Etkin firma yok.</div>' +
      (yonetici() && _fn('ayarlar') ? '<a class="btn ana-btn" href="#/ayarlar/firmalar" data-kapat-modal>Firma ekle</a>' : '<div class="soluk">Yöneticinizden bir firma açmasını isteyin.</div>') + '</div>';
  } else {
    etkin.forEach(function (f) {
      var b = document.createElement('button');
      b.type = 'button';
      b.className = 'firma-oge' + (S.firma && S.firma.id === f.id ? ' aktif' : '');
      var ad = document.createElement('b');
      ad.textContent = f.unvan;
      var alt = document.createElement('small');
      alt.textContent = [f.il, f.vergi_no ? 'VN ' + f.vergi_no : ''].filter(Boolean).join(' · ');
      b.appendChild(ad);
      b.appendChild(alt);
      if (S.firma && S.firma.id === f.id) { var r = document.createElement('span'); r.className = 'rozet turuncu'; r.textContent = 'Seçili'; b.appendChild(r); }
      b.onclick = async function () {
        m.kapat();
        if (S.firma && S.firma.id === f.id) return;
        await dene(function () { return firmaDegistir(f.id); });
      };
      kap.appendChild(b);
    });
  }
  var m = modal({ baslik: zorunlu ? 'Çalışılacak firmayı seçin' : 'Firma değiştir', boyut: 'dar', govde: kap, butonlar: [{ metin: 'Kapat' }] });
  $$('[data-kapat-modal]', kap).forEach(function (a) { a.addEventListener('click', function () { m.kapat(); }); });
}

/* ---------- Kullanıcı işlemleri ---------- */

// Oturumdaki kullanıcının şifresini değiştirir.
function sifreDegistir() {
  $('#kulAcilir').hidden = true;
  var alanlar = [
    { ad: 'eski', etiket: 'Mevcut şifre', tur: 'sifre', zorunlu: true, genis: true, otomatik: 'current-password' },
    { ad: 'yeni', etiket: 'Yeni şifre', tur: 'sifre', zorunlu: true, otomatik: 'new-password', ipucu: 'En az 4 karakter' },
    { ad: 'yeni2', etiket: 'Yeni şifre (tekrar)', tur: 'sifre', zorunlu: true, otomatik: 'new-password' }
  ];
  return formModal({
    baslik: 'Şifre Değiştir', boyut: 'dar', alanlar: alanlar, kaydetMetin: 'Şifreyi Değiştir',
    kaydet: async function (v) {
      if (v.yeni !== v.yeni2) throw new Error('Yeni şifreler birbirini tutmuyor');
      await apiPost('/sifre-degistir', { eski: v.eski, yeni: v.yeni });
      bildir('Şifreniz değiştirildi');
      return true;
    }
  });
}

// Oturumu kapatır ve giriş ekranına döner.
async function cikis() {
  $('#kulAcilir').hidden = true;
  try { await apiPost('/cikis', {}, { sessiz: true }); } catch (e) { /* sunucuya ulaşılamasa da yerelde çıkılır */ }
  S.kul = null;
  S.firma = null;
  onbellekSil();
  zilKapat();
  sbDurdur();
  _zilDurdur();
  _modallar.slice().forEach(function (m) { m.kapat(); });
  // Bir sonraki kullanıcı öncekinin bildirimlerini görmesin.
  $('#bildirimler').innerHTML = '';
  sonHash = null;
  girisEkrani('Çıkış yaptınız.', 'bilgi');
}

// Hakkında penceresi.
function hakkindaAc() {
  var d = $('#hakkindaDlg');
  $('#hkSurum').textContent = S.surum || '1.0';
  if (!$('.hk-uretici', d)) {
    var img = document.createElement('img');
    img.className = 'hk-uretici';
    img.src = 'assets/halvoren-logo.webp';
    img.alt = 'Halvoren';
    $('.hk-dip', d).before(img);
  }
  _yanKapat();
  if (typeof d.showModal === 'function') { if (!d.open) d.showModal(); } else d.setAttribute('open', '');
}

// Hızlı tahsilat (F4): tahsilat formu; bir carinin sayfasında o cari seçili
// açılır. Kaydedilince para hareketleri, cari ve hesap sayfaları yenilenir.
function hizliTahsilat() {
  var f = sayfaHizmeti('finans', 'finansFormu');
  var m = /^#\/cari\/(\d+)$/.exec(location.hash);
  return Promise.resolve(f({ tur: 'tahsilat', cari: m ? { id: Number(m[1]) } : null })).then(function (r) {
    if (r && /^#\/(finans|cari\/|hesap\/|kasalar|bankalar)/.test(location.hash)) yenile();
    return r;
  });
}

/* ---------- Olaylar ---------- */

function _yanKapat() {
  var y = $('#yan');
  if (y) y.classList.remove('acik');
  var p = $('.yan-perde');
  if (p) p.classList.remove('acik');
}

function _olaylariBagla() {
  var perde = document.createElement('div');
  perde.className = 'yan-perde';
  perde.onclick = _yanKapat;
  $('#uygulama').appendChild(perde);
  $('#menuAc').onclick = function () {
    var acik = $('#yan').classList.toggle('acik');
    perde.classList.toggle('acik', acik);
  };
  $('#menu').addEventListener('click', function (e) { if (e.target.closest('a')) _yanKapat(); });
  $('#temaBtn').onclick = _temaDegistir;
  $('#firmaSec').onclick = function () { firmaSecModal(false); };
  $('#sifreBtn').onclick = sifreDegistir;
  $('#cikisBtn').onclick = cikis;
  $('#hakkindaAc').onclick = hakkindaAc;
  $('#hizliTahsilat').onclick = hizliTahsilat;
  $('#kulBtn').onclick = function (e) { e.stopPropagation(); $('#kulAcilir').hidden = !$('#kulAcilir').hidden; };
  $('#zilBtn').addEventListener('click', function (e) {
    e.stopPropagation();
    if (H.acik) zilKapat(); else zilAc();
  });
  $('#sbBtn').addEventListener('click', function (e) {
    e.stopPropagation();
    if (SB.acik) sbKapat(); else sbAc();
  });
  document.addEventListener('click', function (e) {
    var g = e.target.closest('[data-git]');
    if (g) { e.preventDefault(); $('#kulAcilir').hidden = true; git(g.getAttribute('data-git')); return; }
    var k = e.target.closest('[data-kapat]');
    if (k) { var dlg = k.closest('dialog'); if (dlg) dlg.close(); return; }
    if (!e.target.closest('#kulMenu')) $('#kulAcilir').hidden = true;
    // Açık bir penceredeki (öneri listesi gibi gövdeye eklenen parçalar
    // dahil) ya da bir bildirimdeki tıklama zil ve sohbet panellerini kapatmaz.
    var icerde = _modallar.length > 0 || !!e.target.closest('.modal-arka') || !!e.target.closest('.bildirim');
    if (!e.target.closest('#zilKap') && H.acik && !icerde) zilKapat();
    if (!e.target.closest('#sbKap') && SB.acik && !icerde) sbKapat();
  });
  $('#hakkindaDlg').addEventListener('click', function (e) { if (e.target === this) this.close(); });
  document.addEventListener('keydown', function (e) {
    if (!S.kul || $('#uygulama').hidden) return;
    if (e.key === 'Escape' && !_modallar.length) {
      $('#kulAcilir').hidden = true;
      _yanKapat();
      if (H.acik) zilKapat();
      if (SB.acik) sbKapat();
      return;
    }
    if (_modallar.length || ($('#hakkindaDlg').open) || !S.firma) return;
    if (e.key === 'F2' && _fn('belge')) { e.preventDefault(); git('#/belge/fatura/satis/yeni'); }
    else if (e.key === 'F3' && _fn('pos')) { e.preventDefault(); git('#/pos'); }
    else if (e.key === 'F4') { e.preventDefault(); hizliTahsilat(); }
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible' && S.kul && S.firma && Date.now() - _zilZaman > 60 * 1000) zilYukle();
  });
}

_olaylariBagla();
baslat();
