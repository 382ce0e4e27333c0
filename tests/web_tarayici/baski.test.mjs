// Basılı sayfalar kâğıt üstünde: fatura, irsaliye, teklif, 80 mm fiş, etiket
// sayfaları, cari ekstre, KDV, kâr/zarar ve cari bakiye çıktıları chromium'da
// sayfanın kendi @page boyuyla PDF'e basılır; sayfa sayısı, sayfa boyu, metin
// (pdftotext), sözcük kutuları (pdftotext -bbox) ve fişin zemin pikselleri
// (pdftoppm) okunur. Bütün denetimler çalışır, bulunan her kusur sonda birlikte
// bildirilir. PDF'ler ve resimler PV_BASKI_DIZINI'nde PV_BASKI_ONEK önekiyle
// saklanır.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { senaryo, dogru } from './wd.mjs';
import { kurulumYap, yazdirmaPenceresi } from './ortak.mjs';
import { kontrolBasamagi } from './ean.mjs';

const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
const TL = (v) => new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(v) + ' ₺';
const MM = 72 / 25.4; // PDF noktası / mm

const gecici = mkdtempSync(join(tmpdir(), 'pv-baski-'));
const dizin = process.env.PV_BASKI_DIZINI || gecici;
const onek = process.env.PV_BASKI_ONEK || 'sonra_';
mkdirSync(dizin, { recursive: true });

// Denetimler: bir kusur senaryoyu durdurmaz, hepsi sonda birlikte bildirilir.
const kusurlar = [];
function bak(kosul, mesaj) { if (!kosul) { kusurlar.push(mesaj); console.log('    ✗ ' + mesaj); } }

// Geçerli pencereyi sayfanın kendi @page boyuyla PDF'e basar; yolu, sayfa
// boylarını (mm) ve sayfa sayfa metni (-layout) verir.
async function bas(t, ad) {
  const r = await t.istek('POST', t.oturumYolu + '/goog/cdp/execute', { cmd: 'Page.printToPDF', params: { printBackground: true, preferCSSPageSize: true } });
  const yol = join(dizin, onek + ad + '.pdf');
  writeFileSync(yol, Buffer.from(r.data, 'base64'));
  const bilgi = execFileSync('pdfinfo', ['-f', '1', '-l', '999', yol], { encoding: 'utf8' });
  const boylar = [...bilgi.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => [Number(m[1]) / MM, Number(m[2]) / MM]);
  const sayfalar = execFileSync('pdftotext', ['-layout', yol, '-'], { encoding: 'utf8' }).split('\f').slice(0, boylar.length);
  return { yol, boylar, sayfalar };
}
// Sözcük kutuları: [{sayfa, x, y, s (metin)}] (PDF noktası, sol üstten).
function kutular(yol) {
  const x = execFileSync('pdftotext', ['-bbox', yol, '-'], { encoding: 'utf8' });
  const l = [];
  x.split('<page ').slice(1).forEach((p, i) => {
    for (const m of p.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)<\/word>/g)) {
      l.push({ sayfa: i + 1, x: Number(m[1]), y: Number(m[2]), s: m[3].replace(/&amp;/g, '&') });
    }
  });
  return l;
}
// Bir sayfa, dip satırı ve imzalar dışında bir şey taşıyor mu: en az bir tutar.
const tutarVar = (metin) => /\d,\d\d\b/.test(metin.replace(/Polvarine ile hazırlanmıştır[^\n]*/g, ''));
// Yazdırıcıyı ana pencereden çağırır, açılan pencereye geçer, basar, kapatır.
async function yazdirVeBas(t, ana, cagri, ad, hazir) {
  await t.js(`Promise.resolve(${cagri}).catch(e => { window.__yzHata = String(e); }); return true;`);
  await yazdirmaPenceresi(t, ana);
  await t.kosul(hazir || 'return document.readyState === "complete" && !!document.querySelector(".sayfa")', 'yazdırma görünümü: ' + ad);
  const sonuc = await bas(t, ad);
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  return sonuc;
}
async function raporBas(t, ana, program, hash, ad) {
  await t.git(program.adres + hash);
  await t.kosul('const b = document.querySelector("#rpYazdir"); return b && !b.disabled', 'rapor yüklendi: ' + ad);
  await t.tikla('#rpYazdir');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.readyState === "complete" && !!document.querySelector(".sayfa")', 'rapor çıktısı: ' + ad);
  const sonuc = await bas(t, ad);
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  return sonuc;
}
// Bir gri-beyaz PGM (P5) resminin satırları.
function pgmSatirlar(yol) {
  const b = readFileSync(yol);
  const m = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(b.toString('latin1', 0, 40));
  const en = Number(m[1]), boy = Number(m[2]), bas_ = m[0].length;
  return Array.from({ length: boy }, (_, y) => b.subarray(bas_ + y * en, bas_ + (y + 1) * en));
}

await senaryo('baski', {}, async ({ program, t, adim }) => {
  adim('kurulum; firma bilgileri, cariler ve stoklar');
  await kurulumYap(t, program, { unvan: 'Güneş Kırtasiye ve Ambalaj Ltd. Şti.' });
  program.sql(`UPDATE firma SET adres='Kızılay Mah. Atatürk Bulvarı No: 112 Kat: 3', il='Ankara', ilce='Çankaya', tel='0312 418 22 33',
      eposta='muhasebe@guneskirtasiye.com.tr', web='www.guneskirtasiye.com.tr', vergi_dairesi='Çankaya', vergi_no='4210567893',
      mersis_no='0421056789300017', iban='TR33 0006 1005 1978 6457 8413 26', fatura_notu='Ödemelerinizi IBAN numaramıza yapabilirsiniz. Vadesinde ödenmeyen tutarlara yasal faiz uygulanır.';
    INSERT INTO cari(firma_id, kod, unvan, tur, tel, adres, il, ilce, vergi_dairesi, vergi_no, eposta, aktif) VALUES
      (1, 'C001', 'Yıldız Market Gıda İnşaat Turizm Sanayi ve Ticaret A.Ş.', 'musteri', '0232 441 55 66', 'Alsancak Mah. Kıbrıs Şehitleri Cad. No: 45/2', 'İzmir', 'Konak', 'Konak', '9870123456', 'satinalma@yildizmarket.com.tr', 1),
      (1, 'C002', 'Karadeniz Ambalaj Kağıt Plastik Gıda Temizlik Ürünleri Sanayi ve Ticaret Limited Şirketi', 'musteri', '0532 123 45 67', '', 'Samsun', 'İlkadım', '', '', '', 1),
      (1, 'T001', 'Anadolu Kağıt Toptan', 'tedarikci', '0216 300 40 50', '', 'İstanbul', 'Kadıköy', '', '', '', 1);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45)
    INSERT INTO stok(firma_id, kod, ad, birim, satis_fiyat, alis_fiyat, kdv, aktif)
      SELECT 1, 'S' || printf('%03d', i), 'Kalem ' || i || ' — A4 fotokopi kağıdı 80 g', 'Paket', 12.5 + i, 8 + i, 20, 1 FROM n;`);
  await t.yenile();
  await t.kosul('return typeof S !== "undefined" && S.firma && S.firma.iban', 'firma bilgileri yüklendi');
  const ana = (await t.pencereler())[0];
  const bugun = await t.js('return S.bugun');
  const cariler = await apiCagir(t, '/k/cari');
  const cari = (k) => cariler.find((c) => c.kod === k);
  const stoklar = await apiCagir(t, '/k/stok?limit=100');
  const kasa = (await apiCagir(t, '/k/kasa'))[0];
  dogru(cari('C001') && cari('C002') && stoklar.length >= 45 && kasa, 'cariler, stoklar ve kasa');
  const belge = async (govde) => {
    const r = await apiCagir(t, '/belge', 'POST', Object.assign({ tarih: bugun }, govde));
    dogru(r.id, 'belge kaydedilmedi: ' + JSON.stringify(r));
    return apiCagir(t, '/belge/' + r.id);
  };

  adim('beş satırlı, iskontolu ve tevkifatlı fatura tek A4 sayfa');
  const bes = await belge({ tur: 'fatura', yon: 'satis', cari_id: cari('C001').id, vade: bugun, tevkifat_pay: 5, tevkifat_payda: 10,
    teslim_adresi: 'Yıldız Market Bornova Deposu, Kazımdirik Mah. 372/8 Sok. No: 12, Bornova / İzmir',
    aciklama: 'Aralık ayı kırtasiye ve temizlik hizmeti bedelidir. Sipariş no: YM-2026-1182, teslimat Bornova deposuna yapılmıştır; hizmet, sözleşmenin 4. maddesi uyarınca faturalandırılmıştır.',
    satirlar: [
      { aciklama: 'Temizlik hizmeti (Aralık, 22 iş günü) — ofis, depo ve mağaza alanları, temizlik malzemesi ve ekipmanı dahil, haftada beş gün iki personel', miktar: 1, birim: 'Ay', fiyat: 18500, kdv_oran: 20, iskonto_oran: 5 },
      { aciklama: 'Fotokopi kağıdı A4 80 g beyaz, 5 top/koli, 500 yaprak/top, FSC sertifikalı — aralık kampanya fiyatı, depoya teslim', miktar: 40, birim: 'Koli', fiyat: 612.5, kdv_oran: 20, iskonto_oran: 10 },
      { aciklama: 'Tükenmez kalem mavi 1,0 mm iğne uçlu, 50\'li kutu, kurumsal logo baskılı, tek renk, gövde üzerine', miktar: 12, birim: 'Kutu', fiyat: 245, kdv_oran: 20, iskonto_oran: 7.5 },
      { aciklama: 'Defter A4 kareli 80 yaprak spiralli, plastik kapaklı, karışık renk, 60 g/m² iç kağıt, okul ve ofis için', miktar: 60, birim: 'Adet', fiyat: 38.9, kdv_oran: 10 },
      { aciklama: 'Koli bandı 45 mm × 100 m şeffaf, akrilik yapışkanlı, 6\'lı paket, düşük sesli açılan', miktar: 36, birim: 'Rulo', fiyat: 27.75, kdv_oran: 20, iskonto_oran: 3 }] });
  dogru(bes.tevkifat_tutar > 0 && bes.iskonto_toplam > 0, 'iskonto ve tevkifat: ' + JSON.stringify(bes));
  const f5 = await yazdirVeBas(t, ana, `belgeYazdir(${bes.id}, { otomatik: false })`, 'fatura_5_satir');
  bak(f5.boylar.length === 1, `beş satırlı fatura tek sayfa olmalı, ${f5.boylar.length} sayfa (${f5.yol})`);
  bak(f5.boylar.every(([g, y]) => Math.abs(g - 210) < 1 && Math.abs(y - 297) < 1), 'fatura A4: ' + JSON.stringify(f5.boylar));
  f5.sayfalar.forEach((m, i) => bak(tutarVar(m), `faturanın ${i + 1}. sayfası yalnız imza ve dip satırı taşıyor`));
  bak(/Teslim Alan/.test(f5.sayfalar.join('')) && /Yalnız:/.test(f5.sayfalar.join('')), 'faturada imzalar ve yazıyla tutar');

  adim('45 satırlı fatura: devam sayfaları belge numarasını yineler, imzalar yalnız kalmaz');
  const uzun = await belge({ tur: 'fatura', yon: 'satis', cari_id: cari('C001').id,
    satirlar: stoklar.slice(0, 45).map((s, i) => ({ stok_id: s.id, aciklama: s.ad, miktar: i + 1, birim: 'Paket', fiyat: s.satis_fiyat, kdv_oran: 20 })) });
  const f45 = await yazdirVeBas(t, ana, `belgeYazdir(${uzun.id}, { otomatik: false })`, 'fatura_45_satir');
  bak(f45.boylar.length >= 2, '45 satır birden çok sayfa: ' + f45.boylar.length);
  f45.sayfalar.forEach((m, i) => {
    bak(m.includes(uzun.no), `45 satırlı faturanın ${i + 1}. sayfasında belge no (${uzun.no}) yok`);
    bak(new RegExp(`Sayfa ${i + 1} / ${f45.sayfalar.length}\\b`).test(m), `45 satırlı faturanın ${i + 1}. sayfasında sayfa numarası`);
    bak(tutarVar(m), `45 satırlı faturanın ${i + 1}. sayfası yalnız imza ve dip satırı taşıyor`);
  });
  bak(f45.sayfalar.map((m) => (m.match(/Kalem \d+ —/g) || []).length).reduce((a, b) => a + b, 0) === 45, '45 kalem bir kez basılır');

  adim('irsaliye ve teklif kendi sözleriyle');
  const irs = await belge({ tur: 'irsaliye', yon: 'satis', cari_id: cari('C001').id, saat: '14:30',
    satirlar: [{ aciklama: 'Fotokopi kağıdı A4 80 g', miktar: 40, birim: 'Koli', fiyat: 0, kdv_oran: 20 }, { aciklama: 'Koli bandı', miktar: 36, birim: 'Rulo', fiyat: 0, kdv_oran: 20 }] });
  const pi = await yazdirVeBas(t, ana, `belgeYazdir(${irs.id}, { otomatik: false })`, 'irsaliye');
  const irsMetin = pi.sayfalar.join('\n');
  bak(/Sevk Tarihi/.test(irsMetin), 'irsaliyede sevk tarihi yok');
  bak(!/Ödenecek/.test(irsMetin) && !/Yalnız:/.test(irsMetin), 'fiyatsız irsaliyede "Ödenecek" ya da yazıyla tutar basılmamalı');
  bak(/Teslim Eden/.test(irsMetin) && /Teslim Alan/.test(irsMetin), 'irsaliyede teslim imzaları');
  bak(!/\bKod\b/.test(irsMetin), 'stoksuz satırların boş Kod kolonu basılmamalı');
  const tek = await belge({ tur: 'teklif', yon: 'satis', cari_id: cari('C001').id, vade: bugun,
    satirlar: [{ aciklama: 'Fotokopi kağıdı A4 80 g', miktar: 100, birim: 'Koli', fiyat: 600, kdv_oran: 20 }] });
  const pt = await yazdirVeBas(t, ana, `belgeYazdir(${tek.id}, { otomatik: false })`, 'teklif');
  const tekMetin = pt.sayfalar.join('\n');
  bak(/Geçerlilik/.test(tekMetin) && !/\bVade\b/.test(tekMetin), 'teklifte tarih "Geçerlilik" olmalı, "Vade" değil');
  bak(/Teklif Tutarı/.test(tekMetin) && !/Ödenecek/.test(tekMetin), 'teklifte "Teklif Tutarı", "Ödenecek" değil');
  bak(!/Teslim Eden|Teslim Alan/.test(tekMetin), 'teklifte teslim imzaları olmamalı');

  adim('80 mm fiş beyaz zeminde, ekran çerçevesi olmadan');
  const fis = await yazdirVeBas(t, ana, `apiGet('/belge/${bes.id}').then(b => fisYazdir(b, { odeme: 'Nakit', alinan: 50000, otomatik: false }))`, 'fis_80mm',
    'return document.readyState === "complete" && !!document.querySelector("body.fis .sayfa") && [...document.styleSheets].some(s => [...s.cssRules].some(r => r instanceof CSSPageRule && /80mm \\d/.test(r.style.size)))');
  bak(fis.boylar.length === 1 && Math.abs(fis.boylar[0][0] - 80) < 0.5, 'fiş 80 mm genişliğinde tek sayfa: ' + JSON.stringify(fis.boylar));
  execFileSync('pdftoppm', ['-r', '100', '-gray', '-singlefile', fis.yol, join(dizin, onek + 'fis_80mm')]);
  execFileSync('pdftoppm', ['-r', '100', '-png', '-singlefile', fis.yol, join(dizin, onek + 'fis_80mm')]);
  const satirlar = pgmSatirlar(join(dizin, onek + 'fis_80mm.pgm'));
  // Gri zemin bandı: piksellerinin çoğu açık gri (ne beyaz ne yazı) olan satır.
  const gri = satirlar.filter((s) => s.filter((p) => p >= 200 && p <= 245).length > s.length * 0.8).length;
  bak(gri === 0, `fişte ${gri} satır (${(gri * 25.4 / 100).toFixed(1)} mm) gri zemin basılıyor (${onek}fis_80mm.png)`);
  const kenar = satirlar.flatMap((s) => [s[0], s[1], s[s.length - 2], s[s.length - 1]]);
  bak(kenar.every((p) => p >= 250), 'fişin kenarları beyaz olmalı');

  adim('etiket sayfaları: belirtilen ızgara, A4, kenardan kenara, sayfa başına bir yaprak');
  const ean = '869000012345' + kontrolBasamagi('869000012345');
  const uzunAd = 'Şeffaf Koli Bandı Kahverengi Akrilik Yapışkanlı 45 mm × 100 m Paket 6\'lı 0,4 mm Rulo 10 m²';
  for (const [sutun, boy, satir] of [[3, 37, 8], [3, 33.9, 8], [4, 25.4, 10], [2, 42.3, 7]]) {
    const adet = sutun * satir;
    const ad = `etiket_${sutun}x${satir}_${String(boy).replace('.', ',')}`;
    const e = await yazdirVeBas(t, ana, `etiketYazdir([{ stok: { ad: ${JSON.stringify(uzunAd)}, kod: 'KB45', barkod: '${ean}', satis_fiyat: 89.9 }, adet: ${adet} }],
      { sutun: ${sutun}, yukseklik: ${boy}, satir: ${satir}, otomatik: false })`, ad);
    bak(e.boylar.length === 1, `${ad}: ${adet} etiket tek sayfada olmalı, ${e.boylar.length} sayfa`);
    bak(e.boylar.every(([g, y]) => Math.abs(g - 210) < 1 && Math.abs(y - 297) < 1), `${ad}: A4 sayfa ` + JSON.stringify(e.boylar));
    const sozcukler = kutular(e.yol);
    const fiyatlar = sozcukler.filter((k) => k.s === '89,90' && k.sayfa === 1);
    bak(fiyatlar.length === adet, `${ad}: ilk sayfada ${fiyatlar.length} etiket, ${adet} olmalı`);
    // Etiketin sol üstündeki firma adı, etiketin kendi kenarından aynı uzaklıkta.
    const ilk = sozcukler.filter((k) => k.s === 'Güneş' && k.sayfa === 1);
    const xs = [...new Set(ilk.map((k) => Math.round(k.x * 10) / 10))].sort((a, b) => a - b);
    const ys = [...new Set(ilk.map((k) => Math.round(k.y * 10) / 10))].sort((a, b) => a - b);
    const en = 210 / sutun;
    bak(xs.length === sutun && xs.every((x, i) => !i || Math.abs((x - xs[i - 1]) / MM - en) < 0.3), `${ad}: sütun aralığı ${en.toFixed(1)} mm olmalı: ` + xs.map((x) => (x / MM).toFixed(1)).join(' '));
    bak(ys.length === satir && ys.every((y, i) => !i || Math.abs((y - ys[i - 1]) / MM - boy) < 0.3), `${ad}: satır aralığı ${boy} mm olmalı: ` + ys.map((y) => (y / MM).toFixed(1)).join(' '));
    bak(xs.length && xs[0] / MM < 6, `${ad}: ilk sütun sayfanın sol kenarından başlamalı: ${(xs[0] / MM).toFixed(1)} mm`);
    const ustBosluk = (297 - satir * boy) / 2;
    bak(ys.length && ys[0] / MM < ustBosluk + 6, `${ad}: ilk satır üst kenara yakın: ${(ys[0] / MM).toFixed(1)} mm`);
    if (sutun === 3 && boy === 37) {
      const m = e.sayfalar.join('');
      bak(m.includes('…'), `${ad}: uzun ad üç noktayla bitmeli`);
      execFileSync('pdftoppm', ['-r', '60', '-png', '-singlefile', e.yol, join(dizin, onek + ad)]);
    }
  }

  adim('72 hareketli cari ekstre, KDV, kâr/zarar ve cari bakiye verisi');
  const c2 = cari('C002');
  const sonuc = await t.jsBekle(`const bitti = arguments[arguments.length - 1];
    const cagir = (yol, govde) => fetch('/api' + yol, { method: 'POST', headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' }, body: JSON.stringify(govde) }).then(r => r.json());
    (async () => {
      const l = [];
      for (let i = 0; i < 36; i++) {
        if (i < 35) l.push(await cagir('/belge', { tur: 'fatura', yon: 'satis', cari_id: ${c2.id}, tarih: ${JSON.stringify(bugun)},
          satirlar: [{ aciklama: 'Ambalaj malzemesi', miktar: 1 + (i % 5), birim: 'Koli', fiyat: 395.45, kdv_oran: 20 }] }));
        l.push(await cagir('/finans', { tur: 'tahsilat', cari_id: ${c2.id}, hesap_tur: 'kasa', hesap_id: ${kasa.id}, tutar: 488.54, tarih: ${JSON.stringify(bugun)},
          aciklama: 'Ocak-Aralık cari hesap ara tahsilatı, dekont ' + (1001 + i) }));
      }
      l.push(await cagir('/belge', { tur: 'fatura', yon: 'satis', cari_id: ${c2.id}, tarih: ${JSON.stringify(bugun)}, satirlar: [{ aciklama: 'Yıllık anlaşma', miktar: 1, birim: 'Adet', fiyat: 1001234.61, kdv_oran: 0 }] }));
      l.push(await cagir('/belge', { tur: 'fatura', yon: 'alis', cari_id: ${cari('T001').id}, tarih: ${JSON.stringify(bugun)}, tevkifat_pay: 2, tevkifat_payda: 10,
        satirlar: [{ aciklama: 'Kağıt alımı', miktar: 100, birim: 'Koli', fiyat: 420, kdv_oran: 20 }] }));
      return l.filter(x => !x.id).map(x => JSON.stringify(x));
    })().then(bitti, e => bitti([String(e)]));`);
  dogru(!sonuc.length, 'hareketler kaydedilemedi: ' + sonuc.join('; '));

  adim('cari ekstre: açıklamaya yer, boş kolon yok, toplam bir kez, en çok üç sayfa');
  const ekstre = await apiCagir(t, `/rapor/cari_ekstre?cari_id=${c2.id}&bas=1900-01-01&bit=2999-12-31`);
  const ek = await raporBas(t, ana, program, `#/rapor/cari_ekstre?cari_id=${c2.id}&bas=1900-01-01&bit=2999-12-31`, 'cari_ekstre_72');
  bak(ekstre.satirlar.length === 72, 'ekstrede 72 hareket: ' + ekstre.satirlar.length);
  bak(ek.boylar.length <= 3, `72 hareketli ekstre en çok 3 sayfa olmalı, ${ek.boylar.length} sayfa`);
  ek.sayfalar.forEach((m, i) => bak(tutarVar(m), `ekstrenin ${i + 1}. sayfası yalnız imza ve dip satırı taşıyor`));
  const ekMetin = ek.sayfalar.join('\n');
  bak((ekMetin.match(/Dönem toplamı/g) || []).length === 1, `ekstrede dönem toplamı bir kez basılmalı, ${(ekMetin.match(/Dönem toplamı/g) || []).length} kez`);
  bak(ekMetin.split('\n').some((s) => s.includes('Ocak-Aralık cari hesap ara')), 'ekstrede açıklama kelime kelime kırılmamalı');
  bak(!/\bVade\b/.test(ekMetin), 'bütün satırlarda boş olan Vade kolonu basılmamalı');

  adim('KDV çıktısı: ekrandaki sonuçlar ve ayrı tevkifat satırı');
  const kdv = await apiCagir(t, '/rapor/kdv?bas=1900-01-01&bit=2999-12-31');
  const kd = await raporBas(t, ana, program, '#/rapor/kdv?bas=1900-01-01&bit=2999-12-31', 'kdv');
  const kdMetin = kd.sayfalar.join('\n');
  const kdSatir = kdMetin.split('\n');
  const satirda = (ad, tutar) => kdSatir.some((s) => s.includes(ad) && s.includes(tutar));
  bak(satirda('Hesaplanan KDV', TL(kdv.hesaplanan)), 'KDV çıktısında Hesaplanan KDV ' + TL(kdv.hesaplanan));
  bak(satirda('İndirilecek KDV', TL(kdv.indirilecek)), 'KDV çıktısında İndirilecek KDV ' + TL(kdv.indirilecek));
  bak(satirda(kdv.fark >= 0 ? 'Ödenecek KDV' : 'Devreden KDV', TL(Math.abs(kdv.fark))), 'KDV çıktısında Ödenecek KDV ' + TL(kdv.fark));
  bak(kdv.satis_tevkifat > 0 && kdSatir.some((s) => /Tevkifat/.test(s) && s.includes(TL(kdv.satis_tevkifat))), 'KDV çıktısında satış tevkifatı ' + TL(kdv.satis_tevkifat));
  const tevSatir = kdSatir.filter((s) => s.includes(new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2 }).format(kdv.satis_tevkifat)));
  bak(tevSatir.every((s) => /Tevkifat/.test(s)), 'tevkifat kendi satırında olmalı, oran satırında değil: ' + tevSatir.join(' | '));
  bak(!kdSatir.some((s) => /^\s*Toplam \(\d+\)\s*$/.test(s)), 'KDV çıktısında boş "Toplam" satırı');

  adim('kâr/zarar: toplam bir kez');
  const kz = await raporBas(t, ana, program, '#/rapor/karzarar?bas=1900-01-01&bit=2999-12-31', 'karzarar');
  const kzToplam = kz.sayfalar.join('\n').split('\n').filter((s) => /^\s*Toplam\b/.test(s)).length;
  bak(kz.boylar.length >= 2, 'kâr/zarar çıktısı iki sayfayı aşmalı (denetim için): ' + kz.boylar.length);
  bak(kzToplam === 1, `kâr/zarar toplamı bir kez basılmalı, ${kzToplam} kez`);

  adim('cari bakiye listesi: tutar ve telefon tek satırda');
  const cb = await raporBas(t, ana, program, '#/rapor/cari_bakiye', 'cari_bakiye');
  const cbSatir = cb.sayfalar.join('\n').split('\n');
  const bakiye2 = (await apiCagir(t, '/rapor/cari_bakiye')).satirlar.find((r) => r.id === c2.id).bakiye;
  bak(cbSatir.some((s) => s.includes(TL(bakiye2) + ' (B)')), `cari bakiye "${TL(bakiye2)} (B)" tek satırda olmalı`);
  bak(cbSatir.some((s) => s.includes('0532 123 45 67')), 'telefon tek satırda olmalı');

  if (kusurlar.length) throw new Error(kusurlar.length + ' kusur:\n  ' + kusurlar.join('\n  '));
});
rmSync(gecici, { recursive: true, force: true });
