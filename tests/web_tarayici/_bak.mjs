import { senaryo } from './wd.mjs';
import { kurulumYap } from './ortak.mjs';
await senaryo('bak', {}, async ({ program, t }) => {
  await kurulumYap(t, program);
  await t.jsBekle(`const b = arguments[arguments.length-1]; (async () => {
    const h = { 'X-PV-Istek': '1', 'Content-Type': 'application/json' };
    const c = await (await fetch('/api/k/cari', { method: 'POST', headers: h, body: JSON.stringify({ unvan: 'Deneme' }) })).json();
    await fetch('/api/finans', { method: 'POST', headers: h, body: JSON.stringify({ tur: 'tahsilat', cari_id: c.id, hesap_tur: 'kasa', hesap_id: 1, tutar: 10 }) });
    b(1); })();`);
  await t.git(program.adres + '#/finans');
  await t.kosul('return document.querySelectorAll(".f-tablo tbody tr").length === 1', 'liste');
  console.log(await t.js("const e=document.querySelector(\".fin-tur\"); const r=e.getBoundingClientRect(); return [r.left,r.width,getComputedStyle(e).display].join()")); await t.ekran("bak");
});
