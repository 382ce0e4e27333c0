// Kart sayfaları: formdan cari ve stok, cari bakiyesi, Türkçe başlıklı CSV
// içe aktarma ve satır hataları, toplu fiyat ön izlemesi, silmenin yalnızca
// yöneticiye açık olması; gerçek program ve başsız chromium ile.
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, KOTU_UNVAN } from './ortak.mjs';

const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const sonModal = '.modal-arka:last-child';
async function kaydet(t) { await t.tikla(sonModal + ' .modal-ayak .ana-btn'); }
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;
// Sayfanın oturumuyla JSON arayüzünden okur (testin denetimi için).
const apiOku = (t, yol) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);

await senaryo('kartlar', {}, async ({ program, t, adim }) => {
  adim('kurulum');
  await kurulumYap(t, program, { unvan: 'Kuzey Kırtasiye Ltd.', ad: 'Zeynep Kaya', kadi: 'zeynep', sifre: 'gizli123' });

  adim('boş cari listesi, ilk cari formdan');
  await t.git(program.adres + '#/cariler');
  await t.kosul('return document.querySelector("#icerik .bos") && /İlk carinizi ekleyin/.test(document.querySelector("#icerik").textContent)', 'boş liste ve çağrı');
  await t.tikla('#icerik .k-ekle');
  await t.kosul('return !!document.querySelector(".modal #f_unvan")', 'cari formu');
  await t.yaz('.modal #f_unvan', KOTU_UNVAN);
  await t.yaz('.modal #f_tel', '0212 555 11 22');
  await t.yaz('.modal #f_il', 'İstanbul');
  await t.yaz('.modal #f_vergi_no', '9876543210');
  await t.yaz('.modal #f_risk_limit', '1.500,00');
  await t.ekran('20-cari-formu');
  await kaydet(t);
  await t.kosul(modalYok, 'form kapandı');
  await t.kosul('return /^#\\/cari\\/\\d+$/.test(location.hash) && !!document.querySelector(".c-bakiye")', 'cari sayfası');
  await t.kosul(bildirimVar(KOTU_UNVAN + ' kaydedildi'), 'kaydedildi bildirimi');
  esit(await t.metin('#baslik'), KOTU_UNVAN, 'sayfa başlığı cari ünvanı, metin olarak');
  esit(await t.js('return window.__xss'), null, 'ünvandaki HTML çalışmamalı');
  esit(await t.js('return document.querySelector(".c-bakiye").textContent'), '0,00 ₺', 'yeni carinin bakiyesi');
  const cariId = Number(await t.js('return location.hash.split("/")[2]'));
  const cari = await apiOku(t, '/k/cari/' + cariId);
  esit(cari.unvan, KOTU_UNVAN, 'sunucudaki ünvan');
  esit(cari.risk_limit, 1500, 'risk limiti Türkçe yazımdan');
  esit(cari.kod, 'C00001', 'otomatik kod');

  adim('cari listesinde arama ve bakiye sütunu');
  await t.git(program.adres + '#/cariler');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 1', 'listede bir cari');
  dogru(await t.js('return document.querySelector("#icerik table.t tbody tr").textContent.includes("C00001")'), 'listede kod');
  await t.yaz('#icerik .ara', 'yokboyle');
  await t.kosul('return /Aramaya uyan kart yok/.test(document.querySelector("#icerik").textContent)', 'aramada sonuç yok');
  await t.yaz('#icerik .ara', 'istanbul');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 1', 'il ile arama (Türkçe büyük İ)');
  await t.ekran('21-cari-listesi');

  adim('iki stok kartı formdan');
  for (const [ad, barkod, fiyat, kdv] of [['Defter A4 Kareli', '8690000000012', '19,99', '20'], ['Tükenmez Kalem Mavi', '', '7,35', '10']]) {
    await t.git(program.adres + '#/stoklar');
    await t.tikla('#icerik .k-ekle');
    await t.kosul('return !!document.querySelector(".modal #f_ad")', 'stok formu');
    await t.yaz('.modal #f_ad', ad);
    if (barkod) await t.yaz('.modal #f_barkod', barkod);
    await t.yaz('.modal #f_satis_fiyat', fiyat);
    await t.yaz('.modal #f_alis_fiyat', '5');
    await t.yaz('.modal #f_min_stok', '2');
    await t.js(`const s=document.querySelector(".modal #f_kdv"); s.value=${JSON.stringify(kdv)}; s.dispatchEvent(new Event("change"));`);
    await kaydet(t);
    await t.kosul(modalYok, 'stok formu kapandı');
    await t.kosul('return /^#\\/stok\\/\\d+$/.test(location.hash)', 'stok sayfası');
    await t.kosul(bildirimVar(ad + ' kaydedildi'), 'stok kaydedildi');
  }
  await t.ekran('22-stok-karti');
  await t.git(program.adres + '#/stoklar');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 2', 'iki stok');
  await t.tikla('#icerik .k-filtre [data-d="kritik"]');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 2 && document.querySelectorAll("#icerik .rozet.kirmizi").length === 2', 'ikisi de kritik (0 ≤ 2)');
  await t.ekran('23-stok-listesi-kritik');
  await t.tikla('#icerik .k-filtre [data-d=""]');

  adim('CSV içe aktarma: Türkçe başlıklar, bir hatalı satır');
  const klasor = mkdtempSync(join(tmpdir(), 'pv-csv-'));
  const dosya = join(klasor, 'stoklar.csv');
  writeFileSync(dosya, '\ufeffStok Adı;Barkod;Birim;KDV %;Satış Fiyatı;Renk\r\nSilgi Beyaz;8690000000029;Adet;20;5,50;beyaz\r\n;;Adet;20;3,00;mavi\r\nCetvel 30 cm;;Adet;10;1.234,50;şeffaf\r\nDefter A4 Kareli;;Paket;abc;1;\r\n');
  await t.tikla('#icerik .k-dugmeler button:nth-child(3)');
  await t.kosul('return !!document.querySelector(".modal .ia-dosya")', 'içe aktarma penceresi');
  await t.yaz('.modal .ia-dosya', dosya, false);
  await t.kosul('return document.querySelectorAll(".modal .ia-onizleme tbody tr").length === 4', 'ön izleme satırları');
  const eslesme = await t.js('return [...document.querySelectorAll(".modal .ia-onizleme th small")].map(e => e.textContent)');
  esit(JSON.stringify(eslesme), JSON.stringify(['→ Ad', '→ Barkod', '→ Birim', '→ KDV %', '→ Satış Fiyatı', 'yok sayılır']), 'başlık eşlemesi');
  await t.ekran('24-ice-aktar-onizleme');
  await kaydet(t);
  await t.kosul('return !!document.querySelector(".modal .ia-ozet")', 'aktarım sonucu');
  esit(await t.metin('.modal .ia-ozet'), '2 kart eklendi, 0 kart güncellendi, 2 satır aktarılamadı:', 'sonuç özeti');
  esit(JSON.stringify(await t.js('return [...document.querySelectorAll(".modal .ia-hatalar li")].map(e => e.textContent)')),
    JSON.stringify(['Satır 3: Ad alanı zorunludur', 'Satır 5: Geçersiz sayı: abc']), 'sunucunun satır hataları');
  await t.ekran('25-ice-aktar-sonuc');
  await t.tikla(sonModal + ' .modal-ayak .btn:not(.ana-btn)');
  await t.kosul(modalYok, 'pencere kapandı');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 4', 'listede dört stok');
  const cetvel = (await apiOku(t, '/k/stok?q=cetvel'))[0];
  esit(cetvel.satis_fiyat, 1234.5, 'binlik ayırıcılı fiyat');
  esit(cetvel.kdv, 10, 'KDV');
  rmSync(klasor, { recursive: true, force: true });

  adim('toplu fiyat: ön izleme ve uygulama');
  await t.tikla('#icerik .k-dugmeler button:nth-child(2)');
  await t.kosul('return !!document.querySelector(".modal #f_oran")', 'toplu fiyat penceresi');
  await t.yaz('.modal #f_oran', '10');
  await t.kosul('return /4 aktif stok kartının satış fiyatı %10 artacak/.test(document.querySelector(".modal .tf-onizleme").textContent)', 'ön izleme özeti');
  const onizleme = await t.js('return Object.fromEntries([...document.querySelectorAll(".modal .tf-onizleme tbody tr")].map(r => [r.cells[1].textContent, r.cells[3].textContent]))');
  esit(onizleme['Defter A4 Kareli'], '21,99 ₺', 'ön izlemede 19,99 × 1,10');
  esit(onizleme['Cetvel 30 cm'], '1.357,95 ₺', 'ön izlemede 1.234,50 × 1,10');
  await t.ekran('26-toplu-fiyat');
  await kaydet(t);
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'onay');
  await t.tikla(sonModal + ' .modal-ayak .ana-btn');
  await t.kosul(modalYok, 'pencereler kapandı');
  await t.kosul(bildirimVar('4 stok kartının fiyatı güncellendi'), 'güncellendi bildirimi');
  const stoklar = await apiOku(t, '/k/stok');
  esit(JSON.stringify(stoklar.map((s) => [s.ad, s.satis_fiyat]).sort()), JSON.stringify([['Cetvel 30 cm', 1357.95], ['Defter A4 Kareli', 21.99], ['Silgi Beyaz', 6.05], ['Tükenmez Kalem Mavi', 8.09]]), 'sunucudaki yeni fiyatlar ön izlemeyle aynı');

  adim('cari grupları penceresi');
  await t.git(program.adres + '#/cariler');
  await t.tikla('#icerik .k-dugmeler button:nth-child(1)');
  await t.kosul('return !!document.querySelector(".modal .g-yeni")', 'grup penceresi');
  await t.yaz('.modal .g-yeni', 'Toptancılar');
  await t.tikla('.modal .g-ekle');
  await t.kosul('return [...document.querySelectorAll(".modal .g-liste tbody tr")].some(r => r.textContent.includes("Toptancılar"))', 'yeni grup listede');
  await t.tikla(sonModal + ' .modal-ayak .btn');
  await t.kosul(modalYok, 'grup penceresi kapandı');
  await t.kosul('return [...document.querySelectorAll("#icerik .k-grup option")].some(o => o.textContent === "Toptancılar")', 'grup süzgecinde yeni grup');

  adim('kasalar ve banka hesapları');
  await t.git(program.adres + '#/kasalar');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 1 && /Merkez Kasa/.test(document.querySelector("#icerik table.t tbody").textContent)', 'varsayılan kasa');
  dogru(await t.js('return /Varsayılan/.test(document.querySelector("#icerik table.t tbody").textContent)'), 'varsayılan rozeti');
  await t.tikla('#icerik .k-ekle');
  await t.kosul('return !!document.querySelector(".modal #f_ad")', 'kasa formu');
  await t.yaz('.modal #f_ad', 'Şube Kasası');
  await kaydet(t);
  await t.kosul(modalYok, 'kasa formu kapandı');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 2', 'iki kasa');
  await t.js('[...document.querySelectorAll("#icerik table.t tbody tr")].find(r => r.textContent.includes("Şube Kasası")).id = "subeKasa"');
  await t.tikla('#subeKasa');
  await t.kosul('return /^#\\/hesap\\/kasa\\/\\d+$/.test(location.hash) && /0,00 ₺/.test(document.querySelector("#icerik").textContent)', 'kasa sayfası ve bakiyesi');
  esit(await t.metin('#baslik'), 'Şube Kasası', 'kasa sayfası başlığı');
  await t.git(program.adres + '#/bankalar');
  await t.tikla('#icerik .k-ekle');
  await t.kosul('return !!document.querySelector(".modal #f_iban")', 'banka formu');
  await t.yaz('.modal #f_ad', 'Ziraat Bankası TL');
  await t.yaz('.modal #f_sube', 'Kızılay');
  await t.yaz('.modal #f_iban', 'tr12  0001 0002 0003');
  await kaydet(t);
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 1', 'banka hesabı listede');
  esit((await apiOku(t, '/k/banka'))[0].iban, 'TR12 0001 0002 0003', 'IBAN büyük harf ve tek boşluk');
  await t.ekran('27-bankalar');

  adim('yönetici kartı siler (onayla)');
  await t.git(program.adres + '#/stok/' + cetvel.id);
  await t.kosul('return [...document.querySelectorAll(".s-dugmeler button")].some(b => b.textContent === "Sil")', 'yöneticiye Sil düğmesi');
  await t.js('[...document.querySelectorAll(".s-dugmeler button")].find(b => b.textContent === "Sil").id = "silB"');
  await t.tikla('#silB');
  await t.kosul('return /"Cetvel 30 cm" kalıcı olarak silinsin mi/.test(document.querySelector(".modal .onay-metin").textContent)', 'kaydı adıyla soran onay');
  await t.tikla(sonModal + ' .modal-ayak .tehlike');
  await t.kosul('return location.hash === "#/stoklar"', 'listeye dönüldü');
  await t.kosul(bildirimVar('Cetvel 30 cm silindi'), 'silindi bildirimi');

  adim('kullanıcı rolünde silme yok');
  const yeni = await t.jsBekle(`const bitti = arguments[arguments.length - 1];
    fetch('/api/kullanicilar', { method: 'POST', headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
      body: JSON.stringify({ ad: 'Can Er', kullanici_adi: 'can', sifre: 'can12345', rol: 'kullanici' }) }).then(r => r.json()).then(bitti);`);
  dogru(yeni.id, 'kullanıcı eklendi: ' + JSON.stringify(yeni));
  await cikisYap(t);
  await girisYap(t, 'can', 'can12345');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kullanıcı girdi');
  await t.git(program.adres + '#/cari/' + cariId);
  await t.kosul('return !!document.querySelector(".c-dugmeler button")', 'cari sayfası');
  dogru(await t.js('return ![...document.querySelectorAll("#icerik button")].some(b => b.textContent === "Sil")'), 'kullanıcıya Sil düğmesi yok');
  await t.git(program.adres + '#/stoklar');
  await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 3', 'stok listesi');
  dogru(await t.js('return ![...document.querySelectorAll("#icerik .k-dugmeler button")].some(b => /Toplu Fiyat/.test(b.textContent))'), 'kullanıcıya toplu fiyat yok');
});
