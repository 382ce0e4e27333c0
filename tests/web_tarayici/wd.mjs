// Tarayıcı testlerinin ortak parçaları: gerçek programı boş bir veri
// klasörüyle serbest bir yerel kapıda başlatır, chromedriver üzerinden
// Debian'ın chromium'unu başsız sürer (WebDriver, Node'un kendi fetch'i ile;
// npm bağımlılığı yok) ve ekran görüntülerini saklar.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import net from 'node:net';

// Sanitizer'lı (yavaş) derlemede bekleme sınırları bu katla uzar.
const BEKLEME_KAT = Number(process.env.PV_BEKLEME_KAT) || 1;

const ELEMAN = 'element-6066-11e4-a52e-4f735466cecf';
export const TUS = { Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', F2: '\uE032', F3: '\uE033', F4: '\uE034' };

export function bekle(ms) { return new Promise((r) => setTimeout(r, ms)); }

export async function serbestKapi() {
  return new Promise((coz, red) => {
    const s = net.createServer();
    s.unref();
    s.on('error', red);
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => coz(p)); });
  });
}

async function hazirOlana(url, sure, surec) {
  const son = Date.now() + sure;
  let hata;
  while (Date.now() < son) {
    if (surec && surec.exitCode !== null) throw new Error(`süreç erken bitti (${surec.exitCode}): ${url}`);
    try {
      const r = await fetch(url);
      if (r.ok) return;
      hata = new Error('durum ' + r.status);
    } catch (e) { hata = e; }
    await bekle(100);
  }
  throw new Error(`hazır olmadı: ${url}: ${hata && hata.message}`);
}

function gerekli(ad) {
  const v = process.env[ad];
  if (!v) throw new Error(`${ad} ortam değişkeni yok (testi ctest ile çalıştırın)`);
  return v;
}

// Programı geçici bir veri klasörüyle başlatır.
export async function programBaslat(klasor) {
  const program = gerekli('PV_TEST_PROGRAM');
  klasor = klasor || mkdtempSync(join(tmpdir(), 'pv-tarayici-'));
  const veri = join(klasor, 'halvoren.db');
  for (let deneme = 0; deneme < 3; deneme++) {
    const kapi = await serbestKapi();
    const surec = spawn(program, ['--port', String(kapi), '--veri', veri, '--tarayici-acma'], {
      stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env },
    });
    let cikti = '';
    surec.stdout.on('data', (d) => { cikti += d; });
    surec.stderr.on('data', (d) => { cikti += d; });
    try {
      await hazirOlana(`http://127.0.0.1:${kapi}/api/durum`, 15000, surec);
    } catch (e) {
      surec.kill('SIGKILL');
      if (deneme === 2) throw new Error(e.message + '\n' + cikti);
      continue;
    }
    return {
      adres: `http://127.0.0.1:${kapi}/`, veri, klasor, surec,
      cikti: () => cikti,
      // Veritabanına doğrudan SQL (testin kurgusu için, ör. oturumu bitirmek).
      sql(komut) { return execFileSync('sqlite3', [veri, komut], { encoding: 'utf8' }); },
      async durdur() {
        if (surec.exitCode === null) {
          surec.kill('SIGTERM');
          await Promise.race([new Promise((r) => surec.once('exit', r)), bekle(5000)]);
          if (surec.exitCode === null) { surec.kill('SIGKILL'); await new Promise((r) => surec.once('exit', r)); }
        }
      },
      async kapat() {
        await this.durdur();
        rmSync(klasor, { recursive: true, force: true });
      },
      // Aynı veri klasörüyle yeniden başlatır (yeni kapıda); yeni program nesnesini verir.
      async yenidenBaslat() {
        await this.durdur();
        return programBaslat(klasor);
      },
    };
  }
  throw new Error('program başlatılamadı');
}

// chromedriver ile başsız chromium oturumu açar.
export async function tarayiciAc(o = {}) {
  const surucuYolu = process.env.PV_CHROMEDRIVER || 'chromedriver';
  const tarayiciYolu = process.env.PV_CHROMIUM || '/usr/bin/chromium';
  const profil = mkdtempSync(join(tmpdir(), 'pv-profil-'));
  // Seçilen boş kapıyı, chromedriver açılana dek paralel çalışan başka bir
  // test alabilir: sürücü o zaman hemen çıkar ve yeni bir kapıda yeniden
  // başlatılır (programın başlatılışındaki gibi, en çok üç kez).
  let surucu, kok, surucuCikti = '';
  for (let deneme = 0; ; deneme++) {
    const kapi = await serbestKapi();
    // Linux'ta chromium arayüz dilini (tarih alanının gün.ay.yıl düzeni dahil) --lang'dan
    // değil ortamdan alır: tarayıcı Türkçe çalışsın diye dil ortam değişkenleri de verilir.
    surucu = spawn(surucuYolu, [`--port=${kapi}`, '--allowed-ips=127.0.0.1'], {
      stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, LANGUAGE: 'tr_TR:tr', LANG: 'tr_TR.UTF-8', LC_ALL: 'tr_TR.UTF-8' },
    });
    surucuCikti = '';
    surucu.stdout.on('data', (d) => { surucuCikti += d; });
    surucu.stderr.on('data', (d) => { surucuCikti += d; });
    kok = `http://127.0.0.1:${kapi}`;
    try {
      await hazirOlana(kok + '/status', 15000, surucu);
      break;
    } catch (e) {
      surucu.kill('SIGKILL');
      if (deneme === 2) throw new Error(e.message + '\n' + surucuCikti);
    }
  }
  const args = [
    '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--no-default-browser-check',
    `--user-data-dir=${profil}`, `--window-size=${o.genislik || 1366},${o.yukseklik || 900}`, '--lang=tr-TR',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  async function istek(yontem, yol, govde) {
    const r = await fetch(kok + yol, {
      method: yontem,
      headers: { 'Content-Type': 'application/json' },
      body: govde === undefined ? undefined : JSON.stringify(govde),
    });
    const j = await r.json();
    if (!r.ok || (j.value && j.value.error)) {
      throw new Error(`WebDriver ${yontem} ${yol}: ${j.value ? j.value.error + ': ' + j.value.message : r.status}`);
    }
    return j.value;
  }
  const oturum = await istek('POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'chrome', 'goog:chromeOptions': { binary: tarayiciYolu, args, prefs: Object.assign({ 'intl.accept_languages': 'tr-TR,tr' }, o.indirmeDizini ? { 'download.default_directory': o.indirmeDizini, 'download.prompt_for_download': false } : {}) } } },
  });
  const s = `/session/${oturum.sessionId}`;
  const t = {
    istek,
    git: (url) => istek('POST', s + '/url', { url }),
    yenile: () => istek('POST', s + '/refresh', {}),
    js: (kod, ...arg) => istek('POST', s + '/execute/sync', { script: kod, args: arg }),
    jsBekle: (kod, ...arg) => istek('POST', s + '/execute/async', { script: kod, args: arg }),
    async bul(secici) {
      const e = await istek("POST", s + "/element", { using: "css selector", value: secici });
      return e[ELEMAN];
    },
    // Görünür ve tıklanabilir olana dek bekler, sonra gerçek bir tıklama yapar.
    tikla: (secici) => t.tiklaBul(`document.querySelector(${JSON.stringify(secici)})`, secici),
    // Betiğin bulduğu öğeye tıklar: bul, öğeyi döndüren bir ifadedir. Öğe
    // işaretlenir ve tıklanabilir olunca tıklanır; sayfa arada yeniden
    // çizdiyse yeni öğe işaretlenip yeniden denenir.
    async tiklaBul(bul, aciklama) {
      const isaretle = `document.querySelectorAll("[data-pv-hedef]").forEach(o => o.removeAttribute("data-pv-hedef"));
        const e = (${bul}); if (!e) return false; e.setAttribute("data-pv-hedef", "");
        const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0 && !e.disabled;`;
      for (let deneme = 1; ; deneme++) {
        await t.kosul(isaretle, `tıklanabilir: ${aciklama}`);
        try {
          const id = await t.bul('[data-pv-hedef]');
          await istek('POST', `${s}/element/${id}/click`, {});
          return;
        } catch (e) {
          if (deneme >= 5 || !yenidenCizildi(e)) throw e;
        }
      }
    },
    async yaz(secici, metin, temizle = true) {
      await t.kosul(`return !!document.querySelector(${JSON.stringify(secici)})`, `öğe: ${secici}`);
      const id = await t.bul(secici);
      if (temizle) await istek('POST', `${s}/element/${id}/clear`, {});
      await istek('POST', `${s}/element/${id}/value`, { text: metin });
    },
    // Bir tuşa basar (odaktaki öğeye).
    async tus(tus) {
      await istek('POST', s + '/actions', { actions: [{ type: 'key', id: 'klavye', actions: [{ type: 'keyDown', value: tus }, { type: 'keyUp', value: tus }] }] });
      await istek('DELETE', s + '/actions');
    },
    // Odak beklenen öğeye geçene dek bekler: pencereler odağı açıldıkları
    // işten sonraki turda verir. kod, değeri döndüren bir betik gövdesidir.
    async odakBekle(kod, beklenen, aciklama) {
      try {
        await t.kosul(`return (() => { ${kod} })() === ${JSON.stringify(beklenen)}`, aciklama, 3000);
      } catch (e) {
        esit(await t.js(kod), beklenen, aciklama);
        throw e;
      }
    },
    // Bir metni odaktaki öğeye tuş tuş yazar (okuyucu gibi: hangi öğeye
    // düşeceğini sayfa belirler).
    async klavye(metin) {
      const tuslar = [...metin].flatMap((k) => [{ type: 'keyDown', value: k }, { type: 'keyUp', value: k }]);
      await istek('POST', s + '/actions', { actions: [{ type: 'key', id: 'klavye', actions: tuslar }] });
      await istek('DELETE', s + '/actions');
    },
    metin: (secici) => t.js(`const e=document.querySelector(${JSON.stringify(secici)}); return e ? e.textContent : null;`),
    // Koşul doğru olana dek (en çok sure ms, yavaş derlemede PV_BEKLEME_KAT
    // katı) bekler; olmazsa açıklamayla hata.
    async kosul(kod, aciklama, sure = 10000) {
      const son = Date.now() + sure * BEKLEME_KAT;
      let v;
      while (Date.now() < son) {
        try { v = await t.js(kod); } catch (e) { v = undefined; }
        if (v) return v;
        await bekle(60);
      }
      const ekran = await t.js('return (document.querySelector("#giris:not([hidden])")||document.querySelector("#icerik")||document.body).innerText.slice(0,600)').catch(() => '');
      throw new Error(`beklenen olmadı: ${aciklama}\nsayfada: ${ekran}`);
    },
    pencere: (genislik, yukseklik) => istek('POST', s + '/window/rect', { width: genislik, height: yukseklik }),
    // Açık pencerelerin kimlikleri; birine geçmek ve geçerli olanı kapatmak.
    oturumYolu: s,
    pencereler: () => istek('GET', s + '/window/handles'),
    pencereyeGec: (kimlik) => istek('POST', s + '/window', { handle: kimlik }),
    pencereKapat: () => istek('DELETE', s + '/window'),
    async ekran(ad) {
      const dizin = process.env.PV_EKRAN_DIZINI;
      if (!dizin) return;
      mkdirSync(dizin, { recursive: true });
      await bekle(350); // canlandırmalar bitsin
      const png = await istek('GET', s + '/screenshot');
      writeFileSync(join(dizin, ad + '.png'), Buffer.from(png, 'base64'));
    },
    async kapat() {
      try { await istek('DELETE', s); } catch (e) { /* zaten kapanmış */ }
      surucu.kill('SIGTERM');
      await Promise.race([new Promise((r) => surucu.once('exit', r)), bekle(2000)]);
      if (surucu.exitCode === null) surucu.kill('SIGKILL');
      rmSync(profil, { recursive: true, force: true });
    },
    surucuCikti: () => surucuCikti,
  };
  return t;
}

// WebDriver'ın bulduğu öğe sayfadan kalktıysa (yeniden çizildiyse) doğru.
const yenidenCizildi = (e) => /stale element reference|no such element/.test(String(e && e.message));

// Bir test dosyasının adımlarını sırayla çalıştırır; ilk hatada durur,
// sayfanın görüntüsünü "HATA-..." adıyla saklar ve çıkış kodunu 1 yapar.
export async function senaryo(ad, o, govde) {
  let program, t, adim = '';
  const basla = Date.now();
  try {
    program = await programBaslat();
    t = await tarayiciAc(o);
    await govde({
      program, t, adim: (a) => { adim = a; console.log(`  · ${a}`); },
      yenidenBaslat: async () => { program = await program.yenidenBaslat(); return program; },
    });
    console.log(`${ad}: tamam (${((Date.now() - basla) / 1000).toFixed(1)} s)`);
  } catch (e) {
    console.error(`${ad}: BAŞARISIZ — adım: ${adim}\n${e.stack || e}`);
    if (t) await t.ekran('HATA-' + ad).catch(() => {});
    if (program) console.error('--- program çıktısı ---\n' + program.cikti().slice(-3000));
    process.exitCode = 1;
  } finally {
    if (t) await t.kapat();
    if (program) await program.kapat();
  }
}

export function esit(gercek, beklenen, mesaj) {
  if (gercek !== beklenen) throw new Error(`${mesaj}: beklenen ${JSON.stringify(beklenen)}, gelen ${JSON.stringify(gercek)}`);
}
export function dogru(deger, mesaj) {
  if (!deger) throw new Error(mesaj);
}
