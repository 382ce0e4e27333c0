// Büyük tutarlar ve dar ekranlar, sahibin ve kasiyerin sayfalarında, 360,
// 768, 1024, 1366 ve 1920 pikselde, iki temada: göstergelerin tutarı ve notu
// kutusunun içinde, kesilmeden; tablonun tutar sütunu yana kaydırmadan
// görünür, yine de kayan tablo gölgesiyle belli; sayfa yana taşmaz; üst
// başlık ve grafiğin ay adları kesilmez; çeklerin "Tahsil et"i ve bankanın
// IBAN'ı kartında; bildirimler pencerenin düğmelerini örtmez; kasada
// okutulan satır yapışkan ödeme alanının altında kalmaz; sayfalarda betik
// hatası olmaz. Önce bütün ölçümler
// ve görüntüler alınır, sonra hepsi birlikte denetlenir. Gerçek program ve
// başsız chromium ile.
import { senaryo, dogru, TUS } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, genislikAyarla } from './ortak.mjs';

const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
const temaAyarla = async (t, koyu) => {
  if (koyu !== (await t.js('return document.documentElement.getAttribute("data-tema") === "koyu"'))) await t.js('document.querySelector("#temaBtn").click()');
};

const UZUN = 'Yıldız Market Gıda Sanayi ve Ticaret Anonim Şirketi';
const IBAN = 'TR330006100519786457841326';
const GENISLIKLER = [360, 768, 1024, 1366, 1920];

// Sayfadaki kesilen, taşan ve görünmeyen yerler (boşsa hepsi yerinde).
// para: tablolarda hep görünmesi gereken tutar sütunlarının başlıkları.
const OLC = `const para = arguments[0], sorun = [];
  const ic = (r, k) => r.left >= k.left - 0.5 && r.right <= k.right + 0.5;
  const metinKutusu = (e) => { const r = document.createRange(); r.selectNodeContents(e); const l = [...r.getClientRects()].filter(x => x.width > 0);
    return l.length ? { left: Math.min(...l.map(x => x.left)), right: Math.max(...l.map(x => x.right)) } : e.getBoundingClientRect(); };
  for (const kutu of document.querySelectorAll('.kpi > *')) {
    const k = kutu.getBoundingClientRect();
    if (!k.width) continue;
    for (const e of kutu.querySelectorAll('.kpi-deger, .kpi-alt')) {
      const ad = (kutu.querySelector('.kpi-ad') || {}).textContent + ' ' + e.className + ' "' + e.textContent + '"';
      if (e.scrollWidth > e.clientWidth + 1) sorun.push('gösterge kesik: ' + ad + ' ' + e.scrollWidth + ' > ' + e.clientWidth);
      else if (!ic(metinKutusu(e), k)) sorun.push('gösterge taşar: ' + ad + ' ' + Math.ceil(metinKutusu(e).right - k.right) + ' px');
    }
  }
  for (const tk of document.querySelectorAll('.tablo-kap')) {
    const k = tk.getBoundingClientRect();
    if (!k.width) continue;
    tk.scrollLeft = 0;
    const ad = (tk.closest('.kart') && tk.closest('.kart').querySelector('h3') || {}).textContent || 'tablo';
    const ths = [...tk.querySelectorAll('thead th')];
    const tutar = ths.filter(th => para.includes(th.firstChild && th.firstChild.textContent ? th.firstChild.textContent.trim() : th.textContent.trim())).pop();
    if (tutar) {
      const r = tutar.getBoundingClientRect();
      if (tutar.hidden || !r.width) sorun.push(ad + ': "' + tutar.textContent + '" gizli');
      else if (!ic(r, k)) sorun.push(ad + ': "' + tutar.textContent.trim() + '" sütunu görünmüyor (' + Math.ceil(r.right - k.right) + ' px dışarıda)');
    }
    if (tk.scrollWidth > tk.clientWidth + 1) {
      const c = tk.parentNode;
      if (!c.classList.contains('kayar-sag')) sorun.push(ad + ': yana kayıyor (' + (tk.scrollWidth - tk.clientWidth) + ' px), ipucu yok');
    }
  }
  if (document.documentElement.scrollWidth > window.innerWidth) sorun.push('sayfa yana taşar: ' + document.documentElement.scrollWidth);
  const b = document.querySelector('#baslik');
  if (b.scrollWidth > b.clientWidth + 1 || b.scrollHeight > b.clientHeight + 1) sorun.push('başlık kesik: "' + b.textContent + '" ' + b.clientWidth + ' px');
  for (const e of document.querySelectorAll('.g-etiket')) if (e.scrollWidth > e.clientWidth + 1) { sorun.push('grafik etiketi kesik: "' + e.textContent + '"'); break; }
  return sorun;`;

await senaryo('dar_ekran', {}, async ({ program, t, adim }) => {
  adim('kurulum; büyük tutarlı belgeler, tahsilat, çekler, IBAN\'lı banka, kasiyerin satışı');
  await kurulumYap(t, program, { unvan: 'Ege Toptan Gıda Ltd.', ad: 'Can Demir', kadi: 'can', sifre: 'gizli123' });
  // sayfadaki betik hataları (gezinme sayfayı yeniden yüklemez: toplayıcı baştan sona durur)
  await t.js(`window.__hatalar = [];
    window.addEventListener('error', e => window.__hatalar.push(String(e.message)));
    window.addEventListener('unhandledrejection', e => window.__hatalar.push('söz: ' + String(e.reason && e.reason.message || e.reason)));`);
  const musteri = await apiCagir(t, '/k/cari', 'POST', { unvan: UZUN, tur: 'musteri', tel: '0532 111 22 33' });
  const tedarikci = await apiCagir(t, '/k/cari', 'POST', { unvan: 'Deniz Kağıt Ambalaj San. Tic. Ltd. Şti.', tur: 'tedarikci', tel: '0216 555 44 33' });
  dogru(musteri.id && tedarikci.id, 'cariler');
  const stok = await apiCagir(t, '/k/stok', 'POST', { ad: 'Torku Banada Kakaolu Fındık Kreması 700 g', satis_fiyat: 999999.99, alis_fiyat: 800000, kdv: 20, min_stok: 1000 });
  dogru(stok.id, 'stok');
  const banka = await apiCagir(t, '/k/banka', 'POST', { ad: 'Ziraat Ticari', iban: IBAN });
  dogru(banka.id, 'banka: ' + JSON.stringify(banka));
  const kasa = (await apiCagir(t, '/k/kasa'))[0];
  dogru(kasa && kasa.id, 'kasa');
  for (const g of [
    { tur: 'fatura', yon: 'alis', cari_id: tedarikci.id, satirlar: [{ stok_id: stok.id, miktar: 100, fiyat: 800000, kdv_oran: 20 }] },
    { tur: 'fatura', yon: 'satis', cari_id: musteri.id, satirlar: [{ aciklama: 'Toptan satış', miktar: 1, fiyat: 77317572.84, kdv_oran: 20 }] },
    { tur: 'fatura', yon: 'satis', cari_id: musteri.id, satirlar: [{ stok_id: stok.id, miktar: 3, fiyat: 999999.99, kdv_oran: 20 }] },
    // programın aldığı en büyük belge tutarı
    { tur: 'fatura', yon: 'satis', cari_id: musteri.id, satirlar: [{ aciklama: 'Proje bedeli', miktar: 1, fiyat: 999999999999.99, kdv_oran: 0 }] },
  ]) dogru((await apiCagir(t, '/belge', 'POST', g)).id, 'belge ' + g.yon);
  for (const g of [
    { tur: 'tahsilat', cari_id: musteri.id, hesap_tur: 'kasa', hesap_id: kasa.id, tutar: 45678901.23, aciklama: 'Nakit tahsilat, ay sonu kapanışı' },
    { tur: 'tahsilat', cari_id: musteri.id, hesap_tur: 'banka', hesap_id: banka.id, tutar: 87654321.98, aciklama: 'Havale ile tahsilat' },
    { tur: 'odeme', cari_id: tedarikci.id, hesap_tur: 'banka', hesap_id: banka.id, tutar: 12345678.9, aciklama: 'Mal bedeli ödemesi' },
    { tur: 'tahsilat', cari_id: musteri.id, hesap_tur: 'cek', tutar: 12345678.9, cek: { vade: '2030-01-15', no: 'CK-1001', banka: 'Halkbank', borclu: '' } },
    { tur: 'tahsilat', cari_id: musteri.id, hesap_tur: 'cek', tutar: 98765.43, cek: { vade: '2030-02-15', no: 'CK-1002', banka: 'Halkbank', borclu: 'Deniz Kağıt Ambalaj San. Tic. Ltd. Şti.' } },
  ]) { const r = await apiCagir(t, '/finans', 'POST', g); dogru(r.id, 'para hareketi: ' + JSON.stringify(r)); }
  dogru((await apiCagir(t, '/kullanicilar', 'POST', { ad: 'Elif Kasa', kullanici_adi: 'elif', sifre: 'elif1234', rol: 'kasiyer' })).id, 'kasiyer');
  // kasa ekranında satırın ödeme alanının altında kalmadığı denetlenecek: on iki ürün
  const urunler = [];
  for (let i = 1; i <= 12; i++) urunler.push((await apiCagir(t, '/k/stok', 'POST', { ad: 'Ürün ' + i, satis_fiyat: 10 + i, kdv: 10 })).id);

  const SAYFALAR = [
    { ad: 'panel', hash: '#/', hazir: 'document.querySelectorAll("#pBorclu tbody tr").length === 1 && !!document.querySelector(".g-etiket")', para: ['Tutar', 'Bakiye', 'Tutar (KDV hariç)'] },
    { ad: 'finans', hash: '#/finans', hazir: 'document.querySelectorAll(".f-tablo tbody tr").length >= 5', para: ['Tutar'] },
    { ad: 'cari-bakiye', hash: '#/rapor/cari_bakiye', hazir: 'document.querySelectorAll(".rapor-tablo tbody tr").length === 2', para: ['Bakiye'] },
    { ad: 'stok-durum', hash: '#/rapor/stok_durum', hazir: 'document.querySelectorAll(".rapor-tablo tbody tr").length >= 2', para: ['Satış değeri'] },
    { ad: 'kar-zarar', hash: '#/rapor/karzarar', hazir: '[...document.querySelectorAll(".kpi-ad")].some(e => e.textContent === "Net kâr")', para: ['Kâr', 'Tutar'] },
    { ad: 'kasa', hash: '#/hesap/kasa/' + kasa.id, hazir: `document.querySelector("#baslik").textContent === ${JSON.stringify(kasa.ad)} && document.querySelectorAll(".ekstre-kart tbody tr").length >= 1`, para: ['Bakiye'] },
    { ad: 'banka', hash: '#/hesap/banka/' + banka.id, hazir: 'document.querySelector("#baslik").textContent === "Ziraat Ticari" && document.querySelectorAll(".ekstre-kart tbody tr").length >= 2', para: ['Bakiye'] },
    { ad: 'cekler', hash: '#/cekler', hazir: 'document.querySelectorAll(".c-tablo tbody tr").length === 2', para: ['Tutar'] },
    { ad: 'kullanicilar', hash: '#/ayarlar/kullanicilar', hazir: 'document.querySelectorAll("#kulTablo tbody tr").length === 2', para: [] },
  ];
  const olcumler = [];
  for (const koyu of [false, true]) {
    await temaAyarla(t, koyu);
    for (const g of GENISLIKLER) {
      await genislikAyarla(t, g, 900);
      for (const s of SAYFALAR) {
        adim(`${s.ad}, ${g} piksel${koyu ? ', koyu' : ''}`);
        await t.js(`git(${JSON.stringify(s.hash)})`);
        await t.kosul('return ' + s.hazir, s.ad + ' yüklendi');
        await t.ekran(`91-${s.ad}-${g}${koyu ? '-koyu' : ''}`);
        const o = { sorun: await t.js(OLC, s.para) };
        if (s.ad === 'cekler') {
          o.sorun.push(...await t.js(`const kap = document.querySelector('.c-tablo .tablo-kap'), kart = kap.closest('.kart').getBoundingClientRect();
            return [...document.querySelectorAll('.c-tablo [data-cek-islem]')].filter(b => { const r = b.getBoundingClientRect(); return !(r.width && r.right <= kart.right + 0.5 && r.left >= kart.left - 0.5); })
              .map(b => '"' + b.textContent + '" kartın dışında');`));
        }
        if (s.ad === 'banka') {
          o.sorun.push(...await t.js(`const l = [...document.querySelectorAll('.bilgi-satir > *')].filter(e => e.textContent === ${JSON.stringify(IBAN)});
            if (!l.length) return ['IBAN yok'];
            const e = l[0], kart = e.closest('.kart').getBoundingClientRect(), r = document.createRange(); r.selectNodeContents(e);
            return [...r.getClientRects()].some(x => x.right > kart.right + 0.5) ? ['IBAN kartından taşar'] : [];`));
        }
        olcumler.push([`${s.ad} ${g}${koyu ? ' koyu' : ''}`, o]);
      }
    }
  }

  adim('360 piksel: iki boş kayıttan sonra bildirimler F4 penceresinin düğmelerini örtmez');
  for (const koyu of [false, true]) {
    await temaAyarla(t, koyu);
    for (const g of [360, 768, 1366]) {
      await genislikAyarla(t, g, 800);
      await t.git(program.adres + '#/cariler');
      await t.kosul('return document.querySelector("#baslik").textContent === "Cari Hesaplar"', 'cariler');
      await t.tus(TUS.F4);
      await t.kosul('return !!document.querySelector(".modal .fin-form")', 'F4 penceresi');
      for (let i = 0; i < 2; i++) {
        await t.tikla('#modalKatman .modal-ayak .ana-btn');
        await t.kosul(`return document.querySelectorAll(".bildirim.hata").length >= 1`, 'hata bildirimi');
      }
      await t.js('document.querySelectorAll(".modal-govde").forEach(g => g.scrollTop = 0)');
      await t.ekran(`92-f4-bildirim-${g}${koyu ? '-koyu' : ''}`);
      olcumler.push([`F4 bildirimleri ${g}${koyu ? ' koyu' : ''}`, { sorun: await t.js(`const sorun = [];
        const dugmeler = [...document.querySelectorAll('#modalKatman .modal-ayak .btn, #modalKatman .modal-kapat')].map(b => [b.textContent, b.getBoundingClientRect()]);
        for (const [m, r] of dugmeler) {
          if (r.bottom > window.innerHeight + 0.5 || r.top < -0.5) sorun.push('"' + m + '" ekranın dışında');
          for (const bl of document.querySelectorAll('.bildirim')) {
            const a = bl.getBoundingClientRect();
            if (a.width && !(a.bottom <= r.top || a.top >= r.bottom || a.right <= r.left || a.left >= r.right)) sorun.push('bildirim "' + bl.textContent.slice(0, 30) + '" "' + m + '" düğmesini örter');
          }
        }
        if (!document.querySelectorAll('.bildirim').length) sorun.push('bildirim görünmüyor');
        return sorun;`) }]);
      await t.tus(TUS.Escape);
      await t.kosul('return document.querySelectorAll("#modalKatman .modal-arka").length === 0', 'pencere kapandı');
      await t.js('document.querySelectorAll(".bildirim").forEach(b => b.remove())');
    }
  }

  adim('kasiyer: panelin bugünkü belgeleri, para hareketleri, kasa ekranı 768 piksel');
  await cikisYap(t);
  await girisYap(t, 'elif', 'elif1234');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kasiyer girdi');
  const satis = await apiCagir(t, '/pos', 'POST', { odeme: 'nakit', satirlar: [{ stok_id: stok.id, aciklama: 'Torku Banada Kakaolu Fındık Kreması 700 g', miktar: 7, birim: 'Adet', fiyat: 12345678.9, iskonto_oran: 0, kdv_oran: 20 }] });
  dogru(satis.id, 'kasiyerin satışı: ' + JSON.stringify(satis));
  dogru((await apiCagir(t, '/finans', 'POST', { tur: 'tahsilat', cari_id: musteri.id, hesap_tur: 'kasa', hesap_id: kasa.id, tutar: 9876543.21 })).id, 'kasiyerin tahsilatı');
  for (const koyu of [false, true]) {
    await temaAyarla(t, koyu);
    for (const g of GENISLIKLER) {
      await genislikAyarla(t, g, 900);
      for (const s of [
        { ad: 'kasiyer-panel', hash: '#/', hazir: 'document.querySelectorAll(".kg-belge tbody tr").length === 1 && document.querySelectorAll(".kg-tahsilat tbody tr").length === 2', para: ['Tutar'] },
        { ad: 'kasiyer-finans', hash: '#/finans', hazir: 'document.querySelectorAll(".f-tablo tbody tr").length >= 1', para: ['Tutar'] },
      ]) {
        adim(`${s.ad}, ${g} piksel${koyu ? ', koyu' : ''}`);
        await t.js(`git(${JSON.stringify(s.hash)})`);
        await t.kosul('return ' + s.hazir, s.ad + ' yüklendi');
        await t.ekran(`91-${s.ad}-${g}${koyu ? '-koyu' : ''}`);
        olcumler.push([`${s.ad} ${g}${koyu ? ' koyu' : ''}`, { sorun: await t.js(OLC, s.para) }]);
      }
    }
  }
  await temaAyarla(t, false);
  await genislikAyarla(t, 768, 1024);
  await t.git(program.adres + '#/pos');
  await t.kosul('return document.querySelectorAll(".pos-urun").length >= 12', 'satış ekranı');
  for (let i = 1; i <= 12; i++) {
    await t.tikla(`.pos-urun[title="Ürün ${i}"]`);
    await t.kosul(`return document.querySelectorAll(".pos-satir").length === ${i}`, i + '. satır');
  }
  await t.ekran('93-satis-768-son-satir');
  olcumler.push(['kasa 768', { sorun: await t.js(`const v = document.querySelector('.pos-satir.vurgu'), alt = document.querySelector('.pos-alt');
    if (!v) return ['vurgulu satır yok'];
    const r = v.getBoundingClientRect(), a = alt.getBoundingClientRect();
    return r.bottom <= a.top + 1 && r.top >= 0 ? [] : ['son eklenen satır ödeme alanının altında (' + Math.round(r.bottom - a.top) + ' px)'];`) }]);

  olcumler.push(['betik hataları', { sorun: await t.js('return window.__hatalar || ["sayfa yeniden yüklendi: toplayıcı yok"]') }]);
  const hatalar = olcumler.filter(([, o]) => o.sorun.length).map(([ad, o]) => ad + ':\n    ' + o.sorun.join('\n    '));
  dogru(!hatalar.length, 'kesilen, taşan ya da görünmeyen yerler:\n' + hatalar.join('\n'));
});
