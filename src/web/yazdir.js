/* Polvarine — yazdırma.
 * Her yazdırıcı bir HTML belgesi kurar ve yazdirPencere'ye verir; o da belgeyi
 * YAZDIR_CSS ile kendi penceresinde açar ve tarayıcının yazdırma penceresini
 * çağırır. Kullanıcıdan ya da sunucudan gelen her değer esc'ten geçer. */
'use strict';

// Sunucunun para yuvarlaması: değerin en kısa ondalık yazımı (String'in verdiği)
// hane basamağa (verilmezse 2) yarımlar sıfırdan uzağa yuvarlanır, sayı olarak
// verilir. İkili değer değil yazım yuvarlandığı için 2.675 -> 2.68, 1.005 -> 1.01.
function paraYuvarla(x, hane) {
  const n = hane === undefined ? 2 : hane;
  const v = Number(x);
  if (!v) return 0;
  if (!Number.isFinite(v)) throw new Error('Geçersiz tutar: ' + x);
  const m = /^(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(String(Math.abs(v)));
  const kesir = m[2] || '';
  let rakam = (m[1] + kesir).replace(/^0+(?=\d)/, '');
  let us = (m[3] ? Number(m[3]) : 0) - kesir.length + n;  // değer * 10^n = rakam * 10^us
  let tam;
  if (us >= 0) tam = BigInt(rakam) * (10n ** BigInt(us));
  else if (-us > rakam.length) tam = 0n;
  else {
    const kes = rakam.length + us;
    tam = BigInt(rakam.slice(0, kes) || '0');
    if (rakam[kes] >= '5') tam += 1n;
  }
  let metin = tam.toString().padStart(n + 1, '0');
  if (n > 0) metin = metin.slice(0, metin.length - n) + '.' + metin.slice(metin.length - n);
  const sonuc = Number(metin);
  return v < 0 ? -sonuc : sonuc;
}

const YAZDIR_CSS = `
@page { size: A4; margin: 12mm 12mm 14mm 12mm;
  @bottom-right { content: "Sayfa " counter(page) " / " counter(pages); font-family: "Segoe UI", system-ui, Arial, sans-serif;
    font-size: 8pt; color: #6b7280; }
  @bottom-left { font-family: "Segoe UI", system-ui, Arial, sans-serif; font-size: 7.5pt; color: #9ca3af; }
  @top-right { font-family: "Segoe UI", system-ui, Arial, sans-serif; font-size: 8pt; color: #6b7280; vertical-align: bottom; } }
* { box-sizing: border-box; }
html, body { margin: 0; padding: 0; }
body { font-family: "Segoe UI", system-ui, -apple-system, Roboto, Arial, sans-serif; font-size: 10.5pt;
  color: #111827; background: #e5e7eb; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.sayfa { width: 210mm; min-height: 297mm; margin: 8mm auto; padding: 12mm; background: #fff;
  box-shadow: 0 2px 12px rgba(0,0,0,.18); position: relative; }
.arac-cubugu { position: sticky; top: 0; z-index: 5; display: flex; gap: 8px; justify-content: center;
  padding: 8px; background: #1e3a5f; }
.arac-cubugu button { font: inherit; font-size: 10pt; padding: 6px 16px; border-radius: 6px; border: 0;
  cursor: pointer; background: #fff; color: #1e3a5f; font-weight: 600; }
.arac-cubugu button.ana { background: #f97316; color: #fff; }
@media print {
  body { background: #fff; }
  .arac-cubugu { display: none; }
  .sayfa { width: auto; min-height: 0; margin: 0; padding: 0; box-shadow: none; }
  .dip { display: none; }
}
.ust { display: flex; justify-content: space-between; align-items: flex-start; gap: 10mm;
  border-bottom: 2.5pt solid #1e3a5f; padding-bottom: 4mm; margin-bottom: 5mm; }
.firma { display: flex; gap: 4mm; align-items: flex-start; max-width: 60%; }
.firma img.logo { max-height: 22mm; max-width: 45mm; object-fit: contain; }
.firma .unvan { font-size: 13pt; font-weight: 700; color: #1e3a5f; margin-bottom: 1mm; }
.firma .satir { font-size: 9pt; color: #374151; line-height: 1.35; }
.belge-baslik { text-align: right; }
.belge-baslik h1 { margin: 0 0 2mm 0; font-size: 17pt; letter-spacing: .5pt; color: #1e3a5f; }
.belge-baslik table { margin-left: auto; border-collapse: collapse; font-size: 9.5pt; }
.belge-baslik td { padding: .6mm 0 .6mm 4mm; }
.belge-baslik td:first-child { color: #6b7280; text-align: right; }
.belge-baslik td:last-child { font-weight: 600; text-align: right; }
.kutular { display: flex; gap: 5mm; margin-bottom: 5mm; }
.kutu { flex: 1; border: .8pt solid #cbd5e1; border-radius: 2mm; padding: 3mm 4mm; }
.kutu h3 { margin: 0 0 1.5mm 0; font-size: 8pt; text-transform: uppercase; letter-spacing: .6pt; color: #6b7280; }
.kutu .unvan { font-weight: 700; font-size: 11pt; margin-bottom: 1mm; }
.kutu .satir { font-size: 9pt; line-height: 1.4; }
table.kalem { width: 100%; border-collapse: collapse; font-size: 9.5pt; }
/* Birden çok sayfaya taşan tabloda başlık her sayfada yinelenir, satır ikiye bölünmez. */
table.kalem thead, table.liste thead { display: table-header-group; }
table.kalem tr, table.liste tr { break-inside: avoid; }
/* Dip (toplam) satırı tablonun sonunda bir kez basılır; her sayfada yinelenmez ve son satırlardan ayrılmaz. */
table.kalem tfoot, table.liste tfoot { display: table-row-group; break-before: avoid; }
table.kalem tfoot tr, table.liste tfoot tr { break-before: avoid; }
/* Ekstre: sık satırlar; işlem adı dar kolonda kırılır, açıklama kalan yeri alır. */
table.kalem.ekstre { font-size: 8pt; }
table.kalem.ekstre th { padding: 1.4mm 1.2mm; font-size: 7.5pt; }
table.kalem.ekstre td { padding: .9mm 1.2mm; }
table.kalem.ekstre td.nowrap, table.kalem.ekstre td.islem { width: 1%; }
table.kalem.ekstre td.islem { white-space: nowrap; }
.alt, .imzalar { break-inside: avoid; }
/* İmzalar ve dip satırı kendinden önceki bloktan ayrılıp tek başına yeni bir sayfaya düşmez. */
.imzalar, .dip { break-before: avoid; }
table.kalem th { background: #1e3a5f; color: #fff; font-weight: 600; padding: 1.8mm 2mm; text-align: left; font-size: 8.5pt; }
table.kalem th.sag { text-align: right; } table.kalem th.orta { text-align: center; }
table.kalem td { padding: 1.6mm 2mm; border-bottom: .6pt solid #e5e7eb; vertical-align: top; }
table.kalem tr:nth-child(even) td { background: #f8fafc; }
table.kalem tfoot td { font-weight: 700; border-top: 1pt solid #1e3a5f; border-bottom: 0; background: #fff; }
.sag { text-align: right; } .orta { text-align: center; } .nowrap { white-space: nowrap; }
.soluk { color: #6b7280; } .kalin { font-weight: 700; } .kirmizi { color: #b91c1c; }
.alt { display: flex; gap: 6mm; margin-top: 5mm; align-items: flex-start; }
.alt .sol { flex: 1; }
.toplam { width: 78mm; border-collapse: collapse; font-size: 10pt; }
.toplam td { padding: 1.2mm 2mm; }
.toplam td:last-child { text-align: right; white-space: nowrap; }
.toplam tr.ara td { border-top: .6pt solid #cbd5e1; }
.toplam tr.buyuk td { font-size: 12pt; font-weight: 800; color: #fff; background: #1e3a5f; }
.yaziyla { border: .8pt dashed #94a3b8; border-radius: 2mm; padding: 2.5mm 3.5mm; font-size: 9.5pt; margin-bottom: 3mm; }
.not { font-size: 9pt; color: #374151; white-space: pre-wrap; margin-bottom: 3mm; }
.imzalar { display: flex; gap: 10mm; margin-top: 6mm; }
.imza { flex: 1; border-top: .8pt solid #94a3b8; padding-top: 1.5mm; text-align: center; font-size: 9pt; color: #374151; height: 15mm; }
.dip { margin-top: 4mm; font-size: 7.5pt; color: #9ca3af; text-align: center; }
table.liste { width: 100%; border-collapse: collapse; font-size: 9pt; }
table.liste th { text-align: left; border-bottom: 1.2pt solid #1e3a5f; padding: 1.5mm 1.5mm; font-size: 8.5pt; }
table.liste th.sag { text-align: right; }
table.liste th.nowrap { white-space: nowrap; }
/* Tek satırda kalan kolonlar içerikleri kadar yer alır; kalan genişlik metin kolonlarınındır. */
table.liste th.nowrap, table.liste td.nowrap { width: 1%; }
table.liste td { padding: 1.2mm 1.5mm; border-bottom: .5pt solid #e5e7eb; }
table.liste tfoot td { font-weight: 700; border-top: 1pt solid #1e3a5f; border-bottom: 0; }
h2.liste-baslik { margin: 0 0 3mm 0; font-size: 14pt; color: #1e3a5f; }
`;

// govde'yi (esc ile kurulmuş HTML) baslik başlığıyla, kendi stil sayfasıyla bir
// yazdırma penceresinde açar; resimler yüklenince yazdırma penceresini başlatır.
// secenek: {otomatik (varsayılan true), css (A4 kurallarının ardına eklenen
// kurallar, ör. fiş ya da etiket sayfası), sinif (gövdenin sınıfı), hazir(w, d)
// (belge yazıldıktan sonra, yazdırmadan önce çağrılır)}.
// Pencereyi verir; tarayıcı engellediyse null.
function yazdirPencere(baslik, govde, secenek) {
  const ayar = Object.assign({ otomatik: true }, secenek || {});
  const w = window.open('', '_blank', 'width=920,height=1000');
  if (!w) {
    bildir('Yazdırma penceresi açılamadı: tarayıcının açılır pencere engelini kaldırın.', 'hata');
    return null;
  }
  const d = w.document;
  d.open();
  d.write('<!DOCTYPE html><html lang="tr"><head><meta charset="utf-8"><title>' + esc(baslik) +
    ' · Polvarine</title><style>' + YAZDIR_CSS + (ayar.css || '') + '</style>' +
    (ayar.dip === false ? '' : '<style>@page { @bottom-left { content: ' + _cssMetin(_dipMetni()) + '; } }' +
      (ayar.devam ? '@page { @top-right { content: ' + _cssMetin(ayar.devam) + '; } } @page :first { @top-right { content: none; } }' : '') + '</style>') +
    '</head><body' +
    (ayar.sinif ? ' class="' + esc(ayar.sinif) + '"' : '') + '>' +
    '<div class="arac-cubugu"><button type="button" class="ana" id="yzYazdir">Yazdır</button>' +
    '<button type="button" id="yzKapat">Kapat</button></div>' +
    '<div class="sayfa">' + govde + '</div></body></html>');
  d.close();
  d.getElementById('yzYazdir').addEventListener('click', () => w.print());
  d.getElementById('yzKapat').addEventListener('click', () => w.close());
  if (ayar.hazir) ayar.hazir(w, d);
  if (ayar.otomatik) {
    const bas = () => setTimeout(() => { try { w.focus(); w.print(); } catch (e) { /* pencere kapanmış */ } }, 250);
    const resimler = Array.from(d.images).filter(i => !i.complete);
    if (!resimler.length) bas();
    else {
      let kalan = resimler.length;
      resimler.forEach(i => { const bitti = () => { if (--kalan === 0) bas(); }; i.onload = bitti; i.onerror = bitti; });
    }
  }
  return w;
}

// Basılı sayfanın firma bloğu: logo ve firmanın kimlik bilgileri.
function firmaBlok(f) {
  f = f || {};
  const satir = (t) => t ? '<div class="satir">' + esc(t) + '</div>' : '';
  const yer = [f.ilce, f.il].filter(Boolean).join(' / ');
  const iletisim = [f.tel ? 'Tel: ' + f.tel : '', f.eposta || '', f.web || ''].filter(Boolean).join('  ·  ');
  const vergi = [f.vergi_dairesi ? 'V.D.: ' + f.vergi_dairesi : '', f.vergi_no ? 'V.No: ' + f.vergi_no : ''].filter(Boolean).join('  ');
  const logo = (typeof f.logo === 'string' && f.logo.startsWith('data:image/'))
    ? '<img class="logo" alt="" src="' + esc(f.logo) + '">' : '';
  return '<div class="firma">' + logo + '<div>' +
    '<div class="unvan">' + esc(f.unvan || '') + '</div>' +
    satir(f.adres) + satir(yer) + satir(iletisim) + satir(vergi) +
    satir(f.mersis_no ? 'MERSİS: ' + f.mersis_no : '') +
    '</div></div>';
}

// Dip satırının metni.
function _dipMetni() {
  const s = new Date();
  const iki = (n) => String(n).padStart(2, '0');
  return 'Polvarine ile hazırlanmıştır · ' + iki(s.getDate()) + '.' + iki(s.getMonth() + 1) + '.' +
    s.getFullYear() + ' ' + iki(s.getHours()) + ':' + iki(s.getMinutes());
}
// Her basılı sayfanın dip satırı. Ekranda belgenin sonunda görünür; kâğıtta
// sayfanın alt kenar boşluğuna her sayfada basılır (yazdirPencere'nin @page
// kuralı), böylece akışta yer tutmaz ve tek başına bir sayfaya düşemez.
function dipNot() {
  return '<div class="dip">' + esc(_dipMetni()) + '</div>';
}
// Bir metin CSS dizgisi olarak ("..."): ters bölü, tırnak, satır sonu ve açılı
// ayraçlar kaçışlı yazılır (stil öğesinin dışına taşamaz).
function _cssMetin(t) {
  return '"' + String(t == null ? '' : t).replace(/[\\"]/g, '\\$&').replace(/[<>\n\r]/g, (c) => '\\' + c.charCodeAt(0).toString(16) + ' ') + '"';
}

// Belge satırlarının KDV kırılımı: artan oranla oran başına bir öğe; o orandaki
// satırların matrahı ve KDV'si.
function kdvKirilim(satirlar) {
  const oranlar = new Map();
  (satirlar || []).forEach(s => {
    const oran = Number(s.kdv_oran) || 0;
    const k = oranlar.get(oran) || { oran: oran, matrah: 0, kdv: 0 };
    k.matrah += Number(s.tutar) || 0;
    k.kdv += Number(s.kdv_tutar) || 0;
    oranlar.set(oran, k);
  });
  return Array.from(oranlar.values())
    .map(k => ({ oran: k.oran, matrah: paraYuvarla(k.matrah), kdv: paraYuvarla(k.kdv) }))
    .sort((a, b) => a.oran - b.oran);
}

// Bakiye metni, yönüyle: borçluysa "(B)", alacaklıysa "(A)"; ±0,004 içi sıfır.
function bakiyeMetin(b) {
  const v = Number(b) || 0;
  if (Math.abs(v) < 0.005) return tl(0);
  return tl(Math.abs(v)) + (v > 0 ? ' (B)' : ' (A)');
}

const _TEVKIFAT_METIN = (pay, payda) => pay + '/' + payda;

// Bir belgeyi yazdırır: b, GET /api/belge/<id> yanıtındaki bütün belge ya da
// belgenin kimliği. Yazdırma penceresini verir.
async function belgeYazdir(b, secenek) {
  if (typeof b !== 'object' || b === null) b = await apiGet('/belge/' + encodeURIComponent(b));
  const f = S.firma || {};
  const irsaliye = b.tur === 'irsaliye', teklif = b.tur === 'teklif';
  const satirlar = b.satirlar || [];
  // Fiyatsız irsaliye yalnız malı ve miktarını taşır: fiyat kolonları, toplamlar ve yazıyla tutar basılmaz.
  const fiyatli = !irsaliye || satirlar.some(s => Number(s.fiyat));
  let baslik = (b.etiket || '').toLocaleUpperCase('tr-TR');
  if (b.tur === 'fatura' && Number(b.proforma)) baslik = 'PROFORMA ' + baslik;
  const hucre = (k, v) => v ? '<tr><td>' + esc(k) + '</td><td>' + esc(v) + '</td></tr>' : '';
  const zaman = tarihTR(b.tarih) + (b.saat ? ' ' + b.saat : '');
  const ust = '<div class="ust">' + firmaBlok(f) +
    '<div class="belge-baslik"><h1>' + esc(baslik) + '</h1><table>' +
    hucre('Belge No', b.no) + hucre('Tarih', irsaliye ? tarihTR(b.tarih) : zaman) + (irsaliye ? hucre('Sevk Tarihi', zaman) : '') +
    hucre(teklif ? 'Geçerlilik' : 'Vade', b.vade ? tarihTR(b.vade) : '') +
    (b.durum === 'iptal' ? '<tr><td></td><td class="kirmizi">İPTAL EDİLDİ</td></tr>' : '') +
    '</table></div></div>';
  const yer = [b.cari_ilce, b.cari_il].filter(Boolean).join(' / ');
  const cs = (t) => t ? '<div class="satir">' + esc(t) + '</div>' : '';
  const cariBaslik = (b.yon === 'alis' || b.yon === 'alis_iade') ? 'Tedarikçi' : 'Sayın';
  const kutular = '<div class="kutular"><div class="kutu"><h3>' + esc(cariBaslik) + '</h3>' +
    '<div class="unvan">' + esc(b.cari_unvan || '') + '</div>' + cs(b.cari_adres) + cs(yer) +
    cs([b.cari_vd ? 'Vergi Dairesi: ' + b.cari_vd : '', b.cari_vn ? 'Vergi No: ' + b.cari_vn : ''].filter(Boolean).join('   ')) +
    cs([b.cari_tel ? 'Tel: ' + b.cari_tel : '', b.cari_eposta || ''].filter(Boolean).join('  ·  ')) +
    '</div>' + (b.teslim_adresi ? '<div class="kutu"><h3>Teslim Adresi</h3><div class="satir">' + esc(b.teslim_adresi) + '</div></div>' : '') +
    '</div>';
  const iskontoVar = fiyatli && satirlar.some(s => Number(s.iskonto_oran));
  const kodVar = satirlar.some(s => s.stok_kod);
  const kalem = '<table class="kalem"><thead><tr><th class="orta">#</th>' + (kodVar ? '<th>Kod</th>' : '') + '<th>Açıklama</th>' +
    '<th class="sag">Miktar</th>' + (fiyatli ? '<th class="sag">Birim Fiyat</th>' : '') + (iskontoVar ? '<th class="sag">İsk.%</th>' : '') +
    (fiyatli ? '<th class="sag">KDV%</th><th class="sag">Tutar</th>' : '') + '</tr></thead><tbody>' +
    satirlar.map((s, i) => '<tr><td class="orta soluk">' + (i + 1) + '</td>' +
      (kodVar ? '<td class="nowrap">' + esc(s.stok_kod || '') + '</td>' : '') +
      '<td>' + esc(s.aciklama || s.stok_ad || '') + '</td>' +
      '<td class="sag nowrap">' + esc(miktar(s.miktar)) + ' ' + esc(s.birim || '') + '</td>' +
      (fiyatli ? '<td class="sag nowrap">' + esc(para(s.fiyat)) + '</td>' : '') +
      (iskontoVar ? '<td class="sag">' + esc(Number(s.iskonto_oran) ? miktar(s.iskonto_oran) : '') + '</td>' : '') +
      (fiyatli ? '<td class="sag">' + esc(miktar(s.kdv_oran)) + '</td>' +
      '<td class="sag nowrap">' + esc(para(s.tutar)) + '</td>' : '') + '</tr>').join('') +
    '</tbody></table>';
  const t = (k, v, sinif) => '<tr' + (sinif ? ' class="' + sinif + '"' : '') + '><td>' + esc(k) + '</td><td>' + esc(v) + '</td></tr>';
  let toplam = '';
  if (fiyatli) {
    toplam = '<table class="toplam">' + t('Ara Toplam', tl(b.ara_toplam));
    if (Number(b.iskonto_toplam)) toplam += t('İskonto', '− ' + tl(b.iskonto_toplam));
    toplam += t('KDV Matrahı', tl(paraYuvarla(Number(b.genel_toplam) - Number(b.kdv_toplam))), 'ara');
    kdvKirilim(satirlar).forEach(k => { toplam += t('KDV %' + miktar(k.oran) + ' (' + para(k.matrah) + ')', tl(k.kdv)); });
    toplam += t('KDV Toplam', tl(b.kdv_toplam));
    toplam += t('Genel Toplam', tl(b.genel_toplam), 'ara');
    if (Number(b.tevkifat_tutar)) {
      toplam += t('KDV Tevkifatı (' + _TEVKIFAT_METIN(b.tevkifat_pay, b.tevkifat_payda) + ')', '− ' + tl(b.tevkifat_tutar));
    }
    toplam += t(teklif ? 'Teklif Tutarı' : 'Ödenecek Tutar', tl(b.odenecek), 'buyuk') + '</table>';
  }
  const notlar = [b.aciklama, b.tur === 'fatura' ? f.fatura_notu : ''].filter(Boolean);
  const alt = '<div class="alt"><div class="sol">' +
    (fiyatli ? '<div class="yaziyla"><b>Yalnız:</b> ' + esc(yaziyla(b.odenecek)) + '</div>' : '') +
    notlar.map(n => '<div class="not">' + esc(n) + '</div>').join('') +
    (f.iban && b.tur === 'fatura' && (b.yon === 'satis' || b.yon === 'alis_iade') ? '<div class="not">IBAN: ' + esc(f.iban) + '</div>' : '') +
    '</div>' + toplam + '</div>';
  // Teklif bir teslim belgesi değildir: teslim imzaları yalnız fatura, irsaliye ve siparişte.
  const imza = teklif ? '' : '<div class="imzalar"><div class="imza">Teslim Eden</div><div class="imza">Teslim Alan</div></div>';
  const ad = b.etiket + ' ' + (b.no || '');
  const ayar = Object.assign({ devam: b.no ? ad.trim() + ' (devam)' : '' }, secenek || {});
  return yazdirPencere(ad, ust + kutular + kalem + alt + imza + dipNot(), ayar);
}

// Herhangi bir tabloyu yazdırır: kolonlar {ad, baslik, sag, nowrap, bicim} listesi
// (bicim satırdan hücre metnini verir); alt, isteğe bağlı, kolon adından metne dip satırı.
function tabloYazdir(baslik, kolonlar, satirlar, alt, secenek) {
  const f = S.firma || {};
  const govde = '<div class="ust">' + firmaBlok(f) + '</div><h2 class="liste-baslik">' + esc(baslik) + '</h2>' +
    listeTablosu(kolonlar, satirlar, alt) + dipNot();
  return yazdirPencere(baslik, govde, secenek);
}

// Basılı liste tablosu (table.liste): her satırda boş kalan kolon (dip satırında
// da boşsa) basılmaz; sağa dayalı (sayı, tutar) ve nowrap kolonlar tek satırda kalır.
function listeTablosu(kolonlar, satirlar, alt) {
  const metin = (k, r) => { const v = k.bicim ? k.bicim(r) : r[k.ad]; return v == null ? '' : String(v); };
  const dip = (k) => alt && alt[k.ad] != null ? String(alt[k.ad]) : '';
  const kol = kolonlar.filter((k, i) => i === 0 || dip(k) !== '' || satirlar.some(r => metin(k, r).trim() !== ''));
  const sinif = (k) => { const c = [k.sag ? 'sag' : '', k.sag || k.nowrap ? 'nowrap' : ''].filter(Boolean).join(' '); return c ? ' class="' + c + '"' : ''; };
  return '<table class="liste"><thead><tr>' + kol.map(k => '<th' + sinif(k) + '>' + esc(k.baslik) + '</th>').join('') +
    '</tr></thead><tbody>' + satirlar.map(r => '<tr>' + kol.map(k => '<td' + sinif(k) + '>' + esc(metin(k, r)) + '</td>').join('') + '</tr>').join('') +
    '</tbody>' + (alt ? '<tfoot><tr>' + kol.map(k => '<td' + (k.sag ? sinif(k) : '') + '>' + esc(dip(k)) + '</td>').join('') + '</tr></tfoot>' : '') +
    '</table>';
}

// Bir dönemin yazısı; uç tarihler (1900 öncesi, 2999 sonrası) açık uç sayılır.
function _donemMetni(bas, bit) {
  if (bas && bas <= '1900-01-01') bas = '';
  if (bit && bit >= '2999-12-31') bit = '';
  if (!bas && !bit) return 'Tüm zamanlar';
  return (bas ? tarihTR(bas) : '…') + ' – ' + (bit ? tarihTR(bit) : '…');
}

/* ---------- Makbuz ---------- */

const _MAKBUZ_BASLIK = { tahsilat: 'TAHSİLAT MAKBUZU', odeme: 'ÖDEME MAKBUZU', gelir: 'GELİR MAKBUZU', gider: 'GİDER MAKBUZU',
  borc_dekont: 'BORÇ DEKONTU', alacak_dekont: 'ALACAK DEKONTU', virman: 'VİRMAN FİŞİ', acilis: 'AÇILIŞ FİŞİ' };
const MAKBUZ_CSS = `
.makbuz-tutar { font-size: 20pt; font-weight: 800; color: #1e3a5f; text-align: right; margin: 2mm 0 3mm; }
table.makbuz { width: 100%; border-collapse: collapse; font-size: 10.5pt; margin-bottom: 4mm; }
table.makbuz td { padding: 1.8mm 2mm; border-bottom: .6pt solid #e5e7eb; vertical-align: top; }
table.makbuz td:first-child { width: 42mm; color: #6b7280; }
`;

// Bir para hareketinin makbuzu: f, GET /api/finans/<id> yanıtı ya da kimliği.
// Firma bloğu, makbuz no ve tarih, cari, tutar rakamla ve yazıyla, ödeme
// şekli (çekle ise çekin bilgileri), açıklama ve imza kutuları.
async function makbuzYazdir(f, secenek) {
  if (typeof f !== 'object' || f === null) f = await apiGet('/finans/' + encodeURIComponent(f));
  const firma = S.firma || {};
  const baslik = _MAKBUZ_BASLIK[f.tur] || String(f.etiket || 'Makbuz').toLocaleUpperCase('tr-TR');
  const no = f.belge_no || ('M' + String(f.id).padStart(6, '0'));
  const hucre = (k, v) => v ? '<tr><td>' + esc(k) + '</td><td>' + esc(v) + '</td></tr>' : '';
  const ust = '<div class="ust">' + firmaBlok(firma) + '<div class="belge-baslik"><h1>' + esc(baslik) + '</h1><table>' +
    hucre('Makbuz No', no) + hucre('Tarih', tarihTR(f.tarih)) + '</table></div></div>';
  const cek = f.cek_id ? [f.cek_tur === 'senet' ? 'Senet' : 'Çek', f.cek_no ? 'No ' + f.cek_no : '', f.cek_banka || '',
    f.cek_vade ? 'Vade ' + tarihTR(f.cek_vade) : ''].filter(Boolean).join(' · ') : '';
  const hesap = f.hesap_ad ? f.hesap_ad + (f.hedef_ad ? ' → ' + f.hedef_ad : '') : '';
  const tablo = '<table class="makbuz">' +
    hucre(f.tur === 'odeme' ? 'Ödenen' : 'Cari', f.cari_unvan ? f.cari_unvan + (f.cari_kod ? ' (' + f.cari_kod + ')' : '') : '') +
    hucre('İşlem', f.etiket || f.tur) + hucre('Ödeme şekli', f.odeme_sekli) + hucre('Hesap', hesap) + hucre('Çek / senet', cek) +
    hucre('İlgili belge', f.ilgili_belge_no) + hucre('Açıklama', f.aciklama) + '</table>';
  const tutar = '<div class="makbuz-tutar">' + esc(tl(f.tutar)) + '</div>' +
    '<div class="yaziyla"><b>Yalnız:</b> ' + esc(yaziyla(f.tutar)) + '</div>';
  const imza = '<div class="imzalar"><div class="imza">' + (f.tur === 'odeme' ? 'Ödeyen' : 'Teslim Alan') + '<br>' + esc(firma.unvan || '') + '</div>' +
    '<div class="imza">' + (f.tur === 'odeme' ? 'Teslim Alan' : 'Ödeyen') + (f.cari_unvan ? '<br>' + esc(f.cari_unvan) : '') + '</div></div>';
  const dip = f.olusturan ? '<div class="not soluk">Düzenleyen: ' + esc(f.olusturan) + '</div>' : '';
  return yazdirPencere(baslik + ' ' + no, ust + tablo + tutar + dip + imza + dipNot(), Object.assign({ css: MAKBUZ_CSS }, secenek || {}));
}

/* ---------- Satış fişi (80 mm) ---------- */

const FIS_CSS = `
@page { size: 80mm 200mm; margin: 3mm; @bottom-right { content: none; } }
body.fis { background: #e5e7eb; font-size: 9pt; }
body.fis .sayfa { width: 80mm; min-height: 0; padding: 4mm 3mm; margin: 6mm auto; font-family: "DejaVu Sans Mono", Consolas, "Courier New", monospace; }
@media print { html, body.fis { background: #fff; } body.fis .sayfa { width: auto; padding: 0; margin: 0; background: #fff; } }
.fis-firma { text-align: center; margin-bottom: 2mm; }
.fis-firma .unvan { font-weight: 700; font-size: 11pt; }
.fis-firma .satir { font-size: 8pt; }
.fis-cizgi { border-top: 1px dashed #111; margin: 2mm 0; }
.fis-bilgi { display: flex; justify-content: space-between; font-size: 8.5pt; }
table.fis-satir { width: 100%; border-collapse: collapse; font-size: 8.5pt; }
table.fis-satir td { padding: .6mm 0; vertical-align: top; }
table.fis-satir td.sag { white-space: nowrap; padding-left: 2mm; }
table.fis-satir .fis-ad { font-weight: 600; }
.fis-top { display: flex; justify-content: space-between; font-size: 9pt; }
.fis-genel { font-size: 13pt; font-weight: 800; }
.fis-dip { text-align: center; font-size: 8pt; margin-top: 3mm; }
`;

// Rulo kâğıdın sayfası fişin boyu kadar: tarayıcı "auto" yüksekliği tanımadığından
// içerik ölçülür (96 nokta/inç) ve sayfa kuralı o boyla yeniden yazılır.
function _fisBoyu(w, d) {
  const sayfa = d.querySelector('.sayfa');
  const mm = Math.ceil(sayfa.scrollHeight * 25.4 / 96) + 8;
  const st = d.createElement('style');
  st.textContent = '@page { size: 80mm ' + Math.max(60, mm) + 'mm; }';
  d.head.appendChild(st);
}

// Hızlı satışın fişi, 80 mm rulo yazıcı için: b, satış faturasının tamamı
// (GET /api/belge/<id>); o: {odeme ('Nakit', 'Kredi Kartı', 'Veresiye'),
// alinan (nakitte müşterinin verdiği), otomatik}.
function fisYazdir(b, o) {
  o = o || {};
  const f = S.firma || {};
  const satir = (t) => t ? '<div class="satir">' + esc(t) + '</div>' : '';
  const firma = '<div class="fis-firma"><div class="unvan">' + esc(f.unvan || '') + '</div>' + satir(f.adres) +
    satir([f.ilce, f.il].filter(Boolean).join(' / ')) + satir(f.tel ? 'Tel: ' + f.tel : '') +
    satir([f.vergi_dairesi ? 'V.D.: ' + f.vergi_dairesi : '', f.vergi_no ? 'V.No: ' + f.vergi_no : ''].filter(Boolean).join(' ')) + '</div>';
  const bilgi = '<div class="fis-bilgi"><span>' + esc(tarihTR(b.tarih)) + (b.saat ? ' ' + esc(b.saat) : '') + '</span><span>' + esc(b.no || '') + '</span></div>' +
    (b.cari_unvan && b.cari_kod !== 'PERAKENDE' ? '<div class="fis-bilgi"><span>Müşteri: ' + esc(b.cari_unvan) + '</span></div>' : '');
  const kalem = '<table class="fis-satir"><tbody>' + (b.satirlar || []).map((s) => {
    const adet = Number(s.miktar) === 1 ? '' : '<tr><td class="soluk">&nbsp;&nbsp;' + esc(miktar(s.miktar)) + ' ' + esc(s.birim || '') + ' × ' + esc(para(s.fiyat)) + '</td><td></td></tr>';
    const brut = paraYuvarla(Number(s.tutar) + Number(s.kdv_tutar));
    return '<tr><td class="fis-ad">' + esc(s.aciklama || s.stok_ad || '') + '</td><td class="sag">' + esc(para(brut)) + '</td></tr>' + adet;
  }).join('') + '</tbody></table>';
  const top = (k, v, sinif) => '<div class="fis-top' + (sinif ? ' ' + sinif : '') + '"><span>' + esc(k) + '</span><span>' + esc(v) + '</span></div>';
  let toplam = kdvKirilim(b.satirlar).map((k) => top('KDV %' + miktar(k.oran), para(k.kdv))).join('') +
    top('TOPLAM KDV', para(b.kdv_toplam)) + top('TOPLAM', tl(b.odenecek), 'fis-genel');
  if (o.odeme) toplam += top('Ödeme', o.odeme);
  const alinan = Number(o.alinan) || 0;
  if (alinan > 0 && alinan >= Number(b.odenecek)) toplam += top('Alınan', tl(alinan)) + top('Para üstü', tl(paraYuvarla(alinan - Number(b.odenecek))));
  const dip = '<div class="fis-dip">' + 'Bizi tercih ettiğiniz için teşekkür ederiz.' + '<br>Bu bir bilgi fişidir.</div>';
  return yazdirPencere('Satış fişi ' + (b.no || ''), firma + '<div class="fis-cizgi"></div>' + bilgi + '<div class="fis-cizgi"></div>' + kalem +
    '<div class="fis-cizgi"></div>' + toplam + dip, { css: FIS_CSS, sinif: 'fis', dip: false, otomatik: o.otomatik !== false, hazir: _fisBoyu });
}

/* ---------- Etiket sayfası ---------- */

const ETIKET_CSS = `
@page { size: A4; margin: 0; @bottom-right { content: none; } }
body.etiketler .sayfa { width: 210mm; min-height: 0; padding: 0; background: transparent; box-shadow: none; }
.etiket-yaprak { display: grid; grid-template-columns: repeat(var(--sutun), var(--en)); grid-auto-rows: var(--yuk);
  padding: var(--ust) var(--sol) 0; break-after: page; background: #fff; }
.etiket-yaprak:last-child { break-after: auto; }
.etiket { width: var(--en); height: var(--yuk); border: .4pt dashed #cbd5e1; padding: 1.5mm 3mm; display: flex; flex-direction: column;
  justify-content: space-between; overflow: hidden; break-inside: avoid; }
.etiket .e-firma { flex: none; font-size: 6.5pt; color: #6b7280; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.etiket .e-ad { flex: none; font-size: 9pt; font-weight: 700; line-height: 1.15; overflow: hidden; overflow-wrap: anywhere;
  display: -webkit-box; -webkit-box-orient: vertical; -webkit-line-clamp: 2; }
.etiket .e-alt { flex: none; display: flex; align-items: flex-end; justify-content: space-between; gap: 2mm; min-width: 0; }
.etiket .e-fiyat { font-size: 14pt; font-weight: 800; white-space: nowrap; }
.etiket .e-kod { font-size: 7pt; color: #374151; font-family: monospace; white-space: nowrap; }
.etiket svg.barkod { height: var(--barkod); width: auto; max-width: 36mm; min-width: 0; display: block; }
@media screen { body.etiketler .sayfa { margin: 8mm auto; } .etiket-yaprak { box-shadow: 0 2px 12px rgba(0,0,0,.18); min-height: 297mm; }
  .etiket-yaprak + .etiket-yaprak { margin-top: 8mm; } }
@media print { .etiket { border-color: transparent; } }
`;

// Etiket sayfası (A4, varsayılan 3 sütun × 8 satır, 70 × 37 mm): ogeler
// [{stok, adet}]; her etikette ürün adı, satış fiyatı ve barkod (geçerli EAN
// ise çizgileriyle, değilse kod olarak). o: {sutun, yukseklik (mm), satir
// (yaprağın satır sayısı; verilmezse A4'e sığan kadar), fiyatYok, otomatik}.
// Yaprak kenardan kenara A4 genişliğindedir: etiketin eni 210 / sütun mm, satırlar
// dikeyde ortalanır (üst ve alt boşluk eşit); her yaprak kendi sayfasına basılır.
function etiketYazdir(ogeler, o) {
  o = o || {};
  const f = S.firma || {};
  const sutun = Math.max(1, Math.min(6, Math.trunc(Number(o.sutun) || 3)));
  const yuk = Math.max(15, Math.min(100, Number(o.yukseklik) || 37));
  const sigan = Math.max(1, Math.floor((297 + 1e-6) / yuk));
  const satir = Math.max(1, Math.min(sigan, Math.trunc(Number(o.satir) || sigan)));
  const ust = Math.max(0, (297 - satir * yuk) / 2);
  const tekler = [];
  (ogeler || []).forEach((x) => {
    const s = x.stok || {};
    const svg = s.barkod ? barkodSvg(s.barkod, { modul: 2, yukseklik: 44 }) : '';
    const tek = '<div class="etiket"><div class="e-firma">' + esc(f.unvan || '') + '</div>' +
      '<div class="e-ad" title="' + esc(s.ad || '') + '">' + esc(s.ad || '') + '</div><div class="e-alt"><div>' +
      (o.fiyatYok ? '' : '<div class="e-fiyat">' + esc(tl(s.satis_fiyat)) + '</div>') +
      '<div class="e-kod">' + esc(svg ? (s.kod || '') : (s.barkod || s.kod || '')) + '</div></div>' + svg + '</div></div>';
    for (let i = 0; i < Math.max(0, Math.min(500, Math.trunc(Number(x.adet) || 0))); i++) tekler.push(tek);
  });
  const yaprak = sutun * satir;
  let h = '';
  for (let i = 0; i < tekler.length || i === 0; i += yaprak) h += '<div class="etiket-yaprak">' + tekler.slice(i, i + yaprak).join('') + '</div>';
  const mm = (x) => (Math.round(x * 1000) / 1000) + 'mm';
  const css = ETIKET_CSS + 'body.etiketler { --sutun: ' + sutun + '; --en: ' + mm(210 / sutun) + '; --yuk: ' + mm(yuk) + '; --ust: ' + mm(ust) +
    '; --sol: 0mm; --barkod: ' + mm(Math.max(6, Math.min(15, yuk - 16))) + '; }';
  return yazdirPencere('Etiketler', h, { css: css, sinif: 'etiketler', dip: false, otomatik: o.otomatik !== false });
}

// Ekstre yazıcıları: cari ve kasa/banka ekstresi.
// Cari hesap ekstresi: v, GET /api/rapor/cari_ekstre yanıtı.
function cariEkstreYazdir(v, secenek) {
  var f = S.firma || {};
  var c = v.cari || {};
  var yer = [c.ilce, c.il].filter(Boolean).join(' / ');
  var cs = function (t) { return t ? '<div class="satir">' + esc(t) + '</div>' : ''; };
  var ust = '<div class="ust">' + firmaBlok(f) + '<div class="belge-baslik"><h1>CARİ HESAP EKSTRESİ</h1><table>' +
    '<tr><td>Dönem</td><td>' + esc(_donemMetni(v.bas, v.bit)) + '</td></tr>' +
    '<tr><td>Cari Kodu</td><td>' + esc(c.kod || '') + '</td></tr></table></div></div>';
  var kutu = '<div class="kutular"><div class="kutu"><h3>Sayın</h3><div class="unvan">' + esc(c.unvan || '') + '</div>' + cs(c.adres) + cs(yer) +
    cs([c.vergi_dairesi ? 'Vergi Dairesi: ' + c.vergi_dairesi : '', c.vergi_no ? 'Vergi No: ' + c.vergi_no : ''].filter(Boolean).join('   ')) +
    cs([c.tel ? 'Tel: ' + c.tel : '', c.eposta || ''].filter(Boolean).join('  ·  ')) + '</div>' +
    '<div class="kutu"><h3>Özet</h3><table class="toplam" style="width:100%">' +
    '<tr><td>Devir</td><td>' + esc(bakiyeMetin(v.devir)) + '</td></tr><tr><td>Dönem borç</td><td>' + esc(tl(v.toplam_borc)) + '</td></tr>' +
    '<tr><td>Dönem alacak</td><td>' + esc(tl(v.toplam_alacak)) + '</td></tr><tr class="ara"><td><b>Bakiye</b></td><td><b>' + esc(bakiyeMetin(v.bakiye)) + '</b></td></tr></table></div></div>';
  var bos = function (x) { return Number(x) ? para(x) : ''; };
  var l = v.satirlar || [];
  // Hiçbir satırında vade olmayan dönemde Vade kolonu basılmaz; yeri açıklamanındır.
  var vadeli = l.some(function (r) { return !!r.vade; });
  var vade = function (r) { return vadeli ? '<td class="nowrap">' + esc(r && r.vade ? tarihTR(r.vade) : '') + '</td>' : ''; };
  var satir = '<tr><td class="nowrap">' + esc(tarihTR(v.bas)) + '</td><td></td><td class="kalin">Devir</td><td></td>' + vade(null) + '<td></td><td></td><td class="sag nowrap">' + esc(bakiyeMetin(v.devir)) + '</td></tr>' +
    l.map(function (r) {
      return '<tr><td class="nowrap">' + esc(tarihTR(r.tarih)) + '</td><td class="nowrap">' + esc(r.belge_no || '') + '</td><td class="islem">' + esc(r.islem || '') + '</td>' +
        '<td>' + esc(r.aciklama || '') + '</td>' + vade(r) +
        '<td class="sag nowrap">' + esc(bos(r.borc)) + '</td><td class="sag nowrap">' + esc(bos(r.alacak)) + '</td><td class="sag nowrap">' + esc(bakiyeMetin(r.bakiye)) + '</td></tr>';
    }).join('');
  var tablo_ = '<table class="kalem ekstre"><thead><tr><th>Tarih</th><th>Belge No</th><th>İşlem</th><th>Açıklama</th>' + (vadeli ? '<th>Vade</th>' : '') + '<th class="sag">Borç</th><th class="sag">Alacak</th><th class="sag">Bakiye</th></tr></thead>' +
    '<tbody>' + satir + '</tbody><tfoot><tr><td colspan="' + (vadeli ? 5 : 4) + '">Dönem toplamı (' + esc(l.length) + ' hareket)</td><td class="sag nowrap">' + esc(para(v.toplam_borc)) + '</td>' +
    '<td class="sag nowrap">' + esc(para(v.toplam_alacak)) + '</td><td class="sag nowrap">' + esc(bakiyeMetin(v.bakiye)) + '</td></tr></tfoot></table>';
  var not = '<div class="alt"><div class="sol"><div class="not">' + esc(tarihTR(v.bit) + ' tarihi itibarıyla bakiyeniz ' + bakiyeMetin(v.bakiye) + ' olarak görünmektedir. ' +
    'Mutabık değilseniz lütfen bizimle iletişime geçin.') + '</div></div></div>';
  var imza = '<div class="imzalar"><div class="imza">' + esc(f.unvan || 'Firma') + '</div><div class="imza">' + esc(c.unvan || 'Cari') + '</div></div>';
  return yazdirPencere('Cari Hesap Ekstresi ' + (c.unvan || ''), ust + kutu + tablo_ + not + imza + dipNot(), secenek);
}

// Kasa ya da banka ekstresi: v, GET /api/rapor/hesap_ekstre yanıtı.
function hesapEkstreYazdir(v, secenek) {
  var f = S.firma || {};
  var h = v.hesap || {};
  var banka = v.hesap_tur === 'banka';
  var ust = '<div class="ust">' + firmaBlok(f) + '<div class="belge-baslik"><h1>' + (banka ? 'BANKA HESAP EKSTRESİ' : 'KASA EKSTRESİ') + '</h1><table>' +
    '<tr><td>Dönem</td><td>' + esc(_donemMetni(v.bas, v.bit)) + '</td></tr>' +
    '<tr><td>' + (banka ? 'Hesap' : 'Kasa') + '</td><td>' + esc(h.ad || '') + '</td></tr>' +
    (h.iban ? '<tr><td>IBAN</td><td>' + esc(h.iban) + '</td></tr>' : '') + '</table></div></div>';
  var bos = function (x) { return Number(x) ? para(x) : ''; };
  var satir = '<tr><td class="nowrap">' + esc(tarihTR(v.bas)) + '</td><td class="kalin">Devir</td><td></td><td></td><td></td><td></td><td></td><td class="sag nowrap">' + esc(para(v.devir)) + '</td></tr>' +
    (v.satirlar || []).map(function (r) {
      return '<tr><td class="nowrap">' + esc(tarihTR(r.tarih)) + '</td><td>' + esc(r.islem || '') + '</td><td class="nowrap">' + esc(r.belge_no || '') + '</td>' +
        '<td>' + esc(r.cari_unvan || '') + '</td><td>' + esc(r.aciklama || '') + '</td>' +
        '<td class="sag nowrap">' + esc(bos(r.giris)) + '</td><td class="sag nowrap">' + esc(bos(r.cikis)) + '</td><td class="sag nowrap' + (Number(r.bakiye) < 0 ? ' kirmizi' : '') + '">' + esc(para(r.bakiye)) + '</td></tr>';
    }).join('');
  var t = '<table class="kalem ekstre"><thead><tr><th>Tarih</th><th>İşlem</th><th>Belge No</th><th>Cari</th><th>Açıklama</th><th class="sag">Giriş</th><th class="sag">Çıkış</th><th class="sag">Bakiye</th></tr></thead>' +
    '<tbody>' + satir + '</tbody><tfoot><tr><td colspan="5">Dönem toplamı (' + esc((v.satirlar || []).length) + ' hareket)</td><td class="sag nowrap">' + esc(para(v.toplam_giris)) + '</td>' +
    '<td class="sag nowrap">' + esc(para(v.toplam_cikis)) + '</td><td class="sag nowrap">' + esc(para(v.bakiye)) + '</td></tr></tfoot></table>';
  var ozet = '<div class="alt"><div class="sol"></div><table class="toplam"><tr><td>Devir</td><td>' + esc(tl(v.devir)) + '</td></tr>' +
    '<tr><td>Giriş</td><td>' + esc(tl(v.toplam_giris)) + '</td></tr><tr><td>Çıkış</td><td>' + esc(tl(v.toplam_cikis)) + '</td></tr>' +
    '<tr class="buyuk"><td>Dönem sonu bakiye</td><td>' + esc(tl(v.bakiye)) + '</td></tr></table></div>';
  return yazdirPencere((banka ? 'Banka Ekstresi ' : 'Kasa Ekstresi ') + (h.ad || ''), ust + t + ozet + dipNot(), secenek);
}

/* ---------- Kart sayfalarındaki ekstre ---------- */
