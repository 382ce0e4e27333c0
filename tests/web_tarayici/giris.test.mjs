// İlk kurulum, giriş, çıkış, hatalı şifre, süresi biten oturum, tema ve
// kullanıcı metninin kaçışı; gerçek program ve başsız chromium ile.
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, KOTU_UNVAN } from './ortak.mjs';

await senaryo('giris', {}, async ({ program, t, adim }) => {
  adim('yeni kurulum: kurulum ekranı ve başlık');
  await t.git(program.adres);
  await t.kosul('return !!document.querySelector("#kurulumForm")', 'kurulum ekranı');
  await t.ekran('01-kurulum');

  adim('zorunlu alanlar boşken sunucunun değil formun uyarısı');
  await t.tikla('#kKur');
  await t.kosul('const m=document.querySelector(".giris-mesaj"); return m && !m.hidden && /zorunlu/.test(m.textContent)', 'zorunlu alan uyarısı');

  adim('kurulum: HTML içeren firma ünvanı');
  await kurulumYap(t, program, { unvan: KOTU_UNVAN });
  await t.kosul(`return document.querySelector("#firmaAd").textContent === ${JSON.stringify(KOTU_UNVAN)}`, 'yan çubukta firma adı metin olarak');
  esit(await t.js('return document.querySelectorAll("#firmaAd *").length'), 0, 'firma adında öğe yok');
  esit(await t.js('return document.querySelector("#kulAd").textContent'), 'Ayşe Yılmaz', 'kullanıcı adı');
  esit(await t.js('return document.querySelector("#kulAvatar").textContent'), 'AY', 'avatar baş harfleri');
  await t.kosul('return document.querySelector("#icerik").textContent.includes("Yıldız & <b>Ortak</b>")', "karşılamada firma adı metin olarak");
  await t.ekran('02-uygulama-acik');

  adim('çıkış ve giriş ekranında firma listesi');
  await cikisYap(t);
  await t.kosul('return /Çıkış yaptınız/.test(document.querySelector(".giris-mesaj").textContent)', 'çıkış bilgisi');
  await t.ekran('03-giris');

  adim('hatalı şifre sunucunun mesajını gösterir');
  await girisYap(t, 'ayse', 'yanlis-sifre');
  await t.kosul('const m=document.querySelector(".giris-mesaj"); return !m.hidden && m.textContent === "Kullanıcı adı veya şifre hatalı"', 'hatalı şifre mesajı');
  dogru(await t.js('return document.querySelector("#uygulama").hidden'), 'hatalı şifreyle uygulama açılmamalı');
  await t.ekran('04-hatali-sifre');

  adim('doğru şifreyle giriş');
  await girisYap(t, 'ayse', 'gizli123');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'girişten sonra uygulama');
  await t.kosul(`return document.querySelector("#firmaAd").textContent === ${JSON.stringify(KOTU_UNVAN)}`, 'girişten sonra firma adı');

  adim('güncelleme şeridi: İndir bağlantısı, tarayıcının okuduğu makine izinliyse');
  const indirBaglantisi = (g) => t.js(`guncellemeBildir(${JSON.stringify(g)});
    const s = document.querySelector("#guncSerit"), a = s.querySelector("a");
    return s.hidden ? "gizli" : (a ? a.href : null);`);
  const KOKLER = ['https://www.polvarine.com', 'http://127.0.0.1'];
  for (const [indir, izinli, beklenen] of [
    ['https://www.polvarine.com/kur.exe', KOKLER, 'https://www.polvarine.com/kur.exe'],
    ['https://kotu.example\\@www.polvarine.com/kur.exe', KOKLER, null],
    ['https://www.polvarine.com.kotu.example/kur.exe', KOKLER, null],
    ['javascript:alert(1)', KOKLER, null],
    ['https://www.polvarine.com/kur.exe', undefined, null],
  ]) esit(await indirBaglantisi({ surum: '9.9.9', indir, izinli }), beklenen, 'İndir bağlantısı: ' + indir);
  await t.js('guncellemeBildir(null)');

  adim('F2 yeni satış faturasına gider (sayfası varsa)');
  if (await t.js('return typeof sayfaBelge === "function"')) {
    await t.js('document.activeElement && document.activeElement.blur()');
    await t.tus('\uE032');
    await t.kosul('return location.hash === "#/belge/fatura/satis/yeni"', 'F2 ile satış faturası');
    await t.js('location.hash = "#/"');
    await t.kosul('return document.querySelector("#icerik").textContent.length > 0 && location.hash === "#/"', 'ana sayfa');
  }

  adim('tema değiştirme yeniden yüklemeden sonra da kalır');
  const ilk = await t.js('return document.documentElement.getAttribute("data-tema")');
  await t.tikla('#temaBtn');
  const ikinci = await t.js('return document.documentElement.getAttribute("data-tema")');
  dogru(ilk !== ikinci, 'tema değişmeli');
  if (ikinci !== 'koyu') await t.tikla('#temaBtn');
  esit(await t.js('return document.documentElement.getAttribute("data-tema")'), 'koyu', 'koyu tema');
  await t.yenile();
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'yeniden yüklemeden sonra uygulama (oturum sürer)');
  esit(await t.js('return document.documentElement.getAttribute("data-tema")'), 'koyu', 'yeniden yüklemeden sonra koyu tema');
  esit(await t.js('return getComputedStyle(document.body).backgroundColor'), 'rgb(15, 22, 35)', 'koyu zemin rengi');
  await t.ekran('05-uygulama-koyu');

  adim('Hakkında: koyu temada yalnızca koyu logo');
  await t.tikla('#hakkindaAc');
  await t.kosul('return document.querySelector("#hakkindaDlg").open', 'Hakkında açık');
  esit(await t.js('return [getComputedStyle(document.querySelector(".hk-logo.logo-koyu")).display, getComputedStyle(document.querySelector(".hk-logo.logo-acik")).display].join()'), 'block,none', 'koyu temada logolar');
  esit(await t.metin('#hkSurum'), '1.0.0', 'sürüm');
  await t.ekran('06-hakkinda-koyu');
  await t.tikla('#hakkindaDlg .hk-kapat');
  await t.kosul('return !document.querySelector("#hakkindaDlg").open', 'Hakkında kapandı');
  await t.tikla('#temaBtn');
  esit(await t.js('return document.documentElement.getAttribute("data-tema")'), null, 'açık tema');
  esit(await t.js('return [getComputedStyle(document.querySelector(".hk-logo.logo-koyu")).display, getComputedStyle(document.querySelector(".hk-logo.logo-acik")).display].join()'), 'none,block', 'açık temada logolar');

  adim('süresi biten oturum giriş ekranına sunucunun mesajıyla döner');
  program.sql('UPDATE oturum SET bitis = 1;');
  await t.tikla('#firmaSec');
  await t.kosul('return !!document.querySelector("#girisForm")', 'oturum bitince giriş ekranı');
  esit(await t.metin('.giris-mesaj'), 'Oturumunuz sona erdi, lütfen tekrar giriş yapın', 'oturum bitti mesajı');
  esit(await t.js('return document.querySelectorAll(".modal-arka").length'), 0, 'açık pencere kalmaz');
  await t.ekran('07-oturum-bitti');

  adim('tek firma varken firma seçimi gizli, girişte kaçış');
  esit(await t.js('return document.querySelector("#gFirmaAlan").hidden'), true, 'tek firmada seçim gizli');
  esit(await t.js('return document.querySelector("#gFirma option").textContent'), KOTU_UNVAN, 'girişteki firma adı metin');
  await girisYap(t, 'AYSE', 'gizli123');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'büyük harfli adla giriş');
  esit(await t.js('return window.__xss === undefined'), true, 'kullanıcı metni hiç çalışmadı');
});

await senaryo('giris_sohbet_bayragi', {}, async ({ program, t, adim }) => {
  adim('kurulum');
  await kurulumYap(t, program);
  adim('"?sohbet=1" sohbet panelini bir kez açar ve sorguyu adresten siler');
  await t.git(program.adres + '?sohbet=1');
  await t.kosul('return !document.querySelector("#uygulama").hidden && !document.querySelector("#sbPanel").hidden', 'sohbet paneli açık');
  esit(await t.js('return location.search'), '', 'sorgu silindi');
  await t.yenile();
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'yeniden yüklendi');
  esit(await t.js('return document.querySelector("#sbPanel").hidden'), true, 'yeniden yüklemede panel kapalı');
});

await senaryo('giris_surum_degisti', {}, async ({ program, t, adim, yenidenBaslat }) => {
  adim('kurulum; veritabanı eski bir sürümle kaydedilmiş gibi');
  await kurulumYap(t, program);
  program.sql("UPDATE meta SET deger = '0.9.0' WHERE anahtar = 'surum';");
  adim('yeniden başlayınca yöneticiye güncelleme penceresi bir kez gösterilir');
  const yeni = await yenidenBaslat();
  await t.git(yeni.adres);
  // Çerez kapıya bağlı değildir: oturum yeni kapıda da sürebilir.
  await t.kosul('return !document.querySelector("#uygulama").hidden || !!document.querySelector("#girisForm")', 'bir ekran açıldı');
  if (await t.js('return !!document.querySelector("#girisForm")')) await girisYap(t, 'ayse', 'gizli123');
  await t.kosul('return !document.querySelector("#uygulama").hidden && !!document.querySelector(".modal")', 'güncelleme penceresi');
  const metin = await t.metin('.modal');
  dogru(metin.includes('Program güncellendi') && metin.includes('0.9.0 sürümünden 1.0.0 sürümüne') && metin.includes('guncelleme_oncesi_'), 'pencere metni: ' + metin);
  await t.ekran('08-surum-degisti');
  await t.tikla('.modal .modal-ayak .ana-btn');
  await t.yenile();
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'yeniden yüklendi');
  esit(await t.js('return document.querySelectorAll(".modal").length'), 0, 'pencere ikinci kez gösterilmez');
});
