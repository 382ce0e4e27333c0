/* Polvarine — zil paneli: hatırlatmalar ve notlar.
 * Sunucudaki hatırlatma yolları gelene dek panel yalnızca kapalı durur;
 * uygulama kabuğu buradaki adları çağırır. */
'use strict';

// Zil panelinin durumu.
var H = { veri: null, sekme: 'hatirlatma', acik: false };
var _zilZaman = 0;

// Paneli ve rozeti yükler. Hatırlatma yolu yokken hiçbir şey göstermez.
async function zilYukle() {
  _zilZaman = Date.now();
  var rozet = document.getElementById('zilRozet');
  if (rozet) rozet.hidden = true;
}

function zilAc() {
  var p = document.getElementById('zilPanel');
  if (!p) return;
  if (typeof sbKapat === 'function') sbKapat();
  H.acik = true;
  p.innerHTML = '<div class="zp-bas"><span class="zp-sekme aktif">Hatırlatmalar</span></div>' +
    '<div class="bos"><div class="bos-ikon">🔔</div><div>Hatırlatma yok</div></div>';
  p.hidden = false;
  document.getElementById('zilBtn').classList.add('acik');
}

function zilKapat() {
  var p = document.getElementById('zilPanel');
  H.acik = false;
  if (p) { p.hidden = true; p.innerHTML = ''; }
  var b = document.getElementById('zilBtn');
  if (b) b.classList.remove('acik');
}
