/* Polvarine — sohbet paneli (bilgisayarlar arası ileti).
 * Sunucudaki sohbet yolları gelene dek yoklama çalışmaz; uygulama kabuğu
 * buradaki adları çağırır. */
'use strict';

var SB = { acik: false, kanal: 0, son: null, durum: null, mesajlar: [], daha: false, karsi: null, zaman: null, gonderiliyor: false, baslik: null };
var SB_YOKLA = 8000, SB_YOKLA_ARKA = 25000;

// Yoklamayı başlatır; "?sohbet=1" ile açılan sayfada paneli bir kez açar ve
// sorguyu adresten siler.
function sbBaslat() {
  if (/[?&]sohbet=1(&|$)/.test(location.search)) {
    history.replaceState(null, '', location.pathname + location.hash);
    sbAc();
  }
}

// Yoklamayı durdurur ve rozeti gizler.
function sbDurdur() {
  if (SB.zaman) { clearTimeout(SB.zaman); SB.zaman = null; }
  var r = document.getElementById('sbRozet');
  if (r) r.hidden = true;
  sbKapat();
}

function sbAc() {
  var p = document.getElementById('sbPanel');
  if (!p) return;
  if (typeof zilKapat === 'function') zilKapat();
  SB.acik = true;
  p.innerHTML = '<div class="bos"><div class="bos-ikon">💬</div><div>Sohbet yakında</div></div>';
  p.hidden = false;
  document.getElementById('sbBtn').classList.add('acik');
}

function sbKapat() {
  var p = document.getElementById('sbPanel');
  SB.acik = false;
  if (p) { p.hidden = true; p.innerHTML = ''; }
  var b = document.getElementById('sbBtn');
  if (b) b.classList.remove('acik');
}
