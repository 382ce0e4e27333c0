// Para ve stok sayfaları: carinin sayfasında F4 ile tahsilat ve bakiyenin
// değişmesi, makbuz; çek alıp tahsil etme; stok girişi ve sayım; hızlı
// satışta okuyucuyla iki ürün, nakit ve 80 mm fiş; barkodsuz ürüne EAN-13
// üretip etiket sayfası basma (çizgiler çözülüp kontrol basamağı sınanır).
// Gerçek program ve başsız chromium ile, yalnızca arayüzden.
import { senaryo, esit, dogru, TUS } from './wd.mjs';
import { kurulumYap, genislikAyarla, girisYap, cikisYap, KOTU_UNVAN, yazdirmaPenceresi } from './ortak.mjs';
import { kontrolBasamagi, eanCoz, modullar } from './ean.mjs';

const F8 = '\uE038';
const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const sonModal = '#modalKatman .modal-arka:last-child';
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;
const odakMetni = 'return document.activeElement ? document.activeElement.textContent : ""';
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);

// Sayfadaki bir barkod SVG'sinin çizgileri: [x, genişlik] çiftleri.
const SVG_CIZGILER = `return [...arguments[0].querySelectorAll('g rect')].map(e => [Number(e.getAttribute('x')), Number(e.getAttribute('width'))]);`;

async function listedenSec(t, metin) {
  await t.kosul(`return [...document.querySelectorAll('.ac-liste:not([hidden]) .ac-oge')].some(e => e.textContent.includes(${JSON.stringify(metin)}))`, 'öneri: ' + metin);
  await t.js(`[...document.querySelectorAll('.ac-liste:not([hidden]) .ac-oge')].find(e => e.textContent.includes(${JSON.stringify(metin)})).dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))`);
}
// İki temada, masaüstü ve telefon genişliğinde ekran görüntüsü; telefonda sayfa yana taşmamalı.
async function ekranlar(t, ad, hazir) {
  for (const koyu of [false, true]) {
    // açık bir pencerenin arkasındaki düğmeye tıklanamaz: tema düğmesi betikle
    if (koyu !== (await t.js('return document.documentElement.getAttribute("data-tema") === "koyu"'))) await t.js('document.querySelector("#temaBtn").click()');
    for (const [g, y] of [[1366, 768], [820, 900], [390, 844]]) {
      await genislikAyarla(t, g, y);
      if (hazir) await t.kosul(hazir, ad + ' hazır');
      if (g <= 820) dogru(await t.js('return document.documentElement.scrollWidth <= window.innerWidth'), `${ad}: ${g} pikselde sayfa yana taşmamalı`);
      await t.ekran(`${ad}-${g}${koyu ? '-koyu' : ''}`);
    }
  }
  await t.js('document.querySelector("#temaBtn").click()');
  await genislikAyarla(t, 1366, 900);
}

await senaryo('para', {}, async ({ program, t, adim }) => {
  adim('kurulum; bir cari, bir banka hesabı, üç stok ve carinin 1.500 liralık faturası');
  await kurulumYap(t, program, { unvan: 'Ege Kırtasiye Ltd.', ad: 'Can Demir', kadi: 'can', sifre: 'gizli123' });
  const cari = await apiCagir(t, '/k/cari', 'POST', { unvan: 'Yıldız Market A.Ş.', tur: 'musteri' });
  const banka = await apiCagir(t, '/k/banka', 'POST', { ad: 'Ziraat Bankası Ticari' });
  dogru(cari.id && banka.id, 'kartlar: ' + JSON.stringify([cari, banka]));
  const defterBarkod = '869000000001' + kontrolBasamagi('869000000001');
  const kalemBarkod = '869000000002' + kontrolBasamagi('869000000002');
  const defter = await apiCagir(t, '/k/stok', 'POST', { ad: 'Defter A4 Kareli', barkod: defterBarkod, satis_fiyat: 19.99, kdv: 20 });
  const kalem = await apiCagir(t, '/k/stok', 'POST', { ad: 'Tükenmez Kalem Mavi', barkod: kalemBarkod, satis_fiyat: 7.35, kdv: 10 });
  const silgi = await apiCagir(t, '/k/stok', 'POST', { ad: 'Silgi Beyaz', satis_fiyat: 4.5, kdv: 20 });
  const fatura = await apiCagir(t, '/belge', 'POST', { tur: 'fatura', yon: 'satis', cari_id: cari.id, satirlar: [{ aciklama: 'Toptan kırtasiye', miktar: 1, fiyat: 1250, kdv_oran: 20 }] });
  dogru(fatura.id, 'fatura: ' + JSON.stringify(fatura));

  adim('carinin sayfasında F4: cari seçili tahsilat formu, tutar okunduğu gibi yazılır');
  await t.git(program.adres + '#/cari/' + cari.id);
  await t.kosul('return document.querySelector(".c-bakiye") && document.querySelector(".c-bakiye").textContent === "1.500,00 ₺ B"', 'bakiye 1.500 borçlu');
  await t.kosul('return !!document.querySelector(".c-finans .bos")', 'para hareketi yok');
  await t.tus(TUS.F4);
  await t.kosul('return !!document.querySelector(".modal .fin-form") && document.querySelector(".ff-cari .cs-ara").value === "Yıldız Market A.Ş."', 'cari seçili tahsilat formu');
  await t.kosul('return document.activeElement && document.activeElement.dataset.alan === "tutar"', 'odak tutarda');
  await t.kosul('return document.querySelector(".modal [data-alan=tutar]").placeholder === "Açık bakiye 1.500,00"', 'açık bakiye önerisi');
  dogru(await t.js('return document.querySelector(".modal [data-alan=hesap]").selectedOptions[0].textContent.includes("Merkez Kasa")'), 'varsayılan kasa seçili');
  await t.yaz('.modal [data-alan="tutar"]', '1250,5');
  await t.js('document.querySelector(".modal [data-alan=aciklama]").focus()');
  await t.kosul('return document.querySelector(".modal [data-alan=tutar]").value === "1.250,50"', 'tutar okunduğu gibi yazıldı');
  await t.yaz('.modal [data-alan="aciklama"]', 'Mart tahsilatı');
  await t.ekran('60-tahsilat-formu');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'Enter formu kaydedip kapattı');
  await t.kosul(bildirimVar('Tahsilat kaydedildi: 1.250,50 ₺ — Yıldız Market A.Ş.'), 'tahsilat bildirimi');
  await t.kosul('return document.querySelector(".c-bakiye") && document.querySelector(".c-bakiye").textContent === "249,50 ₺ B"', 'bakiye 249,50 borçluya indi');
  await t.kosul('return document.querySelectorAll(".c-finans tbody tr").length === 1 && document.querySelector(".c-finans tbody tr").textContent.includes("Merkez Kasa")', 'carinin para hareketi');
  const fl = await apiCagir(t, '/finans?cari_id=' + cari.id);
  esit(JSON.stringify(fl.map((r) => [r.tur, r.tutar, r.hesap_tur, r.hesap_ad, r.aciklama, r.odeme_sekli])),
    JSON.stringify([['tahsilat', 1250.5, 'kasa', 'Merkez Kasa', 'Mart tahsilatı', 'Nakit']]), 'sunucudaki tahsilat');

  adim('para hareketleri listesi, ayrıntı; silme onayında Enter silmez; makbuz');
  await t.git(program.adres + '#/finans');
  await t.kosul('return document.querySelectorAll(".f-tablo tbody tr").length === 1', 'listede tahsilat');
  dogru(await t.js('return document.querySelector(".f-ozet").textContent.includes("1.250,50 ₺")'), 'giren para özeti');
  await ekranlar(t, '61-para-hareketleri', 'return document.querySelectorAll(".f-tablo tbody tr").length === 1');
  await t.tikla('.f-tablo tbody tr');
  await t.kosul('return !!document.querySelector(".modal .fd-tutar") && document.querySelector(".modal .fd-tutar").textContent === "1.250,50 ₺"', 'ayrıntı');
  await t.odakBekle(odakMetni, 'Kapat', 'ayrıntıda odak Kapat düğmesinde');
  await t.tikla(sonModal + ' .fd-sil');
  await t.kosul('return /"Tahsilat 1\\.250,50 ₺ — Yıldız Market A\\.Ş\\. \\(\\d\\d\\.\\d\\d\\.\\d{4}\\)" kaydı silinsin mi/.test((document.querySelector(".modal .onay-metin") || {}).textContent)', 'silme onayı kaydı adlandırır');
  await t.odakBekle(odakMetni, 'Vazgeç', 'silme onayında odak vazgeçmede');
  await t.tus(TUS.Enter);
  await t.kosul('return document.querySelectorAll("#modalKatman .modal-arka").length === 1', 'onay kapandı, ayrıntı açık');
  esit((await apiCagir(t, '/finans?cari_id=' + cari.id)).length, 1, 'Enter kaydı silmemeli');
  const ana = (await t.pencereler())[0];
  await t.tikla(sonModal + ' .fd-makbuz');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.querySelector(".belge-baslik h1") && document.querySelector(".belge-baslik h1").textContent === "TAHSİLAT MAKBUZU"', 'makbuz görünümü');
  const makbuz = await t.js('return document.querySelector(".sayfa").innerText');
  for (const parca of ['Ege Kırtasiye Ltd.', 'Yıldız Market A.Ş.', '1.250,50 ₺', 'Yalnız: Bin İki Yüz Elli Türk Lirası Elli Kuruş', 'Merkez Kasa', 'Mart tahsilatı', 'Teslim Alan'])
    dogru(makbuz.includes(parca), 'makbuzda yok: ' + parca + '\n' + makbuz);
  await t.ekran('62-makbuz');
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'ayrıntı kapandı');

  adim('çek al: ödeme yolu çek olunca çek bilgileri açılır; bakiye düşer, çek portföyde ve vadesi yakın');
  await t.git(program.adres + '#/cekler');
  await t.kosul('return !!document.querySelector(".c-tablo .bos")', 'portföy boş');
  await t.tikla('.c-al');
  await t.kosul('return !!document.querySelector(".modal .fin-form")', 'çek alma formu');
  await t.kosul('return document.querySelector(".modal [data-alan=hesap]").value === "cek" && !document.querySelector(".modal .ff-cek").hidden', 'ödeme yolu çek, çek bilgileri görünür');
  await t.yaz('.ff-cari .cs-ara', 'yıldız');
  await listedenSec(t, 'Yıldız Market A.Ş.');
  await t.yaz('.modal [data-alan="tutar"]', '500');
  const vade = await t.js('const d = new Date(); d.setDate(d.getDate() + 5); return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0")');
  await t.js(`const v = document.querySelector(".modal .ff-cek [data-alan=vade]"); v.value = ${JSON.stringify(vade)};`);
  await t.yaz('.modal .ff-cek [data-alan="no"]', 'CK-1001');
  await t.yaz('.modal .ff-cek [data-alan="banka"]', 'Halkbank');
  await t.ekran('63a-cek-alma-formu');
  await t.tikla(sonModal + ' .ff-kaydet');
  await t.kosul(modalYok, 'çek kaydedildi');
  await t.kosul(bildirimVar('Tahsilat kaydedildi: 500,00 ₺ — Yıldız Market A.Ş.'), 'çekli tahsilat bildirimi');
  await t.kosul('return document.querySelectorAll(".c-tablo tbody tr").length === 1', 'portföyde bir çek');
  const satir = await t.js('const r = document.querySelector(".c-tablo tbody tr"); return [r.className, r.textContent]');
  dogru(/cek-yakin/.test(satir[0]), 'vadesi 5 gün sonra olan çek işaretli: ' + satir[0]);
  dogru(satir[1].includes('5 gün sonra') && satir[1].includes('CK-1001') && satir[1].includes('Halkbank') && satir[1].includes('Yıldız Market A.Ş.'), 'çek satırı: ' + satir[1]);
  dogru(await t.js('return document.querySelector(".c-ozet").textContent.includes("500,00 ₺")'), 'portföy özeti');
  esit((await apiCagir(t, '/k/cari/' + cari.id)).bakiye, -250.5, 'çekle tahsilat carinin bakiyesini düşürdü');
  await ekranlar(t, '63-cekler', 'return document.querySelectorAll(".c-tablo tbody tr").length === 1');

  adim('çeki bankaya tahsil et');
  await t.tikla('.c-tablo [data-cek-islem="tahsil"]');
  await t.kosul('return !!document.querySelector(".modal [data-alan=hesap]") && document.querySelector(".modal .ci-ozet").textContent.includes("500,00 ₺")', 'tahsil formu');
  await t.js(`const s = document.querySelector(".modal [data-alan=hesap]"); s.value = "banka:${banka.id}";`);
  await t.ekran('64-cek-tahsil');
  await t.tikla(sonModal + ' .modal-ayak .ana-btn');
  await t.kosul(bildirimVar('CK-1001 numaralı çek tahsil edildi: 500,00 ₺'), 'tahsil bildirimi');
  await t.kosul('return !!document.querySelector(".c-tablo .bos")', 'portföy yine boş');
  await t.tikla('.c-durum [data-d=""]');
  await t.kosul('return document.querySelectorAll(".c-tablo tbody tr").length === 1 && document.querySelector(".c-tablo tbody tr").textContent.includes("Tahsil edildi")', 'tümünde tahsil edildi');
  esit((await apiCagir(t, '/k/banka/' + banka.id)).bakiye, 500, 'banka bakiyesi');
  esit((await apiCagir(t, '/k/cari/' + cari.id)).bakiye, -250.5, 'tahsil carinin bakiyesini değiştirmez');

  adim('ayrıntı penceresinden ciro, karşılıksız ve iade; durum ve bakiyeler');
  const cari2 = await apiCagir(t, '/k/cari', 'POST', { unvan: 'Deniz Kağıt San.', tur: 'tedarikci' });
  for (const no of ['CK-2001', 'CK-2002', 'SN-3001']) {
    const r = await apiCagir(t, '/finans', 'POST', { tur: 'tahsilat', cari_id: cari.id, hesap_tur: no.startsWith('SN') ? 'senet' : 'cek', tutar: 100, cek: { vade: '2030-01-15', no, borclu: no === 'CK-2001' ? KOTU_UNVAN : '' } });
    dogru(r.id, 'kurgu çeki: ' + JSON.stringify(r));
  }
  await t.yenile();
  await t.kosul('return document.querySelectorAll(".c-tablo tbody tr").length === 3', 'portföyde üç çek/senet');
  dogru(await t.js(`return document.querySelector(".c-tablo").textContent.includes(${JSON.stringify(KOTU_UNVAN)}) && !document.querySelector("#icerik img") && window.__xss === undefined`),
    'borçlunun adındaki HTML metin olarak görünür');
  const bakiye = async (id) => (await apiCagir(t, '/k/cari/' + id)).bakiye;
  const b0 = await bakiye(cari.id);
  for (const [no, islem, durum, toast, cariFark, cari2Fark] of [
    ['CK-2001', 'ciro', 'ciro', 'CK-2001 numaralı çek ciro edildi: 100,00 ₺', 0, 100],
    ['CK-2002', 'karsiliksiz', 'karsiliksiz', 'CK-2002 numaralı çek karşılıksız olarak işlendi: 100,00 ₺', 100, 0],
    ['SN-3001', 'iade', 'iade', 'SN-3001 numaralı senet iade edildi: 100,00 ₺', 100, 0],
  ]) {
    const once = [await bakiye(cari.id), await bakiye(cari2.id)];
    await t.js(`[...document.querySelectorAll(".c-tablo tbody tr")].find(r => r.textContent.includes(${JSON.stringify(no)})).click()`);
    await t.kosul(`return !!document.querySelector(".modal .ci-${islem}")`, no + ' ayrıntısı ve işlemleri');
    await t.odakBekle(odakMetni, 'Kapat', 'ayrıntıda odak Kapat düğmesinde');
    await t.tikla(sonModal + ' .ci-' + islem);
    await t.kosul('return !!document.querySelector(".modal .ci-ozet")', islem + ' formu');
    if (islem === 'ciro') {
      await t.yaz('.ci-cari .cs-ara', 'deniz');
      await listedenSec(t, 'Deniz Kağıt San.');
    }
    await t.tikla(sonModal + ' .modal-ayak .ana-btn');
    await t.kosul(bildirimVar(toast), islem + ' bildirimi');
    await t.kosul(modalYok, islem + ' formu kapandı');
    const c = (await apiCagir(t, '/cek')).find((x) => x.no === no);
    esit(c.durum, durum, no + ' durumu');
    if (islem === 'ciro') esit(c.ciro_unvan, 'Deniz Kağıt San.', 'ciro edilen cari');
    esit(JSON.stringify([await bakiye(cari.id), await bakiye(cari2.id)]), JSON.stringify([once[0] + cariFark, once[1] + cari2Fark]), no + ' bakiyeleri');
  }
  await t.kosul('return !!document.querySelector(".c-tablo .bos")', 'portföy boşaldı');
  esit(await bakiye(cari.id), b0 + 200, 'karşılıksız ve iade carinin borcunu geri yazar');

  adim('gelir, gider, virman ve dekont formları; kasa, banka ve cari bakiyeleri');
  const kasaId = (await apiCagir(t, '/k/kasa'))[0].id;
  await t.git(program.adres + '#/finans');
  await t.kosul('return !!document.querySelector(".f-diger")', 'para hareketleri');
  for (const [secim, tutar, hesap, hedef, dekontTuru, beklenen] of [
    ['gelir', '300', `kasa:${kasaId}`, null, null, ['gelir', 300, 'kasa', kasaId, null, null, null]],
    ['gider', '120,4', `banka:${banka.id}`, null, null, ['gider', 120.4, 'banka', banka.id, null, null, null]],
    ['virman', '200', `kasa:${kasaId}`, `banka:${banka.id}`, null, ['virman', 200, 'kasa', kasaId, 'banka', banka.id, null]],
    ['dekont', '50', null, null, 'alacak_dekont', ['alacak_dekont', 50, null, null, null, null, cari.id]],
  ]) {
    await t.js(`const s = document.querySelector(".f-diger"); s.value = ${JSON.stringify(secim)}; s.dispatchEvent(new Event("change"));`);
    await t.kosul('return !!document.querySelector(".modal .fin-form")', secim + ' formu');
    if (dekontTuru) {
      await t.js(`const s = document.querySelector(".modal [data-alan=tur]"); s.value = ${JSON.stringify(dekontTuru)};`);
      await t.yaz('.ff-cari .cs-ara', 'yıldız');
      await listedenSec(t, 'Yıldız Market A.Ş.');
    }
    await t.yaz('.modal [data-alan="tutar"]', tutar);
    if (hesap) await t.js(`document.querySelector(".modal [data-alan=hesap]").value = ${JSON.stringify(hesap)};`);
    if (hedef) await t.js(`document.querySelector(".modal [data-alan=hedef]").value = ${JSON.stringify(hedef)};`);
    if (secim === 'gelir') await t.yaz('.modal [data-alan="aciklama"]', KOTU_UNVAN);
    if (secim === 'virman') await t.ekran('64b-virman-formu');
    await t.tikla(sonModal + ' .ff-kaydet');
    await t.kosul(modalYok, secim + ' kaydedildi');
    const r = (await apiCagir(t, '/finans?tur=' + beklenen[0]))[0];
    esit(JSON.stringify([r.tur, r.tutar, r.hesap_tur, r.hesap_id, r.hedef_tur, r.hedef_id, r.cari_id]), JSON.stringify(beklenen), secim + ' sunucuda');
  }
  esit((await apiCagir(t, '/k/kasa/' + kasaId)).bakiye, 1350.5, 'kasa: tahsilat + gelir − virman');
  esit((await apiCagir(t, '/k/banka/' + banka.id)).bakiye, 579.6, 'banka: çek tahsili − gider + virman');
  esit((await apiCagir(t, '/k/cari/' + cari.id)).bakiye, -400.5, 'cari: üç çekli tahsilat, iki geri yazım ve alacak dekontu');
  await t.kosul('return document.querySelectorAll(".f-tablo tbody tr").length === 13', 'listede on üç hareket');
  dogru(await t.js('return document.querySelector(".f-ozet").textContent.includes("2.050,50 ₺") && document.querySelector(".f-ozet").textContent.includes("120,40 ₺")'),
    'giren (1.250,50 + 500 + 300) ve çıkan (120,40) para: ' + await t.metin('.f-ozet'));
  dogru(await t.js(`return document.querySelector(".f-tablo").textContent.includes(${JSON.stringify(KOTU_UNVAN)}) && !document.querySelector("#icerik img") && window.__xss === undefined`),
    'açıklamadaki HTML listede metin olarak görünür');
  await t.tikla('.f-cipler [data-d="virman"]');
  await t.kosul('return document.querySelectorAll(".f-tablo tbody tr").length === 1 && /Merkez Kasa\\s*→\\s*Ziraat Bankası Ticari/.test(document.querySelector(".f-tablo tbody tr").textContent)', 'virman süzgeci, kaynak ve hedef hesap');

  adim('stok girişi ve sayım: beklenen miktar ve fark canlı, fark eksik olarak yazılır');
  await t.git(program.adres + '#/stok/' + defter.id);
  await t.tikla('.s-dugmeler .s-hareket');
  await t.kosul('return !!document.querySelector(".modal .sh-bas")', 'hareket formu');
  await t.yaz('.modal [data-alan="miktar"]', '10');
  await t.yaz('.modal [data-alan="fiyat"]', '12');
  await t.tus(TUS.Enter);
  await t.kosul(bildirimVar('Defter A4 Kareli: Stok Girişi 10 Adet kaydedildi'), 'giriş bildirimi');
  await t.kosul('return document.querySelectorAll(".s-hareketler tbody tr").length === 1', 'hareket listede');
  await t.tikla('.s-dugmeler .s-sayim');
  await t.kosul('return !!document.querySelector(".modal .sh-mevcut") && document.querySelector(".modal .sh-mevcut b").textContent.trim() === "10 Adet"', 'sayımda beklenen 10');
  await t.yaz('.modal [data-alan="miktar"]', '7,5');
  await t.kosul('return document.querySelector(".modal .sh-fark").textContent === "Fark: −2,5 Adet → Sayım Eksiği olarak yazılacak"', 'canlı fark');
  await ekranlar(t, '65-sayim', 'return !!document.querySelector(".modal .sh-fark")');
  await t.tikla(sonModal + ' .modal-ayak .ana-btn');
  await t.kosul(bildirimVar('Defter A4 Kareli: sayım kaydedildi, sayım eksiği −2,5 Adet'), 'sayım bildirimi');
  await t.kosul('return document.querySelectorAll(".s-hareketler tbody tr").length === 2 && document.querySelector(".s-hareketler tbody").textContent.includes("Sayım Eksiği")', 'sayım listede');
  const sh = await apiCagir(t, '/stokhareket?stok_id=' + defter.id);
  esit(JSON.stringify(sh.map((r) => [r.tur, r.miktar])), JSON.stringify([['sayim_eksik', 2.5], ['giris', 10]]), 'sunucudaki hareketler');
  esit((await apiCagir(t, '/k/stok/' + defter.id)).miktar, 7.5, 'sayımdan sonra miktar');

  adim('F3 hızlı satış: okuyucu rakamları ve Enter ile iki ürün; odak aramada kalır');
  await t.tus(TUS.F3);
  await t.kosul('return location.hash === "#/pos" && document.activeElement === document.querySelector(".pos-ara") && document.querySelectorAll(".pos-urun").length === 3', 'satış ekranı, odak aramada');
  await t.yaz('.pos-ara', defterBarkod + TUS.Enter, false);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 1', 'birinci okutma');
  dogru(await t.js('return document.activeElement === document.querySelector(".pos-ara") && document.querySelector(".pos-ara").value === ""'), 'okutmadan sonra odak boş aramada');
  await t.yaz('.pos-ara', kalemBarkod + TUS.Enter, false);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 2', 'ikinci ürün');
  await t.yaz('.pos-ara', kalemBarkod + TUS.Enter, false);
  await t.kosul('return document.querySelector(".pos-satir:nth-child(2) .ps-m").value === "2"', 'aynı barkod miktarı 2 yaptı');
  await t.kosul('return document.querySelector(".pos-toplam").textContent === "34,69 ₺"', 'toplam 19,99 + 2 × 7,35');
  await t.yaz('#posAlinan', '50');
  await t.kosul('return document.querySelector(".pos-ustu").textContent === "Para üstü 15,31 ₺"', 'para üstü');
  await ekranlar(t, '66-hizli-satis', 'return document.querySelectorAll(".pos-satir").length === 2');
  await t.js('document.querySelector(".pos-ara").focus()');
  await t.tus(F8);
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.body.classList.contains("fis") && document.querySelectorAll("table.fis-satir tr").length > 0', 'fiş görünümü');
  const fis = await t.js('return document.querySelector(".sayfa").innerText');
  for (const parca of ['Ege Kırtasiye Ltd.', 'Defter A4 Kareli', 'Tükenmez Kalem Mavi', '2 Adet × 7,35', '14,70', 'TOPLAM', '34,69 ₺', 'Nakit', 'Para üstü', '15,31 ₺'])
    dogru(fis.includes(parca), 'fişte yok: ' + parca + '\n' + fis);
  const fisSayfasi = await t.js('return [...document.styleSheets].flatMap(s => [...s.cssRules]).filter(r => r instanceof CSSPageRule).map(r => r.style.getPropertyValue("size")).pop()');
  const fisBoy = /^80mm (\d+)mm$/.exec(fisSayfasi);
  dogru(fisBoy, 'fiş sayfası 80 mm genişliğinde: ' + fisSayfasi);
  const icerikMm = await t.js('return document.querySelector(".sayfa").scrollHeight * 25.4 / 96');
  dogru(Number(fisBoy[1]) >= icerikMm && Number(fisBoy[1]) <= icerikMm + 12, `fişin boyu içeriği kadar: ${fisBoy[1]} mm, içerik ${icerikMm} mm`);
  const fisNo = (/SF\d{10}/.exec(fis) || [])[0];
  dogru(fisNo, 'fişte fatura numarası: ' + fis);
  await t.pencere(420, 900);
  await t.ekran('67-fis');
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  await genislikAyarla(t, 1366, 900);
  await t.kosul(bildirimVar(fisNo + ' kaydedildi: 34,69 ₺ (Nakit)'), 'satış bildirimi');
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 0 && document.querySelector(".pos-son").textContent.includes(' + JSON.stringify(fisNo) + ')', 'sepet boşaldı, son satış görünür');
  const satislar = await apiCagir(t, '/belge?tur=fatura&yon=satis');
  const satis = await apiCagir(t, '/belge/' + satislar.find((b) => b.no === fisNo).id);
  esit(JSON.stringify([satis.odenecek, satis.odenen, satis.cari_kod, satis.satirlar.map((s) => [s.stok_ad, s.miktar])]),
    JSON.stringify([34.69, 34.69, 'PERAKENDE', [['Defter A4 Kareli', 1], ['Tükenmez Kalem Mavi', 2]]]), 'sunucudaki satış');
  esit((await apiCagir(t, '/k/stok/' + defter.id)).miktar, 6.5, 'satış stoğu düşürdü');

  adim('veresiye: müşterisiz reddedilir; müşteriyle fatura carinin borcuna yazılır');
  const veresiyeOncesi = (await apiCagir(t, '/k/cari/' + cari.id)).bakiye;
  await t.js('document.querySelector(".pos-ara").focus()');
  await t.yaz('.pos-ara', 'Silgi Beyaz' + TUS.Enter, false);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 1', 'adıyla aranan tek ürün sepete girdi');
  await t.tus('\uE03A');
  await t.kosul(bildirimVar('Veresiye satış için bir müşteri seçin'), 'müşterisiz veresiye uyarısı');
  await t.kosul('return document.activeElement === document.querySelector(".pos-cari .cs-ara")', 'odak müşteri seçicide');
  await t.yaz('.pos-cari .cs-ara', 'yıldız');
  await listedenSec(t, 'Yıldız Market A.Ş.');
  await t.tikla('.pos-veresiye');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.body.classList.contains("fis")', 'veresiye fişi');
  const fis3 = await t.js('return document.querySelector(".sayfa").innerText');
  dogru(fis3.includes('Müşteri: Yıldız Market A.Ş.') && fis3.includes('Veresiye') && fis3.includes('4,50 ₺'), 'veresiye fişi: ' + fis3);
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 0', 'sepet boşaldı');
  esit((await apiCagir(t, '/k/cari/' + cari.id)).bakiye, veresiyeOncesi + 4.5, 'veresiye carinin borcu');

  adim('etiket: barkodsuz ürüne EAN-13 üretilir, etiket sayfasında çizgiler geçerli EAN-13');
  await t.git(program.adres + '#/etiket');
  await t.kosul('return !!document.querySelector(".e-liste .bos")', 'etiket sayfası');
  await t.yaz('.e-ara', 'silgi');
  await listedenSec(t, 'Silgi Beyaz');
  await t.kosul('return document.querySelectorAll(".e-tablo tbody tr").length === 1 && document.querySelector(".e-tablo").textContent.includes("Barkod yok")', 'barkodsuz ürün listede');
  await t.tikla('.e-tablo .e-uret');
  await t.kosul('return document.querySelector(".e-tablo").textContent.includes("EAN-13")', 'barkod üretildi');
  const uretilen = (await apiCagir(t, '/k/stok/' + silgi.id)).barkod;
  dogru(/^\d{13}$/.test(uretilen) && kontrolBasamagi(uretilen.slice(0, 12)) === Number(uretilen[12]), 'kaydedilen barkod geçerli EAN-13: ' + uretilen);
  await t.js('const g = document.querySelector(".e-tablo .e-adet"); g.focus(); g.select();');
  await t.yaz('.e-tablo .e-adet', '3', false);
  await t.js('document.querySelector(".e-ara").focus()');
  await t.kosul('return document.querySelector(".e-say").textContent === "1 ürün · 3 etiket"', 'üç etiket');
  await t.yaz('.e-ara', defterBarkod + TUS.Enter, false);
  await t.kosul('return document.querySelectorAll(".e-tablo tbody tr").length === 2', 'okutulan ürün eklendi');
  await t.yaz('#eDenet', '869000000001');
  await t.kosul(`return document.querySelector(".e-denet-sonuc").textContent.includes("Kontrol basamağı ${defterBarkod[12]}")`, 'denetim kontrol basamağını verir');
  await ekranlar(t, '68-etiket', 'return document.querySelectorAll(".e-tablo tbody tr").length === 2');
  await t.tikla('.e-yazdir');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.querySelectorAll(".etiket").length === 4', 'dört etiket (üç silgi, bir defter)');
  const svgler = await t.js('return [...document.querySelectorAll(".etiket svg.barkod")]');
  esit(svgler.length, 4, 'her etikette barkod');
  const cozulen = [];
  for (const svg of svgler) cozulen.push(eanCoz(modullar(await t.js(SVG_CIZGILER, svg), 95)));
  esit(JSON.stringify(cozulen), JSON.stringify([uretilen, uretilen, uretilen, defterBarkod]), 'çizgilerden çözülen kodlar');
  for (const k of cozulen) esit(kontrolBasamagi(k.slice(0, 12)), Number(k[12]), 'kontrol basamağı ' + k);
  dogru(await t.js('return document.querySelector(".etiket").innerText.includes("Silgi Beyaz") && document.querySelector(".etiket").innerText.includes("4,50 ₺")'), 'etikette ad ve fiyat');
  await t.pencere(1000, 1300);
  await t.ekran('69-etiket-sayfasi');
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  await genislikAyarla(t, 1366, 900);

  adim('faturadan kalanına bağlı tahsilat: ödenen ve kalan, düğme kalkar');
  await t.git(program.adres + '#/belge/' + fatura.id);
  await t.tikla('.b-dugmeler .b-odeme-al');
  await t.kosul('return !!document.querySelector(".modal .fin-form") && document.querySelector(".modal [data-alan=tutar]").value === "1.500,00" && document.querySelector(".ff-cari .cs-ara").value === "Yıldız Market A.Ş."', 'faturanın kalanıyla tahsilat formu');
  await t.yaz('.modal [data-alan="tutar"]', '1000');
  await t.tikla(sonModal + ' .ff-kaydet');
  await t.kosul('return document.querySelector(\'.b-toplam [data-t="kalan"]\') && document.querySelector(\'.b-toplam [data-t="kalan"]\').textContent === "500,00 ₺"', 'kalan 500');
  dogru(await t.js('return document.querySelector(".b-odemeler").textContent.includes("1.000,00 ₺")'), 'bağlı ödemelerde tahsilat');
  await t.tikla('.b-dugmeler .b-odeme-al');
  await t.kosul('return !!document.querySelector(".modal .fin-form") && document.querySelector(".modal [data-alan=tutar]").value === "500,00"', 'kalan 500 önerilir');
  await t.tikla(sonModal + ' .ff-kaydet');
  await t.kosul('return document.querySelector(\'.b-toplam [data-t="kalan"]\') && document.querySelector(\'.b-toplam [data-t="kalan"]\').textContent === "0,00 ₺" && !document.querySelector(".b-odeme-al")', 'kapandı, düğme yok');
  esit((await apiCagir(t, '/belge/' + fatura.id)).odenen, 1500, 'sunucuda ödenen');

  adim('kasiyer: satış ekranına ikinci gelişte kartla tek satış ve fiş; F4 tahsilatında çek ya da senet yok');
  const kasiyer = await apiCagir(t, '/kullanicilar', 'POST', { ad: 'Elif Kasa', kullanici_adi: 'elif', sifre: 'elif1234', rol: 'kasiyer' });
  dogru(kasiyer.id, 'kasiyer: ' + JSON.stringify(kasiyer));
  await cikisYap(t);
  await girisYap(t, 'elif', 'elif1234');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kasiyer girdi');
  const faturaSayisi = async () => (await apiCagir(t, '/belge?tur=fatura&yon=satis')).length;
  const oncekiFatura = await faturaSayisi();
  // ekran bırakılıp tıklamayla yeniden açılır: aradaki hiçbir tuş eski ekranın dinleyicisine ulaşmaz
  await t.tikla('#menu a[href="#/pos"]');
  await t.kosul('return location.hash === "#/pos" && !!document.querySelector(".pos-ara")', 'kasiyerin satış ekranı');
  await t.tikla('#menu a[href="#/cariler"]');
  await t.kosul('return location.hash === "#/cariler" && !document.querySelector(".pos")', 'başka sayfa');
  await t.tikla('#menu a[href="#/pos"]');
  await t.kosul('return location.hash === "#/pos" && document.activeElement === document.querySelector(".pos-ara")', 'satış ekranı yeniden, odak aramada');
  await t.yaz('.pos-ara', '3*' + kalemBarkod + TUS.Enter, false);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 1 && document.querySelector(".pos-satir .ps-m").value === "3"', '3*barkod üç adet ekledi');
  await t.kosul('return document.querySelector(".pos-toplam").textContent === "22,05 ₺"', 'toplam');
  await t.tus('\uE039');
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.body.classList.contains("fis")', 'kasiyerin fişi');
  const fis2 = await t.js('return document.querySelector(".sayfa").innerText');
  dogru(fis2.includes('Kredi Kartı') && fis2.includes('22,05 ₺') && fis2.includes('3 Adet × 7,35'), 'kart fişi: ' + fis2);
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 0', 'sepet boşaldı');
  const kartlar = (await apiCagir(t, '/finans')).filter((r) => r.odeme_sekli === 'Kredi Kartı');
  esit(kartlar.length, 1, 'ekrana ikinci kez gelinse de tuş bir satış yapar');
  esit(await faturaSayisi(), oncekiFatura + 1, 'bir fatura');
  dogru(kartlar[0].tutar === 22.05 && kartlar[0].hesap_tur === 'banka' && kartlar[0].hesap_id === banka.id, 'kartla satışın tahsilatı bankada: ' + JSON.stringify(kartlar[0]));
  await t.tus(TUS.F4);
  await t.kosul('return !!document.querySelector(".modal .fin-form [data-alan=hesap]")', 'kasiyerin tahsilat formu');
  esit(await t.js('return [...document.querySelector(".modal [data-alan=hesap]").options].map(o => o.value.split(":")[0]).join()'), 'kasa,banka', 'kasiyere yalnız kasa ve banka');
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'Esc formu kapattı');
});
