/* Polvarine — sayfaların ortak parçaları: sayfa yardımcıları, tarih
 * süzgeci, belge toplamları (sunucuyla kuruşu kuruşuna), içe aktarma ve
 * rapor yardımcıları. Paketleyici bu dosyanın ardına üretilen etiket
 * tablolarını (etiketler.js), kitaplik/ altındaki ortak parçaları ve
 * sayfalar/ altındaki sayfaları, src/web/CMakeLists.txt'teki sırayla ekler ve
 * tarayıcıya tek sayfalar.js olarak verir.
 * Her sayfa işlevi sayfaX(kap, p) biçimindedir: kap içerik alanı (#icerik,
 * boşaltılmış), p yol parametreleri ve p.q adresin sorgu değerleridir. Sayfa
 * kendini sayfaKaydet ile core.js'in SAYFALAR tablosuna yazar; kabuk
 * (app.js) menüyü ve yolları o tablodan kurar.
 */
'use strict';

/* ---------- Kartlar ve belgeler ---------- */

// Her belge türünün izin verdiği yönler, menü sırasıyla.
var _BELGE_YONLER = {
  fatura: ['satis', 'alis', 'satis_iade', 'alis_iade'],
  irsaliye: ['satis', 'alis', 'satis_iade', 'alis_iade'],
  siparis: ['satis', 'alis'],
  teklif: ['satis', 'alis']
};

// Belge türü ve yönünün etiketi ("Satış Faturası"), sunucunun etiket
// tablosundan (BELGE_ETIKET, üretilen etiketler.js).
function turAd(tur, yon) {
  var t = BELGE_ETIKET[tur];
  if (t && t[yon]) return t[yon];
  return [YON_AD[yon], BELGE_TEKIL[tur]].filter(Boolean).join(' ') || 'Belge';
}

// Üst çubuktaki sayfa başlığını yazar; pencere başlığı ürün adıyla biter.
function baslik(metin) {
  var h = $('#baslik');
  if (h) { h.textContent = metin; h.title = metin || ''; }
  document.title = metin ? metin + ' — Polvarine' : 'Polvarine';
}

// Gösterge kutusu: ad, değer (güvenli HTML), isteğe bağlı not ve renk.
// Değerin yazı boyu kutunun genişliğine ve değerin uzunluğuna göre küçülür
// (--n karakter; biçem dosyasında), en küçük boyda da sığmayan değer satır
// kırar: en büyük tutar da kutunun içinde kalır. Not satır kırar.
function kpi(ad, degerHtml, alt, renk) {
  var metin = String(degerHtml).replace(/<[^>]*>/g, '').replace(/&[a-z#0-9]+;/gi, '_').trim();
  return '<div' + (renk ? ' style="--renk:' + esc(renk) + '"' : '') + '><div class="kpi-ad">' + esc(ad) + '</div>' +
    '<div class="kpi-deger" style="--n:' + Math.max(8, metin.length) + '">' + degerHtml + '</div>' + (alt ? '<div class="kpi-alt" title="' + esc(alt) + '">' + esc(alt) + '</div>' : '') + '</div>';
}

// ISO tarih ve saat ("2025-03-01T14:05:09" ya da boşluklu) -> "01.03.2025 14:05".
function tarihSaat(v) {
  if (!v) return '';
  var m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})/.exec(String(v));
  return m ? m[3] + '.' + m[2] + '.' + m[1] + ' ' + m[4] + ':' + m[5] : tarihTR(v);
}

// Bugünden bir ISO tarihe kaç gün olduğu, sözle ("3 gün sonra", "bugün").
function gunMetni(iso) {
  if (!iso) return '';
  var fark = Math.round((Date.parse(String(iso).slice(0, 10)) - Date.parse(bugun())) / 86400000);
  if (fark === 0) return 'bugün';
  if (fark === 1) return 'yarın';
  if (fark === -1) return 'dün';
  return fark > 0 ? fark + ' gün sonra' : (-fark) + ' gün önce';
}

function _git(h) { kabugaBildir('git', { hash: h }); }

// Sayfanın çizim alanı; gecerli() yol hâlâ çizimi başlatan yol mu diye bakar,
// böylece geç gelen bir yanıt yeni sayfanın üstüne çizilmez. dinle() belgeye
// ya da pencereye sayfa açıkken geçerli bir dinleyici bağlar (sayfaDinle):
// sayfa değişince kalkar; sayfa çoktan değiştiyse hiç bağlanmaz.
function _sayfa(kap, p) {
  var el = kap || $('#icerik');
  var sayac = p && p.sayac !== undefined ? p.sayac : rotaSayac;
  var sy = {
    el: el,
    gecerli: function () { return rotaSayac === sayac && document.contains(el); },
    dinle: function (hedef, olay, fn, secenek) { if (sy.gecerli()) sayfaDinle(hedef, olay, fn, secenek); }
  };
  return sy;
}

// Okuyucu (barkod tabancası): tuşları birkaç milisaniye arayla gelen ve
// Enter ile biten en az OKUYUCU_EN_AZ rakam bir okutmadır, odak hangi yazı
// alanında olursa olsun (açık bir penceredekiler hariç). Tuşlar arası ortalama
// OKUYUCU_ARALIK ms'yi, hiçbir ara OKUYUCU_KOPMA ms'yi geçmez: elle yazılan
// bir tutar okutma sayılmaz. Rakamlar düştükleri alandan geri alınır (alan
// okutmadan önceki metnine döner), Enter alana ulaşmaz ve okutuldu(kod)
// çalışır. atla(alan) doğruysa o alan okutmayı kendisi karşılar.
var OKUYUCU_ARALIK = 40, OKUYUCU_KOPMA = 120, OKUYUCU_EN_AZ = 6;
function _yaziAlani(h) {
  return !!h && (h.tagName === 'TEXTAREA' || (h.tagName === 'INPUT' && /^(text|search|tel|number|email|url|password)$/i.test(h.type || 'text')));
}
function okuyucuDinle(sy, okutuldu, atla) {
  var kod = '', ilk = 0, son = 0, hedef = null, once = null;
  sy.dinle(document, 'keydown', function (e) {
    var h = e.target, an = e.timeStamp;
    if (e.ctrlKey || e.altKey || e.metaKey || !_yaziAlani(h) || h.closest('#modalKatman') || (atla && atla(h))) { kod = ''; return; }
    if (/^[0-9]$/.test(e.key)) {
      if (!kod || h !== hedef || an - son > OKUYUCU_KOPMA) {
        kod = ''; hedef = h; ilk = an;
        once = { deger: h.value, bas: h.selectionStart, son: h.selectionEnd };
      }
      kod += e.key; son = an;
      return;
    }
    var okutma = e.key === 'Enter' && kod.length >= OKUYUCU_EN_AZ && h === hedef && an - son <= OKUYUCU_KOPMA &&
      (an - ilk) / kod.length <= OKUYUCU_ARALIK;
    var k = kod;
    kod = '';
    if (!okutma) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (h.value !== once.deger) {
      h.value = once.deger;
      try { if (once.bas !== null) h.setSelectionRange(once.bas, once.son); } catch (x) { /* seçimi olmayan alan */ }
      h.dispatchEvent(new Event('input', { bubbles: true }));
    }
    okutuldu(k);
  }, true);
}

function _hataKutusu(el, e) {
  el.innerHTML = '<div class="uyari">' + esc(e && e.message ? e.message : String(e)) + '</div>';
}

// Süzgeç düğmeleri: biri etkin bir düğme dizisi. secenekler: [[deger, etiket], ...];
// değişince degisti(deger) çalışır.
function _cipler(kap, secenekler, deger, degisti) {
  kap.classList.add('secenekler');
  kap.innerHTML = secenekler.map(function (s) {
    return '<button type="button" class="secenek' + (String(s[0]) === String(deger) ? ' aktif' : '') + '" data-d="' + esc(s[0]) + '">' + esc(s[1]) + '</button>';
  }).join('');
  $$('button', kap).forEach(function (b) {
    b.onclick = function () {
      $$('button', kap).forEach(function (x) { x.classList.toggle('aktif', x === b); });
      degisti(b.dataset.d);
    };
  });
}

/* Tarih aralığı süzgeci: kap içinde hazır dönem seçimi ve iki tarih alanı.
 * o: {on (hazır dönem, varsayılan 'ay'), degisti({bas, bit})}. Verilen: {deger()}. */
function tarihFiltre(kap, o) {
  o = o || {};
  var on = o.on || 'ay';
  kap.classList.add('tarih-filtre');
  kap.style.cssText = 'display:inline-flex;gap:6px;align-items:center;flex-wrap:wrap';
  kap.innerHTML = '<select class="tf-on" title="Dönem" style="width:150px">' +
    [['bugun', 'Bugün'], ['hafta', 'Son 7 gün'], ['ay', 'Bu ay'], ['gecenay', 'Geçen ay'], ['yil', 'Bu yıl'], ['tum', 'Tüm zamanlar'], ['ozel', 'Tarih aralığı']]
      .map(function (s) { return '<option value="' + s[0] + '"' + (s[0] === on ? ' selected' : '') + '>' + esc(s[1]) + '</option>'; }).join('') +
    '</select><input type="date" class="tf-bas" title="Başlangıç" style="width:150px"><input type="date" class="tf-bit" title="Bitiş" style="width:150px">';
  var sec = $('.tf-on', kap), bas = $('.tf-bas', kap), bit = $('.tf-bit', kap);
  function uygula() {
    var b = bugun(), v = sec.value;
    if (v === 'bugun') { bas.value = b; bit.value = b; }
    else if (v === 'hafta') { bas.value = gunEkle(b, -6); bit.value = b; }
    else if (v === 'ay') { bas.value = ayBasi(b); bit.value = b; }
    else if (v === 'gecenay') { var gb = ayBasi(gunEkle(ayBasi(b), -1)); bas.value = gb; bit.value = gunEkle(ayBasi(b), -1); }
    else if (v === 'yil') { bas.value = yilBasi(b); bit.value = b; }
    else if (v === 'tum') { bas.value = ''; bit.value = ''; }
    var ozel = v === 'ozel';
    bas.hidden = bit.hidden = !ozel && v === 'tum';
  }
  sec.onchange = function () { uygula(); if (o.degisti) o.degisti(nesne.deger()); };
  [bas, bit].forEach(function (g) { g.onchange = function () { sec.value = 'ozel'; if (o.degisti) o.degisti(nesne.deger()); }; });
  var nesne = { deger: function () { return { bas: bas.value, bit: bit.value }; } };
  uygula();
  return nesne;
}

/* ---------- Belge toplamları (sunucuyla kuruşu kuruşuna) ---------- */

// Satırı sunucunun tuttuğu gibi verir: boş satır (stoksuz ve metinsiz) atlanır,
// boş sayılar sunucunun varsayılanını alır; sunucunun reddedeceği değerde onun
// iletisini i satır numarasıyla fırlatır.
function _satirTemiz(s, i) {
  var stokId = s.stok_id ? Number(s.stok_id) : null;
  var aciklama = String(s.aciklama || '').trim();
  if (!stokId && !aciklama) return null;
  var t = {
    stok_id: stokId, aciklama: aciklama,
    miktar: sayi(s.miktar, 1), birim: String(s.birim === undefined || s.birim === null || s.birim === '' ? 'Adet' : s.birim).trim(),
    fiyat: sayi(s.fiyat, 0), iskonto_oran: sayi(s.iskonto_oran, 0), kdv_oran: sayi(s.kdv_oran, 20)
  };
  if (!(t.miktar > 0)) throw new Error(i + '. satırda miktar sıfırdan büyük olmalı');
  if (!(t.fiyat >= 0)) throw new Error(i + '. satırda fiyat negatif olamaz');
  if (!(t.iskonto_oran >= 0 && t.iskonto_oran <= 100 && t.kdv_oran >= 0 && t.kdv_oran <= 100)) {
    throw new Error(i + '. satırda iskonto/KDV oranı 0-100 arasında olmalı');
  }
  return t;
}

/* Belge toplamları, sunucunun hesapladığı gibi: işlemler aynı sırada ve aynı
 * yuvarlamayla. Her satıra tutar ve kdv_tutar yazar, altı başlık toplamını verir. */
function belgeHesapla(satirlar, kdvDahil, tevPay, tevPayda) {
  var brut = 0, isk = 0, tutar = 0, kdv = 0;
  satirlar.forEach(function (s) {
    var g = s.miktar * s.fiyat;
    var ind = g * s.iskonto_oran / 100;
    var net = g - ind;
    var netH = net, brutH = g, indH = ind;
    if (kdvDahil) {
      var bolen = 1 + (s.kdv_oran / 100);
      netH = net / bolen;
      brutH = g / bolen;
      indH = brutH - netH;
    }
    s.tutar = paraYuvarla(netH);
    s.kdv_tutar = paraYuvarla(netH * s.kdv_oran / 100);
    brut += brutH;
    isk += indH;
    tutar += s.tutar;
    kdv += s.kdv_tutar;
  });
  var kdvToplam = paraYuvarla(kdv);
  var genel = paraYuvarla(paraYuvarla(tutar) + kdvToplam);
  var tev = tevPay > 0 ? paraYuvarla(kdvToplam * tevPay / tevPayda) : 0;
  return {
    ara_toplam: paraYuvarla(brut), iskonto_toplam: paraYuvarla(isk), kdv_toplam: kdvToplam,
    genel_toplam: genel, tevkifat_tutar: tev, odenecek: paraYuvarla(genel - tev)
  };
}

/* ---------- İçe aktarma ---------- */

// Sütun başlıkları bu biçimde karşılaştırılır: Türkçe küçük harf, Türkçe harfler
// düz karşılıklarına, harf ve rakam dışı her şey atılmış ("Firma Adı" -> "firmaadi",
// "KDV %" -> "kdv").
function sutunNorm(h) {
  var t = trlow(String(h || '').trim());
  var kat = { 'ç': 'c', 'ğ': 'g', 'ı': 'i', 'ö': 'o', 'ş': 's', 'ü': 'u', 'â': 'a', 'î': 'i', 'û': 'u' };
  t = t.replace(/[çğıöşüâîû]/g, function (c) { return kat[c]; });
  return t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[^a-z0-9]/g, '');
}

// Bilinen sütun başlıkları (sutunNorm biçiminde) -> kart alanı, türe göre.
var ICE_ALIAS = (function () {
  var tablo = {
    cari: {
      kod: ['kod', 'kodu', 'carikod', 'carikodu', 'hesapkodu', 'musterikodu', 'code'],
      unvan: ['unvan', 'unvani', 'cariunvan', 'cariunvani', 'firmaadi', 'firmaunvani', 'firma', 'cariadi', 'cari', 'musteri', 'musteriadi',
        'adsoyad', 'adisoyadi', 'adi', 'ad', 'isim', 'name', 'company', 'title'],
      tur: ['tur', 'turu', 'tip', 'tipi', 'caritipi', 'caritur', 'cariturus', 'type'],
      yetkili: ['yetkili', 'yetkilikisi', 'ilgili', 'ilgilikisi', 'contact'],
      tel: ['tel', 'telefon', 'telefon1', 'tel1', 'istelefonu', 'phone'],
      gsm: ['gsm', 'cep', 'ceptel', 'ceptelefonu', 'mobil', 'mobile', 'telefon2'],
      eposta: ['eposta', 'email', 'mail', 'epostaadresi'],
      adres: ['adres', 'adresi', 'address', 'acikadres'],
      il: ['il', 'sehir', 'city', 'province'],
      ilce: ['ilce', 'semt', 'district'],
      vergi_dairesi: ['vergidairesi', 'vd', 'vdairesi', 'taxoffice'],
      vergi_no: ['vergino', 'vergikimlikno', 'vkn', 'tckn', 'tcno', 'tckimlikno', 'vergitcno', 'vergitckimlikno', 'vnotckn', 'taxno', 'taxnumber'],
      iskonto: ['iskonto', 'iskontoorani', 'indirim', 'discount'],
      vade_gun: ['vade', 'vadegun', 'vadegunu', 'odemevadesi', 'vadesuresi'],
      risk_limit: ['risk', 'risklimit', 'risklimiti', 'kredilimiti'],
      notlar: ['not', 'notlar', 'notes', 'note', 'aciklama'],
      aktif: ['aktif', 'durum', 'active']
    },
    stok: {
      kod: ['kod', 'kodu', 'stokkod', 'stokkodu', 'urunkodu', 'malzemekodu', 'sku', 'code'],
      barkod: ['barkod', 'barkodu', 'barkodno', 'barcode', 'ean', 'ean13'],
      ad: ['ad', 'adi', 'stokadi', 'stokad', 'urunadi', 'urun', 'malzemeadi', 'malzeme', 'isim', 'cinsi', 'name', 'product'],
      birim: ['birim', 'birimi', 'olcubirimi', 'unit'],
      kdv: ['kdv', 'kdvorani', 'kdvoran', 'kdvyuzde', 'vat'],
      alis_fiyat: ['alisfiyati', 'alisfiyat', 'alis', 'alisfiyatikdvharic', 'maliyet', 'cost'],
      satis_fiyat: ['satisfiyati', 'satisfiyat', 'satis', 'satisfiyati1', 'fiyat', 'fiyat1', 'fiyati', 'price'],
      satis_fiyat2: ['satisfiyati2', 'satisfiyat2', 'satis2', 'fiyat2'],
      min_stok: ['minstok', 'minimumstok', 'kritikstok', 'asgaristok', 'enazstok', 'min'],
      raf: ['raf', 'rafno', 'konum', 'reyon', 'lokasyon'],
      notlar: ['not', 'notlar', 'notes', 'aciklama'],
      aktif: ['aktif', 'durum', 'active']
    }
  };
  var sonuc = {};
  Object.keys(tablo).forEach(function (tur) {
    sonuc[tur] = {};
    Object.keys(tablo[tur]).forEach(function (alan) {
      sonuc[tur][sutunNorm(alan)] = alan;
      tablo[tur][alan].forEach(function (b) { sonuc[tur][b] = alan; });
    });
  });
  return sonuc;
})();

var _ICE_ETIKET = {
  kod: 'Kod', unvan: 'Ünvan', tur: 'Tür', yetkili: 'Yetkili', tel: 'Telefon', gsm: 'Cep', eposta: 'E-posta', adres: 'Adres',
  il: 'İl', ilce: 'İlçe', vergi_dairesi: 'Vergi Dairesi', vergi_no: 'Vergi No', iskonto: 'İskonto %', vade_gun: 'Vade (gün)',
  risk_limit: 'Risk Limiti', notlar: 'Notlar', aktif: 'Aktif', barkod: 'Barkod', ad: 'Ad', birim: 'Birim', kdv: 'KDV %',
  alis_fiyat: 'Alış Fiyatı', satis_fiyat: 'Satış Fiyatı', satis_fiyat2: 'Satış Fiyatı 2', min_stok: 'Kritik Stok', raf: 'Raf'
};

// Aktarılan bir hücreyi sunucunun aldığı biçime çevirir; tablolarda bayraklar ve
// cari türleri sözle yazılır ("Evet", "Tedarikçi").
function _iceDeger(alan, v) {
  if (alan === 'aktif') return ['1', 'evet', 'e', 'true', 'aktif', 'on', 'yes', 'x'].indexOf(trlow(v.trim())) >= 0 ? 1 : 0;
  if (alan === 'tur') {
    var n = sutunNorm(v);
    if (n === 'tedarikci' || n === 'satici' || n === 'supplier') return 'tedarikci';
    if (n === 'herikisi' || n === 'ikisi' || n === 'musterivetedarikci' || n === 'musteritedarikci') return 'her_ikisi';
    return 'musteri';
  }
  return v;
}

// Seçilen dosyayı metin olarak okur: UTF-8, geçerli UTF-8 değilse tablo
// programlarının CSV'yi kaydettiği Türkçe Windows kod sayfası (1254).
async function _dosyaMetni(dosya) {
  var bayt = await dosya.arrayBuffer();
  try { return new TextDecoder('utf-8', { fatal: true }).decode(bayt); } catch (e) {
    return new TextDecoder('windows-1254').decode(bayt);
  }
}

/* Kullanıcının seçtiği CSV dosyasından cari ('cari') ya da stok ('stok') kartı
 * aktarır: başlıklar kart alanlarına eşlenir, ilk satırlar önizlenir, aktarımdan
 * sonra sunucunun satır hataları listelenir. bitince, aktarım yapılmış pencere
 * kapanınca çalışır. */
function iceAktar(tur, bitince) {
  var zorunlu = tur === 'cari' ? 'unvan' : 'ad';
  var kap = document.createElement('div');
  kap.innerHTML = '<div class="bilgi">Excel\'den "CSV (noktalı virgülle ayrılmış)" olarak kaydettiğiniz dosyayı seçin. İlk satır sütun başlıklarıdır ' +
    '(ör. ' + esc(tur === 'cari' ? '"Ünvan", "Kod", "Telefon", "Vergi No", "İl"' : '"Stok Adı", "Barkod", "Birim", "KDV", "Satış Fiyatı"') + '). ' +
    'Kodu mevcut bir kartla aynı olan satır o kartı günceller; diğerleri yeni kart olur.</div>' +
    '<div class="alan" style="margin:12px 0"><label>CSV dosyası</label><input type="file" class="ia-dosya" accept=".csv,.txt,text/csv,text/plain"></div>' +
    '<div class="ia-onizleme"></div><div class="ia-sonuc"></div>';
  var veri = null, yapildi = false;
  var m = modal({
    baslik: (tur === 'cari' ? 'Cari' : 'Stok') + ' kartlarını içe aktar', govde: kap, boyut: 'genis',
    butonlar: [
      { metin: 'Kapat' },
      { metin: '⇪ İçe Aktar', sinif: 'ana-btn', kapat: false, tik: async function () {
        if (!veri) { bildir('Önce bir CSV dosyası seçin', 'hata'); return false; }
        if (!veri.satirlar.length) { bildir('Dosyada aktarılacak satır yok', 'hata'); return false; }
        var s = await apiPost('/ice-aktar/' + tur, { satirlar: veri.satirlar });
        yapildi = true;
        onbellekSil(tur);
        var sonuc = $('.ia-sonuc', kap);
        sonuc.innerHTML = '<div class="' + (s.hatalar && s.hatalar.length ? 'uyari' : 'bilgi') + ' ia-ozet"></div>' +
          (s.hatalar && s.hatalar.length ? '<ul class="ia-hatalar"></ul>' : '');
        $('.ia-ozet', sonuc).textContent = s.eklenen + ' kart eklendi, ' + s.guncellenen + ' kart güncellendi' +
          (s.hatalar && s.hatalar.length ? ', ' + s.hatalar.length + (s.hatalar.length >= 50 ? '+' : '') + ' satır aktarılamadı:' : '.');
        (s.hatalar || []).forEach(function (h) { var li = document.createElement('li'); li.textContent = h; $('.ia-hatalar', sonuc).appendChild(li); });
        bildir(s.eklenen + ' kart eklendi, ' + s.guncellenen + ' kart güncellendi', s.hatalar && s.hatalar.length ? 'uyari' : 'ok');
        veri = null;
        $('.ia-dosya', kap).value = '';
        return false;
      } }
    ],
    kapaninca: function () { if (yapildi && bitince) bitince(); }
  });
  $('.ia-dosya', kap).onchange = async function (e) {
    var d = e.target.files && e.target.files[0];
    veri = null;
    $('.ia-sonuc', kap).innerHTML = '';
    var on = $('.ia-onizleme', kap);
    if (!d) { on.innerHTML = ''; return; }
    var metin;
    try { metin = await _dosyaMetni(d); } catch (h) { on.innerHTML = '<div class="uyari">Dosya okunamadı.</div>'; return; }
    var satirlar = csvCoz(metin);
    if (satirlar.length < 1) { on.innerHTML = '<div class="uyari">Dosya boş.</div>'; return; }
    var basliklar = satirlar[0];
    var alanlar = basliklar.map(function (b) { return ICE_ALIAS[tur][sutunNorm(b)] || null; });
    // iki sütunun eşlendiği alan yalnızca ilkinden alınır
    alanlar = alanlar.map(function (a, i) { return a && alanlar.indexOf(a) === i ? a : null; });
    var kayitlar = satirlar.slice(1).map(function (r) {
      var o = {};
      alanlar.forEach(function (a, i) {
        if (!a) return;
        var v = r[i] === undefined ? '' : String(r[i]).trim();
        if (v !== '') o[a] = _iceDeger(a, v);
      });
      return o;
    });
    var eksik = alanlar.indexOf(zorunlu) < 0;
    var h = '<div class="' + (eksik ? 'uyari' : 'bilgi') + '">' + esc(kayitlar.length + ' satır okundu. ') +
      (eksik ? esc('"' + _ICE_ETIKET[zorunlu] + '" sütunu bulunamadı; bu sütun olmadan kart eklenemez.') : '') + '</div>' +
      '<div class="tablo-kap" style="margin-top:8px"><table class="t"><thead><tr>' +
      basliklar.map(function (b, i) {
        return '<th>' + esc(b) + '<br><small class="' + (alanlar[i] ? 'yesil' : 'soluk') + '">' + esc(alanlar[i] ? '→ ' + _ICE_ETIKET[alanlar[i]] : 'yok sayılır') + '</small></th>';
      }).join('') + '</tr></thead><tbody>' +
      satirlar.slice(1, 6).map(function (r) {
        return '<tr>' + basliklar.map(function (b, i) { return '<td' + (alanlar[i] ? '' : ' class="soluk"') + '>' + esc(r[i] === undefined ? '' : r[i]) + '</td>'; }).join('') + '</tr>';
      }).join('') + '</tbody></table></div>' +
      (kayitlar.length > 5 ? '<div class="soluk tablo-not">İlk 5 satır gösteriliyor.</div>' : '');
    on.innerHTML = h;
    veri = eksik ? null : { satirlar: kayitlar };
  };
  return m;
}

/* ---------- Yardımcılar ---------- */

// Gösterge kutusunu bir bağlantı olarak verir (kutuya tıklayınca sayfası açılır).
function _kpiBag(hash, ad, degerHtml, alt, renk) {
  return kpi(ad, degerHtml, alt, renk).replace(/^<div/, '<a class="kpi-bag" href="' + esc(hash) + '"').replace(/<\/div>$/, '</a>');
}
function _tlHtml(v) { return '<span class="mono' + (Number(v) < 0 ? ' kirmizi' : '') + '">' + esc(tl(Number(v) || 0)) + '</span>'; }
// Tablo kolonundan yazdırma kolonu: hücre metni kolon türüne göre biçimlenir.
function _yazKolon(k) {
  var bicim = function (r) {
    var v = r[k.ad];
    if (typeof k.yaz === 'function') return k.yaz(r);
    if (v === null || v === undefined || v === '') return '';
    switch (k.tur) {
      case 'para': return para(v);
      case 'tl': return tl(v);
      case 'miktar': case 'sayi': return miktar(v);
      case 'tarih': return tarihTR(v);
      case 'bakiye': return bakiyeMetin(v);
      default: return String(v);
    }
  };
  return { ad: k.ad, baslik: k.baslik, sag: sagMi(k), nowrap: k.tur === 'tarih' || /\b(nowrap|mono)\b/.test(k.sinif || ''), bicim: bicim };
}
// Dip satırı, yazdırma için: toplamı olan kolonların toplamı, ilk kolonda "Toplam".
function _yazAlt(kolonlar, satirlar, ozel) {
  var alt = {};
  kolonlar.forEach(function (k, i) {
    if (ozel && ozel[k.ad] !== undefined) { alt[k.ad] = ozel[k.ad]; return; }
    if (k.toplam) {
      var t = satirlar.reduce(function (s, r) { return s + (Number(r[k.ad]) || 0); }, 0);
      alt[k.ad] = k.tur === 'miktar' || k.tur === 'sayi' ? miktar(Math.round(t * 1000) / 1000) : k.tur === 'bakiye' ? bakiyeMetin(r2(t)) : para(r2(t));
    } else if (i === 0) alt[k.ad] = 'Toplam (' + satirlar.length + ')';
  });
  return alt;
}
function _dosyaAdi(ad) {
  return String(ad || 'rapor').toLocaleLowerCase('tr-TR').replace(/ç/g, 'c').replace(/ğ/g, 'g').replace(/ı/g, 'i').replace(/ö/g, 'o')
    .replace(/ş/g, 's').replace(/ü/g, 'u').replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '') || 'rapor';
}
