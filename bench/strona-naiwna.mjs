// The naive page the start-up is compared with: the way a page of this kind is first
// written. The catalog is one object literal in the script, the pictures one object
// literal of Base64 data URLs, and the list every row's markup joined into one string
// and set as `innerHTML`, with the same stylesheet and the same default filters (levels
// 300 and 12, no event items, in groups by level). Built from the SYNTHETIC full-size
// catalog (bench/katalog-syntetyczny.mjs) into bench/out/naiwna/index.html.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const KORZEN = resolve(import.meta.dirname, '..');

/** @returns {string} the folder holding the naive page's index.html */
export function zbudujNaiwna() {
  const dane = join(KORZEN, 'bench/out/pelny');
  const katalog = readFileSync(join(dane, 'katalog.json'), 'utf8');
  const ikony = {};
  for (const plik of readdirSync(join(dane, 'ikony')).sort()) {
    if (plik.endsWith('.png')) ikony[plik.slice(0, -4)] = `data:image/png;base64,${readFileSync(join(dane, 'ikony', plik)).toString('base64')}`;
  }
  const styl = readFileSync(join(KORZEN, 'page/style.css'), 'utf8');
  const skrypt = `
const DANE = ${katalog.trim()};
const IKONY_OFFLINE = ${JSON.stringify(ikony)};
const GRUPY = [['uprawy', 'Uprawy'], ['drzewa', 'Drzewa'], ['zagrody', 'Zagrody'], ['fabryki', 'Fabryki'], ['mlyn', 'Młyn']];
for (const p of DANE.pozycje) if (p.f === 'pelnia') p.f = 'mroczna';
const esc = (s) => String(s).replace(/[&<>"']/g, (c) => '&#' + c.charCodeAt(0) + ';');
const czas = (s) => { const d = Math.floor(s / 86400), g = Math.floor(s % 86400 / 3600), m = Math.floor(s % 3600 / 60), k = s % 60;
  const dw = (x) => String(x).padStart(2, '0'); return (d ? d + 'd ' : '') + dw(g) + ':' + dw(m) + ':' + dw(k); };
const moj = (f) => f === 'bahama' ? 12 : 300;
function rysujListe() {
  let html = '';
  for (const [g, etykieta] of GRUPY) {
    const w = DANE.pozycje.filter((p) => p.t === g && !p.evt && p.lvl <= moj(p.f))
      .sort((a, b) => a.lvl - b.lvl || (a.n < b.n ? -1 : a.n > b.n ? 1 : 0));
    if (!w.length) continue;
    html += '<div class="naglowek-grupy">' + etykieta + ' (' + w.length + ')</div>';
    for (const p of w) {
      const ik = p.id && IKONY_OFFLINE[p.id];
      html += '<button type="button" class="poz"><span class="ikona">' + (ik ? '<img src="' + ik + '" alt="">' : '') +
        '</span><span class="nazwa">' + esc(p.n) + '</span><span class="lvl">' + p.lvl + '</span><span class="czas">' + czas(p.sek) + '</span></button>';
    }
  }
  document.getElementById('lista').innerHTML = html;
  document.querySelector('.licznik').textContent = document.querySelectorAll('#lista .poz').length + ' pozycji';
}
rysujListe();
`;
  const html = `<!DOCTYPE html>
<html lang="pl">
<head>
<meta charset="utf-8">
<title>Agrolik (naiwna strona do porównań)</title>
<style>
${styl}
</style>
</head>
<body>
<main class="plansza">
  <nav class="katalog"><div class="licznik"></div><div class="lista" id="lista"></div></nav>
  <section class="prawa"></section>
</main>
<script>${skrypt.replace(/<\/script/gi, '<\\/script')}</script>
</body>
</html>
`;
  const out = join(KORZEN, 'bench/out/naiwna');
  mkdirSync(out, { recursive: true });
  const cel = join(out, 'index.html');
  if (!existsSync(cel) || readFileSync(cel, 'utf8') !== html) writeFileSync(cel, html);
  return out;
}
