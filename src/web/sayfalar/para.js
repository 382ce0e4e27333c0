/* Polvarine — para hareketleri: tahsilat, ödeme, dekont ve virman formu, ayrıntısı
 * ve listesi. */

/* ---------- Para hareketleri ---------- */

// Para hareketi türleri: formun başlığı, listede kısa adı, simgesi ve
// hangi bilgileri istediği (cari, hesap, hedef hesap, çek). Başlık, virman
// dışında, sunucunun etiketidir (FIN_ETIKET, üretilen etiketler.js).
var FIN_BASLIK = {
  tahsilat: { baslik: FIN_ETIKET.tahsilat, kisa: 'Tahsilat', ikon: '💰', cari: true, hesap: true, cek: true },
  odeme: { baslik: FIN_ETIKET.odeme, kisa: 'Ödeme', ikon: '💸', cari: true, hesap: true, cek: true },
  gelir: { baslik: FIN_ETIKET.gelir, kisa: 'Gelir', ikon: '⬇', hesap: true },
  gider: { baslik: FIN_ETIKET.gider, kisa: 'Gider', ikon: '⬆', hesap: true },
  virman: { baslik: 'Virman (hesaplar arası aktarım)', kisa: 'Virman', ikon: '⇄', hesap: true, hedef: true },
  borc_dekont: { baslik: FIN_ETIKET.borc_dekont, kisa: 'Borç dekontu', ikon: '📄', cari: true },
  alacak_dekont: { baslik: FIN_ETIKET.alacak_dekont, kisa: 'Alacak dekontu', ikon: '📄', cari: true },
  acilis: { baslik: FIN_ETIKET.acilis, kisa: 'Açılış', ikon: '🏁', hesap: true },
  cek_tahsil: { baslik: FIN_ETIKET.cek_tahsil, kisa: 'Çek tahsili', ikon: '🧷' },
  cek_odeme: { baslik: FIN_ETIKET.cek_odeme, kisa: 'Çek ödemesi', ikon: '🧷' }
};

// Bir para hareketinin kasa ya da bankaya yönü: 1 para girer, -1 çıkar, 0
// kasa ve bankayı oynatmaz (çekle tahsilat, dekont, virmanın kendisi).
function tahsilatYonu(r) {
  var tur = r && r.tur, hesapli = r && (r.hesap_tur === 'kasa' || r.hesap_tur === 'banka');
  if (!hesapli) return 0;
  if (tur === 'tahsilat' || tur === 'gelir' || tur === 'acilis' || tur === 'cek_tahsil') return 1;
  if (tur === 'odeme' || tur === 'gider' || tur === 'cek_odeme') return -1;
  return 0;
}

var _ODEME_SEKLI = ['Nakit', 'Havale/EFT', 'Kredi Kartı', 'POS', 'Mail Order'];

/* Para hareketi formu. o: {tur, turlar (türü seçtirir, ör. iki dekont), cari,
 * hesap ("kasa:1", "cek"), tutar, belge_id, belge_no, aciklama}. Kaydedilen
 * hareketi (GET /api/finans/<id>) verir; vazgeçilirse null. */
async function finansFormu(o) {
  o = Object.assign({ tur: 'tahsilat' }, o || {});
  var hl;
  try { hl = await hesaplar(); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return null; }
  var tur = o.tur, b = FIN_BASLIK[tur] || FIN_BASLIK.tahsilat;
  var cekOlur = b.cek && !kasiyer();
  if (b.hesap && !hl.length && !cekOlur) {
    bildir('Önce bir kasa ya da banka hesabı ekleyin', 'hata');
    return null;
  }
  var ilkHesap = o.hesap || (S.firma && S.firma.varsayilan_kasa_id && hl.some(function (h) { return h.tur === 'kasa' && String(h.id) === String(S.firma.varsayilan_kasa_id); })
    ? 'kasa:' + S.firma.varsayilan_kasa_id : (hl[0] ? hl[0].tur + ':' + hl[0].id : ''));
  var alanlar = [
    o.turlar ? { ad: 'tur', etiket: 'İşlem', tur: 'secim', secenekler: o.turlar.map(function (k) { return [k, FIN_BASLIK[k].baslik]; }) } : null,
    { ad: 'tarih', etiket: 'Tarih', tur: 'tarih', zorunlu: true },
    { ad: 'tutar', etiket: 'Tutar', tur: 'para', zorunlu: true, yerTutucu: '0,00' },
    b.hesap ? { ad: 'hesap', etiket: tur === 'virman' ? 'Çıkan hesap' : (tur === 'tahsilat' ? 'Tahsil edilen yer' : (tur === 'odeme' ? 'Ödendiği yer' : 'Kasa / banka')), tur: 'secim', secenekler: [] } : null,
    b.hedef ? { ad: 'hedef', etiket: 'Giren hesap', tur: 'secim', secenekler: [] } : null,
    b.cek ? { ad: 'odeme_sekli', etiket: 'Ödeme şekli', tur: 'secim', secenekler: [['', 'Hesaba göre']].concat(_ODEME_SEKLI) } : null,
    { ad: 'belge_no', etiket: tur === 'tahsilat' || tur === 'odeme' ? 'Makbuz no' : 'Belge no', en: 40 },
    { ad: 'aciklama', etiket: 'Açıklama', en: 300 }
  ].filter(Boolean);
  var cekAlanlar = [
    { tur: 'baslik', etiket: 'Çek / senet bilgileri' },
    { ad: 'vade', etiket: 'Vade', tur: 'tarih' },
    { ad: 'no', etiket: 'Numara', en: 40 },
    { ad: 'banka', etiket: 'Banka', en: 80 },
    { ad: 'sube', etiket: 'Şube', en: 80 },
    { ad: 'borclu', etiket: 'Borçlu (keşideci)', genis: true, en: 200, yerTutucu: tur === 'tahsilat' ? 'Boşsa carinin ünvanı' : 'Boşsa firmanızın ünvanı' }
  ];
  var makbuzAlan = [{ ad: 'makbuz', etiket: 'Makbuz', tur: 'onay', kutuEtiket: 'Kaydedince makbuz yazdır', genis: true }];
  var deger = { tur: tur, tarih: bugun(), tutar: o.tutar || '', belge_no: o.belge_no || '', aciklama: o.aciklama || '', makbuz: lsAl('pv_makbuz', '') === '1' ? 1 : 0 };
  var govde = '<form class="modal-form fin-form" novalidate autocomplete="off">' +
    (b.cari ? '<div class="alan ff-cari-alan"><label>Cari <b class="zorunlu">*</b></label><div class="ff-cari"></div></div>' : '') +
    formHtml(alanlar, deger) +
    (cekOlur ? '<div class="ff-cek" hidden>' + formHtml(cekAlanlar, {}) + '</div>' : '') +
    (b.cek ? '<div class="ff-makbuz">' + formHtml(makbuzAlan, deger, 'tek') + '</div>' : '') + '</form>';
  return new Promise(function (coz) {
    var sonuc = null, secici = null;
    var m = modal({
      baslik: o.turlar ? 'Dekont' : (o.hesap === 'cek' || o.hesap === 'senet' ? (tur === 'odeme' ? 'Çek / Senet Ver (Ödeme)' : 'Çek / Senet Al (Tahsilat)') : b.baslik), govde: govde,
      butonlar: [
        { metin: 'Vazgeç' },
        { metin: 'Kaydet', sinif: 'ana-btn ff-kaydet', tik: async function (mm) {
          // boş bırakılan her zorunlu alan (cari dahil) tek iletide adlandırılır
          var trG = $('[data-alan="tur"]', mm.govde), kb0 = FIN_BASLIK[(trG && trG.value) || tur] || b;
          var eksik = kb0.cari && !secici.cari() ? [{ el: $('.ff-cari .cs-ara', mm.govde), ad: 'Cari' }] : [];
          var v = formOku(mm.govde, alanlar, eksik);
          var k = v.tur || tur, kb = FIN_BASLIK[k];
          var g = { tur: k, tarih: v.tarih, tutar: v.tutar, belge_no: v.belge_no, aciklama: v.aciklama };
          if (!(v.tutar > 0)) { $('[data-alan="tutar"]', mm.govde).focus(); throw new Error('Tutar sıfırdan büyük olmalı'); }
          if (kb.cari) {
            var c = secici.cari();
            if (!c) { secici.odak(); throw new Error('Lütfen bir cari seçin'); }
            g.cari_id = c.id;
          }
          if (kb.hesap) Object.assign(g, hesapCoz(v.hesap));
          if (kb.hedef) { var h = hesapCoz(v.hedef); g.hedef_tur = h.hesap_tur; g.hedef_id = h.hesap_id; }
          if (v.odeme_sekli) g.odeme_sekli = v.odeme_sekli;
          if (o.belge_id) g.belge_id = o.belge_id;
          if (g.hesap_tur === 'cek' || g.hesap_tur === 'senet') {
            var cv = formOku($('.ff-cek', mm.govde), cekAlanlar);
            if (!cv.vade) { $('.ff-cek [data-alan="vade"]', mm.govde).focus(); throw new Error('Çek/senet vade tarihini girin'); }
            g.cek = cv;
            delete g.odeme_sekli;
          }
          var r = await apiPost('/finans', g);
          sonuc = await apiGet('/finans/' + r.id);
          bildir(sonuc.etiket + ' kaydedildi: ' + tl(sonuc.tutar) + (sonuc.cari_unvan ? ' — ' + sonuc.cari_unvan : ''));
          if (kb.cek) {
            var mk = $('[data-alan="makbuz"]', mm.govde);
            lsYaz('pv_makbuz', mk && mk.checked ? '1' : '0');
            if (mk && mk.checked) makbuzYazdir(sonuc);
          }
        } }
      ],
      kapaninca: function () { coz(sonuc); }
    });
    var f = $('form', m.govde);
    f.addEventListener('submit', function (e) { e.preventDefault(); });
    var hs = $('[data-alan="hesap"]', f), hd = $('[data-alan="hedef"]', f), tutarG = $('[data-alan="tutar"]', f);
    if (hs) hs.innerHTML = hesapSec(hl, ilkHesap, { cek: cekOlur });
    if (hd) {
      var ikinci = hl.find(function (h) { return h.tur + ':' + h.id !== ilkHesap; });
      hd.innerHTML = hesapSec(hl, ikinci ? ikinci.tur + ':' + ikinci.id : '');
    }
    function cekGoster() {
      var cek = hs && (hs.value === 'cek' || hs.value === 'senet');
      var kutu = $('.ff-cek', f);
      if (kutu) kutu.hidden = !cek;
      var os = $('[data-alan="odeme_sekli"]', f);
      if (os) os.closest('.alan').hidden = !!cek;
      if (cek) $('.ff-cek .alan-baslik', f).textContent = (hs.value === 'senet' ? 'Senet' : 'Çek') + ' bilgileri';
    }
    if (hs) hs.addEventListener('change', cekGoster);
    cekGoster();
    if (b.cari) {
      // açık bakiye tutarın yer tutucusunda önerilir
      var oneri = function (c) {
        var bk = c ? Number(c.bakiye) || 0 : 0;
        var acik = (tur === 'tahsilat' && bk > 0.004) || (tur === 'odeme' && bk < -0.004);
        tutarG.placeholder = acik ? 'Açık bakiye ' + para(Math.abs(bk)) : '0,00';
      };
      // listeden seçilen carinin ardından sıra tutarda
      secici = cariSecici($('.ff-cari', f), { cari: o.cari || null, degisti: function (c) { oneri(c); if (c && !m.kapali) { tutarG.focus(); tutarG.select(); } } });
      if (o.cari && o.cari.id) {
        // sayfadaki kart eski olabilir: bakiye taze okunur
        apiGet('/k/cari/' + o.cari.id).then(function (c) { if (!m.kapali) { secici.ayarla(c); oneri(c); } }).catch(function () { /* gösterilen ad kalır */ });
      }
      if (o.cari) setTimeout(function () { if (!m.kapali) { tutarG.focus(); } }, 0);
    }
  });
}

// Bir para hareketinin ayrıntısı: bilgileri, makbuzu, silinmesi (yönetici).
// Silindiyse true verir.
async function finansDetay(id) {
  var r;
  try { r = await apiGet('/finans/' + encodeURIComponent(id)); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return false; }
  var b = FIN_BASLIK[r.tur] || { kisa: r.etiket };
  var yon = tahsilatYonu(r);
  var hesap = r.hesap_ad ? r.hesap_ad + (r.hedef_ad ? ' → ' + r.hedef_ad : '') : (r.hesap_tur === 'cek' ? 'Çek / senet portföyü' : '');
  var cek = r.cek_id ? [r.cek_tur === 'senet' ? 'Senet' : 'Çek', r.cek_no ? 'No ' + r.cek_no : '', r.cek_banka, r.cek_vade ? 'vade ' + tarihTR(r.cek_vade) : ''].filter(Boolean).join(' · ') : '';
  var govde = '<div class="fd-ust"><span class="rozet ' + (yon > 0 ? 'yesil' : yon < 0 ? 'kirmizi' : 'mavi') + '">' + esc(r.etiket) + '</span>' +
    '<span class="fd-tutar mono">' + esc(tl(r.tutar)) + '</span></div>' +
    _bilgiSatirlari([
      ['Tarih', tarihTR(r.tarih)],
      ['Cari', r.cari_id ? '<a href="#/cari/' + esc(r.cari_id) + '" data-fd-kapat>' + esc(r.cari_unvan || '') + '</a>' + (r.cari_kod ? ' <span class="soluk">' + esc(r.cari_kod) + '</span>' : '') : '', true],
      ['Hesap', hesap], ['Ödeme şekli', r.odeme_sekli], ['Çek / senet', cek],
      ['İlgili belge', r.belge_id ? '<a href="#/belge/' + esc(r.belge_id) + '" data-fd-kapat>' + esc(r.ilgili_belge_no || '') + '</a>' : '', true],
      ['Belge no', r.belge_no], ['Açıklama', r.aciklama], ['Kaydeden', [r.olusturan, tarihSaat(r.olusturma)].filter(Boolean).join(' · ')]
    ]);
  var silindi = false;
  return new Promise(function (coz) {
    var m = modal({
      baslik: (b.kisa || r.etiket) + ' ayrıntısı', govde: govde, boyut: 'dar',
      butonlar: [
        yonetici() ? { metin: 'Sil', sinif: 'tehlike fd-sil', kapat: false, tik: async function (mm) {
          var ad = r.etiket + ' ' + tl(r.tutar) + (r.cari_unvan ? ' — ' + r.cari_unvan : '') + ' (' + tarihTR(r.tarih) + ')';
          if (!await onayla('"' + ad + '" kaydı silinsin mi? Bakiyeler bu kayıt hiç yokmuş gibi yeniden hesaplanır.', { baslik: 'Para hareketini sil', evet: 'Sil' })) return false;
          await apiDel('/finans/' + r.id);
          bildir(r.etiket + ' silindi: ' + tl(r.tutar));
          silindi = true;
          mm.kapat();
        } } : null,
        { metin: 'Makbuz Yazdır', sinif: 'fd-makbuz', kapat: false, tik: function () { makbuzYazdir(r); } },
        { metin: 'Kapat', sinif: 'ana-btn' }
      ].filter(Boolean),
      odak: yonetici() ? 2 : 1,
      kapaninca: function () { coz(silindi); }
    });
    $$('[data-fd-kapat]', m.govde).forEach(function (a) { a.addEventListener('click', function () { m.kapat(); }); });
  });
}

// Para hareketi listesinin kolonları; o.cariYok cari sayfasında.
function _finansKolonlar(o) {
  o = o || {};
  return [
    { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' },
    { ad: 'etiket', baslik: 'İşlem', html: function (r) {
      var y = tahsilatYonu(r);
      return '<span class="fin-tur ' + (y > 0 ? 'fin-gelen' : y < 0 ? 'fin-giden' : '') + '">' + esc((FIN_BASLIK[r.tur] || {}).ikon || '•') + '</span> ' + esc(r.etiket);
    } },
    o.cariYok ? null : { ad: 'cari_unvan', baslik: 'Cari' },
    { ad: 'hesap_ad', baslik: 'Hesap', html: function (r) {
      if (r.hesap_ad) return esc(r.hesap_ad) + (r.hedef_ad ? ' <span class="soluk">→</span> ' + esc(r.hedef_ad) : '');
      if (r.cek_id) return '<span class="rozet">' + esc(r.cek_tur === 'senet' ? 'Senet' : 'Çek') + (r.cek_no ? ' ' + esc(r.cek_no) : '') + '</span>';
      return '';
    }, csv: function (r) { return r.hesap_ad ? r.hesap_ad + (r.hedef_ad ? ' -> ' + r.hedef_ad : '') : (r.cek_no || ''); } },
    { ad: 'odeme_sekli', baslik: 'Şekil' },
    { ad: 'belge_no', baslik: 'Belge', html: function (r) { return esc(r.ilgili_belge_no || r.belge_no || ''); }, csv: function (r) { return r.ilgili_belge_no || r.belge_no || ''; } },
    { ad: 'aciklama', baslik: 'Açıklama', sinif: 'fin-aciklama' },
    { ad: 'tutar', baslik: 'Tutar', tur: 'para', toplam: !!o.toplam, html: function (r) {
      var y = tahsilatYonu(r);
      return '<span class="mono ' + (y > 0 ? 'alacak' : y < 0 ? 'borc' : '') + '">' + esc(para(r.tutar)) + '</span>';
    } }
  ].filter(Boolean);
}

var _FIN_CIPLER = [
  ['', 'Tümü'], ['tahsilat', 'Tahsilat'], ['odeme', 'Ödeme'], ['gelir,gider', 'Gelir / Gider'], ['virman', 'Virman'],
  ['borc_dekont,alacak_dekont', 'Dekont'], ['cek_tahsil,cek_odeme', 'Çek işlemi'], ['acilis', 'Açılış']
];

// Para hareketleri: türe, döneme, cariye ve metne göre; giren ve çıkan para.
// Adresten ?tur= ve ?cari= alır.
async function sayfaFinans(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el, q = (p && p.q) || {};
  var kas = kasiyer();
  baslik(kas ? 'Tahsilatlar' : 'Para Hareketleri');
  el.innerHTML = '<div class="arac f-ikinci">' + (kas ? '' : '<div class="f-cipler"></div>') + '<span class="bosluk"></span><span class="k-eylemler f-yeni"></span></div>' +
    '<div class="arac">' +
    '<input type="search" class="ara f-ara" placeholder="Ara: cari, açıklama, no…">' +
    '<span class="f-tarih"></span>' +
    '<span class="f-cari-kap"><input type="search" class="f-cari" placeholder="Cari süz…"></span>' +
    '<span class="bosluk"></span><span class="k-eylemler">' +
    '<button type="button" class="btn f-csv" title="Listeyi CSV olarak indir">⇩ CSV</button>' +
    '<button type="button" class="btn f-yazdir" title="Listeyi yazdır">Yazdır</button></span></div>' +
    '<div class="f-ozet"></div><div class="kart"><div class="kart-govde sifir f-tablo"><div class="bos">Yükleniyor…</div></div></div>';
  var durum = { q: '', tur: _FIN_CIPLER.some(function (c) { return c[0] === q.tur; }) ? q.tur : '', cari: null, bas: '', bit: '' };
  var tf = tarihFiltre($('.f-tarih', el), { on: q.cari ? 'tum' : 'ay', degisti: function (d) { durum.bas = d.bas; durum.bit = d.bit; yukle(); } });
  Object.assign(durum, tf.deger());
  if (!kas) _cipler($('.f-cipler', el), _FIN_CIPLER, durum.tur, function (d) { durum.tur = d; yukle(); });
  var cariG = $('.f-cari', el);
  otoTamamla(cariG, {
    ara: function (s) { return apiGet('/k/cari', { q: s, limit: 15 }); },
    etiket: function (c) { return c.unvan; }, alt: function (c) { return c.kod; },
    sec: function (c) { durum.cari = c; cariG.value = c.unvan; yukle(); }
  });
  cariG.addEventListener('input', function () { if (!cariG.value.trim() && durum.cari) { durum.cari = null; yukle(); } });
  if (/^\d+$/.test(q.cari || '')) {
    durum.cari = { id: Number(q.cari) };
    apiGet('/k/cari/' + q.cari).then(function (c) { if (sy.gecerli()) { durum.cari = c; cariG.value = c.unvan; } }).catch(function () { /* süzgeç kimlikle çalışır */ });
  }
  // sık kullanılan iki işlem düğme, ötekiler tek bir seçim kutusunda
  var diger = {
    gelir: { tur: 'gelir' }, gider: { tur: 'gider' }, virman: { tur: 'virman' },
    dekont: { tur: 'borc_dekont', turlar: ['borc_dekont', 'alacak_dekont'] }, acilis: { tur: 'acilis' }
  };
  function yeni(d) {
    return async function () {
      var r = await finansFormu({ tur: d.tur, turlar: d.turlar, cari: durum.cari && durum.cari.unvan && FIN_BASLIK[d.tur].cari ? durum.cari : null });
      if (r && sy.gecerli()) yukle();
    };
  }
  _dugmeler($('.f-yeni', el), [
    { metin: '+ Tahsilat', sinif: 'ana-btn f-yeni-tahsilat', baslik: 'Tahsilat (F4)', tik: yeni({ tur: 'tahsilat' }) },
    kas ? null : { metin: '+ Ödeme', sinif: 'f-yeni-odeme', tik: yeni({ tur: 'odeme' }) }
  ]);
  if (!kas) {
    var ds = document.createElement('select');
    ds.className = 'f-diger';
    ds.title = 'Diğer para hareketleri';
    ds.innerHTML = '<option value="">+ Diğer işlem…</option><option value="gelir">Genel gelir</option><option value="gider">Genel gider</option>' +
      '<option value="virman">Virman (hesaplar arası)</option><option value="dekont">Borç / alacak dekontu</option><option value="acilis">Kasa / banka açılış bakiyesi</option>';
    ds.onchange = function () { var d = diger[ds.value]; ds.value = ''; if (d) yeni(d)(); };
    $('.f-yeni', el).appendChild(ds);
  }
  var t = null, sayac = 0;
  async function yukle() {
    var benim = ++sayac;
    var prm = { tur: kas ? 'tahsilat' : durum.tur, cari_id: durum.cari ? durum.cari.id : '', bas: durum.bas, bit: durum.bit, q: durum.q };
    try {
      // liste en yeni 5000 kaydı taşır; göstergeler sunucunun aynı süzgeçle
      // bütün kayıtlar üzerinden aldığı toplamlardır
      var yanit = await Promise.all([apiGet('/finans', prm), apiGet('/finans', Object.assign({ ozet: 1 }, prm))]);
      if (!sy.gecerli() || benim !== sayac) return;
      var l = yanit[0], oz = yanit[1] || {};
      var giren = r2(Number(oz.giren) || 0), cikan = r2(Number(oz.cikan) || 0), sayi = Number(oz.sayi) || 0;
      $('.f-ozet', el).innerHTML = '<div class="kpi">' + kpi('Kayıt', esc(sayi.toLocaleString('tr-TR')), sayi > l.length ? 'listede en yeni ' + l.length.toLocaleString('tr-TR') + ' kayıt' : '') +
        kpi('Kasa ve bankaya giren', '<span class="alacak">' + esc(tl(giren)) + '</span>', '', 'var(--ok)') +
        kpi('Kasa ve bankadan çıkan', '<span class="borc">' + esc(tl(cikan)) + '</span>', '', 'var(--err)') +
        kpi('Fark', '<span class="' + (giren - cikan < 0 ? 'kirmizi' : '') + '">' + esc(tl(r2(giren - cikan))) + '</span>', 'seçili dönemde', 'var(--info)') + '</div>';
      var tek = kas || (durum.tur && durum.tur.indexOf(',') < 0);
      var hic = !durum.q && !durum.cari && !durum.tur && !durum.bas && !durum.bit;
      t = tablo($('.f-tablo', el), {
        kolonlar: _finansKolonlar({ toplam: tek, cariYok: false }), satirlar: l, csv: 'para-hareketleri.csv',
        bos: hic ? { metin: kas ? 'Henüz tahsilat yok' : 'İlk tahsilatınızı kaydedin', dugme: '+ Tahsilat', tik: yeni({ tur: 'tahsilat' }) } : 'Bu süzgece uyan hareket yok',
        tik: async function (r) { if (await finansDetay(r.id) && sy.gecerli()) yukle(); }
      });
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.f-tablo', el), e); }
  }
  ara($('.f-ara', el), function (v) { durum.q = v; yukle(); });
  $('.f-csv', el).onclick = function () { if (t) t.csv('para-hareketleri.csv'); };
  $('.f-yazdir', el).onclick = function () {
    if (!t) return;
    var l = t.satirlar();
    tabloYazdir(kas ? 'Tahsilatlar' : 'Para Hareketleri' + (durum.bas || durum.bit ? ' (' + tarihTR(durum.bas) + ' – ' + tarihTR(durum.bit) + ')' : ''), [
      { ad: 'tarih', baslik: 'Tarih', bicim: function (r) { return tarihTR(r.tarih); } }, { ad: 'etiket', baslik: 'İşlem' },
      { ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'hesap_ad', baslik: 'Hesap' }, { ad: 'aciklama', baslik: 'Açıklama' },
      { ad: 'tutar', baslik: 'Tutar', sag: true, bicim: function (r) { return para(r.tutar); } }
    ], l);
  };
  yukle();
}

// Para hareketinin formu, ayrıntısı ve liste kolonları başka sayfalara ve
// kabuğun hızlı tahsilatına (F4) açıktır.
sayfaKaydet('finans', sayfaFinans, { finansFormu: finansFormu, finansDetay: finansDetay, finansKolonlar: _finansKolonlar });
