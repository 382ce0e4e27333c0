// Sık kullanılan genişliklerde taşan ve kırılan yerler: 768 pikselde çek
// satırının düğmesi kartının içinde, borçlu carinin kendisiyse ad bir kez;
// 1366 pikselde panelin bakiyeleri ve belge türleri tek satır; 360 pikselde
// ayarların sekmeleri ekranın içinde; 1024 pikselde ikinci yedek konumunun
// kartları okunur satır uzunluğunda. Her iki temada, önce bütün görüntüler
// alınır ve ölçülür, sonra denetlenir. Gerçek program ve başsız chromium ile.
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, genislikAyarla } from './ortak.mjs';

const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);

// Bir öğenin metninin kaç satıra dağıldığı (satır kutularının üst kenarları,
// aynı satırdaki farklı yazı boylarını bir sayarak).
const SATIR = `function satir(e) {
  const r = document.createRange(); r.selectNodeContents(e);
  const ustler = [...r.getClientRects()].filter(x => x.width > 0).map(x => x.top).sort((a, b) => a - b);
  let n = 0, son = -1e9;
  for (const u of ustler) { if (u - son > 6) n++; son = u; }
  return n;
}`;

const UZUN = 'Yıldız Market Gıda Sanayi ve Ticaret Anonim Şirketi';

await senaryo('genislik', {}, async ({ program, t, adim }) => {
  adim('kurulum; uzun ünvanlı borçlu cari, faturası ve iki çeki');
  await kurulumYap(t, program, { unvan: 'Ege Kırtasiye Ltd.', ad: 'Can Demir', kadi: 'can', sifre: 'gizli123' });
  const cari = await apiCagir(t, '/k/cari', 'POST', { unvan: UZUN, tur: 'musteri', tel: '0532 111 22 33' });
  dogru(cari.id, 'cari');
  // 10.878,75 + %20 KDV = 13.054,50; çekler düşülünce bakiye 12.954,50 B
  dogru((await apiCagir(t, '/belge', 'POST', { tur: 'fatura', yon: 'satis', cari_id: cari.id, satirlar: [{ aciklama: 'Toptan', miktar: 1, fiyat: 10878.75, kdv_oran: 20 }] })).id, 'fatura');
  for (const [no, borclu] of [['CK-1001', ''], ['CK-1002', 'Deniz Kağıt Ambalaj San. Tic. Ltd. Şti.']]) {
    const r = await apiCagir(t, '/finans', 'POST', { tur: 'tahsilat', cari_id: cari.id, hesap_tur: 'cek', tutar: 50, cek: { vade: '2030-01-15', no, banka: 'Halkbank', borclu } });
    dogru(r.id, 'çek ' + no + ': ' + JSON.stringify(r));
  }

  const olcumler = [];
  for (const koyu of [false, true]) {
    if (koyu !== (await t.js('return document.documentElement.getAttribute("data-tema") === "koyu"'))) await t.js('document.querySelector("#temaBtn").click()');
    const son = koyu ? '-koyu' : '';

    adim('çekler, 768 piksel' + son);
    await genislikAyarla(t, 768, 900);
    await t.git(program.adres + '#/cekler');
    await t.kosul('return document.querySelectorAll(".c-tablo tbody tr").length === 2', 'iki çek');
    await t.ekran('85-cekler-768' + son);
    olcumler.push(['çekler 768' + son, await t.js(`${SATIR}
      const kap = document.querySelector('.c-tablo .tablo-kap'), kart = kap.closest('.kart').getBoundingClientRect();
      const dugmeler = [...document.querySelectorAll('.c-tablo [data-cek-islem]')].map(b => { const r = b.getBoundingClientRect(); return r.right <= kart.right + 0.5 && r.left >= kart.left - 0.5; });
      const satirlar = [...document.querySelectorAll('.c-tablo tbody tr')].map(tr => {
        // adın kendi metni (hücredeki borçlu satırı sayılmaz)
        const w = document.createTreeWalker(tr, NodeFilter.SHOW_TEXT), adlar = [];
        for (let n = w.nextNode(); n; n = w.nextNode()) if (n.textContent.includes(${JSON.stringify(UZUN)})) adlar.push(n);
        return { no: tr.textContent.match(/CK-\\d+/)[0], kez: tr.textContent.split(${JSON.stringify(UZUN)}).length - 1, satir: Math.max(0, ...adlar.map(satir)) };
      });
      return { dugmeler, sigar: kap.scrollWidth <= kap.clientWidth + 1, satirlar };`)]);

    adim('panel, 1366 piksel' + son);
    await genislikAyarla(t, 1366, 900);
    await t.git(program.adres + '#/');
    await t.kosul('return document.querySelectorAll("#pBorclu tbody tr").length === 1 && document.querySelectorAll("#pSonBelge tbody tr").length >= 1', 'panelin listeleri');
    await t.js('document.querySelector("#pBorclu").scrollIntoView()');
    await t.ekran('85-panel-1366' + son);
    olcumler.push(['panel 1366' + son, await t.js(`${SATIR}
      const bakiye = [...document.querySelectorAll('#pBorclu tbody tr')].map(tr => [tr.cells[tr.cells.length - 1].textContent, satir(tr.cells[tr.cells.length - 1])]);
      const turler = [...document.querySelectorAll('#pSonBelge tbody tr')].map(tr => [tr.cells[2].textContent, satir(tr.cells[2])]);
      return { bakiye, turler };`)]);

    adim('ayarlar, 360 piksel' + son);
    await genislikAyarla(t, 360, 800);
    await t.git(program.adres + '#/ayarlar');
    await t.kosul('return document.querySelectorAll(".sekme a").length === 5', 'ayar sekmeleri');
    await t.ekran('85-ayarlar-360' + son);
    olcumler.push(['ayarlar 360' + son, await t.js(`const s = document.querySelector('.sekme').getBoundingClientRect();
      return { sekmeler: [...document.querySelectorAll('.sekme a')].map(a => { const r = a.getBoundingClientRect(); return [a.textContent, r.left >= s.left - 0.5 && r.right <= s.right + 0.5 && r.right <= window.innerWidth]; }),
        sayfa: document.documentElement.scrollWidth <= window.innerWidth };`)]);

    adim('yedekler, 1024 piksel' + son);
    await genislikAyarla(t, 1024, 900);
    await t.git(program.adres + '#/ayarlar/yedek');
    await t.kosul('return document.querySelectorAll(".yk-kart").length === 4', 'ikinci konum kartları');
    await t.js('document.querySelector(".yk-konumlar").scrollIntoView()');
    await t.ekran('85-yedek-1024' + son);
    olcumler.push(['yedek 1024' + son, await t.js(`${SATIR}
      return [...document.querySelectorAll('.yk-kart')].map(k => [k.querySelector('b').textContent, satir(k.querySelector('b')), satir(k.querySelector('small'))]);`)]);
  }

  // her ölçüm kendi başına denetlenir; bütün bozukluklar birlikte bildirilir
  const hatalar = [];
  for (const [ad, o] of olcumler) {
    try { denetle(ad, o); } catch (e) { hatalar.push(e.message); }
  }
  dogru(!hatalar.length, 'taşan ya da kırılan yerler:\n' + hatalar.join('\n'));
});

function denetle(ad, o) {
  {
    if (ad.startsWith('çekler')) {
      esit(o.dugmeler.length, 2, ad + ': iki işlem düğmesi');
      dogru(o.dugmeler.every(Boolean), ad + ': "Tahsil et" kartın içinde');
      dogru(o.sigar, ad + ': tablo kutusuna sığar');
      for (const s of o.satirlar) {
        esit(s.kez, 1, `${ad} ${s.no}: cari adı bir kez`);
        dogru(s.satir <= 2, `${ad} ${s.no}: cari adı en çok iki satır (${s.satir})`);
      }
    } else if (ad.startsWith('panel')) {
      for (const [m, n] of o.bakiye) esit(n, 1, `${ad}: bakiye "${m}" tek satır`);
      esit(o.bakiye[0][0], '12.954,50 ₺ B', ad + ': borçlu carinin bakiyesi');
      for (const [m, n] of o.turler) esit(n, 1, `${ad}: belge türü "${m}" tek satır`);
    } else if (ad.startsWith('ayarlar')) {
      for (const [m, ic] of o.sekmeler) dogru(ic, `${ad}: "${m}" sekmesi ekranın içinde`);
      dogru(o.sayfa, ad + ': sayfa yana taşmaz');
    } else {
      for (const [m, b, a] of o) {
        esit(b, 1, `${ad}: "${m}" başlığı tek satır`);
        dogru(a <= 2, `${ad}: "${m}" açıklaması en çok iki satır (${a})`);
      }
    }
  }
}
