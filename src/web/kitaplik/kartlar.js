/* Polvarine — kart sayfalarının ortak parçaları: gruplar, kart silme ve
 * pasifleştirme, kart listesi, kart sayfasının düğmeleri, belge tablosu ve
 * stoğun kritik düzeyi. */

/* ---------- Gruplar ---------- */

// Bir türün ('cari' ya da 'stok') grupları; bir grup değişene dek önbellekte.
function _gruplar(tur) { return liste('grup:' + tur, '/k/grup', { tur: tur }); }

function _grupSecenek(gruplar) {
  return [['', '— Grup yok —']].concat(gruplar.map(function (g) { return [g.id, g.ad]; }));
}

// Bir türün gruplarını tutan pencere: ekle, adını değiştir, sil.
async function _grupPenceresi(tur, bitince) {
  var kap = document.createElement('div');
  var ekle = '<div class="arac"><input type="text" class="g-yeni" placeholder="Yeni grup adı" maxlength="80">' +
    '<button type="button" class="btn ana-btn g-ekle">+ Ekle</button></div><div class="g-liste"></div>';
  kap.innerHTML = kasiyer() ? '<div class="g-liste"></div>' : ekle;
  var m = modal({ baslik: (tur === 'cari' ? 'Cari' : 'Stok') + ' Grupları', govde: kap, boyut: 'dar', butonlar: [{ metin: 'Kapat' }], kapaninca: bitince });
  async function yukle() {
    onbellekSil('grup:' + tur);
    var l = await _gruplar(tur);
    tablo($('.g-liste', kap), {
      kolonlar: [
        { ad: 'ad', baslik: 'Grup' },
        { ad: 'adet', baslik: 'Kart', tur: 'sayi' },
        { ad: 'id', baslik: '', sirala: false, html: function (g) {
          if (kasiyer()) return '';
          return '<button type="button" class="btn mini g-ad" data-id="' + esc(g.id) + '">Adı değiştir</button>' +
            (yonetici() ? ' <button type="button" class="btn mini tehlike g-sil" data-id="' + esc(g.id) + '">Sil</button>' : '');
        } }
      ],
      satirlar: l, bos: 'Henüz grup yok'
    });
    $$('.g-ad', kap).forEach(function (b) {
      b.onclick = async function () {
        var g = l.find(function (x) { return String(x.id) === b.dataset.id; });
        var v = await formModal({ baslik: 'Grup adı', boyut: 'dar', alanlar: [{ ad: 'ad', etiket: 'Ad', zorunlu: true }], deger: g,
          kaydet: function (veri) { return apiPut('/k/grup/' + g.id, veri); } });
        if (v) { bildir(v.ad + ' kaydedildi'); yukle(); }
      };
    });
    $$('.g-sil', kap).forEach(function (b) {
      b.onclick = async function () {
        var g = l.find(function (x) { return String(x.id) === b.dataset.id; });
        if (!await onayla('"' + g.ad + '" grubu silinsin mi? Gruptaki kartlar grupsuz kalır.', { evet: 'Sil' })) return;
        if (await dene(function () { return apiDel('/k/grup/' + g.id); }, g.ad + ' silindi')) yukle();
      };
    });
  }
  if (!kasiyer()) {
    $('.g-ekle', kap).onclick = async function () {
      var g = $('.g-yeni', kap), ad = g.value.trim();
      if (!ad) { g.focus(); return; }
      if (await dene(function () { return apiPost('/k/grup', { tur: tur, ad: ad }); }, ad + ' eklendi')) { g.value = ''; yukle(); }
    };
    $('.g-yeni', kap).addEventListener('keydown', function (e) { if (e.key === 'Enter') { e.preventDefault(); e.stopPropagation(); $('.g-ekle', kap).click(); } });
  }
  await dene(yukle);
  return m;
}

// Bir kartı onaydan sonra siler (yalnızca yönetici). Silindiyse true verir.
async function _kartSil(tur, kart, ad) {
  if (!yonetici()) { bildir('Silme işlemi için yönetici yetkisi gerekir', 'hata'); return false; }
  if (!await onayla('"' + ad + '" kalıcı olarak silinsin mi? Bu işlem geri alınamaz.', { baslik: 'Kartı sil', evet: 'Sil' })) return false;
  var s = await dene(function () { return apiDel('/k/' + tur + '/' + kart.id); }, ad + ' silindi');
  if (s) onbellekSil(tur);
  return !!s;
}

// Kartı aktif ile pasif arasında değiştirir; pasif yapmadan önce sorar.
async function _kartAktif(tur, kart, ad) {
  var yeni = Number(kart.aktif) ? 0 : 1;
  if (!yeni && !await onayla('"' + ad + '" pasif yapılsın mı? Pasif kart seçicilerde ve listelerde görünmez; istediğinizde yeniden aktif yapabilirsiniz.',
    { baslik: 'Pasif yap', evet: 'Pasif yap' })) return false;
  return dene(function () { return apiPut('/k/' + tur + '/' + kart.id, { aktif: yeni }); }, ad + (yeni ? ' aktif yapıldı' : ' pasif yapıldı'));
}

/* ---------- Kart listeleri ---------- */

/* Bir kart listesi sayfası: arama (yazdıkça, sunucunun q'suyla), süzgeçler ve
 * düğmelerden oluşan araç satırı, ardından sıralanabilir tablo.
 * o: {tur, baslik, araYer, kolonlar, filtre: [[deger, etiket, parametreler]],
 *     ekle(), ac(kart), arac (ek düğmeler: [{metin, sinif, tik}]), bos, csv} */
function _kartListesi(kap, p, o) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik(o.baslik);
  el.innerHTML = '<div class="arac">' +
    '<input type="search" class="ara" placeholder="' + esc(o.araYer) + '">' +
    '<div class="k-filtre"></div>' +
    '<label class="secenek"><input type="checkbox" class="k-pasif"> <span>Pasifler de</span></label>' +
    (o.grupTur ? '<select class="k-grup" title="Grup" style="width:auto;min-width:150px"><option value="">Tüm gruplar</option></select>' : '') +
    '<span class="bosluk"></span><span class="k-eylemler"><span class="k-dugmeler"></span>' +
    '<button type="button" class="btn k-csv" title="Listeyi CSV olarak indir">⇩ CSV</button>' +
    '<button type="button" class="btn k-yazdir" title="Listeyi yazdır">Yazdır</button>' +
    (o.ekle ? '<button type="button" class="btn ana-btn k-ekle">+ ' + esc(o.ekleMetin) + '</button>' : '') +
    '</span></div><div class="k-ozet"></div><div class="kart"><div class="kart-govde sifir k-tablo"><div class="bos">Yükleniyor…</div></div></div>';
  var durum = { q: '', filtre: o.filtre ? o.filtre[0][0] : '', pasif: false, grup: '' };
  var t = null;
  var tabloAyar = {
    kolonlar: o.kolonlar, tik: o.ac, csv: o.csv,
    satirSinif: function (r) { return (Number(r.aktif) === 0 ? 'pasif ' : '') + (o.satirSinif ? o.satirSinif(r) : ''); }
  };
  async function yukle() {
    var f = o.filtre ? o.filtre.find(function (x) { return String(x[0]) === String(durum.filtre); }) : null;
    var p = Object.assign({ q: durum.q, aktif: durum.pasif ? '' : '1', grup_id: durum.grup }, f ? f[2] : {});
    try {
      var l = await apiGet('/k/' + o.tur, p);
      if (!sy.gecerli()) return;
      var hic = !durum.q && !durum.grup && durum.pasif === false && (!o.filtre || durum.filtre === o.filtre[0][0]);
      var bos = hic && o.ekle ? { metin: o.bos, dugme: '+ ' + o.ekleMetin, tik: ekle } : 'Aramaya uyan kart yok';
      tabloAyar.bos = bos;
      if (!t) t = tablo($('.k-tablo', el), Object.assign(tabloAyar, { satirlar: l }));
      else t.ciz(l);
      if (o.ozet) $('.k-ozet', el).innerHTML = o.ozet(l);
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.k-tablo', el), e); }
  }
  async function ekle() { var k = await o.ekle(); if (k) { if (o.ekleSonra) o.ekleSonra(k); else yukle(); } }
  ara($('.ara', el), function (v) { durum.q = v; yukle(); });
  // aşağı ok arama kutusundan listenin ilk satırına iner
  $('.ara', el).addEventListener('keydown', function (e) {
    var ilk = $('.k-tablo tbody tr', el);
    if (e.key === 'ArrowDown' && ilk) { e.preventDefault(); ilk.focus(); }
    else if (e.key === 'Enter' && ilk && $$('.k-tablo tbody tr', el).length === 1 && o.ac) { e.preventDefault(); ilk.click(); }
  });
  if (o.filtre) _cipler($('.k-filtre', el), o.filtre, durum.filtre, function (d) { durum.filtre = d; yukle(); });
  $('.k-pasif', el).onchange = function (e) { durum.pasif = e.target.checked; yukle(); };
  function grupDoldur() {
    if (!o.grupTur) return;
    _gruplar(o.grupTur).then(function (g) {
      var s = $('.k-grup', el);
      if (!s) return;
      while (s.options.length > 1) s.remove(1);
      g.forEach(function (x) { var op = document.createElement('option'); op.value = x.id; op.textContent = x.ad; s.appendChild(op); });
      s.value = g.some(function (x) { return String(x.id) === String(durum.grup); }) ? durum.grup : '';
    }).catch(function () { /* liste grup süzgeci olmadan da çalışır */ });
  }
  if (o.grupTur) {
    grupDoldur();
    $('.k-grup', el).onchange = function (e) { durum.grup = e.target.value; yukle(); };
  }
  if (o.ekle) $('.k-ekle', el).onclick = ekle;
  $('.k-csv', el).onclick = function () { if (t) t.csv(); };
  $('.k-yazdir', el).onclick = function () {
    if (!t) return;
    var kol = o.kolonlar.filter(function (k) { return k.csv !== false; }).map(function (k) {
      return { ad: k.ad, baslik: k.baslik, sag: sagMi(k), bicim: function (r) { return typeof k.csv === 'function' ? k.csv(r) : (sagMi(k) ? (k.tur === 'miktar' || k.tur === 'sayi' ? miktar(r[k.ad]) : para(r[k.ad])) : (k.tur === 'tarih' ? tarihTR(r[k.ad]) : (r[k.ad] == null ? '' : r[k.ad]))); } };
    });
    tabloYazdir(o.baslik, kol, t.satirlar());
  };
  var dk = $('.k-dugmeler', el);
  (o.arac || []).forEach(function (a) {
    if (!a) return;
    var b = document.createElement('button');
    b.type = 'button'; b.className = 'btn ' + (a.sinif || ''); b.textContent = a.metin;
    b.onclick = function () { a.tik(function () { grupDoldur(); yukle(); }); };
    dk.appendChild(b);
  });
  yukle();
  setTimeout(function () { var g = $('.ara', el); if (g && sy.gecerli()) g.focus(); }, 0);
  return { yukle: yukle };
}

// Kart listesi sunucunun üst sınırına (5000) ulaştıysa göstergelerin notu:
// toplamlar yalnızca listelenen kartlarındır.
var _KART_LISTE_SINIRI = 5000;
function _kartNotu(l, ad) {
  return l.length >= _KART_LISTE_SINIRI ? 'listelenen ilk ' + l.length.toLocaleString('tr-TR') + ' ' + ad + ' üzerinden' : '';
}

/* ---------- Kart sayfaları ---------- */

// Bir sıra işlem düğmesi; her biri {metin, sinif, tik}. Boş öğeler atlanır.
function _dugmeler(kap, liste) {
  liste.filter(Boolean).forEach(function (a) {
    var b = document.createElement('button');
    b.type = 'button'; b.className = 'btn ' + (a.sinif || ''); b.textContent = a.metin;
    if (a.baslik) b.title = a.baslik;
    b.onclick = a.tik;
    kap.appendChild(b);
  });
}

function _bilgiSatirlari(ciftler) {
  return '<div class="bilgi-satir">' + ciftler.filter(function (c) { return c[1] !== null && c[1] !== undefined && c[1] !== ''; })
    .map(function (c) { return '<span>' + esc(c[0]) + '</span><span>' + (c[2] ? c[1] : esc(c[1])) + '</span>'; }).join('') + '</div>';
}

// Belge listesi tablosu (en yeni üstte); satıra tıklayınca belge açılır.
// o.toplamYok: türleri karışık listede (teklif, sipariş, fatura, iade) ayakta toplam yok.
function _belgeTablosu(kap, l, o) {
  o = o || {};
  var ayar = {
    kolonlar: [
      { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' },
      { ad: 'no', baslik: 'No', sinif: 'nowrap mono' },
      o.cariYok ? null : { ad: 'cari_unvan', baslik: 'Cari' },
      o.turGoster ? { ad: 'etiket', baslik: 'Tür' } : null,
      { ad: 'vade', baslik: 'Vade', tur: 'tarih' },
      { ad: 'genel_toplam', baslik: 'Genel Toplam', tur: 'para', toplam: !o.toplamYok },
      { ad: 'odenecek', baslik: 'Ödenecek', tur: 'para', toplam: !o.toplamYok },
      { ad: 'durum', baslik: 'Durum', html: _durumHtml, csv: function (r) { return (DURUM_ROZET[r.durum] || [r.durum])[0]; } }
    ].filter(Boolean),
    satirlar: l, csv: o.csv || 'belgeler.csv', bos: o.bos || 'Belge yok',
    satirSinif: function (r) { return r.durum === 'iptal' ? 'pasif' : ''; },
    tik: function (r) { _git('#/belge/' + r.id); }
  };
  var t = tablo(kap, ayar);
  t.ayar = ayar;
  return t;
}

function _durumHtml(r) {
  var d = DURUM_ROZET[r.durum] || [r.durum || '', ''];
  return '<span class="rozet ' + esc(d[1]) + '">' + esc(d[0]) + '</span>' +
    (Number(r.proforma) ? ' <span class="rozet sari">Proforma</span>' : '') +
    (Number(r.cocuk) ? ' <span class="rozet" title="Bu belgeden oluşturulan belgeler">→ ' + esc(r.cocuk) + '</span>' : '');
}

// Carinin belge listesinin özeti: belge sayısı ve anlamı olan tek toplamlar,
// satış ve alış faturaları iadeleri düşülmüş olarak (iptal ve proformalar hariç).
// Teklif, sipariş ve irsaliye bir borç doğurmadığından toplama girmez.
function _cariFaturaOzeti(l) {
  var net = { satis: 0, alis: 0 }, var_ = { satis: false, alis: false };
  l.forEach(function (r) {
    if (r.tur !== 'fatura' || r.durum === 'iptal' || Number(r.proforma)) return;
    var yan = r.yon === 'satis' || r.yon === 'satis_iade' ? 'satis' : 'alis';
    var isaret = r.yon === 'satis_iade' || r.yon === 'alis_iade' ? -1 : 1;
    net[yan] += isaret * (Number(r.genel_toplam) || 0);
    var_[yan] = true;
  });
  var parca = [l.length + ' belge'];
  if (var_.satis) parca.push('Satış faturaları (iadeler düşülmüş): ' + tl(paraYuvarla(net.satis)));
  if (var_.alis) parca.push('Alış faturaları (iadeler düşülmüş): ' + tl(paraYuvarla(net.alis)));
  return parca.join(' · ');
}

/* ---------- Stok ---------- */

// Stoğu kritik düzeyde mi (en az stok tanımlı ve miktar ona inmiş): stok
// listesi ve kritik stok raporu aynı kuralla işaretler.
function _kritikMi(r) { return Number(r.min_stok) > 0 && Number(r.miktar) <= Number(r.min_stok); }
