// Panel, ekstreler ve raporlar: bir satış faturası ve bir tahsilattan sonra
// panelin göstergeleri ve listeleri; cari sayfasındaki ekstre ve yazdırılışı;
// rapor sayfası, dönem seçimi ve yazdırma; kasiyerin paneli. Gerçek program,
// gerçek veritabanı ve başsız chromium ile.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, genislikAyarla, KOTU_UNVAN, yazdirmaPenceresi } from './ortak.mjs';

const TL = (v) => new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(v) + ' ₺';
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
// Panel göstergelerinin adı -> değeri.
const KPI = `return Object.fromEntries([...document.querySelectorAll('#panelKpi > *')].map(k => [k.querySelector('.kpi-ad').textContent, k.querySelector('.kpi-deger').textContent.trim()]))`;
// Bir kart içindeki tablonun satırları, hücre metinleriyle.
const satirlar = (secici) => `return [...document.querySelectorAll(${JSON.stringify(secici + ' tbody tr')})].map(tr => [...tr.cells].map(c => c.textContent.trim()))`;
const tema = async (t, koyu) => {
  const simdi = () => t.js('return document.documentElement.getAttribute("data-tema") === "koyu"');
  if ((await simdi()) !== koyu) await t.tikla('#temaBtn');
  await t.kosul(`return (document.documentElement.getAttribute("data-tema") === "koyu") === ${koyu}`, 'tema');
};

const indirmeDizini = mkdtempSync(join(tmpdir(), 'pv-csv-'));
async function csvBekle(sure = 15000) {
  const son = Date.now() + sure;
  while (Date.now() < son) {
    const l = readdirSync(indirmeDizini).filter((f) => f.endsWith('.csv'));
    if (l.length) return { ad: l[0], metin: readFileSync(join(indirmeDizini, l[0]), 'utf8') };
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('CSV dosyası gelmedi');
}

await senaryo('raporlar', { genislik: 1366, yukseklik: 768, indirmeDizini }, async ({ program, t, adim }) => {
  adim('kurulum; telefonlu bir cari ve bir stok kartı');
  await kurulumYap(t, program);
  program.sql("INSERT INTO cari(firma_id, kod, unvan, tel, tur, aktif) VALUES(1, 'C001', 'Öztürk Kırtasiye', '0212 555 10 20', 'musteri', 1);" +
    "INSERT INTO stok(firma_id, kod, ad, birim, satis_fiyat, alis_fiyat, kdv, aktif) VALUES(1, 'S001', 'Defter', 'Adet', 50, 30, 20, 1);");
  const cari = (await apiCagir(t, '/k/cari?q=C001'))[0];
  const stok = (await apiCagir(t, '/k/stok?q=S001'))[0];
  const kasa = (await apiCagir(t, '/k/kasa'))[0];
  dogru(cari && stok && kasa, 'cari, stok ve varsayılan kasa');

  adim('boş panel: göstergeler sıfır, listeler boş durumda');
  await t.git(program.adres + '#/');
  await t.kosul('return document.querySelectorAll("#panelKpi > *").length === 8', 'sekiz gösterge');
  const bos = await t.js(KPI);
  esit(bos['Bugünkü satış'], TL(0), 'boş panelde bugünkü satış');
  esit(bos['Kasa'], TL(0), 'boş panelde kasa');
  dogru(await t.js('return document.querySelector("#pSonBelge .bos").textContent.includes("Henüz belge yok")'), 'son belgeler boş durumu');
  dogru(await t.js('return !!document.querySelector("#panelGrafik .bos") && !document.querySelector("#panelGrafik .grafik")'), 'faturasız grafik boş durumda');

  adim('bir satış faturası (20 adet × 50 ₺ + %20 KDV = 1.200 ₺) ve 500 ₺ nakit tahsilat');
  const bugun = await t.js('return S.bugun');
  const yeniFatura = await apiCagir(t, '/belge', 'POST', { tur: 'fatura', yon: 'satis', cari_id: cari.id, tarih: bugun,
    satirlar: [{ stok_id: stok.id, aciklama: 'Defter', miktar: 20, birim: 'Adet', fiyat: 50, kdv_oran: 20 }] });
  dogru(yeniFatura.id, 'fatura kaydedildi: ' + JSON.stringify(yeniFatura));
  const fatura = await apiCagir(t, '/belge/' + yeniFatura.id);
  esit(fatura.genel_toplam, 1200, 'faturanın genel toplamı');
  const tahsilat = await apiCagir(t, '/finans', 'POST', { tur: 'tahsilat', cari_id: cari.id, hesap_tur: 'kasa', hesap_id: kasa.id, tutar: 500, tarih: bugun, aciklama: 'Peşinat' });
  dogru(tahsilat.id, 'tahsilat kaydedildi: ' + JSON.stringify(tahsilat));

  adim('panel yeniden: satış, kasa, alacak ve listeler');
  await t.tikla('#menu a[data-anahtar="cariler"]');
  await t.kosul('return location.hash === "#/cariler"', 'cariler sayfası');
  await t.tikla('#menu a[data-anahtar="panel"]');
  await t.kosul(`const k = (() => { ${KPI} })(); return k['Bugünkü satış'] === ${JSON.stringify(TL(1200))}`, 'bugünkü satış 1.200');
  const k = await t.js(KPI);
  esit(k['Bu ay satış'], TL(1200), 'bu ay satış');
  esit(k['Bu ay alış'], TL(0), 'bu ay alış');
  esit(k['Kasa'], TL(500), 'kasa tahsilatla');
  esit(k['Alacaklarımız'], TL(700), 'alacak: fatura − tahsilat');
  esit(k['Borçlarımız'], TL(0), 'borç');
  const borclu = await t.js(satirlar('#pBorclu'));
  esit(JSON.stringify(borclu), JSON.stringify([['Öztürk Kırtasiye', '0212 555 10 20', bugun.split('-').reverse().join('.'), TL(700) + ' B']]), 'borçlu cari satırı, telefonu ve son tahsilatı');
  const sonBelge = await t.js(satirlar('#pSonBelge'));
  esit(sonBelge.length, 1, 'bir son belge');
  esit(sonBelge[0][1], fatura.no, 'son belgenin numarası');
  esit(sonBelge[0][4], '1.200,00', 'son belgenin tutarı');
  const hareket = await t.js(satirlar('#pHareket'));
  esit(hareket.length, 1, 'bir kasa hareketi');
  esit(hareket[0][4], '+500,00', 'kasa hareketi giriş olarak');
  const enCok = await t.js(satirlar('#pEnCok'));
  esit(JSON.stringify(enCok), JSON.stringify([['Defter', '20', '1.000,00']]), 'yılın en çok satanı, KDV hariç');
  // Grafikte bu ayın satış çubuğu en yüksek (tam boy), diğer aylar boş.
  const cubuk = await t.js(`const s = [...document.querySelectorAll('#panelGrafik .g-sutun')]; const son = s[s.length - 1];
    return [s.length, son.querySelector('.g-cubuk').style.height, son.querySelector('.g-cubuk').title, s[0].querySelector('.g-cubuk').style.height];`);
  esit(cubuk[0], 12, 'on iki ay');
  esit(cubuk[1], '100%', 'bu ayın satış çubuğu tam boy');
  dogru(cubuk[2].endsWith(TL(1200)), 'çubuğun başlığında tutar: ' + cubuk[2]);
  esit(cubuk[3], '1%', 'eski ay boş');
  await t.ekran('60-panel-acik');
  await t.js('document.querySelector(".panel-listeler").scrollIntoView()');
  await t.ekran('60-panel-listeler');
  await t.js('window.scrollTo(0, 0)');
  await tema(t, true);
  await t.ekran('60-panel-koyu');
  await genislikAyarla(t, 390, 800);
  await t.ekran('60-panel-dar-koyu');
  await tema(t, false);
  await t.ekran('60-panel-dar-acik');
  await genislikAyarla(t, 1366, 768);

  adim('göstergeye tıklamak sayfasını açar');
  await t.tikla('#panelKpi a[href="#/kasalar"]');
  await t.kosul('return location.hash === "#/kasalar"', 'kasalar sayfası');

  adim('cari sayfasında ekstre: devir, aynı gün önce tahsilat sonra fatura, yürüyen bakiye');
  await t.git(program.adres + '#/cari/' + cari.id);
  await t.kosul('return document.querySelectorAll(".ekstre-kart .ek-tablo tbody tr").length === 3', 'ekstrede üç satır');
  const ekstre = await t.js(satirlar('.ekstre-kart .ek-tablo'));
  esit(ekstre[0][2], 'Devir', 'ilk satır devir');
  esit(ekstre[1][5] + '|' + ekstre[1][6] + '|' + ekstre[1][7], '|500,00|' + TL(500) + ' A', 'tahsilat satırı: alacak ve bakiye');
  esit(ekstre[2][1] + '|' + ekstre[2][5] + '|' + ekstre[2][7], fatura.no + '|1.200,00|' + TL(700) + ' B', 'fatura satırı: borç ve bakiye');
  const dip = await t.js('return [...document.querySelectorAll(".ekstre-kart tfoot td")].map(c => c.textContent.trim())');
  esit(dip[5] + '|' + dip[6], '1.200,00|500,00', 'dip toplamları');

  adim('dönem yarından başlarsa bugünün hareketleri devre geçer');
  const yarin = await t.js('return gunEkle(S.bugun, 1)');
  await t.js(`const b = document.querySelector('.ekstre-kart .tf-bas'); b.hidden = false; b.value = ${JSON.stringify(yarin)}; b.dispatchEvent(new Event('change'));`);
  await t.kosul('return document.querySelectorAll(".ekstre-kart .ek-tablo tbody tr").length === 1', 'yalnız devir satırı');
  esit(await t.js('return document.querySelector(".ekstre-kart .ek-tablo tbody tr").cells[7].textContent.trim()'), TL(700) + ' B', 'devir bakiyesi');
  dogru((await t.js('return document.querySelector(".ekstre-kart .ek-ozet").textContent')).startsWith('Devir ' + TL(700) + ' (B)'), 'özette devir');
  await t.js(`const s = document.querySelector('.ekstre-kart .tf-on'); s.value = 'yil'; s.dispatchEvent(new Event('change'));`);
  await t.kosul('return document.querySelectorAll(".ekstre-kart .ek-tablo tbody tr").length === 3', 'yıl dönemi: yine üç satır');

  adim('ekstre yazdırma: firma, cari, satırlar, bakiye');
  const ana = (await t.pencereler())[0];
  await t.tikla('.ekstre-kart .ek-yazdir');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return !!document.querySelector("h1") && document.querySelector("h1").textContent === "CARİ HESAP EKSTRESİ"', 'ekstre başlığı');
  const yaz = await t.js(`return { unvan: document.querySelector('.kutu .unvan').textContent, firma: document.querySelector('.firma .unvan').textContent,
    kolon: [...document.querySelectorAll('table.kalem thead th')].map(c => c.textContent.trim()),
    satir: [...document.querySelectorAll('table.kalem tbody tr')].map(tr => [...tr.cells].map(c => c.textContent.trim())),
    dip: [...document.querySelectorAll('table.kalem tfoot td')].map(c => c.textContent.trim()) }`);
  esit(yaz.unvan, 'Öztürk Kırtasiye', 'basılı cari');
  esit(yaz.firma, 'Deneme Ticaret', 'basılı firma');
  esit(yaz.satir.length, 3, 'basılı satırlar: devir ve iki hareket');
  // Hareketlerin hiçbirinde vade yok: Vade kolonu basılmaz.
  esit(yaz.kolon.join('|'), 'Tarih|Belge No|İşlem|Açıklama|Borç|Alacak|Bakiye', 'basılı kolonlar');
  const kol = (ad) => yaz.kolon.indexOf(ad);
  esit(yaz.satir[2][kol('Belge No')] + '|' + yaz.satir[2][kol('Borç')] + '|' + yaz.satir[2][kol('Bakiye')], fatura.no + '|1.200,00|' + TL(700) + ' (B)', 'basılı fatura satırı');
  esit(yaz.dip.slice(-3).join('|'), '1.200,00|500,00|' + TL(700) + ' (B)', 'basılı dip satırı');
  await t.ekran('61-ekstre-baski');
  await t.pencereKapat();
  await t.pencereyeGec(ana);

  adim('raporlar sayfası: her rapor listede; KDV raporu bu ay');
  await t.git(program.adres + '#/raporlar');
  await t.kosul('return document.querySelectorAll(".rapor-oge").length === 9', 'dokuz rapor');
  await t.ekran('62-raporlar');
  await t.tikla('.rapor-oge[href="#/rapor/kdv"]');
  await t.kosul('return document.querySelectorAll(".rapor-kpi > *").length === 4', 'KDV göstergeleri');
  const kdv = await t.js(`return Object.fromEntries([...document.querySelectorAll('.rapor-kpi > *')].map(k => [k.querySelector('.kpi-ad').textContent, k.querySelector('.kpi-deger').textContent.trim()]))`);
  esit(kdv['Hesaplanan KDV'], TL(200), 'hesaplanan KDV');
  esit(kdv['Ödenecek KDV'], TL(200), 'ödenecek KDV');
  esit(JSON.stringify(await t.js(satirlar('.rapor-tablo'))), JSON.stringify([['Satış', '20', '1', '1.000,00', '200,00', '0,00']]), 'KDV satırı');

  adim('cari bakiye raporu: süzgeç ve yazdırma toplamları');
  await t.git(program.adres + '#/rapor/cari_bakiye');
  await t.kosul('return document.querySelectorAll(".rapor-tablo tbody tr").length === 1', 'bir cari');
  program.sql("INSERT INTO cari(firma_id, kod, unvan, tur) VALUES(1, 'T001', " + "'" + KOTU_UNVAN.replace(/'/g, "''") + "', 'tedarikci');");
  await t.js('document.querySelector(".rp-tur [data-d=\\"\\"]").click()');
  await t.kosul('return document.querySelectorAll(".rapor-tablo tbody tr").length === 2', 'yeni cari listede');
  esit(await t.js('return window.__xss'), null, 'ünvandaki HTML çalışmaz');
  await t.tikla('#rpBakiyeli');
  await t.kosul('return document.querySelectorAll(".rapor-tablo tbody tr").length === 1', 'yalnız bakiyeli: bir cari');
  await t.tikla('.rp-tur [data-d="tedarikci"]');
  await t.kosul('return !!document.querySelector(".rapor-tablo .bos")', 'bakiyeli tedarikçi yok');
  await t.tikla('.rp-tur [data-d="musteri"]');
  await t.kosul('return document.querySelectorAll(".rapor-tablo tbody tr").length === 1', 'bakiyeli müşteri');
  await t.tikla('#rpCsv');
  const csv = await csvBekle();
  esit(csv.ad, 'cari-bakiye-listesi.csv', 'CSV dosya adı');
  const csvSatir = csv.metin.replace(/^\ufeff/, '').trim().split(/\r\n/);
  esit(csvSatir[0], 'Kod;Ünvan;Tür;Grup;Telefon;Borç;Alacak;Bakiye', 'CSV başlığı');
  esit(csvSatir.slice(1).join('|'), 'C001;Öztürk Kırtasiye;Müşteri;;0212 555 10 20;1200;500;700', 'CSV satırı: süzülen cari, Türkçe sayılar');
  await t.tikla('#rpYazdir');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return !!document.querySelector("table.liste tfoot")', 'basılı liste');
  const bas = await t.js(`return [document.querySelector('h2.liste-baslik').textContent, [...document.querySelectorAll('table.liste tfoot td')].map(c => c.textContent.trim())]`);
  esit(bas[0], 'Cari Bakiye Listesi', 'basılı başlık');
  esit(bas[1].slice(-3).join('|'), '1.200,00|500,00|' + TL(700) + ' (B)', 'basılı toplamlar');
  await t.pencereKapat();
  await t.pencereyeGec(ana);

  adim('kasa ekstresi raporu: hesap seçimi ve bakiye');
  await t.git(program.adres + '#/rapor/hesap_ekstre');
  await t.kosul('return !!document.querySelector(".rp-hesap") && document.querySelector(".rp-hesap").options.length > 1', 'hesap seçimi');
  await t.js(`const s = document.querySelector('.rp-hesap'); s.value = 'kasa:${kasa.id}'; s.dispatchEvent(new Event('change'));`);
  await t.kosul('return document.querySelectorAll(".rapor-tablo tbody tr").length === 2', 'devir ve tahsilat');
  const hk = await t.js(`return [...document.querySelectorAll('.rapor-kpi .kpi-deger')].map(e => e.textContent.trim())`);
  esit(hk.join('|'), [TL(0), TL(500), TL(0), TL(500)].join('|'), 'kasa ekstresi göstergeleri');
  await tema(t, true);
  await t.ekran('63-kasa-ekstresi-koyu');
  await tema(t, false);

  adim('kılavuz: menüdeki her sayfanın bölümü, arama ve bölüm bağlantısı');
  await t.tikla('.yan-link[data-git="#/kilavuz"]');
  await t.kosul('return document.querySelectorAll(".kl-bolum").length > 0', 'kılavuz bölümleri');
  const eksik = await t.js(`const metin = trlow(document.querySelector('.kl-govde').textContent);
    return MENU.flatMap(g => g.ogeler).concat(KASIYER_MENU).map(o => o.ad).filter(ad => !metin.includes(trlow(ad)));`);
  esit(JSON.stringify(eksik), '[]', 'her menü sayfası kılavuzda geçer');
  await t.yaz('.kl-ara', 'geri yükle');
  await t.kosul('return [...document.querySelectorAll(".kl-bolum")].filter(s => !s.hidden).length >= 1 && !!document.querySelector(".kl-bolum[hidden]")', 'arama bölümleri süzer');
  const gorunen = await t.js('return [...document.querySelectorAll(".kl-bolum")].filter(s => !s.hidden).map(s => s.id)');
  dogru(gorunen.includes('kl-yedekler') && !gorunen.includes('kl-pos'), 'aramaya uyan bölümler: ' + gorunen.join(','));
  await t.yaz('.kl-ara', 'qqzzxx');
  await t.kosul('return !document.querySelector(".kl-bos").hidden', 'uyan bölüm yok');
  await t.git(program.adres + '#/kilavuz/raporlar');
  await t.kosul('return document.querySelector(".kl-icindekiler a.aktif") && document.querySelector(".kl-icindekiler a.aktif").dataset.bolum === "raporlar"', 'bölüm işaretli');
  await t.kosul('return Math.abs(document.querySelector("#kl-raporlar").getBoundingClientRect().top - 76) < 40', 'bölüme kaydırıldı');
  await t.ekran('65-kilavuz');
  await tema(t, true);
  await t.ekran('65-kilavuz-koyu');
  await tema(t, false);

  adim('kasiyer: kendi paneli ve gün sonu raporu');
  const kas = await apiCagir(t, '/kullanicilar', 'POST', { ad: 'Kasa Görevlisi', kullanici_adi: 'kasiyer1', sifre: 'kasa1234', rol: 'kasiyer' });
  dogru(kas.id, 'kasiyer eklendi');
  await cikisYap(t);
  await t.git(program.adres + '#/');
  await girisYap(t, 'kasiyer1', 'kasa1234');
  await t.kosul('return !!document.querySelector("#kasiyerKpi")', 'kasiyer paneli');
  const kk = await t.js(`return [...document.querySelectorAll('#kasiyerKpi .kpi-deger')].map(e => e.textContent.trim())`);
  esit(kk.join('|'), [TL(0), '0', TL(0)].join('|'), 'kasiyerin boş günü');
  await apiCagir(t, '/finans', 'POST', { tur: 'tahsilat', cari_id: cari.id, hesap_tur: 'kasa', hesap_id: kasa.id, tutar: 150, tarih: bugun });
  await t.tikla('.kasiyer-hizli a[href="#/rapor/kasiyer"]');
  await t.kosul(`return [...document.querySelectorAll('.rapor-kpi .kpi-deger')].map(e => e.textContent.trim())[2] === ${JSON.stringify(TL(150))}`, 'kasiyerin tahsilatı');
  dogru(!(await t.js('return !!document.querySelector(".rapor-arac a[href=\\"#/raporlar\\"]")')), 'kasiyere rapor listesi bağlantısı yok');
  await t.git(program.adres + '#/rapor/kdv');
  await t.kosul('return document.querySelector("#icerik .uyari") && document.querySelector("#icerik .uyari").textContent.includes("yetkiniz yok")', 'kasiyere KDV raporu kapalı');
  await t.git(program.adres + '#/');
  await t.kosul('return !!document.querySelector("#kasiyerKpi")', 'kasiyer paneli yeniden');
  await t.ekran('64-kasiyer-paneli');
});
rmSync(indirmeDizini, { recursive: true, force: true });
