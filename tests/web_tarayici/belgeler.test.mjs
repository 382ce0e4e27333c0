// Belgeler: formdan cari ve iki stok, düzenleyicide iskontolu, KDV dahil ve
// tevkifatlı satış faturaları (canlı toplamlar sunucunun sakladığıyla
// kuruşu kuruşuna aynı), carinin bakiyesi, tekliften sipariş ve faturaya
// dönüşüm, A4 yazdırma görünümü ve yazıyla tutar, silmenin yalnızca
// yöneticiye açık olması; gerçek program ve başsız chromium ile.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { senaryo, esit, dogru, TUS } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, genislikAyarla, kirpilanlar, yerTutucuSigiyor, yazdirmaPenceresi } from './ortak.mjs';

const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const sonModal = '.modal-arka:last-child';
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
const TL = (v) => new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(v) + ' ₺';
// Düzenleyicinin gösterdiği Türkçe yazımlı sayı ("1.234,50") -> sayı.
const okuTR = (m) => Number(String(m).replace('₺', '').trim().replace(/\./g, '').replace(',', '.'));
const odakMetni = 'return document.activeElement ? document.activeElement.textContent : ""';
const SATIR_HUCRELERI = '.b-satirlar input, .b-satirlar select, .b-satirlar td.s-tutar, .b-satirlar td.s-kod, table.satir th';
const TOPLAMLAR = ['ara_toplam', 'iskonto_toplam', 'kdv_toplam', 'genel_toplam', 'tevkifat_tutar', 'odenecek'];

// Düzenleyicinin gösterdiği altı toplam (sayı olarak).
async function gosterilen(t) {
  return t.js(`const o = {}; for (const k of ${JSON.stringify(TOPLAMLAR)}) {
    const e = document.querySelector('.b-toplam [data-t="' + k + '"]');
    o[k] = e ? Number(e.textContent.replace('−', '').replace('₺', '').trim().replace(/\\./g, '').replace(',', '.')) : null; } return o;`);
}
// Bir satır hücresine yazar (satır sırası 0'dan).
async function hucre(t, i, k, deger) { await t.yaz(`.b-satirlar tr[data-i="${i}"] [data-k="${k}"]`, deger); }
// Otomatik tamamlama listesinden metni içeren öğeyi seçer.
async function listedenSec(t, metin) {
  await t.kosul(`return [...document.querySelectorAll('.ac-liste:not([hidden]) .ac-oge')].some(e => e.textContent.includes(${JSON.stringify(metin)}))`, 'öneri: ' + metin);
  await t.js(`[...document.querySelectorAll('.ac-liste:not([hidden]) .ac-oge')].find(e => e.textContent.includes(${JSON.stringify(metin)})).dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))`);
}
async function cariSec(t, ara, unvan) {
  await t.yaz('.b-cari .cs-ara', ara);
  await listedenSec(t, unvan);
  await t.kosul(`return document.querySelector('.b-cari .cs-ara').value === ${JSON.stringify(unvan)}`, 'cari seçildi');
}
// Kaydeder ve kaydedilen belgenin sayfası açılınca sunucudaki belgeyi verir.
async function kaydetVeOku(t, tusla) {
  const once = await t.js('return location.hash');
  if (tusla) {
    await t.js('document.querySelector(".b-aciklama").focus()');
    await t.istek('POST', t.oturumYolu + '/actions', { actions: [{ type: 'key', id: 'k', actions: [
      { type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 's' }, { type: 'keyUp', value: 's' }, { type: 'keyUp', value: '\uE009' }] }] });
  } else await t.tikla('.b-dugmeler .b-kaydet');
  await t.kosul(`return /^#\\/belge\\/\\d+$/.test(location.hash) && (${JSON.stringify(once)} !== location.hash || !document.querySelector('.b-baslik').textContent.includes('•')) && !!document.querySelector('.b-toplam [data-t]')`, 'kaydedilen belge açıldı');
  const id = Number(await t.js('return location.hash.split("/")[2]'));
  return apiCagir(t, '/belge/' + id);
}
function toplamlarEsit(gercek, beklenen, ad) {
  for (const k of TOPLAMLAR) esit(gercek[k], beklenen[k], `${ad}: ${k}`);
}

await senaryo('belgeler', {}, async ({ program, t, adim }) => {
  adim('kurulum ve firma bilgileri (logo ile)');
  await kurulumYap(t, program, { unvan: 'Güneş Kırtasiye Ltd. Şti.', ad: 'Ahmet Şahin', kadi: 'ahmet', sifre: 'gizli123' });
  const logo = 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40"><rect width="120" height="40" rx="8" fill="#f97316"/><text x="60" y="26" font-size="16" text-anchor="middle" fill="#fff" font-family="Arial">GÜNEŞ</text></svg>').toString('base64');
  const f = await apiCagir(t, '/firmalar/1', 'PUT', { adres: 'Atatürk Cad. No: 12', il: 'Ankara', ilce: 'Çankaya', tel: '0312 444 55 66',
    vergi_dairesi: 'Çankaya', vergi_no: '1112223334', iban: 'TR12 0001 0002 0003 0004 0005 06', fatura_notu: 'Ödemelerinizi IBAN numaramıza yapabilirsiniz.', logo });
  esit(f.il, 'Ankara', 'firma güncellendi');
  await t.yenile();
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'uygulama yeniden açıldı');

  adim('cari ve iki stok formdan');
  await t.git(program.adres + '#/cariler');
  await t.tikla('#icerik .k-ekle');
  await t.kosul('return !!document.querySelector(".modal #f_unvan")', 'cari formu');
  await t.yaz('.modal #f_unvan', 'Yıldız Market A.Ş.');
  await t.yaz('.modal #f_adres', 'İnönü Bulvarı 5');
  await t.yaz('.modal #f_il', 'İzmir');
  await t.yaz('.modal #f_vergi_dairesi', 'Konak');
  await t.yaz('.modal #f_vergi_no', '5556667778');
  await t.yaz('.modal #f_vade_gun', '30');
  await t.tikla(sonModal + ' .modal-ayak .ana-btn');
  await t.kosul('return /^#\\/cari\\/\\d+$/.test(location.hash)', 'cari sayfası');
  const cariId = Number(await t.js('return location.hash.split("/")[2]'));
  for (const [ad, barkod, fiyat, kdv] of [['Defter A4 Kareli', '8690000000012', '19,99', '20'], ['Tükenmez Kalem Mavi', '', '7,35', '10']]) {
    await t.git(program.adres + '#/stoklar');
    await t.tikla('#icerik .k-ekle');
    await t.kosul('return !!document.querySelector(".modal #f_ad")', 'stok formu');
    await t.yaz('.modal #f_ad', ad);
    if (barkod) await t.yaz('.modal #f_barkod', barkod);
    await t.yaz('.modal #f_satis_fiyat', fiyat);
    await t.js(`const s=document.querySelector(".modal #f_kdv"); s.value=${JSON.stringify(kdv)};`);
    await t.tikla(sonModal + ' .modal-ayak .ana-btn');
    await t.kosul('return /^#\\/stok\\/\\d+$/.test(location.hash)', 'stok sayfası');
  }

  adim('F2 ile yeni satış faturası, cari seçimi ve numara ön izlemesi');
  await t.tus(TUS.F2);
  await t.kosul('return location.hash === "#/belge/fatura/satis/yeni" && !!document.querySelector(".b-cari .cs-ara")', 'fatura düzenleyicisi');
  await t.kosul('return /^SF\\d{10} \\(otomatik\\)$/.test(document.querySelector(".b-no").placeholder)', 'numara ön izlemesi');
  await genislikAyarla(t, 1366, 768);
  for (const secici of ['.b-no', '.b-hizli']) dogru(await yerTutucuSigiyor(t, secici), `1366 pikselde ${secici} yer tutucusu kesilmemeli`);
  await cariSec(t, 'yıldız', 'Yıldız Market A.Ş.');
  await t.kosul('return document.querySelector(".b-vade").value !== ""', 'carinin vadesi doldu');

  adim('barkod okutma satır ekler, ikinci okutma miktarı artırır');
  await t.yaz('.b-hizli', '8690000000012');
  await t.tus(TUS.Enter);
  await t.kosul('return document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="aciklama"]\').value === "Defter A4 Kareli"', 'barkodla satır');
  esit(await t.js('return document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="fiyat"]\').value'), '19,99', 'stoğun satış fiyatı');
  await t.yaz('.b-hizli', '8690000000012');
  await t.tus(TUS.Enter);
  await t.kosul('return document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="miktar"]\').value === "2"', 'aynı barkod miktarı 2 yaptı');
  esit(await t.js('return document.querySelectorAll(".b-satirlar tr").length'), 2, 'bir dolu satır ve bir boş satır');

  adim('iskontolu iki satır: canlı toplamlar');
  await hucre(t, 0, 'miktar', '3');
  await hucre(t, 0, 'iskonto_oran', '10');
  await t.yaz('.b-satirlar tr[data-i="1"] [data-k="aciklama"]', 'tükenmez');
  await listedenSec(t, 'Tükenmez Kalem Mavi');
  await t.kosul('return document.querySelector(\'.b-satirlar tr[data-i="1"] [data-k="fiyat"]\').value === "7,35"', 'ikinci satır stoktan');
  await hucre(t, 1, 'miktar', '2,5');
  const beklenen1 = { ara_toplam: 78.35, iskonto_toplam: 6, kdv_toplam: 12.63, genel_toplam: 84.98, tevkifat_tutar: 0, odenecek: 84.98 };
  await t.kosul('return document.querySelector(\'.b-toplam [data-t="genel_toplam"]\').textContent === "84,98 ₺"', 'canlı genel toplam');
  toplamlarEsit(await gosterilen(t), beklenen1, 'canlı toplamlar');
  esit(await t.js('return [...document.querySelectorAll(".b-satirlar .s-tutar")].map(e => e.textContent).join("|")'), '53,97|18,38|', 'satır tutarları');
  await t.ekran('40-fatura-duzenleyici');

  adim('Ctrl+S kaydeder; sunucunun sakladığı toplamlar aynı');
  const b1 = await kaydetVeOku(t, true);
  toplamlarEsit(b1, beklenen1, 'sunucudaki fatura');
  toplamlarEsit(await gosterilen(t), beklenen1, 'kayıttan sonra gösterilen');
  await t.kosul(bildirimVar(b1.no + ' kaydedildi'), 'kaydedildi bildirimi');
  esit(b1.satirlar.length, 2, 'iki satır');
  esit(JSON.stringify(b1.satirlar.map((s) => [s.stok_ad, s.miktar, s.fiyat, s.iskonto_oran, s.kdv_oran, s.tutar, s.kdv_tutar])),
    JSON.stringify([['Defter A4 Kareli', 3, 19.99, 10, 20, 53.97, 10.79], ['Tükenmez Kalem Mavi', 2.5, 7.35, 0, 10, 18.38, 1.84]]), 'satırlar');

  adim('carinin bakiyesi');
  await t.git(program.adres + '#/cari/' + cariId);
  await t.kosul('return document.querySelector(".c-bakiye") && document.querySelector(".c-bakiye").textContent === "84,98 ₺ B"', 'cari bakiyesi 84,98 borçlu');
  await t.kosul('return document.querySelectorAll(".c-belgeler tbody tr").length === 1', 'carinin belgesi');

  adim('KDV dahil fiyatlar ve 5/10 tevkifat');
  await t.git(program.adres + '#/belge/fatura/satis/yeni?cari=' + cariId);
  await t.kosul('return document.querySelector(".b-cari .cs-ara") && document.querySelector(".b-cari .cs-ara").value === "Yıldız Market A.Ş."', 'cari adresten geldi');
  await t.js('const s=document.querySelector(".b-kdvdahil"); s.value="1"; s.dispatchEvent(new Event("change"));');
  await hucre(t, 0, 'aciklama', 'Danışmanlık hizmeti');
  await hucre(t, 0, 'fiyat', '100');
  await hucre(t, 1, 'aciklama', 'Bakım');
  await hucre(t, 1, 'miktar', '3');
  await hucre(t, 1, 'fiyat', '9,99');
  await hucre(t, 1, 'iskonto_oran', '5');
  await t.js('const s=document.querySelector(\'.b-satirlar tr[data-i="1"] [data-k="kdv_oran"]\'); s.value="10"; s.dispatchEvent(new Event("change", { bubbles: true }));');
  await t.js('const s=document.querySelector(".b-tev"); s.value="5/10"; s.dispatchEvent(new Event("change"));');
  const beklenen2 = { ara_toplam: 110.58, iskonto_toplam: 1.36, kdv_toplam: 19.26, genel_toplam: 128.47, tevkifat_tutar: 9.63, odenecek: 118.84 };
  await t.kosul('return document.querySelector(\'.b-toplam [data-t="odenecek"]\').textContent === "118,84 ₺"', 'canlı ödenecek');
  toplamlarEsit(await gosterilen(t), beklenen2, 'canlı toplamlar (KDV dahil, tevkifat)');
  await t.ekran('41-fatura-kdv-dahil-tevkifat');
  const b2 = await kaydetVeOku(t, false);
  toplamlarEsit(b2, beklenen2, 'sunucudaki KDV dahil fatura');
  esit(b2.kdv_dahil, 1, 'KDV dahil saklandı');
  esit(`${b2.tevkifat_pay}/${b2.tevkifat_payda}`, '5/10', 'tevkifat saklandı');
  toplamlarEsit(await gosterilen(t), beklenen2, 'kayıttan sonra gösterilen (KDV dahil)');
  esit((await apiCagir(t, '/k/cari/' + cariId)).bakiye, 203.82, 'iki faturadan sonra bakiye');

  adim('geçersiz satır kaydedilmez, ileti satır numarasıyla');
  await hucre(t, 1, 'miktar', '0');
  await t.kosul('return /2\\. satırda miktar sıfırdan büyük olmalı/.test(document.querySelector(".b-toplam").textContent)', 'canlı satır hatası');
  await t.tikla('.b-dugmeler .b-kaydet');
  await t.kosul(bildirimVar('2. satırda miktar sıfırdan büyük olmalı'), 'kayıt hatası bildirimi');
  await hucre(t, 1, 'miktar', '3');
  await t.tikla('.b-dugmeler .b-kaydet');
  await t.kosul(`return !document.querySelector('.b-baslik').textContent.includes('•')`, 'düzeltilen belge kaydedildi');

  adim('kaydedilmemiş değişiklikle sayfadan çıkarken sorar');
  await t.yaz('.b-aciklama', 'Teslimat cuma günü');
  await t.git(program.adres + '#/cariler');
  await t.kosul('return /Kaydetmeden çıkılsın mı/.test((document.querySelector(".modal .onay-metin") || {}).textContent)', 'çıkış sorusu');
  await t.odakBekle(odakMetni, 'Düzenlemeye dön', 'çıkış sorusunda odak düzenlemeye dönmede');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'Enter soruyu kapattı');
  esit(await t.js('return /^#\\/belge\\/\\d+$/.test(location.hash) && document.querySelector(".b-aciklama").value'), 'Teslimat cuma günü', 'düzenleyicide kalındı, yazılan duruyor');
  await t.git(program.adres + '#/cariler');
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'çıkış sorusu yine');
  await t.tikla(sonModal + ' .modal-ayak .tehlike');
  await t.kosul('return location.hash === "#/cariler" && !!document.querySelector("#icerik table.t")', 'kaydetmeden çıkıldı');

  adim('teklif → sipariş → fatura');
  await t.git(program.adres + '#/belge/teklif/satis/yeni?cari=' + cariId);
  await t.kosul('return document.querySelector(".b-cari .cs-ara") && document.querySelector(".b-cari .cs-ara").value === "Yıldız Market A.Ş."', 'teklif düzenleyicisi');
  await hucre(t, 0, 'aciklama', 'Raf montajı');
  await hucre(t, 0, 'fiyat', '1.250,00');
  const teklif = await kaydetVeOku(t, false);
  esit(teklif.tur, 'teklif', 'teklif kaydedildi');
  esit(teklif.genel_toplam, 1500, 'teklif toplamı');
  await t.kosul('return [...document.querySelectorAll(".b-donustur")].map(b => b.textContent).join("|") === "→ Satış Siparişi|→ Satış Faturası"', 'tekliften izin verilen dönüşümler');
  await t.js('document.querySelector(".b-donustur").click()');
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'dönüşüm onayı');
  await t.tikla(sonModal + ' .modal-ayak .ana-btn');
  await t.kosul(`return /^#\\/belge\\/\\d+$/.test(location.hash) && location.hash !== '#/belge/${teklif.id}' && document.querySelector('.b-etiket') && document.querySelector('.b-etiket').textContent === 'Satış Siparişi'`, 'sipariş açıldı');
  await t.kosul(`return document.querySelector('.b-baglar').textContent.includes('Kaynak belge: ${teklif.no}')`, 'siparişte kaynak bağlantısı');
  const siparisId = Number(await t.js('return location.hash.split("/")[2]'));
  await t.js('[...document.querySelectorAll(".b-donustur")].find(b => b.textContent === "→ Satış Faturası").click()');
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'ikinci dönüşüm onayı');
  await t.tikla(sonModal + ' .modal-ayak .ana-btn');
  await t.kosul(`return document.querySelector('.b-etiket') && document.querySelector('.b-etiket').textContent === 'Satış Faturası' && location.hash !== '#/belge/${siparisId}'`, 'fatura açıldı');
  const fatura3 = await apiCagir(t, '/belge/' + Number(await t.js('return location.hash.split("/")[2]')));
  esit(fatura3.kaynak.id, siparisId, 'faturanın kaynağı sipariş');
  esit(fatura3.genel_toplam, 1500, 'dönüşen faturanın toplamı');
  await t.git(program.adres + '#/belge/' + teklif.id);
  await t.kosul(`return document.querySelector('.b-durum-rozet') && document.querySelector('.b-durum-rozet').textContent.includes('Kapalı') && document.querySelector('.b-baglar').textContent.includes('Bu belgeden oluşturulanlar')`, 'teklif kapandı ve çocukları gösteriyor');
  await t.ekran('42-teklif-donusmus');

  adim('cari sayfası: türleri karışık belge listesinde tek anlamlı toplam, iadeler düşülmüş faturalar');
  const iade = await apiCagir(t, '/belge', 'POST', { tur: 'fatura', yon: 'satis_iade', cari_id: cariId, tarih: b1.tarih,
    satirlar: [{ aciklama: 'İade: Defter A4 Kareli', miktar: 1, fiyat: 19.99, kdv_oran: 20 }] });
  dogru(iade.id, 'iade faturası: ' + JSON.stringify(iade));
  await t.git(program.adres + '#/cari/' + cariId);
  await t.kosul('return document.querySelectorAll(".c-belgeler tbody tr").length > 0 && /belge/.test(document.querySelector(".c-belge-say").textContent)', 'carinin belgeleri');
  const cariBelgeleri = await apiCagir(t, '/belge?cari_id=' + cariId + '&limit=1000');
  dogru(new Set(cariBelgeleri.map((r) => r.tur)).size >= 3, 'listede teklif, sipariş ve fatura birlikte');
  const netSatis = cariBelgeleri.filter((r) => r.tur === 'fatura' && r.durum !== 'iptal' && !Number(r.proforma))
    .reduce((t, r) => t + (r.yon === 'satis_iade' ? -1 : 1) * r.genel_toplam, 0);
  esit(await t.metin('.c-belge-say'), `${cariBelgeleri.length} belge · Satış faturaları (iadeler düşülmüş): ${TL(netSatis)}`, 'cari belge özeti');
  esit(await t.js('return document.querySelector(".c-belgeler tfoot")'), null, 'karışık listede ayak toplamı yok');
  await t.ekran('49-cari-belgeleri');

  adim('faturalar listesi');
  await t.git(program.adres + '#/belgeler/fatura/satis');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 3', 'üç satış faturası');
  esit(await t.js('return document.querySelector("#icerik table.t tfoot").textContent.includes(' + JSON.stringify(TL(84.98 + 128.47 + 1500).replace(' ₺', '')) + ')'), true, 'ayakta genel toplam');
  await t.ekran('43-satis-faturalari');

  adim('yazdırma: A4 sayfa, firma bloğu, KDV kırılımı ve yazıyla tutar');
  await t.git(program.adres + '#/belge/' + b1.id);
  await t.kosul('return !!document.querySelector(".b-dugmeler .b-yazdir")', 'düzenleyici');
  const ana = (await t.pencereler())[0];
  await t.tikla('.b-dugmeler .b-yazdir');
  let yeniPencere = null;
  for (let i = 0; i < 100 && !yeniPencere; i++) {
    const l = await t.pencereler();
    yeniPencere = l.find((h) => h !== ana) || null;
    if (!yeniPencere) await new Promise((r) => setTimeout(r, 50));
  }
  dogru(yeniPencere, 'yazdırma penceresi açılmalı');
  await t.pencereyeGec(yeniPencere);
  await t.kosul('return document.querySelector(".sayfa") && document.querySelector(".belge-baslik h1").textContent === "SATIŞ FATURASI"', 'yazdırma görünümü');
  const yazi = await t.js('return document.querySelector(".sayfa").innerText');
  for (const parca of ['Güneş Kırtasiye Ltd. Şti.', 'V.D.: Çankaya', 'Yıldız Market A.Ş.', 'Vergi Dairesi: Konak', b1.no, 'Defter A4 Kareli',
    'KDV %10 (18,38)', 'KDV %20 (53,97)', 'Yalnız: Seksen Dört Türk Lirası Doksan Sekiz Kuruş', 'Ödemelerinizi IBAN numaramıza yapabilirsiniz.', 'Teslim Alan']) {
    dogru(yazi.includes(parca), 'yazdırma görünümünde yok: ' + parca + '\n' + yazi);
  }
  esit(await t.js('return [...document.querySelectorAll(".toplam tr")].map(r => r.cells[1].textContent).pop()'), '84,98 ₺', 'ödenecek tutar');
  dogru(await t.js('return document.querySelector(".firma img.logo").naturalWidth > 0'), 'logo görünür');
  const genislik = parseFloat(await t.js('return getComputedStyle(document.querySelector(".sayfa")).width'));
  dogru(Math.abs(genislik - 210 * 96 / 25.4) < 0.5, 'sayfa A4 genişliğinde (210 mm): ' + genislik);
  esit(await t.js('return [...document.styleSheets[0].cssRules].filter(r => r instanceof CSSPageRule).map(r => r.style.getPropertyValue("size")).join()'), 'a4', 'yazdırma sayfası A4');
  await t.pencere(1000, 1400);
  await t.ekran('44-yazdirma');
  await t.pencereKapat();
  await t.pencereyeGec(ana);

  adim('kırk satırlı fatura: her sayfada sayfa numarası ve tablo başlığı');
  const uzun = await apiCagir(t, '/belge', 'POST', { tur: 'fatura', yon: 'satis', cari_id: cariId, tarih: b1.tarih,
    satirlar: Array.from({ length: 40 }, (_, i) => ({ aciklama: `Kalem ${i + 1} — A4 fotokopi kağıdı 80 g`, miktar: i + 1, fiyat: 12.5, kdv_oran: 20 })) });
  dogru(uzun.id, 'kırk satırlı fatura: ' + JSON.stringify(uzun));
  await t.git(program.adres + '#/belge/' + uzun.id);
  await t.kosul('return document.querySelectorAll(".b-satirlar tr").length === 41', 'kırk satır ve yedek satır');
  await t.tikla('.b-dugmeler .b-yazdir');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.querySelectorAll("table.kalem tbody tr").length === 40', 'yazdırma görünümünde kırk satır');
  const klasor = mkdtempSync(join(tmpdir(), 'pv-pdf-'));
  try {
    const pdf = join(klasor, 'fatura.pdf');
    writeFileSync(pdf, Buffer.from(await t.istek('POST', t.oturumYolu + '/print', { background: true, page: { width: 21, height: 29.7 } }), 'base64'));
    if (process.env.PV_EKRAN_DIZINI) copyFileSync(pdf, join(process.env.PV_EKRAN_DIZINI, '44b-kirk-satirli-fatura.pdf'));
    const sayfalar = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).split('\f').filter((p) => p.trim());
    dogru(sayfalar.length >= 2, 'kırk satır birden çok sayfa tutmalı: ' + sayfalar.length);
    sayfalar.forEach((metin, i) => {
      dogru(new RegExp(`Sayfa ${i + 1} / ${sayfalar.length}\\b`).test(metin), `${i + 1}. sayfada "Sayfa ${i + 1} / ${sayfalar.length}" yok:\n${metin.slice(-400)}`);
      dogru(/Açıklama/.test(metin) && /Birim Fiyat/.test(metin), `${i + 1}. sayfada tablo başlığı yinelenmeli`);
    });
    const kalemler = sayfalar.map((m) => (m.match(/Kalem \d+ —/g) || []).length);
    esit(kalemler.reduce((a, b) => a + b, 0), 40, 'her kalem bir kez basılır');
    dogru(/Yalnız:/.test(sayfalar[sayfalar.length - 1]), 'toplamlar son sayfada');
  } finally { rmSync(klasor, { recursive: true, force: true }); }
  await t.pencereKapat();
  await t.pencereyeGec(ana);

  adim('hücreden çıkınca okunan sayı görünür; satır tutarı gösterilenle aynı');
  const faturaSay = async () => (await apiCagir(t, '/belge?tur=fatura&yon=satis')).length;
  const oncekiSay = await faturaSay();
  await t.git(program.adres + '#/belge/fatura/satis/yeni?cari=' + cariId);
  await t.kosul('return document.querySelector(".b-cari .cs-ara") && document.querySelector(".b-cari .cs-ara").value === "Yıldız Market A.Ş."', 'yeni fatura');
  await hucre(t, 0, 'aciklama', 'Koli bandı');
  for (const [k, yazilan, gorunen] of [['miktar', '2.5', '2,5'], ['fiyat', '1.500', '1,50'], ['iskonto_oran', '5,0', '5'], ['fiyat', '1234,5', '1.234,50'],
    ['miktar', '12,5', '12,5'], ['fiyat', '₺ 0.125', '0,125'], ['fiyat', '1.234,5', '1.234,50'], ['iskonto_oran', '12.5', '12,5']]) {
    await hucre(t, 0, k, yazilan);
    await t.js('document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="aciklama"]\').focus()');
    await t.kosul(`return document.querySelector('.b-satirlar tr[data-i="0"] [data-k="${k}"]').value === ${JSON.stringify(gorunen)}`, `${k}: "${yazilan}" hücreden çıkınca "${gorunen}"`);
    const g = await t.js(`const r = document.querySelector('.b-satirlar tr[data-i="0"]'); return ['miktar', 'fiyat', 'iskonto_oran'].map(k => r.querySelector('[data-k="' + k + '"]').value).concat(r.querySelector('.s-tutar').textContent);`);
    const brut = okuTR(g[0]) * okuTR(g[1]);
    esit(g[3], TL(brut - brut * (g[2] ? okuTR(g[2]) : 0) / 100).replace(' ₺', ''), `satır tutarı gösterilen ${g[0]} × ${g[1]} − %${g[2]} ile aynı`);
  }
  await hucre(t, 0, 'birim', 'Paket');
  await t.js('const s=document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="kdv_oran"]\'); s.value="10"; s.dispatchEvent(new Event("change", { bubbles: true }));');

  adim('açıklamasız satır kaydetmeden önce uyarılır, Enter düzenlemeye döner');
  await hucre(t, 1, 'miktar', '3');
  await hucre(t, 1, 'fiyat', '10');
  await t.kosul('return /2\\. satırın açıklaması ve stoğu yok; kaydedilirse belgeye alınmaz/.test(document.querySelector(".b-toplam").textContent)', 'canlı uyarı');
  dogru(await t.js('return document.querySelector(\'.b-satirlar tr[data-i="1"]\').classList.contains("sahipsiz")'), 'satır işaretli');
  await t.tikla('.b-dugmeler .b-kaydet');
  await t.kosul('return /2\\. satırın açıklaması ve stoğu yok; kaydedilirse bu satır belgeye alınmaz/.test((document.querySelector(".modal .onay-metin") || {}).textContent)', 'kaydetmeden önce soru');
  await t.odakBekle(odakMetni, 'Düzenlemeye dön', 'odak düzenlemeye dönmede');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'soru kapandı');
  esit(await t.js('return location.hash'), '#/belge/fatura/satis/yeni?cari=' + cariId, 'düzenleyicide kalındı');
  esit(await faturaSay(), oncekiSay, 'Enter ile belge kaydedilmemeli');
  await hucre(t, 1, 'aciklama', 'Ambalaj');
  await t.kosul('return !document.querySelector(".b-toplam .b-sahipsiz")', 'açıklama yazılınca uyarı kalktı');
  const b4 = await kaydetVeOku(t, false);
  esit(JSON.stringify(b4.satirlar.map((r) => [r.aciklama, r.miktar, r.birim, r.fiyat, r.iskonto_oran, r.kdv_oran])),
    JSON.stringify([['Koli bandı', 12.5, 'Paket', 1234.5, 12.5, 10], ['Ambalaj', 3, 'Adet', 10, 0, 20]]), 'sunucuya gösterilen değerler gitti');
  esit(await t.js('return document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="fiyat"]\').value'), '1.234,50', 'kayıtlı belgede fiyat tutar yazımıyla');

  adim('satır sütunları 1366, 1093 ve 820 pikselde okunur; daha darda tablo kendi kutusunda kayar');
  for (const [g, y] of [[1366, 768], [1920, 1080], [1093, 800], [820, 900]]) {
    await genislikAyarla(t, g, y);
    esit(JSON.stringify(await kirpilanlar(t, SATIR_HUCRELERI)), '[]', `${g} pikselde kırpılan hücre`);
    dogru(await t.js('const k = document.querySelector(".satir-kap"); return k.scrollWidth <= k.clientWidth'), `${g}: satır tablosu kutusuna sığmalı`);
    dogru(await t.js('return document.documentElement.scrollWidth <= window.innerWidth'), `${g}: sayfa yana taşmamalı`);
    await t.ekran(`47-duzenleyici-${g}`);
  }
  for (const g of [700, 390]) {
    await genislikAyarla(t, g, 844);
    esit(JSON.stringify(await kirpilanlar(t, SATIR_HUCRELERI)), '[]', `${g} pikselde kırpılan hücre`);
    dogru(await t.js('const k = document.querySelector(".satir-kap"); return k.scrollWidth > k.clientWidth'), `${g}: satır tablosu kendi kutusunda kaymalı`);
    dogru(await t.js('return document.documentElement.scrollWidth <= window.innerWidth'), `${g}: sayfa yana taşmamalı`);
  }
  adim('telefonda düzenleyicinin düğmeleri kartın ve ekranın içinde');
  const dugmeDisari = `const k = document.querySelector(".belge-kart").getBoundingClientRect();
    return [...document.querySelectorAll(".b-dugmeler button")].filter(b => { const r = b.getBoundingClientRect();
      return r.left < Math.max(0, k.left) - 0.5 || r.right > Math.min(window.innerWidth, k.right) + 0.5; }).map(b => b.textContent);`;
  esit(await t.js('return [...document.querySelectorAll(".b-dugmeler button")].map(b => b.textContent).join("|")'), 'Kaydet|Yazdır|💰 Tahsilat|+ Yeni|Sil', 'telefonda düğmeler');
  esit(JSON.stringify(await t.js(dugmeDisari)), '[]', '390 pikselde taşan düğme');
  await t.ekran('48-duzenleyici-390');
  await t.js('document.querySelector(".satir-kap").scrollIntoView({ block: "start" })');
  await t.ekran('48-duzenleyici-390-satirlar');
  await t.js('window.scrollTo(0, 0)');
  await t.tikla('#temaBtn');
  await t.kosul('return document.documentElement.getAttribute("data-tema") === "koyu"', 'koyu tema');
  await t.ekran('48-duzenleyici-390-koyu');
  await genislikAyarla(t, 1093, 800);
  await t.ekran('47-duzenleyici-1093-koyu');
  await t.tikla('#temaBtn');
  await genislikAyarla(t, 1366, 900);

  adim('koyu temada düzenleyici');
  await t.tikla('#temaBtn');
  await t.kosul('return document.documentElement.getAttribute("data-tema") === "koyu"', 'koyu tema');
  await t.ekran('45-duzenleyici-koyu');
  await t.tikla('#temaBtn');
  await t.pencere(800, 1000);
  await t.kosul('return document.querySelector(".belge-kart").getBoundingClientRect().right <= window.innerWidth + 1', 'dar ekranda düzenleyici taşmıyor');
  await t.ekran('46-duzenleyici-dar');
  await t.pencere(1366, 900);

  adim('yönetici faturayı siler; sipariş yeniden açılır');
  await t.git(program.adres + '#/belge/' + fatura3.id);
  await t.tikla('.b-dugmeler .b-sil');
  await t.kosul(`return document.querySelector('.modal .onay-metin').textContent.includes('"${fatura3.no}" numaralı satış faturası')`, 'silme onayı belgeyi adlandırır');
  await t.odakBekle(odakMetni, 'Vazgeç', 'silme onayında odak vazgeçmede');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'Enter onayı kapattı');
  esit((await apiCagir(t, '/belge/' + fatura3.id)).no, fatura3.no, 'Enter belgeyi silmemeli');
  await t.tikla('.b-dugmeler .b-sil');
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'silme onayı yine');
  await t.tikla(sonModal + ' .modal-ayak .tehlike');
  await t.kosul('return location.hash === "#/belgeler/fatura/satis"', 'listeye dönüldü');
  await t.kosul(bildirimVar(fatura3.no + ' silindi'), 'silindi bildirimi');
  esit((await apiCagir(t, '/belge/' + siparisId)).durum, 'acik', 'sipariş yeniden açık');

  adim('kullanıcı rolüne silme düğmesi yok');
  const yeni = await apiCagir(t, '/kullanicilar', 'POST', { ad: 'Elif Ak', kullanici_adi: 'elif', sifre: 'elif1234', rol: 'kullanici' });
  dogru(yeni.id, 'kullanıcı eklendi');
  await cikisYap(t);
  await girisYap(t, 'elif', 'elif1234');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kullanıcı girdi');
  await t.git(program.adres + '#/belge/' + b1.id);
  await t.kosul('return !!document.querySelector(".b-dugmeler .b-kaydet")', 'düzenleyici');
  dogru(await t.js('return !document.querySelector(".b-dugmeler .b-sil")'), 'kullanıcıya Sil yok');
});
