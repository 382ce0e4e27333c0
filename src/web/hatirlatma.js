/* Polvarine — zil paneli: hatırlatmalar ve notlar.
 *
 * Panel iki sekmedir. "Hatırlatmalar", sunucunun zil yanıtını
 * (gecikmiş, bugün, yaklaşan, kritik stok) gruplar halinde çizer; elle
 * girilen bir hatırlatma tamamlanır, ertelenir, düzenlenir ya da silinir,
 * otomatik olanlar (çek, fatura, stok) ertelenir ya da kaydına gidilir.
 * "Notlar", kullanıcının bu firmadaki kişisel notlarıdır; sabitlenen not
 * başa gelir. Rozet gecikmiş ve bugünkü hatırlatmaların sayısını gösterir.
 * Dönemli yenileme uygulama kabuğundadır (zilYukle'yi çağırır).
 *
 * Kullanıcıdan ya da sunucudan gelen her metin yalnızca esc() ile girer.
 */
'use strict';

// veri: son zil yanıtı; notlar: not listesi (null: yüklenmedi); sekme:
// 'hatirlatma' | 'not'; ertele: erteleme satırı açık olan öğenin anahtarı;
// ogeler: çizilen öğeler, anahtarlarıyla; firma: verinin ait olduğu firma;
// sira: yükleme sayacı (geç gelen eski yanıt yenisinin üstüne yazılmaz);
// gunluk: bu oturumda günlük bildirime bakıldı mı; tum: açık "tüm
// hatırlatmalar" penceresi.
var H = { veri: null, notlar: null, sekme: 'hatirlatma', acik: false, ertele: null, ogeler: {}, firma: null, hata: '', taslak: '', sira: 0, tum: null, gunluk: false };

// Tekrar seçenekleri; anahtarlar sunucunun kabul ettikleridir.
var H_TEKRAR = { '': 'Tekrarlanmaz', hafta: 'Her hafta', ay: 'Her ay', yil: 'Her yıl' };

// Kaynağa göre simge.
var H_IKON = { elle: '📝', cek: '🧾', fatura: '📄', stok: '📦' };

// Erteleme seçenekleri: gün sayısı ve etiket.
var H_ERTELE = [[1, '1 gün'], [3, '3 gün'], [7, '1 hafta'], [30, '1 ay']];

// Son yüklemenin zamanı (ms); kabuk pencereye dönüldüğünde eskiyse yeniler.
var _zilZaman = 0;

// Grupların sırası: yanıt üyesi, sınıf, başlık.
var _H_GRUP = [['gecikmis', 'gec', 'Gecikmiş'], ['bugun', 'bug', 'Bugün'], ['yaklasan', 'yak', 'Yaklaşan (7 gün)'], ['stok', 'stk', 'Kritik stok']];

/* ---------- Yükleme, rozet, günlük bildirim ---------- */

// Zil yanıtını yükler, rozeti günceller, panel açıksa yeniden çizer ve
// günün ilk bildirimini gösterir. Hata olursa eski veri kalır.
async function zilYukle() {
  if (!S.kul || !S.firma) return null;
  var sira = ++H.sira;
  var firma = S.firma.id;
  _zilZaman = Date.now();
  if (H.firma !== firma) { H.veri = null; H.notlar = null; H.ertele = null; H.firma = firma; H.gunluk = false; }
  var d;
  try {
    d = await apiGet('/hatirlatmalar');
  } catch (e) {
    if (sira !== H.sira) return null;
    H.hata = e && e.message ? e.message : String(e);
    if (H.acik && H.sekme === 'hatirlatma' && !H.veri) zilCiz();
    return null;
  }
  if (sira !== H.sira || !S.kul || !S.firma || S.firma.id !== firma) return null;
  d = d || {};
  H.hata = '';
  H.veri = { gecikmis: d.gecikmis || [], bugun: d.bugun || [], yaklasan: d.yaklasan || [], stok: d.stok || [], sayi: Number(d.sayi) || 0 };
  _zilRozetYaz();
  if (H.acik) zilCiz();
  // Günlük bildirim oturumun (ya da firma seçiminin) ilk yüklemesinde bakılır;
  // kullanıcının kendi eklediği hatırlatmadan sonra çıkmaz.
  if (!H.gunluk) { H.gunluk = true; gunlukBildirim(H.veri); }
  return H.veri;
}

function _zilRozetYaz() {
  var r = document.getElementById('zilRozet'), b = document.getElementById('zilBtn');
  var v = H.veri, n = v ? v.sayi : 0;
  if (r) { r.textContent = n > 99 ? '99+' : String(n); r.hidden = n <= 0; }
  if (b) {
    var hepsi = v ? v.gecikmis.length + v.bugun.length + v.yaklasan.length + v.stok.length : 0;
    b.classList.toggle('var', hepsi > 0);
    b.title = 'Hatırlatmalar ve notlar' + (n > 0 ? ' (' + n + ' bekleyen)' : '');
  }
}

function _hLsAl(k) { try { return localStorage.getItem(k) || ''; } catch (e) { return ''; } }
function _hLsYaz(k, v) { try { localStorage.setItem(k, v); } catch (e) { /* depolama kapalı */ } }

// Günde bir kez, kullanıcı ve firma başına: bekleyen hatırlatma varsa bir
// bildirim; tıklanınca paneli açar. Gösterildiği gün yerel depoda kalır.
function gunlukBildirim(veri) {
  veri = veri || H.veri;
  if (!veri || !S.kul || !S.firma) return null;
  var gec = veri.gecikmis.length, bug = veri.bugun.length;
  if (!gec && !bug) return null;
  var anahtar = 'pv_zil_gunluk_' + S.kul.id + '_' + S.firma.id;
  var gun = isoTarih(new Date());
  if (_hLsAl(anahtar) === gun) return null;
  _hLsYaz(anahtar, gun);
  var parca = [];
  if (bug) parca.push('bugün ' + bug);
  if (gec) parca.push(gec + ' gecikmiş');
  var d = bildir('🔔 Bekleyen hatırlatmalarınız var: ' + parca.join(', ') + '. Görmek için tıklayın.', 'uyari', 10000);
  if (d) {
    d.classList.add('zil-bildirim');
    d.addEventListener('click', function (e) {
      if (e.target.closest('.bildirim-kapat')) return;
      e.stopPropagation();
      if (d.parentNode) d.parentNode.removeChild(d);
      H.sekme = 'hatirlatma';
      zilAc();
    });
  }
  return d;
}

/* ---------- Tarih yardımcıları ---------- */

// Bugünden verilen ISO tarihe gün farkı (geçmiş eksi).
function hGunFark(iso) {
  var a = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso || '')), b = /^(\d{4})-(\d{2})-(\d{2})/.exec(bugun());
  if (!a || !b) return 0;
  return Math.round((Date.UTC(+a[1], +a[2] - 1, +a[3]) - Date.UTC(+b[1], +b[2] - 1, +b[3])) / 86400000);
}

// Bir öğenin zaman metni: "2 gün gecikti", "Bugün 09:30", "Yarın", "5 gün sonra".
function hZaman(o) {
  if (!o || !o.tarih) return '';
  var f = hGunFark(o.tarih), saat = o.saat ? ' ' + o.saat : '';
  if (f < 0) return (-f) + ' gün gecikti';
  if (f === 0) return 'Bugün' + saat;
  if (f === 1) return 'Yarın' + saat;
  if (f <= 7) return f + ' gün sonra';
  return tarihTR(o.tarih) + saat;
}

// "YYYY-AA-GG HH:DD:SS" (UTC) ya da "YYYY-AA-GGTHH:DD:SS" (yerel) -> "GG.AA.YYYY HH:DD".
function _hDamga(v, utc) {
  if (!v) return '';
  var s = String(v);
  if (utc) {
    var d = new Date(s.replace(' ', 'T') + 'Z');
    if (!isNaN(d.getTime())) return tarihTR(isoTarih(d)) + ' ' + _iki(d.getHours()) + ':' + _iki(d.getMinutes());
  }
  var m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})/.exec(s);
  return m ? m[3] + '.' + m[2] + '.' + m[1] + ' ' + m[4] + ':' + m[5] : tarihTR(s);
}

/* ---------- Panel ---------- */

function zilAc() {
  var p = document.getElementById('zilPanel');
  if (!p || !S.kul) return;
  if (SB.acik) sbKapat();
  H.acik = true;
  H.ertele = null;
  p.hidden = false;
  document.getElementById('zilBtn').classList.add('acik');
  zilCiz();
  zilYukle();
  if (H.notlar === null || H.sekme === 'not') notListe();
}

function zilKapat() {
  var p = document.getElementById('zilPanel');
  H.acik = false;
  H.ertele = null;
  if (p) { p.hidden = true; p.innerHTML = ''; }
  var b = document.getElementById('zilBtn');
  if (b) b.classList.remove('acik');
  if (!S.kul) {
    // Oturum kapandı: bir sonraki kullanıcı eskisinin verisini görmesin.
    H.sira++;
    H.veri = null; H.notlar = null; H.firma = null; H.taslak = ''; H.sekme = 'hatirlatma'; H.gunluk = false;
    if (H.tum && H.tum.m) H.tum.m.kapat();
    H.tum = null;
    _zilRozetYaz();
  }
}

// Panelin tamamını çizer: sekmeler, gövde ve alt düğmeler.
function zilCiz() {
  var p = document.getElementById('zilPanel');
  if (!p || !H.acik) return;
  var govdeEski = p.querySelector('.zp-govde'), kaydir = govdeEski ? govdeEski.scrollTop : 0;
  var yaziyor = !!(document.activeElement && document.activeElement.closest && document.activeElement.closest('#zilPanel .zn-yaz'));
  var v = H.veri;
  var hs = v ? v.gecikmis.length + v.bugun.length + v.yaklasan.length + v.stok.length : 0;
  var ns = H.notlar ? H.notlar.length : 0;
  p.innerHTML = '<div class="zp-bas">' +
    '<button type="button" class="zp-sekme' + (H.sekme === 'hatirlatma' ? ' aktif' : '') + '" data-sekme="hatirlatma">Hatırlatmalar' + (hs ? ' <span class="zp-say">' + esc(hs) + '</span>' : '') + '</button>' +
    '<button type="button" class="zp-sekme' + (H.sekme === 'not' ? ' aktif' : '') + '" data-sekme="not">Notlarım' + (ns ? ' <span class="zp-say">' + esc(ns) + '</span>' : '') + '</button>' +
    '</div><div class="zp-govde"></div><div class="zp-alt"></div>';
  var govde = p.querySelector('.zp-govde');
  if (H.sekme === 'not') notCiz(govde); else hatirCiz(govde);
  panelIslerCiz(p.querySelector('.zp-alt'));
  govde.scrollTop = kaydir;
  // Yeniden çizim, not yazarken odağı kutudan almasın.
  var ta = yaziyor ? govde.querySelector('.zn-yaz textarea') : null;
  if (ta) { ta.focus(); ta.selectionStart = ta.selectionEnd = ta.value.length; }
}

// Hatırlatma sekmesinin gövdesi: gruplar ya da boş durum.
function hatirCiz(govde) {
  H.ogeler = {};
  var v = H.veri;
  if (!v) {
    govde.innerHTML = H.hata
      ? '<div class="bos"><div class="bos-ikon">⚠</div><div>' + esc(H.hata) + '</div></div>'
      : '<div class="bos soluk">Yükleniyor…</div>';
    return;
  }
  var h = '';
  _H_GRUP.forEach(function (g) {
    var l = v[g[0]];
    if (!l.length) return;
    h += '<div class="zg ' + g[1] + '" data-grup="' + g[0] + '"><div class="zg-bas">' + esc(g[2]) + ' <span class="zg-say">' + esc(l.length) + '</span></div>';
    l.forEach(function (o) { H.ogeler[o.anahtar] = o; h += hOge(o); });
    h += '</div>';
  });
  if (!h) {
    h = '<div class="bos"><div class="bos-ikon">🎉</div><div>Bekleyen hatırlatma yok</div>' +
      '<div class="soluk">Önümüzdeki 7 gün için bir iş, ödeme ya da arama hatırlatması ekleyin.</div></div>';
  }
  govde.innerHTML = h;
}

// Tek bir öğenin satırı (güvenli HTML).
function hOge(o) {
  var elle = o.kaynak === 'elle';
  var zaman = hZaman(o);
  var tutar = o.tutar !== null && o.tutar !== undefined && Number(o.tutar) !== 0 ? tl(o.tutar) : '';
  var baslik = esc(o.baslik);
  var h = '<div class="zh' + (elle ? ' elle' : ' oto') + '" data-anahtar="' + esc(o.anahtar) + '">' +
    '<div class="zh-ikon" title="' + esc(_hKaynakAd(o.kaynak)) + '">' + esc(H_IKON[o.kaynak] || '•') + '</div>' +
    '<div class="zh-metin">' +
    (o.link ? '<a href="' + esc(o.link) + '" class="zh-baslik" data-is="git">' + baslik + '</a>' : '<span class="zh-baslik">' + baslik + '</span>') +
    (elle && Number(o.herkes) ? ' <span class="rozet mavi zh-paylas" title="Firmadaki herkes görür">Ortak</span>' : '') +
    (o.alt ? '<small>' + esc(o.alt) + '</small>' : '') +
    (elle && o.notlar ? '<small class="zh-not">' + esc(String(o.notlar).length > 160 ? String(o.notlar).slice(0, 160) + '…' : o.notlar) + '</small>' : '') +
    '</div><div class="zh-sag">' +
    (zaman ? '<div class="zh-zaman" title="' + esc(tarihTR(o.tarih)) + '">' + esc(zaman) + '</div>' : '') +
    (tutar ? '<div class="zh-tutar mono' + (Number(o.tutar) < 0 ? ' kirmizi' : '') + '">' + esc(tutar) + '</div>' : '') +
    '<div class="zh-islem">' +
    (elle ? '<button type="button" class="zh-b tamam" data-is="tamam" title="Tamamlandı">✓</button>' : '') +
    '<button type="button" class="zh-b' + (H.ertele === o.anahtar ? ' secili' : '') + '" data-is="ertele" title="Ertele">⏰</button>' +
    (elle ? '<button type="button" class="zh-b" data-is="duzenle" title="Düzenle">✎</button>' +
      '<button type="button" class="zh-b sil" data-is="sil" title="Sil">🗑</button>' : '') +
    '</div></div></div>';
  if (H.ertele === o.anahtar) {
    h += '<div class="zh-ertele" data-anahtar="' + esc(o.anahtar) + '"><span class="soluk">' + (elle ? 'Ertele:' : 'Gizle:') + '</span>' +
      H_ERTELE.map(function (e) { return '<button type="button" class="btn mini" data-gun="' + e[0] + '">' + esc(e[1]) + '</button>'; }).join('') + '</div>';
  }
  return h;
}

function _hKaynakAd(k) {
  return { elle: 'Hatırlatma', cek: 'Çek / senet', fatura: 'Fatura', stok: 'Stok' }[k] || '';
}

// Panelin altındaki düğmeler, sekmeye göre.
function panelIslerCiz(kap) {
  if (!kap) return;
  if (H.sekme === 'not') {
    kap.innerHTML = '<span class="soluk">Notlarınızı yalnızca siz görürsünüz.</span>';
    return;
  }
  kap.innerHTML = '<button type="button" class="btn kucuk ana-btn" data-is="yeni">＋ Yeni hatırlatma</button>' +
    '<button type="button" class="btn kucuk" data-is="tum">Tüm hatırlatmalar</button>';
}

/* ---------- Hatırlatma işlemleri ---------- */

async function _hTamam(o) {
  var r = await dene(function () { return apiPost('/hatirlatma/' + encodeURIComponent(o.id) + '/tamam'); });
  if (!r) return;
  bildir(r.sonraki ? '"' + o.baslik + '" tamamlandı. Sonraki tarih: ' + tarihTR(r.sonraki) : '"' + o.baslik + '" tamamlandı');
  await _hSonra();
}

async function _hErtele(o, gun) {
  var r = await dene(function () { return apiPost('/hatirlatma-ertele', { anahtar: o.anahtar, gun: gun }); });
  if (!r) return;
  H.ertele = null;
  bildir(o.kaynak === 'elle' ? '"' + o.baslik + '" ' + tarihTR(r.kadar) + ' tarihine ertelendi'
    : '"' + o.baslik + '" ' + tarihTR(r.kadar) + ' tarihine kadar gizlendi');
  await _hSonra();
}

async function _hSil(o) {
  if (!await onayla('"' + o.baslik + '" hatırlatması silinsin mi?', { baslik: 'Hatırlatmayı sil', evet: 'Sil' })) return;
  var r = await dene(function () { return apiDel('/hatirlatma/' + encodeURIComponent(o.id)); });
  if (!r) return;
  bildir('"' + o.baslik + '" silindi');
  await _hSonra();
}

// Bir değişiklikten sonra: zil ve açıksa tüm hatırlatmalar listesi yenilenir.
async function _hSonra() {
  await zilYukle();
  if (H.tum && H.tum.yenile) await H.tum.yenile();
}

// "9:30", "0930", "09.30" -> "09:30"; başka biçimler olduğu gibi kalır
// (sunucu reddeder ve nedenini söyler).
function _hSaat(s) {
  s = String(s || '').trim();
  var m = /^(\d{1,2})[:.]?(\d{2})$/.exec(s);
  return m ? _iki(Number(m[1])) + ':' + m[2] : s;
}

// Hatırlatma formu: yeni (kayit yok) ya da düzenleme. Kaydedince zil yenilenir.
function hatirlatmaFormu(kayit) {
  kayit = kayit || {};
  var duzen = !!kayit.id;
  var secici = null;
  var alanlar = [
    { ad: 'baslik', etiket: 'Başlık', zorunlu: true, genis: true, en: 200, yerTutucu: 'Ör. Kira ödemesi, müşteriyi ara' },
    { ad: 'tarih', etiket: 'Tarih', tur: 'tarih', zorunlu: true, varsayilan: bugun() },
    { ad: 'saat', etiket: 'Saat', yerTutucu: 'SS:DD (isteğe bağlı)', en: 5 },
    { ad: 'tekrar', etiket: 'Tekrar', tur: 'secim', secenekler: Object.keys(H_TEKRAR).map(function (k) { return [k, H_TEKRAR[k]]; }) },
    { ad: 'tutar', etiket: 'Tutar (isteğe bağlı)', tur: 'para', bosDeger: 0 },
    { ad: 'notlar', etiket: 'Not', tur: 'uzun', genis: true, en: 2000, satir: 2 },
    { ad: 'herkes', etiket: 'Paylaşım', tur: 'onay', genis: true, kutuEtiket: 'Firmadaki herkesle paylaş (işaretli değilse yalnızca siz görürsünüz)' }
  ];
  var deger = {
    baslik: kayit.baslik, tarih: kayit.tarih, saat: kayit.saat, tekrar: kayit.tekrar || '',
    tutar: kayit.tutar === null || kayit.tutar === undefined || Number(kayit.tutar) === 0 ? '' : Number(kayit.tutar),
    notlar: kayit.notlar, herkes: Number(kayit.herkes) ? 1 : 0
  };
  return formModal({
    baslik: duzen ? 'Hatırlatmayı düzenle' : 'Yeni hatırlatma',
    alanlar: alanlar, deger: deger, kaydetMetin: 'Kaydet',
    acilinca: function (m) {
      // Cari seçici formun ızgarasına, nottan önce girer.
      var alan = document.createElement('div');
      alan.className = 'alan genis hz-cari';
      var etiket = document.createElement('label');
      etiket.textContent = 'Cari (isteğe bağlı)';
      var kap = document.createElement('div');
      alan.appendChild(etiket);
      alan.appendChild(kap);
      var not = m.govde.querySelector('[data-alan="notlar"]');
      var yer = not ? not.closest('.alan') : null;
      if (yer) yer.parentNode.insertBefore(alan, yer); else m.govde.querySelector('.form').appendChild(alan);
      secici = cariSecici(kap, { cari: kayit.cari_id ? { id: kayit.cari_id, unvan: kayit.cari_unvan || '' } : null });
    },
    kaydet: async function (v) {
      var c = secici ? secici.cari() : null;
      var govde = {
        baslik: v.baslik, tarih: v.tarih, saat: _hSaat(v.saat), tekrar: v.tekrar, tutar: v.tutar,
        cari_id: c && c.id ? c.id : null, notlar: v.notlar, herkes: v.herkes ? 1 : 0
      };
      if (duzen) govde.id = kayit.id;
      await apiPost('/hatirlatma', govde);
      bildir('"' + v.baslik + '" kaydedildi');
      _hSonra();
      return true;
    }
  });
}

// Tüm açık hatırlatmalar (her tarih): tablo, düzenleme, tamamlama, silme.
function tumHatirlatmalar() {
  if (H.tum && H.tum.m && !H.tum.m.kapali) return H.tum;
  var kap = document.createElement('div');
  kap.className = 'tum-hatirlatma';
  kap.innerHTML = '<div class="arac"><button type="button" class="btn ana-btn kucuk" data-is="yeni">＋ Yeni hatırlatma</button>' +
    '<span class="soluk th-say"></span></div><div class="th-tablo"><div class="bos soluk">Yükleniyor…</div></div>';
  var satirlar = [];
  var tbl = null;
  var kolonlar = [
    { ad: 'tarih', baslik: 'Tarih', tur: 'tarih', html: function (r) {
      var f = hGunFark(r.tarih);
      return '<span class="nowrap' + (f < 0 ? ' kirmizi kalin' : f === 0 ? ' turuncu-y kalin' : '') + '">' + esc(tarihTR(r.tarih)) + '</span>' +
        '<small class="soluk th-gun">' + esc(f < 0 ? (-f) + ' gün gecikti' : f === 0 ? 'bugün' : f + ' gün sonra') + '</small>';
    } },
    { ad: 'saat', baslik: 'Saat', html: function (r) { return r.saat ? '<span class="mono">' + esc(r.saat) + '</span>' : ''; } },
    { ad: 'baslik', baslik: 'Başlık', html: function (r) {
      return '<span class="kalin">' + esc(r.baslik) + '</span>' + (r.notlar ? '<small class="soluk th-not">' + esc(r.notlar) + '</small>' : '');
    } },
    { ad: 'cari_unvan', baslik: 'Cari', html: function (r) { return r.cari_id ? '<a href="#/cari/' + esc(r.cari_id) + '" data-is="git">' + esc(r.cari_unvan || '') + '</a>' : ''; } },
    { ad: 'tutar', baslik: 'Tutar', tur: 'tl', html: function (r) { return r.tutar === null || r.tutar === undefined ? '' : '<span class="mono' + (Number(r.tutar) < 0 ? ' kirmizi' : '') + '">' + esc(tl(r.tutar)) + '</span>'; } },
    { ad: 'tekrar', baslik: 'Tekrar', html: function (r) { return r.tekrar ? esc(H_TEKRAR[r.tekrar] || r.tekrar) : '<span class="soluk">—</span>'; } },
    { ad: 'herkes', baslik: 'Paylaşım', html: function (r) { return Number(r.herkes) ? '<span class="rozet mavi">Herkes</span>' : '<span class="rozet">Yalnız ekleyen</span>'; } },
    { ad: '_is', baslik: '', sirala: false, sinif: 'sag nowrap', html: function (r) {
      return '<button type="button" class="zh-b tamam" data-is="tamam" data-id="' + esc(r.id) + '" title="Tamamlandı">✓</button> ' +
        '<button type="button" class="zh-b" data-is="duzenle" data-id="' + esc(r.id) + '" title="Düzenle">✎</button> ' +
        '<button type="button" class="zh-b sil" data-is="sil" data-id="' + esc(r.id) + '" title="Sil">🗑</button>';
    } }
  ];
  var m = modal({
    baslik: 'Tüm açık hatırlatmalar', boyut: 'genis', govde: kap,
    butonlar: [{ metin: 'Kapat' }],
    kapaninca: function () { if (H.tum && H.tum.m === m) H.tum = null; }
  });
  async function yenile() {
    var l;
    try { l = await apiGet('/hatirlatma-liste'); } catch (e) {
      if (e.kod !== 401) $('.th-tablo', kap).innerHTML = '<div class="bos"><div class="bos-ikon">⚠</div><div>' + esc(e.message) + '</div></div>';
      return;
    }
    if (m.kapali) return;
    satirlar = l || [];
    $('.th-say', kap).textContent = satirlar.length ? satirlar.length + ' açık hatırlatma' : '';
    var o = {
      kolonlar: kolonlar, satirlar: satirlar,
      satirSinif: function (r) { return hGunFark(r.tarih) < 0 ? 'gec' : ''; },
      tik: function (r) { hatirlatmaFormu(r); },
      bos: { metin: 'Açık hatırlatma yok', dugme: 'İlk hatırlatmanızı ekleyin', tik: function () { hatirlatmaFormu(); } }
    };
    if (tbl) tbl.ciz(satirlar); else tbl = tablo($('.th-tablo', kap), o);
  }
  kap.addEventListener('click', function (e) {
    var b = e.target.closest('[data-is]');
    if (!b) return;
    var is = b.getAttribute('data-is');
    if (is === 'yeni') { hatirlatmaFormu(); return; }
    if (is === 'git') { e.preventDefault(); m.kapat(); zilKapat(); git(b.getAttribute('href')); return; }
    var id = Number(b.getAttribute('data-id'));
    var r = satirlar.filter(function (x) { return Number(x.id) === id; })[0];
    if (!r) return;
    var o = Object.assign({ kaynak: 'elle', anahtar: 'h:' + r.id }, r);
    if (is === 'tamam') _hTamam(o);
    else if (is === 'duzenle') hatirlatmaFormu(r);
    else if (is === 'sil') _hSil(o);
  });
  H.tum = { m: m, yenile: yenile };
  yenile();
  return H.tum;
}

/* ---------- Notlar ---------- */

// Notları sunucudan yükler; panel not sekmesindeyse yeniden çizer.
async function notListe() {
  if (!S.kul || !S.firma) return null;
  var firma = S.firma.id;
  var l;
  try { l = await apiGet('/notlar'); } catch (e) {
    if (H.acik && H.sekme === 'not' && H.notlar === null) {
      var g = document.querySelector('#zilPanel .zn-liste');
      if (g) g.innerHTML = '<div class="bos"><div class="bos-ikon">⚠</div><div>' + esc(e.message) + '</div></div>';
    }
    return null;
  }
  if (!S.firma || S.firma.id !== firma) return null;
  H.notlar = l || [];
  if (H.acik) zilCiz();
  return H.notlar;
}

// Not sekmesinin gövdesi: yazma kutusu ve liste.
function notCiz(govde) {
  govde.innerHTML = '<div class="zn-yaz"><textarea rows="2" maxlength="4000" placeholder="Not yazın… (Enter ekler, Shift+Enter yeni satır)" aria-label="Yeni not"></textarea>' +
    '<button type="button" class="btn kucuk ana-btn" data-not-is="ekle">Ekle</button></div><div class="zn-liste"></div>';
  var ta = govde.querySelector('textarea');
  ta.value = H.taslak || '';
  ta.addEventListener('input', function () { H.taslak = ta.value; });
  ta.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) { e.preventDefault(); _notEkle(ta); }
  });
  var liste = govde.querySelector('.zn-liste');
  if (H.notlar === null) { liste.innerHTML = '<div class="bos soluk">Yükleniyor…</div>'; return; }
  if (!H.notlar.length) {
    liste.innerHTML = '<div class="bos"><div class="bos-ikon">🗒</div><div>Henüz notunuz yok</div><div class="soluk">Aklınızda tutmak istediğinizi yukarıya yazın.</div></div>';
    return;
  }
  liste.innerHTML = H.notlar.map(function (n) {
    var sabit = Number(n.sabit) === 1;
    return '<div class="zn' + (sabit ? ' sabit' : '') + '" data-not="' + esc(n.id) + '">' +
      '<button type="button" class="zn-pin" data-not-is="sabit" title="' + (sabit ? 'Sabitlemeyi kaldır' : 'Başa sabitle') + '">📌</button>' +
      '<div class="zn-metin"><div class="zn-yazi">' + esc(n.metin) + '</div>' +
      '<small class="soluk">' + esc(n.guncelleme ? 'Düzenlendi ' + _hDamga(n.guncelleme) : _hDamga(n.olusturma, true)) + '</small></div>' +
      '<div class="zn-islem"><button type="button" class="zh-b" data-not-is="duzenle" title="Düzenle">✎</button>' +
      '<button type="button" class="zh-b sil" data-not-is="sil" title="Sil">🗑</button></div></div>';
  }).join('');
}

async function _notEkle(ta) {
  var metin = ta.value.trim();
  if (!metin) { ta.focus(); return; }
  ta.disabled = true;
  var r = await dene(function () { return apiPost('/not', { metin: metin }); });
  ta.disabled = false;
  if (!r) { ta.focus(); return; }
  H.taslak = '';
  ta.value = '';
  bildir('Not eklendi');
  await notListe();
  var yeni = document.querySelector('#zilPanel .zn-yaz textarea');
  if (yeni) yeni.focus();
}

function _notBul(id) {
  return (H.notlar || []).filter(function (n) { return Number(n.id) === Number(id); })[0] || null;
}

function _notKisa(n) {
  var s = String(n.metin || '').replace(/\s+/g, ' ');
  return s.length > 40 ? s.slice(0, 40) + '…' : s;
}

async function _notIs(is, n) {
  if (is === 'sabit') {
    var sabit = Number(n.sabit) === 1;
    var r = await dene(function () { return apiPost('/not', { id: n.id, sabit: !sabit }); });
    if (r) { bildir(sabit ? 'Sabitleme kaldırıldı' : 'Not başa sabitlendi'); await notListe(); }
  } else if (is === 'sil') {
    if (!await onayla('"' + _notKisa(n) + '" notu silinsin mi?', { baslik: 'Notu sil', evet: 'Sil' })) return;
    var s = await dene(function () { return apiDel('/not/' + encodeURIComponent(n.id)); });
    if (s) { bildir('Not silindi'); await notListe(); }
  } else if (is === 'duzenle') {
    await formModal({
      baslik: 'Notu düzenle', boyut: 'dar',
      alanlar: [{ ad: 'metin', etiket: 'Not', tur: 'uzun', zorunlu: true, genis: true, en: 4000, satir: 6 }],
      deger: { metin: n.metin },
      kaydet: async function (v) {
        await apiPost('/not', { id: n.id, metin: v.metin });
        bildir('Not kaydedildi');
        notListe();
        return true;
      }
    });
  }
}

/* ---------- Olaylar ---------- */

// Panel içindeki tıklamalar. Tıklama belgeye ulaşmaz: çizim sırasında
// yerinden kalkan bir öğe, kabuğun "dışarı tıklandı" denetimini yanıltmasın.
(function () {
  var p = document.getElementById('zilPanel');
  if (!p) return;
  p.addEventListener('click', function (e) {
    e.stopPropagation();
    var k = document.getElementById('kulAcilir');
    if (k) k.hidden = true;
    var s = e.target.closest('[data-sekme]');
    if (s) {
      H.sekme = s.getAttribute('data-sekme');
      H.ertele = null;
      zilCiz();
      if (H.sekme === 'not') {
        notListe();
        var ta = p.querySelector('.zn-yaz textarea');
        if (ta) ta.focus();
      }
      return;
    }
    var g = e.target.closest('[data-gun]');
    if (g) {
      var sat = g.closest('[data-anahtar]'), og = sat ? H.ogeler[sat.getAttribute('data-anahtar')] : null;
      if (og) _hErtele(og, Number(g.getAttribute('data-gun')));
      return;
    }
    var nb = e.target.closest('[data-not-is]');
    if (nb) {
      var ni = nb.getAttribute('data-not-is');
      if (ni === 'ekle') { _notEkle(p.querySelector('.zn-yaz textarea')); return; }
      var kutu = nb.closest('[data-not]'), n = kutu ? _notBul(kutu.getAttribute('data-not')) : null;
      if (n) _notIs(ni, n);
      return;
    }
    var b = e.target.closest('[data-is]');
    if (!b) return;
    var is = b.getAttribute('data-is');
    if (is === 'yeni') { hatirlatmaFormu(); return; }
    if (is === 'tum') { tumHatirlatmalar(); return; }
    var satir = b.closest('[data-anahtar]'), o = satir ? H.ogeler[satir.getAttribute('data-anahtar')] : null;
    if (!o) return;
    if (is === 'git') { e.preventDefault(); zilKapat(); git(o.link); }
    else if (is === 'tamam') _hTamam(o);
    else if (is === 'ertele') { H.ertele = H.ertele === o.anahtar ? null : o.anahtar; zilCiz(); }
    else if (is === 'duzenle') hatirlatmaFormu(o);
    else if (is === 'sil') _hSil(o);
  });
})();
