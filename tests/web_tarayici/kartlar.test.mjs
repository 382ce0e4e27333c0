// Kart sayfaları: formdan cari ve stok, cari bakiyesi, Türkçe başlıklı CSV
// içe aktarma ve satır hataları, toplu fiyat ön izlemesi, silmenin yalnızca
// yöneticiye açık olması; gerçek program ve başsız chromium ile.
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { senaryo, esit, dogru, TUS } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, KOTU_UNVAN, genislikAyarla, yerTutucuSigiyor } from './ortak.mjs';

const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const sonModal = '.modal-arka:last-child';
async function kaydet(t) { await t.tikla(sonModal + ' .modal-ayak .ana-btn'); }
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;
const bildirimSay = (t, metin) => t.js(`return [...document.querySelectorAll(".bildirim .bildirim-metin")].filter(b => b.textContent === ${JSON.stringify(metin)}).length`);
const odakMetni = 'return document.activeElement ? (document.activeElement.id || document.activeElement.textContent) : ""';
// Bir araç düğmesini yazısından bulup tıklar.
async function dugmeyeBas(t, kap, metin) {
  await t.tiklaBul(`[...document.querySelectorAll(${JSON.stringify(kap + ' button')})].find(b => b.textContent === ${JSON.stringify(metin)})`, 'düğme: ' + metin);
}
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

  adim('stok formu: sayı alanı okunan değeri gösterir, barkod okuyucunun Enter\'ı kaydetmez');
  await t.git(program.adres + '#/stoklar');
  await t.tikla('#icerik .k-ekle');
  await t.kosul('return !!document.querySelector(".modal #f_ad")', 'stok formu');
  await t.yaz('.modal #f_ad', 'Zımba Teli');
  // noktalı tek yazım ondalık okunur; alandan çıkınca okunan değer Türkçe yazımla görünür
  for (const [alan, yazilan, gorunen] of [['satis_fiyat', '1.500', '1,50'], ['satis_fiyat2', '1234,5', '1.234,50'], ['alis_fiyat', '₺ 12 500', '12.500,00'],
    ['min_stok', '2.5', '2,5'], ['satis_fiyat', '1.500,00', '1.500,00']]) {
    await t.yaz('.modal #f_' + alan, yazilan);
    await t.js('document.querySelector(".modal #f_ad").focus()');
    await t.kosul(`return document.querySelector(".modal #f_${alan}").value === ${JSON.stringify(gorunen)}`, `${alan}: "${yazilan}" alandan çıkınca "${gorunen}"`);
  }
  await t.yaz('.modal #f_barkod', '8690000000111');
  await t.tus(TUS.Enter);
  await t.kosul('return document.activeElement && document.activeElement.id === "f_grup_id"', 'barkoddan sonra Enter sonraki alana geçti');
  dogru(await t.js('return document.querySelectorAll("#modalKatman .modal-arka").length === 1'), 'barkodun Enter\'ı stok formunu kapatmamalı');
  esit((await apiOku(t, '/k/stok')).length, 0, 'barkodun Enter\'ı stok kartını kaydetmemeli');
  adim('açık pencerede bildirim: tek, kullanıcı düğmesinin üstünde değil');
  await t.js('document.querySelector(".modal #f_ad").value = ""');
  await kaydet(t);
  await t.kosul(bildirimVar('Stok Adı alanı zorunludur'), 'zorunlu alan bildirimi');
  await t.js('document.querySelectorAll(".bildirim").forEach(b => { b.dataset.eski = "1"; })');
  await kaydet(t);
  await t.kosul('return [...document.querySelectorAll(".bildirim:not([data-eski])")].some(b => b.textContent.includes("Stok Adı alanı zorunludur"))', 'ikinci denemenin bildirimi');
  esit(await bildirimSay(t, 'Stok Adı alanı zorunludur'), 1, 'aynı hata iki bildirim olmamalı');
  dogru(await t.js(`const a = document.querySelector("#kulBtn").getBoundingClientRect();
    return [...document.querySelectorAll(".bildirim")].every(b => { const r = b.getBoundingClientRect(); return r.bottom <= a.top || r.top >= a.bottom || r.right <= a.left || r.left >= a.right; });`), 'bildirim kullanıcı düğmesinin üstüne binmemeli');
  await t.ekran('20b-stok-formu-bildirim');
  await t.tikla(sonModal + ' .modal-ayak .btn:not(.ana-btn)');
  await t.kosul(modalYok, 'stok formu kapandı');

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

  adim('liste araç satırı 1366 pikselde: eylem düğmeleri tek sırada ve aralıklı, arama metni sığıyor');
  for (const [g, y] of [[1366, 768], [1920, 1080]]) {
    await genislikAyarla(t, g, y);
    const eylem = await t.js(`return [...document.querySelectorAll("#icerik .k-eylemler .btn")].map(b => { const r = b.getBoundingClientRect(); return [b.textContent, Math.round(r.left), Math.round(r.right), Math.round(r.top)]; })`);
    esit(eylem.map((e) => e[0]).join('|'), 'Gruplar|％ Toplu Fiyat|⇪ İçe Aktar|⇩ CSV|Yazdır|+ Yeni Stok', 'yönetici eylemleri');
    dogru(eylem.every((e) => e[3] === eylem[0][3]), `${g}: eylem düğmeleri tek sırada olmalı: ${JSON.stringify(eylem)}`);
    for (let i = 1; i < eylem.length; i++) dogru(eylem[i][1] - eylem[i - 1][2] >= 6, `${g}: "${eylem[i - 1][0]}" ile "${eylem[i][0]}" arası en az 6 piksel`);
    dogru(await t.js('const e = document.querySelector("#icerik .k-eylemler"); return e.getBoundingClientRect().right <= document.querySelector("#icerik").getBoundingClientRect().right + 1'), `${g}: eylemler içerikten taşmamalı`);
    for (const sayfa of ['stoklar', 'cariler']) {
      await t.git(program.adres + '#/' + sayfa);
      await t.kosul('return !!document.querySelector("#icerik .ara")', sayfa + ' listesi');
      dogru(await yerTutucuSigiyor(t, '#icerik .ara'), `${g}: ${sayfa} arama yer tutucusu kesilmemeli`);
    }
    await t.git(program.adres + '#/stoklar');
    await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length === 2', 'stok listesi');
    await t.ekran(`23b-stok-listesi-${g}`);
  }
  for (const g of [1093, 820, 390]) {
    await genislikAyarla(t, g, g === 390 ? 844 : 800);
    dogru(await t.js('return document.documentElement.scrollWidth <= window.innerWidth'), `${g}: sayfa yana taşmamalı`);
    await t.ekran(`23c-stok-listesi-${g}`);
  }
  await t.tikla('#temaBtn');
  await t.kosul('return document.documentElement.getAttribute("data-tema") === "koyu"', 'koyu tema');
  await t.ekran('23d-stok-listesi-390-koyu');
  await genislikAyarla(t, 1093, 800);
  await t.ekran('23e-stok-listesi-1093-koyu');
  await t.tikla('#temaBtn');
  await genislikAyarla(t, 1366, 900);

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
  await t.tiklaBul('[...document.querySelectorAll("#icerik table.t tbody tr")].find(r => r.textContent.includes("Şube Kasası"))', 'Şube Kasası satırı');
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
  const silDugmesi = '[...document.querySelectorAll(".s-dugmeler button")].find(b => b.textContent === "Sil")';
  await t.kosul(`return !!(${silDugmesi})`, 'yöneticiye Sil düğmesi');
  await t.tiklaBul(silDugmesi, 'Sil düğmesi');
  await t.kosul('return /"Cetvel 30 cm" kalıcı olarak silinsin mi/.test(document.querySelector(".modal .onay-metin").textContent)', 'kaydı adıyla soran onay');
  await t.odakBekle(odakMetni, 'Vazgeç', 'silme onayında odak vazgeçmede');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'Enter onayı kapattı');
  esit((await apiOku(t, '/k/stok/' + cetvel.id)).ad, 'Cetvel 30 cm', 'Enter kartı silmemeli');
  esit(await t.js('return location.hash'), '#/stok/' + cetvel.id, 'stok sayfasında kalındı');
  await dugmeyeBas(t, '.s-dugmeler', 'Pasif yap');
  await t.kosul('return /"Cetvel 30 cm" pasif yapılsın mı/.test((document.querySelector(".modal .onay-metin") || {}).textContent)', 'pasif yapmadan önce sorar');
  await t.odakBekle(odakMetni, 'Vazgeç', 'pasif onayında odak vazgeçmede');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'pasif sorusu kapandı');
  esit((await apiOku(t, '/k/stok/' + cetvel.id)).aktif, 1, 'vazgeçilince kart aktif kalır');
  await t.tiklaBul(silDugmesi, 'Sil düğmesi');
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'silme onayı yine');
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

  adim('kasiyer: grup düzenleme, toplu fiyat, içe aktarma ve silme sunulmaz');
  await cikisYap(t);
  await girisYap(t, 'zeynep', 'gizli123');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'yönetici girdi');
  const kasiyer = await t.jsBekle(`const bitti = arguments[arguments.length - 1];
    fetch('/api/kullanicilar', { method: 'POST', headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
      body: JSON.stringify({ ad: 'Kemal Tan', kullanici_adi: 'kemal', sifre: 'kemal123', rol: 'kasiyer' }) }).then(r => r.json()).then(bitti);`);
  dogru(kasiyer.id, 'kasiyer eklendi: ' + JSON.stringify(kasiyer));
  await cikisYap(t);
  await girisYap(t, 'kemal', 'kemal123');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kasiyer girdi');
  for (const sayfa of ['cariler', 'stoklar']) {
    await t.git(program.adres + '#/' + sayfa);
    await t.kosul('return document.querySelectorAll("#icerik table.t tbody tr").length > 0', sayfa + ' listesi');
    const eylemler = await t.js('return [...document.querySelectorAll("#icerik .k-eylemler .btn")].map(b => b.textContent)');
    dogru(!eylemler.some((m) => /Gruplar|Toplu Fiyat|İçe Aktar/.test(m)), `kasiyere ${sayfa} listesinde grup, toplu fiyat ve içe aktarma sunulmaz: ${eylemler}`);
    await t.ekran('29-kasiyer-' + sayfa);
  }
  await t.git(program.adres + '#/cari/' + cariId);
  await t.kosul('return document.querySelectorAll(".c-dugmeler button").length > 0', 'kasiyere cari sayfası');
  esit(await t.js('return [...document.querySelectorAll(".c-dugmeler button")].map(b => b.textContent).join("|")'), '+ Satış Faturası|+ Teklif|💰 Tahsilat|✎ Düzenle|Pasif yap', 'kasiyerin cari eylemleri: satış belgeleri, tahsilat ve cari düzenleme; ödeme ve silme yok');
  await t.ekran('29-kasiyer-cari');
  for (const g of [820, 390]) {
    await genislikAyarla(t, g, g === 390 ? 844 : 800);
    dogru(await t.js('return [...document.querySelectorAll("#icerik button, #icerik .kart")].every(e => { const r = e.getBoundingClientRect(); return r.left >= -0.5 && r.right <= window.innerWidth + 0.5; })'), `${g}: cari sayfasının düğme ve kartları ekranın içinde`);
    await t.ekran(`29-kasiyer-cari-${g}`);
  }
  await genislikAyarla(t, 1366, 900);
  await dugmeyeBas(t, '.c-dugmeler', '✎ Düzenle');
  await t.kosul('return !!document.querySelector(".modal #f_grup_id")', 'kasiyere cari formu, grup seçimiyle');
  dogru(await t.js('return [...document.querySelectorAll(".modal #f_grup_id option")].some(o => o.textContent === "Toptancılar")'), 'kasiyer grubu seçebilir');
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'form kapandı');
  // sunulan eylem sunucuda da kasiyere açık: satış teklifi kaydedilir
  await dugmeyeBas(t, '.c-dugmeler', '+ Teklif');
  await t.kosul('return !!document.querySelector(\'.b-satirlar tr[data-i="0"] [data-k="aciklama"]\') && document.querySelector(".b-etiket").textContent === "Satış Teklifi"', 'kasiyere teklif düzenleyicisi');
  await t.yaz('.b-satirlar tr[data-i="0"] [data-k="aciklama"]', 'Kırtasiye paketi');
  await t.yaz('.b-satirlar tr[data-i="0"] [data-k="fiyat"]', '250');
  await t.tikla('.b-dugmeler .b-kaydet');
  await t.kosul('return /^#\\/belge\\/\\d+$/.test(location.hash) && [...document.querySelectorAll(".bildirim")].some(b => / kaydedildi/.test(b.textContent))', 'kasiyerin teklifi kaydedildi');
  await t.ekran('29-kasiyer-teklif');
});
