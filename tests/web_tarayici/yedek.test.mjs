// Ayarların yedek sekmesi: sıklık ve ikinci konum, şimdi yedekle, indirme,
// kayıtlı yedekten ve yüklenen dosyadan geri yükleme (uyarı, onay, ilerleme,
// yeniden giriş); bozuk dosyanın reddi. Gerçek program, gerçek veritabanı ve
// başsız chromium ile, arayüzden.
import { mkdtempSync, readdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, girisYap, genislikAyarla } from './ortak.mjs';

const indirmeDizini = mkdtempSync(join(tmpdir(), 'pv-indir-'));
const ikinciDizin = mkdtempSync(join(tmpdir(), 'pv-ikinci-'));
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim .bildirim-metin")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;
const bildirimMetni = (bas) => `const b = [...document.querySelectorAll(".bildirim .bildirim-metin")].find(b => b.textContent.startsWith(${JSON.stringify(bas)})); return b ? b.textContent : null`;
const listeAdlari = 'return [...document.querySelectorAll("#ykListe tbody tr")].map(tr => tr.cells[2].textContent)';
const cariAdlari = async (t) => (await apiCagir(t, '/k/cari')).map((c) => c.unvan).sort();

async function dosyaSec(t, secici, yol) {
  const id = await t.bul(secici);
  await t.istek('POST', `${t.oturumYolu}/element/${id}/value`, { text: yol });
}
async function yedekSekmesiAc(t, program) {
  await t.git(program.adres + '#/ayarlar/yedek');
  await t.kosul('return !!document.querySelector("#ykDurum") && !!document.querySelector("#ykListe")', 'yedek sekmesi');
}
async function dosyaBekle(dizin, sure = 15000) {
  const son = Date.now() + sure;
  while (Date.now() < son) {
    const l = readdirSync(dizin).filter((f) => f.endsWith('.db'));
    if (l.length) return join(dizin, l[0]);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('indirilen dosya gelmedi: ' + readdirSync(dizin).join(', '));
}
// Onay penceresinde kutuyu işaretleyip geri yüklemeyi başlatır; giriş ekranını bekler.
async function geriYukleVeGir(t) {
  await t.kosul('return !!document.querySelector(".modal #ykOnay")', 'geri yükleme onayı');
  await t.tikla('.modal #ykOnay');
  await t.tikla('.modal .yk-basla');
  await t.kosul('return !!document.querySelector("#girisForm") && document.querySelector("#uygulama").hidden', 'geri yüklemeden sonra giriş ekranı', 30000);
  dogru((await t.js('return document.querySelector("#giris").textContent')).includes('Yedek geri yüklendi. Lütfen yeniden giriş yapın.'), 'giriş ekranında geri yükleme iletisi');
  await girisYap(t, 'ayse', 'gizli123');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'yeniden giriş');
}

await senaryo('yedek', { genislik: 1366, yukseklik: 768, indirmeDizini }, async ({ program, t, adim, yenidenBaslat }) => {
  try {
    adim('kurulum ve bir cari');
    await kurulumYap(t, program);
    await apiCagir(t, '/k/cari', 'POST', { kod: 'C001', unvan: 'Kalıcı Cari', tur: 'musteri' });
    esit(JSON.stringify(await cariAdlari(t)), '["Kalıcı Cari"]', 'ilk cari');

    adim('şimdi yedekle: bildirim, liste ve durum');
    await yedekSekmesiAc(t, program);
    await t.tikla('#ykSimdi');
    const bildirim = await t.kosul(bildirimMetni('Yedek alındı: '), 'yedek alındı bildirimi', 20000);
    const yedekAdi = bildirim.slice('Yedek alındı: '.length);
    dogru(/\.db$/.test(yedekAdi), 'yedek dosyasının adı: ' + yedekAdi);
    await t.kosul(`return (() => { ${listeAdlari} })().includes(${JSON.stringify(yedekAdi)})`, 'yeni yedek listede');
    dogru((await t.js('return document.querySelector("#ykDurum").className')).includes('ok'), 'durum kutusu yeşil');
    dogru((await t.metin('#ykDurum')).includes('Son yedek: '), 'durumda son yedek');

    adim('sıklık haftalık ve ikinci konum bir klasör: kaydedilir, ilk kopya gider');
    await t.tikla('input[name=ykSiklik][value=haftalik]');
    await t.tikla('input[name=ykKonum][value=klasor]');
    await t.kosul('return !document.querySelector(".yk-klasor").hidden', 'klasör alanı');
    await t.yaz('#ykKlasor', 'goreli/klasor');
    await t.tikla('#ykKaydet');
    await t.kosul(bildirimVar('Klasörün tam yolunu yazın'), 'göreli yol reddi');
    await t.yaz('#ykKlasor', ikinciDizin);
    await t.tikla('#ykKaydet');
    await t.kosul(bildirimVar('Yedek ayarları kaydedildi'), 'ayar kaydedildi', 20000);
    await t.kosul('return document.querySelector("#ykDurum").textContent.includes("İkinci konuma son kopya")', 'ikinci konuma kopya');
    dogru(readdirSync(join(ikinciDizin, 'Polvarine Yedek')).some((f) => f.endsWith('.db')), 'ikinci konumda yedek dosyası');
    await yedekSekmesiAc(t, program);
    esit(await t.js('return document.querySelector("input[name=ykSiklik]:checked").value'), 'haftalik', 'sıklık saklandı');
    esit(await t.js('return document.querySelector("input[name=ykKonum]:checked").value + "|" + document.querySelector("#ykKlasor").value'), 'klasor|' + ikinciDizin, 'ikinci konum saklandı');
    await t.ekran('70-yedek-acik');
    await t.tikla('#temaBtn');
    await t.ekran('70-yedek-koyu');
    await genislikAyarla(t, 390, 800);
    await t.ekran('70-yedek-dar-koyu');
    await t.tikla('#temaBtn');
    await t.ekran('70-yedek-dar-acik');
    await genislikAyarla(t, 1366, 768);

    adim('masaüstü sekmesi: pencere, oturumla başlatma ve güncelleme, bu kurulumda kapalı olanlar kapalı');
    await t.git(program.adres + '#/ayarlar/pencere');
    await t.kosul('return !!document.querySelector("#pencereAcik") && !!document.querySelector("#baslangicAcik") && !!document.querySelector("#guncDenetle")', 'masaüstü ayarları');
    const baslangic = await apiCagir(t, '/baslangic');
    esit(await t.js('return document.querySelector("#baslangicAcik").disabled'), !baslangic.etkin, 'oturumla başlatma anahtarı sunucuya göre');
    esit(await t.js('return document.querySelector("#baslangicAcik").checked'), !!baslangic.acik, 'oturumla başlatma durumu');
    const gunc = await apiCagir(t, '/guncelleme');
    esit(await t.js('return document.querySelector("#guncDenetle").disabled'), !gunc.etkin, 'denetle düğmesi sunucuya göre');
    dogru((await t.metin('.ms-guncelleme')).includes('Kurulu sürüm: Polvarine ' + gunc.surum), 'kurulu sürüm');
    esit(await t.js('return document.querySelector("#hkSurum").textContent'), gunc.surum, 'Hakkında penceresindeki sürüm');
    await t.ekran('72-masaustu');

    adim('yedeği indir: SQLite dosyası');
    await yedekSekmesiAc(t, program);
    await t.tikla('#ykIndir');
    const indirilen = await dosyaBekle(indirmeDizini);
    await t.kosul(bildirimVar('Yedek indirildi: halvoren_yedek_'), 'indirildi bildirimi');
    const bas = readFileSync(indirilen).subarray(0, 16);
    esit(bas.toString('latin1'), 'SQLite format 3\u0000', 'indirilen dosyanın imzası');

    adim('yedekten sonra eklenen cari; kayıtlı yedekten geri yükleme onay ister');
    await apiCagir(t, '/k/cari', 'POST', { kod: 'C002', unvan: 'Sonradan Eklenen', tur: 'musteri' });
    await yedekSekmesiAc(t, program);
    // Haftalık sıklığa geçince aynı haftanın eski otomatik yedeği seyreltilebilir: en yenisi (ayar kaydında alınan) seçilir.
    const sonYedek = (await t.js(listeAdlari))[0];
    dogru(sonYedek && sonYedek.endsWith('.db'), 'listede bir yedek');
    await t.tiklaBul(`document.querySelector('#ykListe [data-geri=${JSON.stringify(sonYedek)}]')`, 'yedeğin geri yükle düğmesi');
    await t.kosul('return !!document.querySelector(".modal .yk-uyari")', 'uyarı');
    dogru((await t.metin('.modal .yk-uyari')).includes('şu anki bütün veriler bu yedekteki verilerle değiştirilecek'), 'açık uyarı');
    esit(await t.metin('.modal .yk-secilen'), sonYedek, 'onayda dosya adı');
    await t.odakBekle('return document.activeElement && document.activeElement.textContent', 'Vazgeç', 'odak güvenli düğmede');
    await t.ekran('71-geri-yukle-onay');
    await t.tikla('.modal .yk-basla');
    await t.kosul(bildirimVar('onay kutusunu işaretleyin'), 'onaysız başlamaz');
    dogru(await t.js('return !!document.querySelector(".modal #ykOnay")'), 'pencere açık kalır');
    esit(JSON.stringify(await cariAdlari(t)), '["Kalıcı Cari","Sonradan Eklenen"]', 'onaysız veri değişmedi');

    adim('onaylı geri yükleme: yeniden giriş, sonradan eklenen cari yok');
    await geriYukleVeGir(t);
    esit(JSON.stringify(await cariAdlari(t)), '["Kalıcı Cari"]', 'kayıtlı yedekten geri yüklendi');

    adim('yedek olmayan bir dosya reddedilir; oturum sürer');
    const sahte = join(indirmeDizini, 'sahte.txt');
    writeFileSync(sahte, 'bu bir veritabanı değil');
    await yedekSekmesiAc(t, program);
    await dosyaSec(t, '#ykDosyaGirdi', sahte);
    await t.tikla('.modal #ykOnay');
    await t.tikla('.modal .yk-basla');
    await t.kosul(bildirimVar('Seçilen dosya geçerli bir Polvarine yedeği değil'), 'geçersiz dosya iletisi');
    dogru(await t.js('return !document.querySelector("#uygulama").hidden && !!document.querySelector(".modal #ykOnay")'), 'oturum ve pencere sürer');
    await t.tikla('.modal .modal-ayak .btn:first-child');

    adim('indirilen dosyadan yükleyerek geri yükleme');
    await apiCagir(t, '/k/cari', 'POST', { kod: 'C003', unvan: 'İkinci Ek', tur: 'musteri' });
    esit(JSON.stringify(await cariAdlari(t)), '["Kalıcı Cari","İkinci Ek"]', 'yüklemeden önce');
    await yedekSekmesiAc(t, program);
    await dosyaSec(t, '#ykDosyaGirdi', indirilen);
    await t.kosul('return !!document.querySelector(".modal .yk-secilen") && document.querySelector(".modal .yk-secilen").textContent.startsWith("halvoren_yedek_")', 'seçilen dosya adı');
    await geriYukleVeGir(t);
    esit(JSON.stringify(await cariAdlari(t)), '["Kalıcı Cari"]', 'indirilen andaki veriler: sonradan eklenenler yok');

    adim('iki geri yüklemenin güvenlik kopyaları listede');
    await yedekSekmesiAc(t, program);
    const turler = await t.js('return [...document.querySelectorAll("#ykListe tbody tr")].map(tr => tr.cells[1].textContent)');
    esit(turler.filter((x) => x === 'Geri yükleme öncesi').length, 2, 'iki güvenlik kopyası');
    // İndirilen andaki ayarlar değil, bu kurulumun ayarları korunur.
    esit(await t.js('return document.querySelector("input[name=ykSiklik]:checked").value'), 'haftalik', 'geri yüklemeden sonra sıklık');
    dogru(existsSync(indirilen), 'indirilen dosya yerinde');

    adim('eski sürümün verisiyle açılış: yöneticiye bir kez "Program güncellendi" penceresi, kopya listede');
    program.sql("UPDATE meta SET deger='0.9.2' WHERE anahtar='surum'");
    program = await yenidenBaslat();
    await t.git(program.adres + '#/');
    await t.kosul('return !document.querySelector("#uygulama").hidden || !!document.querySelector("#girisForm")', 'açılış');
    if (await t.js('return !!document.querySelector("#girisForm")')) await girisYap(t, 'ayse', 'gizli123');
    await t.kosul('return [...document.querySelectorAll(".modal h3")].some(h => h.textContent === "Program güncellendi")', 'güncellendi penceresi');
    const metin = await t.metin('.modal .modal-govde');
    dogru(metin.includes('Polvarine 0.9.2 sürümünden') && metin.includes('guncelleme_oncesi_0.9.2_'), 'eski sürüm ve kopyanın adı: ' + metin);
    await t.ekran('73-guncellendi');
    await t.tikla('.modal .modal-ayak .ana-btn');
    await t.kosul('return document.querySelectorAll("#modalKatman .modal-arka").length === 0', 'pencere kapandı');
    await t.yenile();
    await t.kosul('return !document.querySelector("#uygulama").hidden && document.querySelectorAll("#panelKpi > *").length === 8', 'yeniden yüklendi');
    esit(await t.js('return document.querySelectorAll("#modalKatman .modal-arka").length'), 0, 'pencere ikinci kez açılmaz');
    await yedekSekmesiAc(t, program);
    const turler2 = await t.js('return [...document.querySelectorAll("#ykListe tbody tr")].map(tr => tr.cells[1].textContent)');
    dogru(turler2.includes('Güncelleme öncesi'), 'güncelleme öncesi kopya listede: ' + turler2.join(','));
  } finally {
    rmSync(indirmeDizini, { recursive: true, force: true });
    rmSync(ikinciDizin, { recursive: true, force: true });
  }
});
