// Sınırlı listelerin üstündeki göstergeler: para hareketlerinde (8.000 kayıt,
// liste en yeni 5.000'i taşır) giren, çıkan ve fark bütün dönemin SQL ile
// alınan toplamlarıdır, süzgeç değişince de; belge ve kart listelerinde
// liste sınıra ulaşınca göstergeler yalnızca listelenenlerin toplamı olarak
// adlandırılır ve o toplamı gösterir. Kayıtlar test veri dosyasına doğrudan
// SQL ile yazılır; sayfa gerçek programdan ve başsız chromium ile okunur.
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, genislikAyarla } from './ortak.mjs';

const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);

// "1.234.567,89 ₺" -> 1234567.89
const sayiOku = (m) => Number(String(m).replace(/[^\d,-]/g, '').replace(',', '.'));
// Göstergeler: ad -> {deger, alt}.
const GOSTERGELER = (kap) => `const o = {}; for (const d of document.querySelectorAll(${JSON.stringify(kap)} + ' .kpi > *')) {
  o[d.querySelector('.kpi-ad').textContent] = { deger: d.querySelector('.kpi-deger').textContent, alt: (d.querySelector('.kpi-alt') || {}).textContent || '' }; }
  return o;`;

const GIREN = "hesap_tur IN ('kasa','banka') AND tur IN ('tahsilat','gelir','acilis','cek_tahsil')";
const CIKAN = "hesap_tur IN ('kasa','banka') AND tur IN ('odeme','gider','cek_odeme')";

await senaryo('para_toplam', {}, async ({ program, t, adim }) => {
  adim('kurulum; bir banka, bir cari; 8.000 para hareketi doğrudan veri dosyasına');
  await kurulumYap(t, program, { unvan: 'Ege Toptan Ltd.', ad: 'Can Demir', kadi: 'can', sifre: 'gizli123' });
  const banka = await apiCagir(t, '/k/banka', 'POST', { ad: 'Ziraat Bankası Ticari' });
  const cari = await apiCagir(t, '/k/cari', 'POST', { unvan: 'Yıldız Market A.Ş.', tur: 'musteri' });
  dogru(banka.id && cari.id, 'kartlar');
  const kasaId = (await apiCagir(t, '/k/kasa'))[0].id;
  const fid = Number(program.sql('SELECT id FROM firma LIMIT 1').trim());
  // Türler karışık: kasa ve bankada giren ve çıkan, virman, dekont; tarihler
  // bugünden geriye yedi yıla yayılır (bu ay da dolu).
  program.sql(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000)
    INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar, aciklama, olusturan)
    SELECT ${fid}, date('now', 'localtime', '-' || (i % 2555) || ' days'),
      CASE i % 7 WHEN 0 THEN 'odeme' WHEN 1 THEN 'tahsilat' WHEN 2 THEN 'gelir' WHEN 3 THEN 'gider'
        WHEN 4 THEN 'tahsilat' WHEN 5 THEN 'virman' ELSE 'borc_dekont' END,
      CASE WHEN i % 7 IN (0, 1, 4, 6) THEN ${cari.id} END,
      CASE WHEN i % 7 = 6 THEN NULL WHEN i % 2 = 0 THEN 'kasa' ELSE 'banka' END,
      CASE WHEN i % 7 = 6 THEN NULL WHEN i % 2 = 0 THEN ${kasaId} ELSE ${banka.id} END,
      CASE WHEN i % 7 = 5 THEN 'banka' END, CASE WHEN i % 7 = 5 THEN ${banka.id} END,
      ((i * 7919) % 900000) / 100.0 + 10, 'Kayıt ' || i, 'can'
    FROM n`);
  const sql = (kosul) => {
    const [sayi, giren, cikan] = program.sql(`SELECT COUNT(*), printf('%.2f', TOTAL(CASE WHEN ${GIREN} THEN tutar END)),
      printf('%.2f', TOTAL(CASE WHEN ${CIKAN} THEN tutar END)) FROM finans WHERE firma_id=${fid} AND ${kosul}`).trim().split('|');
    return { sayi: Number(sayi), giren: Number(giren), cikan: Number(cikan) };
  };
  const hepsi = sql('1');
  esit(hepsi.sayi, 8000, 'veri dosyasındaki hareketler');

  adim('"Tüm zamanlar": göstergeler bütün kayıtların SQL toplamı, liste en yeni 5.000');
  await genislikAyarla(t, 1366, 900);
  await t.git(program.adres + '#/finans');
  await t.kosul('return document.querySelectorAll(".f-tablo tbody tr").length > 0', 'bu ayın hareketleri');
  await t.js('const s = document.querySelector(".f-tarih .tf-on"); s.value = "tum"; s.dispatchEvent(new Event("change"));');
  await t.kosul('return document.querySelectorAll(".f-tablo tbody tr").length === 5000', 'liste en yeni 5.000 kaydı taşır', 20000);
  await t.ekran('82-para-hareketleri-tum-zamanlar');
  const gosterge = async (beklenen, ad) => {
    let g;
    try {
      await t.kosul(`const g = (() => { ${GOSTERGELER('.f-ozet')} })();
        const oku = (a) => Number(String((g[a] || {}).deger).replace(/[^\\d,-]/g, '').replace(',', '.'));
        return oku('Kasa ve bankaya giren') === ${beklenen.giren} && oku('Kasa ve bankadan çıkan') === ${beklenen.cikan};`, ad + ': göstergeler', 15000);
    } catch (e) {
      throw new Error(e.message + '\ngöstergeler: ' + JSON.stringify(await t.js(GOSTERGELER('.f-ozet'))) + '\nSQL: ' + JSON.stringify(beklenen));
    }
    g = await t.js(GOSTERGELER('.f-ozet'));
    esit(sayiOku(g['Kasa ve bankaya giren'].deger), beklenen.giren, ad + ': giren');
    esit(sayiOku(g['Kasa ve bankadan çıkan'].deger), beklenen.cikan, ad + ': çıkan');
    esit(sayiOku(g.Fark.deger), Number((beklenen.giren - beklenen.cikan).toFixed(2)), ad + ': fark');
    esit(g.Fark.alt, 'seçili dönemde', ad + ': farkın notu');
    esit(sayiOku(g['Kayıt'].deger), beklenen.sayi, ad + ': kayıt sayısı');
    return g;
  };
  const g = await gosterge(hepsi, 'tüm zamanlar');
  const kirilan = await t.js(`return [...document.querySelectorAll('.f-ozet .kpi-deger')].filter(e => {
    const r = document.createRange(); r.selectNodeContents(e);
    // satır kutularının üst kenarları; aynı satırdaki yedek yazı tipli ₺ bir sayılır
    const ustler = [...r.getClientRects()].filter(x => x.width > 0).map(x => x.top).sort((a, b) => a - b);
    return ustler.length && ustler[ustler.length - 1] - ustler[0] > 6;
  }).map(e => e.textContent)`);
  esit(kirilan.join(' | '), '', 'gösterge değerleri tek satır');
  dogru(/en yeni 5\.000 kayıt/.test(g['Kayıt'].alt), 'kayıt göstergesi listenin en yeni 5.000 kaydı taşıdığını söyler: ' + g['Kayıt'].alt);
  // listedeki satırların toplamı bütün dönemin toplamından azdır: göstergeler listeden alınmamıştır
  const listede = await t.js(`return [...document.querySelectorAll(".f-tablo tbody tr .alacak")].reduce((s, e) => s + Number(e.textContent.replace(/\\./g, '').replace(',', '.')), 0)`);
  dogru(listede < hepsi.giren - 1, `listedeki girişler (${listede}) bütün dönemden (${hepsi.giren}) az`);

  adim('süzgeçler: tür, cari, dönem ve arama aynı süzgeçle toplanır');
  await t.tikla('.f-cipler [data-d="tahsilat"]');
  await gosterge(sql("tur='tahsilat'"), 'tahsilatlar');
  await t.tikla('.f-cipler [data-d="gelir,gider"]');
  await gosterge(sql("tur IN ('gelir','gider')"), 'gelir ve gider');
  await t.tikla('.f-cipler [data-d=""]');
  const bas = program.sql("SELECT date('now', 'localtime', '-400 days')").trim(), bit = program.sql("SELECT date('now', 'localtime', '-30 days')").trim();
  await t.js(`const b = document.querySelector(".f-tarih .tf-bas"), s = document.querySelector(".f-tarih .tf-bit");
    b.hidden = s.hidden = false; b.value = ${JSON.stringify(bas)}; b.dispatchEvent(new Event("change")); s.value = ${JSON.stringify(bit)}; s.dispatchEvent(new Event("change"));`);
  await gosterge(sql(`tarih>='${bas}' AND tarih<='${bit}'`), 'tarih aralığı');
  await t.yaz('.f-ara', 'kayıt 12');
  await gosterge(sql(`tarih>='${bas}' AND tarih<='${bit}' AND lower(aciklama) LIKE '%kayıt 12%'`), 'arama');
  await t.js('const a = document.querySelector(".f-ara"); a.value = ""; a.dispatchEvent(new Event("input"));');
  await t.js('const s = document.querySelector(".f-tarih .tf-on"); s.value = "ay"; s.dispatchEvent(new Event("change"));');
  await gosterge(sql(`tarih>=strftime('%Y-%m-01', 'now', 'localtime') AND tarih<=date('now', 'localtime')`), 'bu ay');

  adim('satış faturaları: 3.100 belgelik dönemde göstergeler listelenen 3.000 belgenin toplamı olarak adlandırılır');
  program.sql(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3100)
    INSERT INTO belge(firma_id, tur, yon, no, tarih, cari_id, ara_toplam, kdv_toplam, genel_toplam, durum)
    SELECT ${fid}, 'fatura', 'satis', 'SF' || printf('%010d', i), date('now', 'localtime', '-' || (i % 900) || ' days'), ${cari.id},
      ((i * 104729) % 500000) / 100.0, ((i * 104729) % 500000) / 500.0, ((i * 104729) % 500000) / 100.0 * 1.2, 'acik' FROM n`);
  await t.git(program.adres + '#/belgeler/fatura/satis');
  await t.kosul('return document.querySelectorAll(".b-liste tbody tr").length > 0', 'bu yılın faturaları');
  await t.js('const s = document.querySelector(".b-tarih .tf-on"); s.value = "tum"; s.dispatchEvent(new Event("change"));');
  await t.kosul('return document.querySelectorAll(".b-liste tbody tr").length === 3000', 'liste en yeni 3.000 belgeyi taşır', 20000);
  await t.ekran('82-satis-faturalari-tum-zamanlar');
  const listeToplam = Number(program.sql(`SELECT printf('%.2f', TOTAL(genel_toplam)) FROM (SELECT genel_toplam FROM belge WHERE firma_id=${fid}
    AND tur='fatura' AND yon='satis' AND durum!='iptal' ORDER BY tarih DESC, id DESC LIMIT 3000)`).trim());
  const b = await t.js(GOSTERGELER('.b-ozet'));
  dogru(b['Listelenen belge'] && b['Listelenen belge'].deger === '3.000+', 'belge sayısı sınırda olduğunu söyler: ' + JSON.stringify(b));
  esit(sayiOku(b['Genel toplam'].deger), listeToplam, 'genel toplam listelenen belgelerin toplamı');
  dogru(/listelenen en yeni 3\.000 belgenin toplamı/.test(b['Genel toplam'].alt), 'genel toplamın notu: ' + b['Genel toplam'].alt);

  adim('cariler: 5.100 kartta göstergeler listelenen kartların olduğunu söyler');
  program.sql(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5100)
    INSERT INTO cari(firma_id, kod, unvan, tur, aktif) SELECT ${fid}, 'T' || printf('%05d', i), 'Toptan Müşteri ' || printf('%05d', i), 'musteri', 1 FROM n`);
  await t.git(program.adres + '#/cariler');
  await t.kosul('return document.querySelectorAll(".k-tablo tbody tr").length === 5000', 'liste 5.000 kartı taşır', 20000);
  const c = await t.js(GOSTERGELER('.k-ozet'));
  dogru(c['Listelenen cari'] && c['Listelenen cari'].deger === '5.000+', 'cari sayısı sınırda olduğunu söyler: ' + JSON.stringify(c));
  dogru(/listelenen ilk 5\.000 cari/.test(c['Alacaklarımız (borçlu cariler)'].alt), 'alacak göstergesinin notu');
});
