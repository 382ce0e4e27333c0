/* Polvarine — kasa ve banka hesapları: hesap formu, hesap listesi ve hesap
 * sayfası, hesap seçimi. */

// Kasa ('kasa') ya da banka hesabı ('banka') formu.
async function hesapFormu(tur, kart) {
  var yeni = !kart || !kart.id;
  var alanlar = tur === 'banka' ? [
    { ad: 'ad', etiket: 'Hesap Adı', zorunlu: true, genis: true },
    { ad: 'kod', etiket: 'Kod', yerTutucu: yeni ? 'Boş bırakılırsa otomatik' : '' },
    { ad: 'sube', etiket: 'Şube' },
    { ad: 'hesap_no', etiket: 'Hesap No' },
    { ad: 'iban', etiket: 'IBAN' },
    { ad: 'aciklama', etiket: 'Açıklama', genis: true },
    { ad: 'aktif', etiket: 'Aktif', tur: 'onay', kutuEtiket: 'Aktif' }
  ] : [
    { ad: 'ad', etiket: 'Kasa Adı', zorunlu: true, genis: true },
    { ad: 'kod', etiket: 'Kod', yerTutucu: yeni ? 'Boş bırakılırsa otomatik' : '' },
    { ad: 'aciklama', etiket: 'Açıklama', genis: true },
    { ad: 'aktif', etiket: 'Aktif', tur: 'onay', kutuEtiket: 'Aktif' }
  ];
  return formModal({
    baslik: (yeni ? 'Yeni ' : '') + (tur === 'banka' ? 'Banka Hesabı' : 'Kasa') + (yeni ? '' : ': ' + (kart.ad || '')),
    alanlar: alanlar, deger: Object.assign({ aktif: 1 }, kart || {}),
    kaydet: async function (v) {
      if (v.iban) v.iban = v.iban.replace(/\s+/g, ' ').toUpperCase();
      var s = yeni ? await apiPost('/k/' + tur, v) : await apiPut('/k/' + tur + '/' + kart.id, v);
      onbellekSil(tur);
      bildir(s.ad + ' kaydedildi');
      return s;
    }
  });
}

// Kasalar (tur 'kasa') ya da banka hesapları (tur 'banka').
function sayfaHesaplar(kap, p) {
  var tur = p && p.tur === 'banka' ? 'banka' : 'kasa';
  var banka = tur === 'banka';
  _kartListesi(kap, p, {
    tur: tur, baslik: banka ? 'Banka Hesapları' : 'Kasalar', araYer: banka ? 'Ara: ad, kod, şube, IBAN…' : 'Ara: ad, kod…',
    csv: banka ? 'bankalar.csv' : 'kasalar.csv',
    kolonlar: [
      { ad: 'kod', baslik: 'Kod', sinif: 'nowrap' },
      { ad: 'ad', baslik: banka ? 'Hesap' : 'Kasa', html: function (r) { return '<span class="kalin">' + esc(r.ad) + '</span>' + (S.firma && String(S.firma.varsayilan_kasa_id) === String(r.id) && !banka ? ' <span class="rozet mavi">Varsayılan</span>' : ''); } },
      banka ? { ad: 'sube', baslik: 'Şube' } : null,
      banka ? { ad: 'iban', baslik: 'IBAN', sinif: 'mono' } : null,
      { ad: 'aciklama', baslik: 'Açıklama' },
      kasiyer() ? null : { ad: 'bakiye', baslik: 'Bakiye', tur: 'tl', toplam: true }
    ].filter(Boolean),
    ekle: kasiyer() ? null : function () { return hesapFormu(tur, null); }, ekleMetin: banka ? 'Yeni Banka Hesabı' : 'Yeni Kasa',
    bos: banka ? 'İlk banka hesabınızı ekleyin' : 'İlk kasanızı ekleyin',
    ac: function (r) { _git('#/hesap/' + tur + '/' + r.id); }
  });
}

// Bir kasa ya da banka hesabı: bilgileri ve bakiyesi.
async function sayfaHesap(kap, p) {
  var tur = p.tur === 'banka' ? 'banka' : 'kasa', id = p.id;
  var sy = _sayfa(kap, p), el = sy.el;
  baslik(tur === 'banka' ? 'Banka Hesabı' : 'Kasa');
  el.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var h;
  try { h = await apiGet('/k/' + tur + '/' + encodeURIComponent(id)); } catch (e) { if (sy.gecerli()) _hataKutusu(el, e); return; }
  if (!sy.gecerli()) return;
  baslik(h.ad);
  el.innerHTML = '<div class="arac h-dugmeler"></div>' +
    (Number(h.aktif) ? '' : '<div class="uyari">Bu hesap pasif.</div>') +
    '<div class="iz2"><div class="kart"><div class="kart-bas"><h3>' + esc(h.ad) + '</h3><span class="rozet mavi">' + (tur === 'banka' ? 'Banka' : 'Kasa') + '</span></div>' +
    '<div class="kart-govde">' + _bilgiSatirlari([['Kod', h.kod], ['Şube', h.sube], ['Hesap No', h.hesap_no], ['IBAN', h.iban], ['Açıklama', h.aciklama]]) + '</div></div>' +
    (h.bakiye === undefined ? '' : '<div class="kart"><div class="kart-bas"><h3>Bakiye</h3></div><div class="kart-govde"><div class="mono' + (Number(h.bakiye) < 0 ? ' kirmizi' : '') + '" style="font-size:28px;font-weight:700">' + esc(tl(h.bakiye)) + '</div></div></div>') +
    '</div>';
  var hareket = function (k) { return async function () { if (await sayfaHizmeti('finans', 'finansFormu')({ tur: k, hesap: tur + ':' + h.id })) sayfaHesap(kap, p); }; };
  var ekstre = null;
  _dugmeler($('.h-dugmeler', el), kasiyer() ? [] : [
    // hesabın giriş ve çıkışları: kasa/banka ekstresi, aşağıdaki ekstrede seçili dönemle
    { metin: '📄 Ekstre', sinif: 'ana-btn h-ekstre', baslik: 'Bu hesaptan giren ve çıkan her hareket, seçili dönemle', tik: function () {
      var a = ekstre && $('.ek-tam', ekstre);
      _git(a ? a.getAttribute('href') : '#/rapor/hesap_ekstre?' + qs({ hesap_tur: tur, hesap_id: h.id }));
    } },
    { metin: '+ Gelir', sinif: 'h-gelir', tik: hareket('gelir') },
    { metin: '+ Gider', sinif: 'h-gider', tik: hareket('gider') },
    { metin: '⇄ Virman', sinif: 'h-virman', baslik: 'Bu hesaptan başka bir hesaba aktarım', tik: hareket('virman') },
    { metin: 'Açılış bakiyesi', sinif: 'h-acilis', tik: hareket('acilis') },
    { metin: '✎ Düzenle', tik: async function () { if (await hesapFormu(tur, h)) sayfaHesap(kap, p); } },
    { metin: Number(h.aktif) ? 'Pasif yap' : 'Aktif yap', tik: async function () { if (await _kartAktif(tur, h, h.ad)) sayfaHesap(kap, p); } },
    yonetici() ? { metin: 'Sil', sinif: 'tehlike', tik: async function () { if (await _kartSil(tur, h, h.ad)) _git(tur === 'banka' ? '#/bankalar' : '#/kasalar'); } } : null
  ]);
  ekstre = sayfaHizmeti('raporlar', 'ekstreKarti')(el, tur, h);
}

sayfaKaydet('hesaplar', sayfaHesaplar);
sayfaKaydet('hesap', sayfaHesap);
