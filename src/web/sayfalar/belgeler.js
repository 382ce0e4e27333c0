/* Polvarine — belge listeleri (fatura, irsaliye, sipariş, teklif). */

/* ---------- Belge listeleri ---------- */

var _COGUL = { fatura: 'Faturaları', irsaliye: 'İrsaliyeleri', siparis: 'Siparişleri', teklif: 'Teklifleri' };

// Bir türün belgeleri, yöne göre; dönem, cari, durum ve arama süzgeçleriyle.
// Belge listesinin sunucudaki varsayılan üst sınırı.
var _BELGE_LISTE_SINIRI = 3000;

function sayfaBelgeler(kap, p) {
  var tur = p.tur, yon = p.yon;
  if (!_BELGE_YONLER[tur]) tur = 'fatura';
  var yonler = _BELGE_YONLER[tur].filter(yonIzinli);
  if (yonler.indexOf(yon) < 0) yon = yonler[0];
  var sy = _sayfa(kap, p), el = sy.el;
  baslik((tur === 'irsaliye' && yon === 'satis' ? 'Sevk' : YON_AD[yon]) + ' ' + _COGUL[tur]);
  el.innerHTML = '<div class="sekme b-yonler"></div>' +
    '<div class="arac"><input type="search" class="ara b-ara" placeholder="Ara: belge no, cari, açıklama…">' +
    '<span class="b-tarih"></span><div class="b-cari" style="width:250px"></div>' +
    '<select class="b-durum" title="Durum" style="width:140px"><option value="">Tüm durumlar</option><option value="acik">Açık</option><option value="kapali">Kapalı</option><option value="iptal">İptal</option></select>' +
    '<span class="bosluk"></span>' +
    '<button type="button" class="btn b-csv" title="Listeyi CSV olarak indir">⇩ CSV</button>' +
    '<button type="button" class="btn b-yazdir" title="Listeyi yazdır">Yazdır</button>' +
    '<button type="button" class="btn ana-btn b-yeni"></button></div>' +
    '<div class="b-ozet"></div><div class="kart"><div class="kart-govde sifir b-liste"><div class="bos">Yükleniyor…</div></div></div>';
  var sekme = $('.b-yonler', el);
  yonler.forEach(function (y) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = turAd(tur, y);
    b.className = y === yon ? 'aktif' : '';
    b.onclick = function () { _git('#/belgeler/' + tur + '/' + y); };
    sekme.appendChild(b);
  });
  var yeniB = $('.b-yeni', el);
  yeniB.textContent = '+ Yeni ' + turAd(tur, yon);
  yeniB.onclick = function () { _git('#/belge/' + tur + '/' + yon + '/yeni'); };
  var durum = { q: '', cari: null, durum: '' };
  var tf = tarihFiltre($('.b-tarih', el), { on: 'yil', degisti: function () { yukle(); } });
  cariSecici($('.b-cari', el), { yerTutucu: 'Cari filtresi…', degisti: function (c) { durum.cari = c; yukle(); } });
  $('.b-cari .cs-bilgi', el).hidden = true;
  var t = null;
  async function yukle() {
    var d = tf.deger();
    try {
      var l = await apiGet('/belge', { tur: tur, yon: yon, bas: d.bas, bit: d.bit, cari_id: durum.cari ? durum.cari.id : '', durum: durum.durum, q: durum.q });
      if (!sy.gecerli()) return;
      var filtreYok = !durum.q && !durum.cari && !durum.durum;
      var bos = filtreYok ? { metin: 'Bu dönemde ' + turAd(tur, yon).toLocaleLowerCase('tr-TR') + ' yok', dugme: '+ Yeni ' + turAd(tur, yon), tik: function () { yeniB.click(); } } : 'Filtreye uyan belge yok';
      if (!t) t = _belgeTablosu($('.b-liste', el), l, { csv: tur + '-' + yon + '.csv', bos: bos });
      else { t.ayar.bos = bos; t.ciz(l); }
      var gecerli = l.filter(function (r) { return r.durum !== 'iptal'; });
      var top = function (ad) { return paraYuvarla(gecerli.reduce(function (s, r) { return s + (Number(r[ad]) || 0); }, 0)); };
      // liste en yeni 3000 belgeyi taşır: dolduysa göstergeler yalnızca listelenenlerin toplamıdır
      var dolu = l.length >= _BELGE_LISTE_SINIRI, not = dolu ? 'listelenen en yeni ' + l.length.toLocaleString('tr-TR') + ' belgenin toplamı' : '';
      var iptal = (l.length - gecerli.length) ? (l.length - gecerli.length) + ' iptal' : '';
      $('.b-ozet', el).innerHTML = '<div class="kpi">' + kpi(dolu ? 'Listelenen belge' : 'Belge sayısı', esc(l.length.toLocaleString('tr-TR')) + (dolu ? '+' : ''), dolu ? 'dönemde daha çok belge var' + (iptal ? ' · ' + iptal : '') : iptal) +
        kpi('KDV hariç', esc(tl(paraYuvarla(top('genel_toplam') - top('kdv_toplam')))), not) + kpi('KDV', esc(tl(top('kdv_toplam'))), not) +
        kpi('Genel toplam', esc(tl(top('genel_toplam'))), dolu ? not + ', iptaller hariç' : 'iptaller hariç', 'var(--turuncu)') + '</div>';
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.b-liste', el), e); }
  }
  ara($('.b-ara', el), function (v) { durum.q = v; yukle(); });
  $('.b-durum', el).onchange = function (e) { durum.durum = e.target.value; yukle(); };
  $('.b-csv', el).onclick = function () { if (t) t.csv(); };
  $('.b-yazdir', el).onclick = function () {
    if (!t) return;
    var d = tf.deger();
    tabloYazdir(turAd(tur, yon) + ' listesi' + (d.bas || d.bit ? ' (' + tarihTR(d.bas) + ' – ' + tarihTR(d.bit) + ')' : ''), [
      { ad: 'tarih', baslik: 'Tarih', bicim: function (r) { return tarihTR(r.tarih); } },
      { ad: 'no', baslik: 'No' }, { ad: 'cari_unvan', baslik: 'Cari' },
      { ad: 'genel_toplam', baslik: 'Genel Toplam', sag: true, bicim: function (r) { return para(r.genel_toplam); } },
      { ad: 'odenecek', baslik: 'Ödenecek', sag: true, bicim: function (r) { return para(r.odenecek); } },
      { ad: 'durum', baslik: 'Durum', bicim: function (r) { return (DURUM_ROZET[r.durum] || [r.durum])[0]; } }
    ], t.satirlar());
  };
  yukle();
}

sayfaKaydet('belgeler', sayfaBelgeler);
