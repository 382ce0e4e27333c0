/* Polvarine — ortak istemci kitaplığı.
 * Durum, roller, sayfa tablosu, DOM ve biçim yardımcıları, JSON arayüz
 * istemcisi ve sayfaların
 * yapı taşları (bildirim, pencere, onay, form, tablo, CSV, cari seçici,
 * barkod, grafik) ile etiket tabloları. Bütün betikler tek bir genel
 * kapsamı paylaşır; buradaki adlar sonraki betiklerin sözleşmesidir.
 *
 * Güvenlik kuralı: kullanıcıdan ya da sunucudan gelen her metin sayfaya
 * yalnızca esc() ya da textContent ile girer.
 */
'use strict';

/* ---------- Durum ---------- */

// kul: oturumdaki kullanıcı; firma: seçili firma; surum: sunucunun sürümü;
// onbellek: liste() ile yüklenen listeler (anahtar -> Promise).
var S = { kul: null, firma: null, surum: '', bugun: '', onbellek: {} };

// Önbelleği boşaltır; anahtar verilirse yalnızca o anahtarla başlayanları.
function onbellekSil(anahtar) {
  if (!anahtar) { S.onbellek = {}; return; }
  Object.keys(S.onbellek).forEach(function (k) {
    if (k === anahtar || k.indexOf(anahtar + ':') === 0) delete S.onbellek[k];
  });
}

/* ---------- Roller ---------- */

var ROL_AD = { yonetici: 'Yönetici', kullanici: 'Kullanıcı', kasiyer: 'Satış / Kasiyer' };
// Oturumdaki kullanıcı yönetici mi?
function yonetici() { return !!(S.kul && S.kul.rol === 'yonetici'); }
// Oturumdaki kullanıcı kasiyer mi?
function kasiyer() { return !!(S.kul && S.kul.rol === 'kasiyer'); }
// Bu belge yönü oturumdaki kullanıcıya açık mı? (kasiyer yalnızca satış ve satış iadesi)
function yonIzinli(yon) { return !kasiyer() || yon === 'satis' || yon === 'satis_iade'; }

/* ---------- Sayfa tablosu ---------- */

// Sayfa betikleri sayfalarını buraya adıyla yazar; kabuk (app.js) menüyü,
// yolları ve kısayolları bu tablodan kurar, sayfaların işlevlerini adlarıyla
// çağırmaz. Bir sayfanın başkalarına açtığı işlevler (ör. para hareketi
// formu) kaydın üçüncü üyesidir (sunar: {ad: işlev}); başka bir sayfa ya da
// kabuk onları yalnızca sayfaHizmeti ile alır.
var SAYFALAR = {};
var SAYFA_HIZMETLERI = {};
function sayfaKaydet(ad, fn, sunar) {
  SAYFALAR[ad] = fn;
  if (sunar) SAYFA_HIZMETLERI[ad] = Object.assign(Object.create(null), SAYFA_HIZMETLERI[ad], sunar);
}
// Bir sayfanın sunduğu işlev; kayıtta yoksa sessizce eksik bir özellik olmasın
// diye hata atar.
function sayfaHizmeti(ad, islev) {
  var h = Object.prototype.hasOwnProperty.call(SAYFA_HIZMETLERI, ad) ? SAYFA_HIZMETLERI[ad][islev] : undefined;
  if (typeof h !== 'function') throw new Error('Sayfa hizmeti yok: ' + ad + '.' + islev);
  return h;
}

/* ---------- Kabuğa olaylar ---------- */

// Kitaplık ve sayfaların ortak parçaları kabuğu adıyla çağırmaz: kabuğun
// işleyeceği bir olayı pencereye bırakır ("pv:" önekiyle; ayrıntısı
// detail'da). Olay eşzamanlıdır: dinleyici döndüğünde iş görülmüştür.
//   pv:oturum-bitti  {mesaj}  oturum düştü (401) ya da kapatılmalı
//   pv:git           {hash}   bir adrese git (aynı adresse yeniden çiz)
//   pv:guncelleme    {surum, ...}  yeni sürüm şeridi
function kabugaBildir(ad, ayrinti) {
  window.dispatchEvent(new CustomEvent('pv:' + ad, { detail: ayrinti }));
}

// Kabuğun her yol değişiminde artırdığı sayaç: bir sayfanın çizimi, geç
// gelen bir yanıtı yeni sayfanın üstüne çizmemek için ona bakar (_sayfa).
var rotaSayac = 0;

/* ---------- DOM ---------- */

function $(secici, kok) { return (kok || document).querySelector(secici); }
function $$(secici, kok) { return Array.prototype.slice.call((kok || document).querySelectorAll(secici)); }

// HTML kaçışı: null/undefined boş metin olur.
function esc(v) {
  if (v === null || v === undefined) return '';
  return String(v).replace(/[&<>"']/g, function (c) {
    return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
  });
}

// Bir bağlantı, tarayıcının okuduğu biçimiyle (new URL), şeması ve makinesi
// `kokler`den biri ("https://makine") olduğunda o biçimde döner; okunamayan
// ya da başka bir yere giden bağlantı için boş metin.
function guvenliBaglanti(link, kokler) {
  var u;
  try { u = new URL(String(link)); } catch (e) { return ''; }
  return Array.isArray(kokler) && kokler.indexOf(u.protocol + '//' + u.hostname) >= 0 ? u.href : '';
}

// Türkçe küçük harf: önce "I" -> "ı", "İ" -> "i", sonra olağan küçültme
// (sunucudaki trlow ile aynı kural).
function trlow(v) {
  if (v === null || v === undefined) return '';
  return String(v).replace(/I/g, 'ı').replace(/İ/g, 'i').toLowerCase();
}

/* ---------- Biçimler ---------- */

var NF2 = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
var NF3 = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 0, maximumFractionDigits: 3 });

// Para yuvarlama: sayının en kısa ondalık yazımı üzerinden, yarımlar sıfırdan
// uzağa, 2 basamak (2.675 -> 2.68), sunucudaki para() gibi.
function r2(v) {
  var n = Number(v);
  if (!isFinite(n) || n === 0) return 0;
  var isaret = n < 0 ? -1 : 1, m = Math.abs(n), s = String(m);
  var sonuc;
  if (s.indexOf('e') >= 0) sonuc = Math.round(m * 100) / 100;
  else sonuc = Number(Math.round(Number(s + 'e2')) + 'e-2');
  return sonuc === 0 ? 0 : isaret * sonuc;
}

function _sayiMi(v) { return typeof v === 'number' ? isFinite(v) : false; }

// Para: "1.234,56" (boş/geçersiz değer 0,00).
function para(v) {
  var n = Number(v);
  if (!isFinite(n)) n = 0;
  var s = NF2.format(r2(n));
  return s === '-0,00' ? '0,00' : s;
}
// Lira işaretli para: "1.234,56 ₺".
function tl(v) { return para(v) + ' ₺'; }
// Miktar: sondaki sıfırlar atılır ("2,5"), en çok 3 ondalık.
function miktar(v) {
  var n = Number(v);
  if (!isFinite(n)) n = 0;
  var s = NF3.format(n);
  return s === '-0' ? '0' : s;
}
// ISO tarihi gün.ay.yıl olarak gösterir; tarih olmayan metin olduğu gibi kalır.
function tarihTR(iso) {
  if (!iso) return '';
  var s = String(iso), m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s);
  return m ? m[3] + '.' + m[2] + '.' + m[1] : s;
}

// Esnek sayı girişi (sunucudaki sayi ile aynı): boş -> varsayılan; doğru/yanlış
// -> 1/0; metinde boşluk ve "₺" atılır; hem "," hem "." varsa "." binlik
// ayırıcıdır; tek "," ondalık virgülüdür. Okunamayan metin Error fırlatır:
// "Geçersiz sayı: " + değer.
function sayi(v, varsayilan) {
  if (varsayilan === undefined) varsayilan = 0;
  if (v === null || v === undefined || v === '') return Number(varsayilan);
  if (v === true) return 1;
  if (v === false) return 0;
  if (typeof v === 'number') return v;
  var s = String(v).trim().replace(/\s+/g, '').replace(/₺/g, '');
  if (s.indexOf(',') >= 0 && s.indexOf('.') >= 0) s = s.replace(/\./g, '').replace(',', '.');
  else if (s.indexOf(',') >= 0) s = s.replace(',', '.');
  if (/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(s)) return parseFloat(s);
  if (/^[+-]?(inf|infinity)$/i.test(s)) return s.charAt(0) === '-' ? -Infinity : Infinity;
  var h = new Error('Geçersiz sayı: ' + v);
  h.kod = 400;
  throw h;
}

// Bir sayıyı giriş kutusuna yazılacak Türkçe biçimde verir: gruplama yok,
// sondaki sıfırlar yok ("1234,5"); boş değer boş metin.
function sayiYaz(v, hane) {
  if (v === null || v === undefined || v === '') return '';
  var n = Number(v);
  if (!isFinite(n)) return String(v);
  return n.toLocaleString('tr-TR', { useGrouping: false, maximumFractionDigits: hane === undefined ? 3 : hane });
}

// Bir tutarı giriş kutusuna tutar yazımıyla verir: binlik ayırıcı, en az iki,
// en çok hane (verilmezse 2) ondalık ("1.234,50"). Virgül hep bulunduğundan
// sayi() metni aynı değere geri okur; "1.234" gibi yalnız noktalı bir yazım çıkmaz.
function _tutarGirdi(v, hane) {
  if (v === null || v === undefined || v === '') return '';
  var n = Number(v);
  if (!isFinite(n)) return String(v);
  var s = n.toLocaleString('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: Math.max(2, hane || 2) });
  return s === '-0,00' ? '0,00' : s;
}

// data-bicim taşıyan bir sayı kutusundaki metni okunduğu değerle yeniden yazar:
// "para" iki ondalıklı tutar, "fiyat" iki ile altı ondalık arası tutar, "sayi"
// gruplamasız sayı ("1.500" bir buçuk okunur ve "1,50" olur). Okunamayan metne
// dokunmaz (hatayı kaydetme gösterir). Metin değiştiyse "input" olayı yayar.
function _girdiBicimle(el) {
  if (!el || el.tagName !== 'INPUT' || !el.dataset || !el.dataset.bicim) return;
  var v = el.value.trim();
  if (!v) return;
  var n;
  try { n = sayi(v); } catch (e) { return; }
  if (!isFinite(n)) return;
  var b = el.dataset.bicim;
  var yeni = b === 'para' ? _tutarGirdi(r2(n)) : (b === 'fiyat' ? _tutarGirdi(n, 6) : sayiYaz(n, 6));
  if (yeni !== el.value) {
    el.value = yeni;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  }
}
if (typeof document !== 'undefined') document.addEventListener('focusout', function (e) { _girdiBicimle(e.target); });

/* ---------- Sayfanın dinleyicileri ---------- */

// Bir sayfanın belgeye ya da pencereye bağladığı dinleyiciler (kısayollar,
// okuyucu): kabuk her sayfa değişiminde ve yeniden çizimde hepsini kaldırır,
// böylece gezilen sayfaların tuşları birikmez.
var _sayfaDinleyicileri = [];
function sayfaDinle(hedef, olay, fn, secenek) {
  hedef.addEventListener(olay, fn, secenek);
  _sayfaDinleyicileri.push([hedef, olay, fn, secenek]);
}
function sayfaDinleyicileriniKaldir() {
  var l = _sayfaDinleyicileri;
  _sayfaDinleyicileri = [];
  l.forEach(function (d) { d[0].removeEventListener(d[1], d[2], d[3]); });
}

function _iki(n) { return (n < 10 ? '0' : '') + n; }
// Date -> "YYYY-AA-GG" (yerel saat).
function isoTarih(d) {
  d = d || new Date();
  return d.getFullYear() + '-' + _iki(d.getMonth() + 1) + '-' + _iki(d.getDate());
}
function _tarihNesne(iso) {
  if (!iso) return new Date();
  var m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso));
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : new Date();
}
// Bugün (ISO). Sunucunun tarihi bilinirse o kullanılır.
function bugun() { return S.bugun || isoTarih(new Date()); }
// ISO tarihe gün ekler (eksi değer geri gider).
function gunEkle(iso, gun) {
  var d = _tarihNesne(iso);
  d.setDate(d.getDate() + Number(gun || 0));
  return isoTarih(d);
}
function yilBasi(iso) { return String(iso || bugun()).slice(0, 4) + '-01-01'; }
function ayBasi(iso) { return String(iso || bugun()).slice(0, 7) + '-01'; }

// Cari bakiyesi HTML'i: artı borçlu (B), eksi alacaklı (A), ±0,004 içi sıfır.
function bakiyeYaz(b) {
  var n = Number(b) || 0;
  if (Math.abs(n) < 0.005) return '<span class="mono soluk">0,00 ₺</span>';
  if (n > 0) return '<span class="mono borc" title="Borçlu">' + esc(tl(n)) + ' <small>B</small></span>';
  return '<span class="mono alacak" title="Alacaklı">' + esc(tl(-n)) + ' <small>A</small></span>';
}

// Sorgu metni: boş (null, undefined, '') değerler atlanır.
function qs(o) {
  if (!o) return '';
  return Object.keys(o).filter(function (k) {
    return o[k] !== null && o[k] !== undefined && o[k] !== '';
  }).map(function (k) {
    return encodeURIComponent(k) + '=' + encodeURIComponent(o[k]);
  }).join('&');
}

/* ---------- JSON arayüz istemcisi ---------- */

var API_KOK = '/api';
var YAZMA_BASLIGI = 'X-PV-Istek', YAZMA_DEGERI = '1';

// api(yol, {method, govde, ham, tip, sessiz}): "/api" önekiyle çağırır; yazma
// koruma başlığını her çağrıda gönderir; govde JSON olarak, ham (ör. dosya)
// olduğu gibi gider. Yanıtın JSON'unu verir (JSON değilse null). Başarısız
// yanıt, mesajı sunucunun "hata" metni olan bir Error fırlatır (e.kod = durum).
// 401 yanıtı, sessiz istenmediyse kabuğa pv:oturum-bitti olayını bırakır.
async function api(yol, o) {
  o = o || {};
  var basliklar = {};
  basliklar[YAZMA_BASLIGI] = YAZMA_DEGERI;
  var istek = { method: o.method || 'GET', headers: basliklar, credentials: 'same-origin', cache: 'no-store' };
  if (o.ham !== undefined) {
    istek.body = o.ham;
    basliklar['Content-Type'] = o.tip || 'application/octet-stream';
  } else if (o.govde !== undefined) {
    istek.body = JSON.stringify(o.govde);
    basliklar['Content-Type'] = 'application/json';
  }
  var yanit;
  try {
    yanit = await fetch(API_KOK + yol, istek);
  } catch (e) {
    var b = new Error('Sunucuya bağlanılamadı. Program çalışıyor mu?');
    b.kod = 0;
    throw b;
  }
  var metin = await yanit.text(), veri = null;
  try { veri = metin ? JSON.parse(metin) : null; } catch (e) { veri = null; }
  if (!yanit.ok) {
    var mesaj = (veri && typeof veri === 'object' && veri.hata) ? String(veri.hata)
      : 'Sunucu hatası (' + yanit.status + ')';
    var h = new Error(mesaj);
    h.kod = yanit.status;
    if (yanit.status === 401 && !o.sessiz) kabugaBildir('oturum-bitti', { mesaj: mesaj });
    throw h;
  }
  return veri;
}
function apiGet(yol, parametre, o) {
  var q = qs(parametre);
  return api(yol + (q ? (yol.indexOf('?') >= 0 ? '&' : '?') + q : ''), o);
}
function apiPost(yol, govde, o) { return api(yol, Object.assign({}, o, { method: 'POST', govde: govde === undefined ? {} : govde })); }
function apiPut(yol, govde, o) { return api(yol, Object.assign({}, o, { method: 'PUT', govde: govde === undefined ? {} : govde })); }
function apiDel(yol, o) { return api(yol, Object.assign({}, o, { method: 'DELETE' })); }

/* ---------- Yapı taşları ---------- */

// Önbellekli liste: aynı anahtar için sunucuya bir kez gider.
// liste('kasa', '/k/kasa') ; liste('grup:cari', '/k/grup', {tur:'cari'})
function liste(anahtar, yol, parametre) {
  if (!S.onbellek[anahtar]) {
    S.onbellek[anahtar] = apiGet(yol, parametre).catch(function (e) {
      delete S.onbellek[anahtar];
      throw e;
    });
  }
  return S.onbellek[anahtar];
}

// Bildirim (toast): tur 'ok' (varsayılan), 'hata', 'uyari', 'bilgi'.
function bildir(mesaj, tur, sure) {
  var kap = $('#bildirimler');
  if (!kap) return null;
  var d = document.createElement('div');
  d.className = 'bildirim' + (tur && tur !== 'ok' ? ' ' + tur : '');
  d.setAttribute('role', tur === 'hata' ? 'alert' : 'status');
  var m = document.createElement('div');
  m.className = 'bildirim-metin';
  m.textContent = mesaj === undefined || mesaj === null ? '' : String(mesaj);
  var k = document.createElement('button');
  k.type = 'button';
  k.className = 'bildirim-kapat';
  k.title = 'Kapat';
  k.textContent = '✕';
  d.appendChild(m);
  d.appendChild(k);
  var kaldir = function () { if (d.parentNode) d.parentNode.removeChild(d); };
  k.onclick = kaldir;
  // Açık bir pencere varken bildirim pencerenin içinde, düğmelerinin üstünde
  // çıkar: hiçbir genişlikte düğmeleri örtmez; pencere kapanınca köşeye geçer.
  var ust = _modallar.length ? _modallar[_modallar.length - 1] : null;
  var azami = 5;
  if (ust && ust.bildirimYeri) { kap = ust.bildirimYeri(); azami = 3; }
  // aynı iş iki kez bildirilirse (ör. iki kez basılan düğme) iki bildirim değil, tazelenmiş bir bildirim görünür
  $$('.bildirim', kap).forEach(function (x) {
    if (x.className === d.className && $('.bildirim-metin', x) && $('.bildirim-metin', x).textContent === m.textContent) x.remove();
  });
  kap.appendChild(d);
  while (kap.children.length > azami) kap.removeChild(kap.firstChild);
  setTimeout(kaldir, sure || (tur === 'hata' ? 7000 : 3500));
  return d;
}

// Bir işi çalıştırır; hata olursa bildirim olarak gösterir. Başarıda
// basari metni verilmişse onu bildirir. İşin sonucunu (hatada undefined) verir.
async function dene(is, basari) {
  try {
    var s = await is();
    if (basari) bildir(typeof basari === 'function' ? basari(s) : basari);
    return s;
  } catch (e) {
    if (!(e && e.kod === 401)) bildir(e && e.message ? e.message : String(e), 'hata');
    return undefined;
  }
}

var _modallar = [];

// Modal pencere. o: {baslik (metin), govde (güvenli HTML ya da Node), boyut
// ('genis'|'dar'), butonlar: [{metin, sinif, tik(m), kapat}], kapaninca(),
// odak (açılışta odaklanacak düğmenin sırası; yoksa ilk alan)}.
// tik bir Promise verirse bitene dek düğmeler kilitlenir; tik false verirse
// pencere açık kalır. Esc kapatır; formda Enter ilk 'ana-btn' düğmesine basar.
// Verilen nesne: {el, govde, kapat()}.
function modal(o) {
  o = o || {};
  var katman = $('#modalKatman') || document.body;
  var arka = document.createElement('div');
  arka.className = 'modal-arka';
  var kutu = document.createElement('div');
  kutu.className = 'modal' + (o.boyut ? ' ' + o.boyut : '');
  kutu.setAttribute('role', 'dialog');
  kutu.setAttribute('aria-modal', 'true');
  var bas = document.createElement('div');
  bas.className = 'modal-bas';
  var h = document.createElement('h3');
  h.textContent = o.baslik || '';
  var kapatB = document.createElement('button');
  kapatB.type = 'button';
  kapatB.className = 'ikon modal-kapat';
  kapatB.title = 'Kapat (Esc)';
  kapatB.textContent = '✕';
  bas.appendChild(h);
  bas.appendChild(kapatB);
  var govde = document.createElement('div');
  govde.className = 'modal-govde';
  if (o.govde instanceof Node) govde.appendChild(o.govde);
  else govde.innerHTML = o.govde || '';
  kutu.appendChild(bas);
  kutu.appendChild(govde);
  var ayak = null;
  var m = { el: kutu, govde: govde, kapali: false };
  m.bildirimYeri = function () {
    var y = $('.modal-bildirimler', kutu);
    if (!y) {
      y = document.createElement('div');
      y.className = 'modal-bildirimler';
      y.setAttribute('aria-live', 'polite');
      kutu.insertBefore(y, ayak && ayak.parentNode === kutu ? ayak : null);
    }
    return y;
  };
  var oncekiOdak = document.activeElement;
  m.kapat = function () {
    if (m.kapali) return;
    m.kapali = true;
    document.removeEventListener('keydown', tus, true);
    if (arka.parentNode) arka.parentNode.removeChild(arka);
    var ic = $('.modal-bildirimler', kutu), dis = $('#bildirimler');
    if (ic && dis) [].slice.call(ic.children).forEach(function (b) { dis.appendChild(b); });
    _modallar = _modallar.filter(function (x) { return x !== m; });
    document.body.classList.toggle('modal-acik', _modallar.length > 0);
    if (o.kapaninca) o.kapaninca();
    if (oncekiOdak && oncekiOdak.focus && document.contains(oncekiOdak)) { try { oncekiOdak.focus(); } catch (e) { /* yok */ } }
  };
  var butonlar = o.butonlar || [];
  var dugmeler = [];
  if (butonlar.length) {
    ayak = document.createElement('div');
    ayak.className = 'modal-ayak';
    butonlar.forEach(function (b) {
      var d = document.createElement('button');
      d.type = 'button';
      d.className = 'btn ' + (b.sinif || '');
      d.textContent = b.metin;
      d.onclick = async function () {
        if (!b.tik) { m.kapat(); return; }
        dugmeler.forEach(function (x) { x.disabled = true; });
        var sonuc;
        try { sonuc = await b.tik(m); } catch (e) {
          // 401: giriş ekranı mesajı zaten gösterir.
          if (!(e && e.kod === 401)) bildir(e && e.message ? e.message : String(e), 'hata');
          sonuc = false;
        }
        dugmeler.forEach(function (x) { x.disabled = false; });
        if (sonuc !== false && b.kapat !== false) m.kapat();
      };
      dugmeler.push(d);
      ayak.appendChild(d);
    });
    kutu.appendChild(ayak);
  }
  m.dugmeler = dugmeler;
  kapatB.onclick = m.kapat;
  arka.addEventListener('mousedown', function (e) { if (e.target === arka && o.disTikKapatir) m.kapat(); });
  function tus(e) {
    if (_modallar[_modallar.length - 1] !== m) return;
    if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); m.kapat(); return; }
    if (e.key === 'Enter' && e.target && e.target.dataset && e.target.dataset.enter === 'ilerle' && kutu.contains(e.target)) {
      // okuyucunun barkoddan sonra gönderdiği Enter formu kaydetmez, sonraki alana geçer
      e.preventDefault();
      var alanlar = $$('input:not([type=hidden]):not([disabled]), select, textarea', govde);
      var sonraki = alanlar[alanlar.indexOf(e.target) + 1];
      if (sonraki) sonraki.focus();
      return;
    }
    if (e.key === 'Enter' && !e.shiftKey && e.target && e.target.tagName !== 'TEXTAREA' && e.target.tagName !== 'BUTTON' && kutu.contains(e.target)) {
      var ana = dugmeler.filter(function (d) { return /ana-btn|tehlike/.test(d.className); })[0];
      if (ana && !e.target.closest('.ac-liste-acik')) { e.preventDefault(); ana.click(); }
    }
  }
  document.addEventListener('keydown', tus, true);
  arka.appendChild(kutu);
  katman.appendChild(arka);
  _modallar.push(m);
  document.body.classList.add('modal-acik');
  setTimeout(function () {
    if (o.odak !== undefined && dugmeler[o.odak]) { dugmeler[o.odak].focus(); return; }
    var ilk = govde.querySelector('input:not([type=hidden]):not([disabled]):not([readonly]), select, textarea');
    if (ilk) ilk.focus(); else if (dugmeler.length) dugmeler[dugmeler.length - 1].focus();
  }, 0);
  return m;
}

// Onay penceresi: Promise<boolean>. o: {baslik, evet, hayir, tehlike (varsayılan true)}.
// Tehlikeli bir onayda odak vazgeçme düğmesindedir: tek bir Enter silmez, atmaz.
function onayla(mesaj, o) {
  o = o || {};
  return new Promise(function (coz) {
    var sonuc = false;
    var p = document.createElement('p');
    p.className = 'onay-metin';
    p.textContent = mesaj;
    modal({
      baslik: o.baslik || 'Onay', boyut: 'dar', govde: p, odak: o.tehlike === false ? 1 : 0,
      butonlar: [
        { metin: o.hayir || 'Vazgeç' },
        { metin: o.evet || 'Evet', sinif: o.tehlike === false ? 'ana-btn' : 'tehlike', tik: function () { sonuc = true; } }
      ],
      kapaninca: function () { coz(sonuc); }
    });
  });
}

/* Form alanı tanımı:
 *   {ad, etiket, tur, zorunlu, genis, secenekler, yerTutucu, ipucu, salt,
 *    en, varsayilan, adim, otomatik, enterIlerler (Enter kaydetmez, sonraki alana geçer)}
 * tur: 'metin' (varsayılan), 'uzun' (textarea), 'sayi', 'para', 'tarih',
 *   'secim', 'onay' (onay kutusu), 'sifre', 'eposta', 'tel', 'gizli', 'dosya'.
 * secenekler: [[deger, etiket], ...] ya da [{deger, etiket}] ya da ['a','b'].
 */
function _secenekler(l) {
  return (l || []).map(function (s) {
    if (Array.isArray(s)) return { deger: s[0], etiket: s.length > 1 ? s[1] : s[0] };
    if (s && typeof s === 'object') return { deger: s.deger !== undefined ? s.deger : s.id, etiket: s.etiket !== undefined ? s.etiket : (s.ad !== undefined ? s.ad : s.deger) };
    return { deger: s, etiket: s };
  });
}

// Alan listesinden form HTML'i üretir; deger nesnesindeki değerleri doldurur.
// sinif: ek form sınıfı ('f3', 'f4', 'tek').
function formHtml(alanlar, deger, sinif) {
  deger = deger || {};
  var h = '<div class="form' + (sinif ? ' ' + esc(sinif) : '') + '">';
  alanlar.forEach(function (a) {
    if (!a) return;
    if (a.tur === 'baslik') { h += '<div class="alan-baslik genis">' + esc(a.etiket) + '</div>'; return; }
    var v = deger[a.ad];
    if (v === undefined || v === null) v = a.varsayilan !== undefined ? a.varsayilan : '';
    var id = 'f_' + a.ad;
    var ozel = ' name="' + esc(a.ad) + '" id="' + esc(id) + '" data-alan="' + esc(a.ad) + '"' +
      (a.zorunlu ? ' required' : '') + (a.salt ? ' readonly' : '') +
      (a.yerTutucu ? ' placeholder="' + esc(a.yerTutucu) + '"' : '') +
      (a.en ? ' maxlength="' + esc(a.en) + '"' : '') +
      (a.otomatik ? ' autocomplete="' + esc(a.otomatik) + '"' : '') +
      (a.enterIlerler ? ' data-enter="ilerle"' : '');
    if (a.tur === 'gizli') { h += '<input type="hidden"' + ozel + ' value="' + esc(v) + '">'; return; }
    var girdi;
    switch (a.tur) {
      case 'uzun':
        girdi = '<textarea rows="' + (a.satir || 3) + '"' + ozel + '>' + esc(v) + '</textarea>'; break;
      case 'secim':
        girdi = '<select' + ozel + '>' + _secenekler(a.secenekler).map(function (s) {
          return '<option value="' + esc(s.deger) + '"' + (String(s.deger) === String(v) ? ' selected' : '') + '>' + esc(s.etiket) + '</option>';
        }).join('') + '</select>'; break;
      case 'onay':
        girdi = '<label class="secenek"><input type="checkbox"' + ozel + (v && v !== '0' ? ' checked' : '') + '> <span>' + esc(a.kutuEtiket || a.etiket) + '</span></label>'; break;
      case 'sayi': case 'para':
        girdi = '<input type="text" inputmode="decimal" class="sag mono" data-bicim="' + a.tur + '"' + ozel + ' value="' + esc(v === '' ? '' : (a.tur === 'para' ? _tutarGirdi(v) : sayiYaz(v))) + '">'; break;
      case 'tarih':
        girdi = '<input type="date"' + ozel + ' value="' + esc(v ? String(v).slice(0, 10) : '') + '">'; break;
      case 'sifre':
        girdi = '<input type="password"' + ozel + ' value="' + esc(v) + '">'; break;
      case 'eposta':
        girdi = '<input type="email"' + ozel + ' value="' + esc(v) + '">'; break;
      case 'tel':
        girdi = '<input type="tel"' + ozel + ' value="' + esc(v) + '">'; break;
      case 'dosya':
        girdi = '<input type="file"' + ozel + (a.kabul ? ' accept="' + esc(a.kabul) + '"' : '') + '>'; break;
      default:
        girdi = '<input type="text"' + ozel + ' value="' + esc(v) + '">';
    }
    h += '<div class="alan' + (a.genis ? ' genis' : '') + (a.tur === 'onay' ? ' alan-onay' : '') + '">' +
      (a.tur === 'onay' ? '' : '<label for="' + esc(id) + '">' + esc(a.etiket) + (a.zorunlu ? ' <b class="zorunlu">*</b>' : '') + '</label>') +
      girdi + (a.ipucu ? '<small class="ipucu-metin">' + esc(a.ipucu) + '</small>' : '') + '</div>';
  });
  return h + '</div>';
}

// Boş zorunlu alanların hepsini adlandıran tek hata ("Tutar alanı
// zorunludur", "Cari ve Tutar alanları zorunludur"); alanlar işaretlenir,
// odak ilkine geçer. eksik: [{el, ad}], formdaki sırayla.
function eksikAlanHatasi(eksik) {
  eksik.forEach(function (x) {
    var k = x.el && x.el.closest ? x.el.closest('.alan') : null;
    if (!k) return;
    k.classList.add('eksik');
    var temizle = function () { k.classList.remove('eksik'); k.removeEventListener('input', temizle); k.removeEventListener('change', temizle); };
    k.addEventListener('input', temizle);
    k.addEventListener('change', temizle);
  });
  if (eksik[0] && eksik[0].el && eksik[0].el.focus) eksik[0].el.focus();
  var adlar = eksik.map(function (x) { return x.ad; });
  return new Error(adlar.length === 1 ? adlar[0] + ' alanı zorunludur'
    : adlar.slice(0, -1).join(', ') + ' ve ' + adlar[adlar.length - 1] + ' alanları zorunludur');
}

// Formu okur: alan türüne göre değer (sayi/para sayı, onay 1/0, dosya File).
// Boş zorunlu alanlar (önce verilen eksik listesiyle birlikte) hepsini
// adlandıran bir Error fırlatır; okunamayan sayı Error fırlatır ve alana
// odaklanır.
function formOku(kok, alanlar, eksik) {
  kok = typeof kok === 'string' ? $(kok) : kok;
  var v = {};
  eksik = (eksik || []).slice();
  var sayiHatasi = null;
  alanlar.forEach(function (a) {
    if (!a || a.tur === 'baslik') return;
    var el = kok.querySelector('[data-alan="' + a.ad + '"]');
    if (!el) return;
    var d;
    if (a.tur === 'onay') d = el.checked ? 1 : 0;
    else if (a.tur === 'dosya') d = el.files && el.files[0] ? el.files[0] : null;
    else if (a.tur === 'sifre') d = el.value;
    else d = el.value.trim();
    if (a.zorunlu && (d === '' || d === null)) {
      eksik.push({ el: el, ad: a.etiket || a.ad });
      return;
    }
    if ((a.tur === 'sayi' || a.tur === 'para') && d !== '') {
      try { d = sayi(d); } catch (e) { if (!sayiHatasi) sayiHatasi = { el: el, hata: new Error((a.etiket || a.ad) + ': ' + e.message) }; return; }
      if (a.tur === 'para') d = r2(d);
    } else if ((a.tur === 'sayi' || a.tur === 'para') && d === '') {
      d = a.bosDeger !== undefined ? a.bosDeger : 0;
    }
    v[a.ad] = d;
  });
  if (eksik.length) throw eksikAlanHatasi(eksik);
  if (sayiHatasi) { sayiHatasi.el.focus(); throw sayiHatasi.hata; }
  return v;
}

// Form penceresi. o: {baslik, alanlar, deger, sinif, boyut, kaydetMetin,
// kaydet: async (veri, m) => sonuç, ust/alt: güvenli ek HTML}. Kaydet başarılı
// olunca pencere kapanır ve Promise kaydet'in sonucuyla çözülür; vazgeçilirse null.
function formModal(o) {
  return new Promise(function (coz) {
    var sonuc = null;
    var m = modal({
      baslik: o.baslik, boyut: o.boyut,
      govde: (o.ust || '') + '<form class="modal-form" novalidate autocomplete="off">' + formHtml(o.alanlar, o.deger, o.sinif) + '</form>' + (o.alt || ''),
      butonlar: [
        { metin: 'Vazgeç' },
        {
          metin: o.kaydetMetin || 'Kaydet', sinif: 'ana-btn', tik: async function (mm) {
            var veri = formOku(mm.govde, o.alanlar);
            sonuc = o.kaydet ? await o.kaydet(veri, mm) : veri;
            if (sonuc === false) return false;
          }
        }
      ],
      kapaninca: function () { coz(sonuc === false ? null : sonuc); }
    });
    $('form', m.govde).addEventListener('submit', function (e) { e.preventDefault(); });
    if (o.acilinca) o.acilinca(m);
  });
}

// Bir hücrenin HTML'i, kolon türüne göre.
// kolon: {ad, baslik, tur ('para'|'tl'|'miktar'|'tarih'|'bakiye'|'sayi'|'rozet'|'metin'), html(r)}.
function hucre(d, kolon, satir) {
  if (kolon && kolon.html) return kolon.html(satir || {}, d);
  var t = kolon ? kolon.tur : '';
  if (d === null || d === undefined || d === '') {
    if (t === 'para' || t === 'tl' || t === 'bakiye') d = 0;
    else return '';
  }
  switch (t) {
    case 'para': return '<span class="mono' + (Number(d) < 0 ? ' kirmizi' : '') + '">' + esc(para(d)) + '</span>';
    case 'tl': return '<span class="mono' + (Number(d) < 0 ? ' kirmizi' : '') + '">' + esc(tl(d)) + '</span>';
    case 'miktar': return '<span class="mono' + (Number(d) < 0 ? ' kirmizi' : '') + '">' + esc(miktar(d)) + '</span>';
    case 'sayi': return '<span class="mono">' + esc(miktar(d)) + '</span>';
    case 'bakiye': return bakiyeYaz(d);
    case 'tarih': return '<span class="nowrap">' + esc(tarihTR(d)) + '</span>';
    case 'evet': return d && d !== '0' ? '<span class="rozet yesil">Evet</span>' : '<span class="rozet">Hayır</span>';
    default: return esc(d);
  }
}
// Sayısal kolon mu (sağa yaslanır)?
function sagMi(kolon) {
  return !!kolon && (kolon.sag || ['para', 'tl', 'miktar', 'sayi', 'bakiye'].indexOf(kolon.tur) >= 0);
}

function _karsilastir(a, b) {
  var bosA = a === null || a === undefined || a === '', bosB = b === null || b === undefined || b === '';
  if (bosA || bosB) return bosA === bosB ? 0 : (bosA ? 1 : -1);
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return String(trlow(a)).localeCompare(String(trlow(b)), 'tr');
}

/* Sıralanabilir tablo. kap: öğe ya da seçici. o:
 *   kolonlar: [{ad, baslik, tur, html(r), sirala (false ise sıralanmaz),
 *              toplam (true: ayakta toplam), sinif, csv(r), yalnizCsv (tabloda yok, CSV'de var)}]
 *   satirlar, tik(r, i), satirSinif(r), bos (metin ya da {metin, dugme, tik}),
 *   sirala: {ad, yon: 1|-1}, csv: dosya adı (başa CSV düğmesi koyar), limit.
 * Ok tuşları satırlar arasında gezer, Enter satırı açar.
 * Verilen nesne: {ciz(satirlar), satirlar(), el}.
 */
/* Dar kutuda tablo: tutar sütunu (son para sütunu) ve işlem düğmeleri hep
 * görünür; tablo kutusuna sığmazsa daha az önemli sütunlar sırayla gizlenir
 * (önce sıradan sütunlar sağdan sola, sonra öbür tutarlar, en son ilk sütun
 * ve ad). Kolonun "oncelik"i bu sırayı değiştirir (büyük olan geç gizlenir,
 * 9 hiç); "para: true" html ile çizilen bir tutar sütununu bildirir. Yine de
 * yana kayan tablonun kayan kenarı gölgeyle belli olur. */
var _TUTAR_TUR = { para: 1, tl: 1, bakiye: 1 };
var _AD_KOLON = { unvan: 1, ad: 1, cari_unvan: 1 };
function _kolonOncelik(kolonlar) {
  var l = kolonlar.filter(function (k) { return !k.yalnizCsv; });
  var tutar = function (k) { return !!(_TUTAR_TUR[k.tur] || k.para); };
  var son = -1;
  kolonlar.forEach(function (k, i) { if (!k.yalnizCsv && tutar(k)) son = i; });
  if (son < 0) return null;
  var o = {};
  kolonlar.forEach(function (k, i) {
    if (k.yalnizCsv) return;
    o[i] = k.oncelik !== undefined ? k.oncelik : i === son || k.ad === '_islem' || k.ad === '_sec' ? 9 : tutar(k) ? 2 : _AD_KOLON[k.ad] ? 4 : k === l[0] ? 3 : 1;
  });
  return o;
}
// Tablo kutusunu sığdırır (yukarıdaki kural) ve kayma gölgelerini günceller;
// kutunun boyu değişince yeniden.
// (Sığdırma bir sonraki karede yapılır: gözcünün içinde düzeni değiştirmek
// tarayıcının "ResizeObserver loop" hatasını doğurur.)
var _tabloGozcu = typeof ResizeObserver === 'function' ? new ResizeObserver(function (l) {
  l.forEach(function (g) {
    var tk = g.target;
    if (!document.contains(tk)) { _tabloGozcu.unobserve(tk); return; }
    if (tk._genislik === tk.clientWidth || tk._bekliyor) return;
    tk._bekliyor = true;
    requestAnimationFrame(function () { tk._bekliyor = false; if (document.contains(tk)) tabloSigdir(tk); });
  });
}) : null;
function tabloSigdir(tk) {
  var t = tk && tk.querySelector('table');
  if (!t) return;
  if (!tk._gozleniyor) {
    tk._gozleniyor = true;
    if (_tabloGozcu) _tabloGozcu.observe(tk);
    tk.addEventListener('scroll', function () { _kaymaGolgesi(tk); }, { passive: true });
  }
  tk._genislik = tk.clientWidth;
  var basliklar = t.tHead && t.tHead.rows[0] ? [].slice.call(t.tHead.rows[0].cells) : [];
  var goster = function (i, acik) { [].forEach.call(t.rows, function (tr) { if (tr.cells[i]) tr.cells[i].hidden = !acik; }); };
  (t.dataset.gizli ? t.dataset.gizli.split(',') : []).forEach(function (i) { goster(Number(i), true); });
  var gizli = [], fazla = tk.clientWidth > 0 ? tk.scrollWidth - tk.clientWidth : 0;
  if (fazla > 1) {
    // taşan tablo sütunlarının en dar genişliğindedir: bir sütun kalkınca
    // tablo onun kadar daralır; düzen yalnızca sığdığı sanılınca yeniden ölçülür
    var en = basliklar.map(function (th) { return th.getBoundingClientRect().width; });
    var sira = basliklar.map(function (th, i) { return { i: i, o: Number(th.dataset.o) || 0 }; })
      .filter(function (x) { return x.o > 0 && x.o < 9; })
      .sort(function (a, b) { return a.o - b.o || b.i - a.i; });
    for (var j = 0; j < sira.length && fazla > 1; j++) {
      goster(sira[j].i, false); gizli.push(sira[j].i);
      fazla -= en[sira[j].i];
      if (fazla <= 1) fazla = tk.scrollWidth - tk.clientWidth;
    }
  }
  t.dataset.gizli = gizli.join(',');
  _kaymaGolgesi(tk);
}
// Yana kayan tablonun kayabileceği kenar(lar)ı: çerçevenin gölgesi.
function _kaymaGolgesi(tk) {
  var c = tk.parentNode;
  if (!c || !c.classList || !c.classList.contains('tablo-cerceve')) return;
  var fazla = tk.scrollWidth - tk.clientWidth;
  c.classList.toggle('kayar-sol', fazla > 1 && tk.scrollLeft > 1);
  c.classList.toggle('kayar-sag', fazla > 1 && tk.scrollLeft < fazla - 1);
}

function tablo(kap, o) {
  kap = typeof kap === 'string' ? $(kap) : kap;
  var durum = { satirlar: (o.satirlar || []).slice(), sira: o.sirala || null, secili: -1 };
  var nesne = { el: kap };
  function sirali() {
    var l = durum.satirlar.slice();
    if (durum.sira && durum.sira.ad) {
      var ad = durum.sira.ad, yon = durum.sira.yon || 1;
      l.sort(function (a, b) { return yon * _karsilastir(a[ad], b[ad]); });
    }
    return l;
  }
  function ciz() {
    var l = sirali();
    nesne.gorunen = l;
    if (!l.length) {
      var b = o.bos || 'Kayıt yok';
      var metin = typeof b === 'string' ? b : b.metin;
      kap.innerHTML = '<div class="bos"><div class="bos-ikon">📭</div><div>' + esc(metin) + '</div>' +
        (b && b.dugme ? '<button type="button" class="btn ana-btn bos-dugme">' + esc(b.dugme) + '</button>' : '') + '</div>';
      var bd = $('.bos-dugme', kap);
      if (bd) bd.onclick = b.tik;
      return;
    }
    var oncelik = _kolonOncelik(o.kolonlar);
    var h = '<div class="tablo-cerceve"><div class="tablo-kap"><table class="t"><thead><tr>';
    o.kolonlar.forEach(function (k, i) {
      if (k.yalnizCsv) return;
      var sir = durum.sira && durum.sira.ad === k.ad ? (durum.sira.yon > 0 ? ' ▲' : ' ▼') : '';
      h += '<th data-i="' + i + '"' + (oncelik ? ' data-o="' + oncelik[i] + '"' : '') + ' class="' + (sagMi(k) ? 'sag ' : '') + (k.sirala === false ? '' : 'siralanir') + (k.sinif ? ' ' + esc(k.sinif) : '') + '">' + esc(k.baslik) + '<span class="sira-ok">' + sir + '</span></th>';
    });
    h += '</tr></thead><tbody>';
    var sinir = o.limit ? Math.min(o.limit, l.length) : l.length;
    for (var i = 0; i < sinir; i++) {
      var r = l[i];
      h += '<tr data-i="' + i + '" tabindex="-1" class="' + (o.tik ? 'tiklanir ' : '') + (o.satirSinif ? esc(o.satirSinif(r) || '') : '') + '">';
      o.kolonlar.forEach(function (k) {
        if (k.yalnizCsv) return;
        h += '<td class="' + (sagMi(k) ? 'sag ' : '') + (k.sinif ? esc(k.sinif) : '') + '">' + hucre(r[k.ad], k, r) + '</td>';
      });
      h += '</tr>';
    }
    h += '</tbody>';
    if (o.kolonlar.some(function (k) { return k.toplam; })) {
      h += '<tfoot><tr>';
      o.kolonlar.forEach(function (k, j) {
        if (k.yalnizCsv) return;
        if (k.toplam) {
          var t = l.reduce(function (s, r) { return s + (Number(r[k.ad]) || 0); }, 0);
          h += '<td class="sag">' + hucre(k.tur === 'miktar' ? Math.round(t * 1000) / 1000 : r2(t), { tur: k.tur === 'bakiye' ? 'bakiye' : (k.tur || 'para') }) + '</td>';
        } else h += '<td>' + (j === 0 ? 'Toplam (' + esc(l.length) + ')' : '') + '</td>';
      });
      h += '</tr></tfoot>';
    }
    h += '</table></div></div>';
    if (o.limit && l.length > o.limit) h += '<div class="soluk tablo-not">İlk ' + esc(o.limit) + ' kayıt gösteriliyor (' + esc(l.length) + ' kayıt).</div>';
    kap.innerHTML = h;
    tabloSigdir($('.tablo-kap', kap));
    $$('th.siralanir', kap).forEach(function (th) {
      th.onclick = function () {
        var k = o.kolonlar[Number(th.dataset.i)];
        if (durum.sira && durum.sira.ad === k.ad) durum.sira = { ad: k.ad, yon: -durum.sira.yon };
        else durum.sira = { ad: k.ad, yon: sagMi(k) || k.tur === 'tarih' ? -1 : 1 };
        ciz();
      };
    });
    if (o.tik) {
      $$('tbody tr', kap).forEach(function (tr) {
        tr.onclick = function (e) {
          if (e.target.closest('button, a, input, select')) return;
          o.tik(nesne.gorunen[Number(tr.dataset.i)], Number(tr.dataset.i));
        };
      });
    }
  }
  kap.addEventListener('keydown', function (e) {
    var trler = $$('tbody tr', kap);
    if (!trler.length) return;
    var i = trler.indexOf(document.activeElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      i = e.key === 'ArrowDown' ? Math.min(trler.length - 1, i + 1) : Math.max(0, i - 1);
      trler[i].focus();
    } else if (e.key === 'Enter' && i >= 0 && o.tik) {
      e.preventDefault();
      o.tik(nesne.gorunen[i], i);
    }
  });
  nesne.ciz = function (yeni) { if (yeni) durum.satirlar = yeni.slice(); ciz(); };
  nesne.satirlar = function () { return sirali(); };
  nesne.csv = function (dosya) { csvIndir(dosya || o.csv || 'liste.csv', o.kolonlar, sirali()); };
  ciz();
  return nesne;
}

// CSV indirir: ";" ayırıcı, UTF-8 BOM, sayılar Türkçe ondalıkla (Excel için).
// kolonlar: tablo kolonları ya da [ad, başlık] çiftleri.
function csvIndir(dosyaAdi, kolonlar, satirlar) {
  var k = kolonlar.map(function (x) { return Array.isArray(x) ? { ad: x[0], baslik: x[1] } : x; })
    .filter(function (x) { return x.csv !== false; });
  function alan(v) {
    if (v === null || v === undefined) v = '';
    var s = typeof v === 'number' ? String(v).replace('.', ',') : String(v);
    return /[";\n\r]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
  }
  var satir = [k.map(function (x) { return alan(x.baslik || x.ad); }).join(';')];
  satirlar.forEach(function (r) {
    satir.push(k.map(function (x) {
      var v = typeof x.csv === 'function' ? x.csv(r) : r[x.ad];
      if (x.tur === 'tarih') v = tarihTR(v);
      return alan(v);
    }).join(';'));
  });
  indir('\ufeff' + satir.join('\r\n') + '\r\n', dosyaAdi, 'text/csv;charset=utf-8');
}

// Bir içeriği (metin, Blob) dosya olarak indirir.
function indir(icerik, dosyaAdi, tur) {
  var blob = icerik instanceof Blob ? icerik : new Blob([icerik], { type: tur || 'application/octet-stream' });
  var url = URL.createObjectURL(blob);
  var a = document.createElement('a');
  a.href = url;
  a.download = dosyaAdi || 'dosya';
  document.body.appendChild(a);
  a.click();
  setTimeout(function () { URL.revokeObjectURL(url); a.remove(); }, 1000);
}

// CSV metnini satır dizilerine çözer; ayırıcı (";", ",", sekme) ilk satırdan
// sezilir; tırnaklı alanlar ve içlerindeki satır sonları desteklenir.
function csvCoz(metin, ayirici) {
  metin = String(metin || '').replace(/^\ufeff/, '');
  if (!ayirici) {
    var ilk = metin.split(/\r?\n/)[0] || '';
    var say = function (c) { return ilk.split(c).length; };
    ayirici = say('\t') > say(';') && say('\t') > say(',') ? '\t' : (say(';') >= say(',') ? ';' : ',');
  }
  var satirlar = [], satir = [], alan = '', tirnak = false;
  for (var i = 0; i < metin.length; i++) {
    var c = metin[i];
    if (tirnak) {
      if (c === '"') { if (metin[i + 1] === '"') { alan += '"'; i++; } else tirnak = false; }
      else alan += c;
    } else if (c === '"' && alan === '') tirnak = true;
    else if (c === ayirici) { satir.push(alan); alan = ''; }
    else if (c === '\n' || c === '\r') {
      if (c === '\r' && metin[i + 1] === '\n') i++;
      satir.push(alan); alan = '';
      if (satir.length > 1 || satir[0] !== '') satirlar.push(satir);
      satir = [];
    } else alan += c;
  }
  if (alan !== '' || satir.length) { satir.push(alan); if (satir.length > 1 || satir[0] !== '') satirlar.push(satir); }
  return satirlar;
}

// Girişe gecikmeli arama bağlar: her yazımda ms sonra is(deger) çalışır.
function ara(girdi, is, ms) {
  var z = null;
  girdi.addEventListener('input', function () {
    clearTimeout(z);
    z = setTimeout(function () { is(girdi.value.trim()); }, ms === undefined ? 250 : ms);
  });
  return function () { clearTimeout(z); is(girdi.value.trim()); };
}

/* Otomatik tamamlama. o: {ara: async (q) => öğeler, etiket(ö) metin, alt(ö)
 * metin, sag(ö) metin, sec(ö), enAz (en az karakter, varsayılan 1), ms}.
 * Liste ".ac-liste" ile gövdeye eklenir; oklar, Enter ve Esc çalışır.
 */
function otoTamamla(girdi, o) {
  var liste = document.createElement('div');
  liste.className = 'ac-liste';
  liste.hidden = true;
  document.body.appendChild(liste);
  var ogeler = [], secili = -1, sayac = 0, z = null;
  function kapat() { liste.hidden = true; girdi.classList.remove('ac-liste-acik'); secili = -1; }
  function konumla() {
    var r = girdi.getBoundingClientRect();
    liste.style.left = (r.left + window.scrollX) + 'px';
    liste.style.top = (r.bottom + window.scrollY + 2) + 'px';
    liste.style.minWidth = r.width + 'px';
  }
  function isaretle() {
    $$('.ac-oge', liste).forEach(function (d, i) { d.classList.toggle('secili', i === secili); });
  }
  function ciz() {
    liste.innerHTML = '';
    if (!ogeler.length) { kapat(); return; }
    ogeler.forEach(function (it, i) {
      var d = document.createElement('div');
      d.className = 'ac-oge';
      var a = document.createElement('span');
      a.className = 'ac-ad';
      a.textContent = o.etiket ? o.etiket(it) : String(it);
      d.appendChild(a);
      if (o.sag) { var s = document.createElement('span'); s.className = 'ac-sag'; s.textContent = o.sag(it) || ''; d.appendChild(s); }
      if (o.alt) { var b = document.createElement('small'); b.textContent = o.alt(it) || ''; d.appendChild(b); }
      d.onmousedown = function (e) { e.preventDefault(); sec(i); };
      liste.appendChild(d);
    });
    secili = 0;
    isaretle();
    konumla();
    liste.hidden = false;
    girdi.classList.add('ac-liste-acik');
  }
  function sec(i) {
    var it = ogeler[i];
    kapat();
    if (it !== undefined && o.sec) o.sec(it);
  }
  async function yukle() {
    var q = girdi.value.trim();
    if (q.length < (o.enAz === undefined ? 1 : o.enAz)) { ogeler = []; kapat(); return; }
    var benim = ++sayac;
    try {
      var l = await o.ara(q);
      if (benim !== sayac) return;
      ogeler = (l || []).slice(0, o.azami || 12);
      ciz();
    } catch (e) { kapat(); }
  }
  girdi.setAttribute('autocomplete', 'off');
  girdi.addEventListener('input', function () { clearTimeout(z); z = setTimeout(yukle, o.ms === undefined ? 180 : o.ms); });
  girdi.addEventListener('focus', function () { if (o.enAz === 0) yukle(); });
  girdi.addEventListener('blur', function () { setTimeout(kapat, 120); });
  girdi.addEventListener('keydown', function (e) {
    if (liste.hidden) return;
    if (e.key === 'ArrowDown') { e.preventDefault(); secili = Math.min(ogeler.length - 1, secili + 1); isaretle(); }
    else if (e.key === 'ArrowUp') { e.preventDefault(); secili = Math.max(0, secili - 1); isaretle(); }
    else if (e.key === 'Enter') { if (secili >= 0) { e.preventDefault(); e.stopPropagation(); sec(secili); } }
    else if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); kapat(); }
  });
  var gozcu = new MutationObserver(function () { if (!document.contains(girdi)) { liste.remove(); gozcu.disconnect(); } });
  gozcu.observe(document.body, { childList: true, subtree: true });
  return { kapat: kapat, yenile: yukle, liste: liste };
}

/* Cari seçici: kap içine bir arama kutusu ve seçilen carinin bakiyesini
 * çizer. o: {cari (seçili cari nesnesi), tur ('musteri'|'tedarikci'),
 * degisti(cari|null), yerTutucu}. Verilen nesne: {cari(), ayarla(c), odak()}.
 */
function cariSecici(kap, o) {
  kap = typeof kap === 'string' ? $(kap) : kap;
  o = o || {};
  var secili = o.cari || null;
  kap.classList.add('cari-secici');
  kap.innerHTML = '<div class="cs-ust"><input type="text" class="cs-ara" placeholder="' + esc(o.yerTutucu || 'Cari ara: ünvan, kod, telefon…') + '">' +
    '<button type="button" class="btn mini cs-temizle" title="Seçimi kaldır">✕</button></div><div class="cs-bilgi"></div>';
  var girdi = $('.cs-ara', kap), bilgi = $('.cs-bilgi', kap);
  function goster() {
    if (!secili) { girdi.value = ''; bilgi.innerHTML = '<span class="soluk">Cari seçilmedi</span>'; return; }
    girdi.value = secili.unvan || '';
    bilgi.innerHTML = '<span class="soluk">' + esc(secili.kod || '') + (secili.tel ? ' · ' + esc(secili.tel) : '') + '</span>' +
      (secili.bakiye !== undefined ? ' <span class="cs-bakiye">Bakiye: ' + bakiyeYaz(secili.bakiye) + '</span>' : '');
  }
  otoTamamla(girdi, {
    ara: function (q) { return apiGet('/k/cari', { q: q, tur: o.tur, aktif: 1, limit: 20 }); },
    etiket: function (c) { return c.unvan; },
    alt: function (c) { return [c.kod, c.tel || c.gsm, c.il].filter(Boolean).join(' · '); },
    sag: function (c) { var b = Number(c.bakiye) || 0; return Math.abs(b) < 0.005 ? '' : tl(Math.abs(b)) + (b > 0 ? ' B' : ' A'); },
    sec: function (c) { secili = c; goster(); if (o.degisti) o.degisti(c); }
  });
  girdi.addEventListener('blur', function () { setTimeout(function () { if (secili && girdi.value.trim() === '') { secili = null; goster(); if (o.degisti) o.degisti(null); } else if (secili) girdi.value = secili.unvan || ''; }, 150); });
  $('.cs-temizle', kap).onclick = function () { secili = null; goster(); if (o.degisti) o.degisti(null); girdi.focus(); };
  goster();
  return {
    cari: function () { return secili; },
    ayarla: function (c) { secili = c || null; goster(); },
    odak: function () { girdi.focus(); }
  };
}

/* ---------- Yazıyla tutar ---------- */

var _BIRLER = ['', 'Bir', 'İki', 'Üç', 'Dört', 'Beş', 'Altı', 'Yedi', 'Sekiz', 'Dokuz'];
var _ONLAR = ['', 'On', 'Yirmi', 'Otuz', 'Kırk', 'Elli', 'Altmış', 'Yetmiş', 'Seksen', 'Doksan'];
var _BUYUK = ['', 'Bin', 'Milyon', 'Milyar', 'Trilyon', 'Katrilyon'];

function _ucHane(n) {
  var y = Math.floor(n / 100), o = Math.floor((n % 100) / 10), b = n % 10, s = [];
  if (y) s.push(y === 1 ? 'Yüz' : _BIRLER[y] + ' Yüz');
  if (o) s.push(_ONLAR[o]);
  if (b) s.push(_BIRLER[b]);
  return s.join(' ');
}
function _yaziTam(n) {
  if (n === 0) return 'Sıfır';
  var parca = [], i = 0;
  while (n > 0 && i < _BUYUK.length) {
    var u = n % 1000;
    if (u) {
      var s = (i === 1 && u === 1) ? '' : _ucHane(u);
      parca.unshift((s ? s + ' ' : '') + _BUYUK[i]);
    }
    n = Math.floor(n / 1000);
    i++;
  }
  return parca.join(' ').replace(/\s+/g, ' ').trim();
}
// Tutarı yazıyla verir: 1200 -> "Bin İki Yüz Türk Lirası";
// 12,50 -> "On İki Türk Lirası Elli Kuruş".
function yaziyla(tutar) {
  var t = Math.abs(r2(tutar));
  var lira = Math.floor(t), kurus = Math.round((t - lira) * 100);
  if (kurus === 100) { lira++; kurus = 0; }
  var s = _yaziTam(lira) + ' Türk Lirası';
  if (kurus) s += ' ' + _yaziTam(kurus) + ' Kuruş';
  return (Number(tutar) < 0 ? 'Eksi ' : '') + s;
}

/* ---------- EAN-13 barkod ---------- */

var EAN = {
  L: ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'],
  G: ['0100111', '0110011', '0011011', '0100001', '0011101', '0111001', '0000101', '0010001', '0001001', '0010111'],
  R: ['1110010', '1100110', '1101100', '1000010', '1011100', '1001110', '1010000', '1000100', '1001000', '1110100'],
  DESEN: ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL']
};
// 12 (ya da 7) basamağın EAN kontrol basamağı.
function eanKontrol(kod) {
  var s = String(kod).replace(/\D/g, ''), t = 0;
  for (var i = 0; i < s.length; i++) {
    var d = Number(s[s.length - 1 - i]);
    t += i % 2 === 0 ? d * 3 : d;
  }
  return (10 - (t % 10)) % 10;
}
// Geçerli bir EAN-13 ya da EAN-8 mi?
function eanGecerli(kod) {
  var s = String(kod || '').trim();
  if (!/^(\d{8}|\d{13})$/.test(s)) return false;
  return eanKontrol(s.slice(0, -1)) === Number(s.slice(-1));
}
// Mağaza içi kullanım için yeni bir EAN-13 üretir ("2" ile başlar).
function eanUret(onek) {
  var s = String(onek || '2');
  while (s.length < 12) s += String(Math.floor(Math.random() * 10));
  s = s.slice(0, 12);
  return s + eanKontrol(s);
}
// EAN-13 ya da EAN-8 barkodun SVG'si (geçersiz kodda boş metin). Çizgiler
// modül genişliğinde (o.modul, varsayılan 2) dikdörtgenler; kenar ve orta
// korumaları uzun çizilir, rakamlar altta. o: {modul, yukseklik, yazi}.
function barkodSvg(kod, o) {
  o = o || {};
  var s = String(kod || '').trim();
  if (!eanGecerli(s)) return '';
  var sekiz = s.length === 8, bit = '101', i;
  if (sekiz) {
    for (i = 0; i < 4; i++) bit += EAN.L[Number(s[i])];
    bit += '01010';
    for (i = 4; i < 8; i++) bit += EAN.R[Number(s[i])];
  } else {
    var desen = EAN.DESEN[Number(s[0])];
    for (i = 1; i <= 6; i++) bit += EAN[desen[i - 1]][Number(s[i])];
    bit += '01010';
    for (i = 7; i <= 12; i++) bit += EAN.R[Number(s[i])];
  }
  bit += '101';
  var orta = sekiz ? 31 : 45, son = bit.length - 3;
  var x = o.modul || 2, yuk = o.yukseklik || 60, sol = (sekiz ? 7 : 11) * x, gen = sol + bit.length * x + 7 * x;
  var r = '';
  for (var k = 0; k < bit.length; k++) {
    if (bit[k] !== '1') continue;
    var uzun = k < 3 || (k >= orta && k < orta + 5) || k >= son;
    r += '<rect x="' + (sol + k * x) + '" y="0" width="' + x + '" height="' + (uzun ? yuk + 5 * x : yuk) + '"/>';
  }
  var ty = yuk + 9 * x, yazi = '';
  if (o.yazi !== false) {
    var metin = function (px, t, orta_) { return '<text x="' + px + '" y="' + ty + '"' + (orta_ ? ' text-anchor="middle"' : '') + '>' + t + '</text>'; };
    yazi = sekiz ? metin(sol + 17 * x, s.slice(0, 4), true) + metin(sol + 50 * x, s.slice(4), true)
      : metin(4 * x, s[0]) + metin(sol + 24 * x, s.slice(1, 7), true) + metin(sol + 70 * x, s.slice(7), true);
  }
  return '<svg xmlns="http://www.w3.org/2000/svg" class="barkod" data-kod="' + s + '" viewBox="0 0 ' + gen + ' ' + (yuk + 11 * x) + '" width="' + gen + '" height="' + (yuk + 11 * x) + '">' +
    '<rect width="100%" height="100%" fill="#fff"/><g fill="#000">' + r + '</g>' +
    '<g font-family="monospace" font-size="' + (7 * x) + '" fill="#000">' + yazi + '</g></svg>';
}

/* ---------- Çubuk grafik ---------- */

// kap içine çubuk grafik çizer. veri: [{etiket, degerler: [sayı, ...]}];
// o: {seriler: [{ad, renk}], yukseklik, bicim(v)}.
function cubukGrafik(kap, veri, o) {
  kap = typeof kap === 'string' ? $(kap) : kap;
  o = o || {};
  var seriler = o.seriler || [{ ad: '', renk: 'var(--brand2)' }];
  var bicim = o.bicim || function (v) { return tl(v); };
  var enb = 0;
  veri.forEach(function (d) { (d.degerler || []).forEach(function (v) { enb = Math.max(enb, Math.abs(Number(v) || 0)); }); });
  if (!enb) enb = 1;
  var h = '<div class="grafik" style="--yuk:' + (o.yukseklik || 180) + 'px">';
  veri.forEach(function (d) {
    h += '<div class="g-sutun"><div class="g-cubuklar">';
    (d.degerler || []).forEach(function (v, i) {
      var y = Math.max(1, Math.round((Math.abs(Number(v) || 0) / enb) * 100));
      var sr = seriler[i] || seriler[0];
      h += '<div class="g-cubuk" style="height:' + y + '%;background:' + esc(sr.renk) + '" title="' + esc((sr.ad ? sr.ad + ': ' : '') + d.etiket + ' — ' + bicim(v)) + '"></div>';
    });
    h += '</div><div class="g-etiket">' + esc(d.etiket) + '</div></div>';
  });
  h += '</div>';
  if (seriler.length > 1 || seriler[0].ad) {
    h += '<div class="lejant">' + seriler.map(function (s) {
      return '<span><i style="background:' + esc(s.renk) + '"></i>' + esc(s.ad) + '</span>';
    }).join('') + '</div>';
  }
  kap.innerHTML = h;
}

/* ---------- Etiket tabloları ---------- */

var AYLAR = ['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran', 'Temmuz', 'Ağustos', 'Eylül', 'Ekim', 'Kasım', 'Aralık'];
// Belge türleri (çoğul, menü ve liste başlıkları) ve tekil adları.
var BELGE_TUR = { fatura: 'Faturalar', irsaliye: 'İrsaliyeler', siparis: 'Siparişler', teklif: 'Teklifler' };
var BELGE_TEKIL = { fatura: 'Fatura', irsaliye: 'İrsaliye', siparis: 'Sipariş', teklif: 'Teklif' };
var YON_AD = { satis: 'Satış', alis: 'Alış', satis_iade: 'Satış İade', alis_iade: 'Alış İade' };
// Hangi belge türü hangilerine dönüştürülebilir.
var DONUSUM = { teklif: ['siparis', 'fatura'], siparis: ['irsaliye', 'fatura'], irsaliye: ['fatura'] };
// Belge durumu -> [etiket, rozet rengi].
var DURUM_ROZET = { acik: ['Açık', 'mavi'], kapali: ['Kapalı', 'yesil'], iptal: ['İptal', 'kirmizi'] };
// Çek/senet durumu -> [etiket, rozet rengi].
var CEK_DURUM = {
  portfoy: ['Portföyde', 'mavi'], tahsil: ['Tahsil edildi', 'yesil'], ciro: ['Ciro edildi', 'turuncu'],
  odendi: ['Ödendi', 'yesil'], karsiliksiz: ['Karşılıksız', 'kirmizi'], iade: ['İade edildi', 'sari']
};
// Çek/senet durum rozeti HTML'i.
function cekDurum(d) {
  var x = CEK_DURUM[d] || [d || '—', ''];
  return '<span class="rozet ' + esc(x[1]) + '">' + esc(x[0]) + '</span>';
}
var CARI_TUR = { musteri: 'Müşteri', tedarikci: 'Tedarikçi', her_ikisi: 'Müşteri ve Tedarikçi' };
var BIRIMLER = ['Adet', 'Kg', 'Gr', 'Lt', 'Mt', 'M²', 'M³', 'Paket', 'Koli', 'Kutu', 'Düzine', 'Takım', 'Çift', 'Saat', 'Gün', 'Ay'];
var KDV_ORAN = [0, 1, 10, 20];
