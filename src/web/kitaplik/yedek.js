/* Polvarine — Ayarlar'ın yedek ve masaüstü sekmeleri. */

/* ---------- Ayarlar: yedekler ve masaüstü ---------- */

// Masaüstü sekmesinde uygulama penceresi ayarı.
async function _ayarPencere(kap) {
  kap.innerHTML = '<div class="kart"><div class="kart-bas"><h3>Uygulama penceresi</h3></div><div class="kart-govde" id="pencereGovde"><div class="soluk">Yükleniyor…</div></div></div>';
  var g = $('#pencereGovde', kap), d;
  try { d = await apiGet('/pencere'); } catch (e) {
    if (e.kod === 401) throw e;
    g.innerHTML = '<div class="uyari"></div>';
    $('.uyari', g).textContent = 'Bu ayar okunamadı: ' + e.message;
    return;
  }
  g.innerHTML = '<div class="ayar-satir"><div class="ayar-metin"><b>Programı kendi penceresinde aç</b>' +
    '<small>Açıkken panel, adres çubuğu olmayan ayrı bir uygulama penceresinde (Edge ya da Chrome) açılır; kapalıyken varsayılan tarayıcıda yeni bir sekme olarak açılır. Değişiklik, panel bir sonraki açılışında geçerli olur.</small></div>' +
    '<label class="anahtar" title="Uygulama penceresi"><input type="checkbox" id="pencereAcik"' + (d && d.acik ? ' checked' : '') + '><span></span></label></div>' +
    (d && !d.etkin ? '<div class="uyari">Bu bilgisayarda uygulama penceresi için uygun bir tarayıcı bulunamadı; panel varsayılan tarayıcıda açılır.</div>' : '');
  var k = $('#pencereAcik', g);
  k.onchange = async function () {
    k.disabled = true;
    var r = await dene(function () { return apiPost('/pencere', { acik: k.checked }); });
    k.disabled = false;
    if (r) { k.checked = !!r.acik; bildir(r.acik ? 'Program kendi penceresinde açılacak' : 'Program tarayıcıda açılacak'); }
    else k.checked = !k.checked;
  };
}

var YEDEK_SIKLIK = [
  ['acilis', 'Her açılışta', 'Program her açıldığında bir yedek alınır.'],
  ['gunluk', 'Günde bir', 'Her gün ilk açılışta ve çalışırken günde bir kez.'],
  ['haftalik', 'Haftada bir', 'Son yedek bir haftadan eskiyse.']
];
var _YEDEK_KONUM = [
  ['', '🚫', 'Yok', 'Yedekler yalnızca bu bilgisayarın veri klasöründe tutulur.'],
  ['onedrive', '☁', 'OneDrive', ''],
  ['gdrive', '☁', 'Google Drive', ''],
  ['klasor', '📁', 'Başka bir klasör', 'USB bellek, ikinci disk ya da ağ klasörü.']
];

function _boyutMetni(b) {
  var n = Number(b) || 0;
  if (n < 1024) return n + ' B';
  if (n < 1024 * 1024) return miktar(Math.round(n / 102.4) / 10) + ' KB';
  return miktar(Math.round(n / 104857.6) / 10) + ' MB';
}

// Ayarların yedek sekmesi (yöneticiye).
async function yedekSekmesi(kap) {
  kap.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var d;
  try { d = await apiGet('/yedekler'); } catch (e) { if (e.kod === 401) throw e; _hataKutusu(kap, e); return; }
  if (!document.contains(kap)) return;
  _yedekCiz(kap, d);
}

function _yedekDurumKutusu(d) {
  var dosyalar = d.dosyalar || [];
  var son = d.son || (dosyalar[0] && dosyalar[0].tarih) || '';
  var sinif = 'ok', baslikMetni, alt = [];
  if (!son) { sinif = 'uyari'; baslikMetni = 'Henüz yedek alınmadı'; }
  else {
    var gun = Math.floor((Date.now() - Date.parse(son)) / 86400000);
    baslikMetni = 'Son yedek: ' + tarihSaat(son) + (gun >= 1 ? ' (' + gun + ' gün önce)' : '');
    if (gun >= 8) sinif = 'uyari';
  }
  alt.push('Yedek klasörü: ' + (d.klasor || ''));
  if (d.ikinci_tur) {
    if (d.ikinci_hata) { sinif = 'hata'; alt.push('İkinci konuma kopyalanamadı: ' + d.ikinci_hata); }
    else if (d.ikinci_son) alt.push('İkinci konuma son kopya: ' + tarihSaat(d.ikinci_son) + (d.ikinci_klasor ? ' — ' + d.ikinci_klasor : ''));
    else if (d.ikinci_klasor) alt.push('İkinci konum: ' + d.ikinci_klasor);
  }
  return '<div class="yk-durum ' + sinif + '" id="ykDurum"><b>' + esc(baslikMetni) + '</b>' +
    alt.map(function (a) { return '<div class="soluk yk-alt">' + esc(a) + '</div>'; }).join('') + '</div>';
}

function _yedekCiz(kap, d) {
  var bulut = d.bulut || {};
  var tur = d.ikinci_tur || '';
  var siklik = d.siklik || 'gunluk';
  kap.innerHTML = _yedekDurumKutusu(d) +
    '<div class="arac yk-arac"><button type="button" class="btn ana-btn" id="ykSimdi">💾 Şimdi yedekle</button>' +
    '<button type="button" class="btn" id="ykIndir">⤓ Yedeği bilgisayarıma indir</button>' +
    '<button type="button" class="btn tehlike" id="ykDosya">⤒ Dosyadan geri yükle…</button>' +
    '<input type="file" id="ykDosyaGirdi" accept=".db,application/octet-stream" hidden></div>' +
    '<div class="iz2">' +
    '<div class="kart"><div class="kart-bas"><h3>Otomatik yedek</h3></div><div class="kart-govde">' +
    '<div class="secenekler yk-siklik">' + YEDEK_SIKLIK.map(function (s) {
      return '<label class="secenek" title="' + esc(s[2]) + '"><input type="radio" name="ykSiklik" value="' + esc(s[0]) + '"' + (s[0] === siklik ? ' checked' : '') + '> ' + esc(s[1]) + '</label>';
    }).join('') + '</div>' +
    '<p class="soluk" style="margin:10px 0 0">Son 7 günlük, 4 haftalık ve 12 aylık otomatik yedek saklanır; eskileri kendiliğinden silinir.</p>' +
    '</div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>İkinci yedek konumu</h3></div><div class="kart-govde">' +
    '<div class="yk-konumlar">' + _YEDEK_KONUM.map(function (k) {
      var yol = k[0] === 'onedrive' ? bulut.onedrive : k[0] === 'gdrive' ? bulut.gdrive : null;
      var yok = (k[0] === 'onedrive' || k[0] === 'gdrive') && !yol;
      var alt = k[3] || (yol ? yol : 'Bu bilgisayarda bulunamadı');
      return '<label class="yk-kart' + (yok ? ' yok' : '') + '"><input type="radio" name="ykKonum" value="' + esc(k[0]) + '"' + (k[0] === tur ? ' checked' : '') + (yok && k[0] !== tur ? ' disabled' : '') + '>' +
        '<span class="yk-ikon">' + esc(k[1]) + '</span><span class="yk-metin"><b>' + esc(k[2]) + '</b><small>' + esc(alt) + '</small></span></label>';
    }).join('') + '</div>' +
    '<div class="alan yk-klasor"' + (tur === 'klasor' ? '' : ' hidden') + '><label for="ykKlasor">Klasörün tam yolu</label>' +
    '<input type="text" id="ykKlasor" placeholder="ör. E:\\Yedekler" value="' + esc(tur === 'klasor' ? d.ikinci || '' : '') + '"></div>' +
    '<p class="soluk" style="margin:8px 0 0">Her yedek ayrıca buraya kopyalanır. Kaydederken klasöre yazılabildiği denenir ve ilk kopya hemen gönderilir.</p>' +
    '</div></div></div>' +
    '<div class="arac" style="margin-top:12px"><button type="button" class="btn ana-btn" id="ykKaydet">Yedek ayarlarını kaydet</button></div>' +
    '<div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Alınan yedekler</h3><span class="soluk">' + esc((d.dosyalar || []).length) + ' dosya</span></div>' +
    '<div class="kart-govde sifir" id="ykListe"></div></div>';

  $$('input[name=ykKonum]', kap).forEach(function (r) {
    r.onchange = function () { $('.yk-klasor', kap).hidden = r.value !== 'klasor'; if (r.value === 'klasor') $('#ykKlasor', kap).focus(); };
  });
  var kaydet = $('#ykKaydet', kap);
  kaydet.onclick = async function () {
    var sec = $('input[name=ykSiklik]:checked', kap), kon = $('input[name=ykKonum]:checked', kap);
    var govde = { siklik: sec ? sec.value : 'gunluk', ikinci_tur: kon ? kon.value : '', ikinci: $('#ykKlasor', kap).value };
    kaydet.disabled = true;
    kaydet.textContent = govde.ikinci_tur ? 'Kaydediliyor, ilk kopya gönderiliyor…' : 'Kaydediliyor…';
    var yeni = null, hata = null;
    try { yeni = await apiPost('/yedek-ayar', govde); } catch (e) { hata = e; }
    kaydet.disabled = false;
    kaydet.textContent = 'Yedek ayarlarını kaydet';
    if (yeni) { bildir('Yedek ayarları kaydedildi'); _yedekCiz(kap, yeni); return; }
    if (hata.kod === 401) return;
    bildir(hata.message, 'hata');
    // Ayar saklandı ama ilk kopya gitmediyse durum yeniden okunur; ret hâlinde seçimler yerinde kalır.
    if (/^Ayar kaydedildi/.test(hata.message)) yedekSekmesi(kap);
  };
  var simdi = $('#ykSimdi', kap);
  simdi.onclick = async function () {
    simdi.disabled = true;
    simdi.textContent = 'Yedek alınıyor…';
    var yeni = await dene(function () { return apiPost('/yedek-simdi', {}); });
    simdi.disabled = false;
    simdi.textContent = '💾 Şimdi yedekle';
    if (!yeni) return;
    var s = yeni.sonuc || {};
    if (s.ikinci_hata) bildir('Yedek alındı (' + s.dosya + ') ancak ikinci konuma kopyalanamadı: ' + s.ikinci_hata, 'hata');
    else bildir('Yedek alındı: ' + (s.dosya || ''));
    _yedekCiz(kap, yeni);
  };
  var indirB = $('#ykIndir', kap);
  indirB.onclick = async function () {
    indirB.disabled = true;
    indirB.textContent = 'Hazırlanıyor…';
    try { await yedekIndir(); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); }
    indirB.disabled = false;
    indirB.textContent = '⤓ Yedeği bilgisayarıma indir';
  };
  var girdi = $('#ykDosyaGirdi', kap);
  $('#ykDosya', kap).onclick = function () { girdi.value = ''; girdi.click(); };
  girdi.onchange = function () {
    var f = girdi.files && girdi.files[0];
    if (f) _geriYukleOnay({ dosya: f, ad: f.name, boyut: f.size });
  };
  tablo($('#ykListe', kap), {
    kolonlar: [
      { ad: 'tarih', baslik: 'Tarih', html: function (r) { return '<span class="nowrap">' + esc(tarihSaat(r.tarih)) + '</span>'; } },
      { ad: 'tur', baslik: 'Tür', html: function (r) { return '<span class="rozet ' + (/öncesi/.test(r.tur) ? 'sari' : r.tur === 'Diğer' ? '' : 'mavi') + '">' + esc(r.tur) + '</span>'; } },
      { ad: 'ad', baslik: 'Dosya', sinif: 'mono yk-ad' },
      { ad: 'boyut', baslik: 'Boyut', sag: true, html: function (r) { return '<span class="mono">' + esc(_boyutMetni(r.boyut)) + '</span>'; } },
      { ad: '_is', baslik: '', sirala: false, csv: false, html: function (r, _v) { return '<button type="button" class="btn mini tehlike" data-geri="' + esc(r.ad) + '">Geri yükle</button>'; } }
    ],
    satirlar: d.dosyalar || [],
    bos: 'Henüz yedek yok: "Şimdi yedekle" ile ilk yedeği alın'
  });
  $('#ykListe', kap).addEventListener('click', function (e) {
    var b = e.target.closest('[data-geri]');
    if (!b) return;
    var f = (d.dosyalar || []).filter(function (x) { return x.ad === b.dataset.geri; })[0];
    if (f) _geriYukleOnay({ ad: f.ad, tarih: f.tarih, boyut: f.boyut, kayitli: true });
  });
}

// Canlı veritabanının taze bir kopyasını indirir.
async function yedekIndir() {
  var r;
  try { r = await fetch(API_KOK + '/yedek', { headers: { 'X-PV-Istek': '1' }, credentials: 'same-origin' }); } catch (e) { throw new Error('Sunucuya ulaşılamadı'); }
  if (!r.ok) {
    var j = null;
    try { j = await r.json(); } catch (e) { /* yanıt JSON değil */ }
    var h = new Error(j && j.hata ? j.hata : 'Yedek indirilemedi (' + r.status + ')');
    h.kod = r.status;
    if (r.status === 401) kabugaBildir('oturum-bitti', { mesaj: h.message });
    throw h;
  }
  var ad = 'polvarine_yedek.db';
  var cd = r.headers.get('Content-Disposition') || '';
  var m = /filename\*=UTF-8''([^;]+)|filename="?([^";]+)"?/i.exec(cd);
  if (m) { try { ad = decodeURIComponent(m[1] || m[2]); } catch (e) { ad = m[1] || m[2]; } }
  var blob = await r.blob();
  indir(blob, ad);
  bildir('Yedek indirildi: ' + ad);
  return ad;
}

// Geri yükleme onayı: ne olacağını açıkça söyler; onaylanınca ilerlemeyle yükler.
function _geriYukleOnay(o) {
  var g = document.createElement('div');
  g.innerHTML = '<div class="uyari yk-uyari"><b>Dikkat: şu anki bütün veriler bu yedekteki verilerle değiştirilecek.</b>' +
    '<div>Bütün firmalar, kullanıcılar, kartlar, belgeler ve para hareketleri yedeğin alındığı ana döner; ondan sonra girilen kayıtlar bu kopyada olmaz. ' +
    'İşlemden önce şu anki verilerin bir kopyası yedek klasörüne "Geri yükleme öncesi" olarak alınır. Geri yüklemeden sonra yeniden giriş yapmanız gerekir.</div></div>' +
    '<div class="bilgi-satir"><span>Dosya</span><span class="mono yk-secilen"></span>' + (o.tarih ? '<span>Tarih</span><span>' + esc(tarihSaat(o.tarih)) + '</span>' : '') +
    '<span>Boyut</span><span>' + esc(_boyutMetni(o.boyut)) + '</span></div>' +
    '<label class="secenek yk-onay-kutu"><input type="checkbox" id="ykOnay"> Şu anki verilerin değiştirileceğini anladım</label>' +
    '<div class="yk-ilerleme" hidden><div class="yk-cubuk"><i style="width:0%"></i></div><div class="soluk yk-adim">Hazırlanıyor…</div></div>';
  $('.yk-secilen', g).textContent = o.ad;
  var bitti = false;
  modal({
    baslik: 'Yedekten geri yükle', govde: g, boyut: 'dar', odak: 0,
    butonlar: [
      { metin: 'Vazgeç' },
      {
        metin: 'Geri yükle', sinif: 'tehlike yk-basla', tik: async function (m) {
          if (!$('#ykOnay', g).checked) { bildir('Devam etmek için onay kutusunu işaretleyin', 'hata'); $('#ykOnay', g).focus(); return false; }
          $('#ykOnay', g).disabled = true;
          $('.yk-ilerleme', g).hidden = false;
          var cubuk = $('.yk-cubuk i', g), adim = $('.yk-adim', g);
          try {
            if (o.kayitli) {
              cubuk.style.width = '50%';
              cubuk.parentNode.classList.add('belirsiz');
              adim.textContent = 'Yedek geri yükleniyor; lütfen sayfayı kapatmayın…';
              await apiPost('/yedek-geri-yukle', { ad: o.ad });
            } else {
              await _yedekYukle(o.dosya, function (oran) {
                cubuk.style.width = Math.round(oran * 100) + '%';
                adim.textContent = oran < 1 ? 'Dosya gönderiliyor: %' + Math.round(oran * 100) : 'Dosya denetleniyor ve geri yükleniyor; lütfen sayfayı kapatmayın…';
                if (oran >= 1) cubuk.parentNode.classList.add('belirsiz');
              });
            }
          } catch (e) {
            $('#ykOnay', g).disabled = false;
            $('.yk-ilerleme', g).hidden = true;
            cubuk.parentNode.classList.remove('belirsiz');
            if (e.kod !== 401) bildir(e.message, 'hata');
            return false;
          }
          cubuk.parentNode.classList.remove('belirsiz');
          cubuk.style.width = '100%';
          bitti = true;
        }
      }
    ],
    kapaninca: function () {
      if (!bitti) return;
      // Sunucu oturumu kapattı: yedekteki kullanıcılarla yeniden giriş.
      kabugaBildir('oturum-bitti', { mesaj: 'Yedek geri yüklendi. Lütfen yeniden giriş yapın.' });
      bildir('Yedek geri yüklendi: ' + o.ad);
    }
  });
}

// Dosyayı ham gövde olarak gönderir; gönderim ilerlemesini bildirir.
function _yedekYukle(dosya, ilerleme) {
  return new Promise(function (coz, red) {
    var x = new XMLHttpRequest();
    x.open('POST', API_KOK + '/geri-yukle');
    x.setRequestHeader(YAZMA_BASLIGI, YAZMA_DEGERI);
    x.setRequestHeader('Content-Type', 'application/octet-stream');
    x.upload.onprogress = function (e) { if (e.lengthComputable) ilerleme(e.loaded / e.total); };
    x.upload.onload = function () { ilerleme(1); };
    x.onerror = function () { red(new Error('Sunucuya ulaşılamadı')); };
    x.onload = function () {
      var j = null;
      try { j = JSON.parse(x.responseText); } catch (e) { /* JSON değil */ }
      if (x.status >= 200 && x.status < 300) { coz(j); return; }
      var h = new Error(j && j.hata ? j.hata : 'Geri yükleme başarısız (' + x.status + ')');
      h.kod = x.status;
      if (x.status === 401) kabugaBildir('oturum-bitti', { mesaj: h.message });
      red(h);
    };
    x.send(dosya);
  });
}

/* ---------- Masaüstü: pencere, oturumla başlatma, güncelleme ---------- */

async function masaustuSekmesi(kap) {
  kap.innerHTML = '<div class="ms-pencere"></div><div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Oturum açılınca başlat</h3></div><div class="kart-govde ms-baslangic"><div class="soluk">Yükleniyor…</div></div></div>' +
    '<div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Güncellemeler</h3></div><div class="kart-govde ms-guncelleme"><div class="soluk">Yükleniyor…</div></div></div>';
  await Promise.all([_ayarPencere($('.ms-pencere', kap)), _baslangicCiz($('.ms-baslangic', kap)), _guncellemeCiz($('.ms-guncelleme', kap))]);
}

async function _baslangicCiz(g) {
  var d;
  try { d = await apiGet('/baslangic'); } catch (e) { if (e.kod === 401) throw e; _hataKutusu(g, e); return; }
  g.innerHTML = '<div class="ayar-satir"><div class="ayar-metin"><b>Bilgisayar açılınca Polvarine\'i başlat</b>' +
    '<small>Açıkken program, bu kullanıcı bilgisayarda oturum açtığında kendiliğinden ve panel açılmadan arka planda başlar; diğer bilgisayarlar hemen bağlanabilir.</small></div>' +
    '<label class="anahtar" title="Oturumla başlat"><input type="checkbox" id="baslangicAcik"' + (d.acik ? ' checked' : '') + (d.etkin ? '' : ' disabled') + '><span></span></label></div>' +
    (d.etkin ? '' : '<div class="bilgi">Bu kurulumda oturumla başlatma kullanılamıyor.</div>');
  var k = $('#baslangicAcik', g);
  k.onchange = async function () {
    k.disabled = true;
    var r = await dene(function () { return apiPost('/baslangic', { acik: k.checked }); });
    k.disabled = false;
    if (r) { k.checked = !!r.acik; bildir(r.acik ? 'Program oturum açılınca başlayacak' : 'Program oturum açılınca başlamayacak'); }
    else k.checked = !k.checked;
  };
}

async function _guncellemeCiz(g, denetle) {
  var d;
  try { d = await apiGet('/guncelleme', denetle ? { denetle: 1 } : null); } catch (e) { if (e.kod === 401) throw e; _hataKutusu(g, e); return; }
  var son = d.son || null;
  var durum;
  if (!d.etkin) durum = '<div class="bilgi">Bu kurulumda güncelleme denetimi kapalı.</div>';
  else if (d.yeni && son) durum = '<div class="yk-durum uyari"><b>Yeni sürüm hazır: Polvarine ' + esc(son.surum) + '</b>' + (son.tarih ? ' <span class="soluk">(' + esc(tarihTR(son.tarih)) + ')</span>' : '') +
    (son.notlar ? '<div class="gn-notlar"></div>' : '') +
    (son.indir && /^https?:\/\//i.test(String(son.indir)) ? '<div style="margin-top:8px"><a class="btn ana-btn kucuk" target="_blank" rel="noopener" href="' + esc(son.indir) + '">İndir</a></div>' : '') + '</div>';
  else if (d.hata) durum = '<div class="yk-durum hata"><b>Son denetim başarısız</b><div class="soluk gn-hata"></div></div>';
  else if (son) durum = '<div class="yk-durum ok"><b>Program güncel</b></div>';
  else durum = '<div class="soluk">Henüz denetlenmedi.</div>';
  g.innerHTML = '<div class="ayar-satir"><div class="ayar-metin"><b>Kurulu sürüm: Polvarine ' + esc(d.surum || S.surum || '') + '</b>' +
    '<small>' + esc(d.zaman ? 'Son denetim: ' + tarihSaat(d.zaman) : 'Program güncellemeleri arka planda günde iki kez denetler.') + '</small></div>' +
    '<button type="button" class="btn" id="guncDenetle"' + (d.etkin ? '' : ' disabled') + '>⟳ Şimdi denetle</button></div>' + durum;
  var n = $('.gn-notlar', g);
  if (n) { n.style.whiteSpace = 'pre-wrap'; n.style.marginTop = '6px'; n.textContent = son.notlar; }
  var h = $('.gn-hata', g);
  if (h) h.textContent = d.hata;
  if (d.yeni && son) kabugaBildir('guncelleme', son);
  var b = $('#guncDenetle', g);
  b.onclick = async function () {
    b.disabled = true;
    b.textContent = 'Denetleniyor…';
    await _guncellemeCiz(g, true).catch(function (e) { if (e.kod !== 401) bildir(e.message, 'hata'); });
  };
}
