// The longest stall of the page while it imports each hostile catalog package of
// tests/wrogie.mjs, and the SYNTHETIC full-size package (bench/out/pelny/paczka.zip), in
// Debian's Chromium: a 50 ms timer runs in the page from the moment the file is given to
// the input until the result is shown, and the longest time between two of its calls (or
// between the last call and the end) is the figure. The goal is at most 100 ms for
// every file, on a quiet machine; the load average is printed beside the figures.
//
//   node bench/wrogie.bench.mjs [--www DIR] [--bez-watku]
//   (the page with the full catalog is not needed; the small page is built here;
//   --bez-watku: as in a webview that makes no worker, the page reads each package itself)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { serwerStatyczny } from './strona-pelna.mjs';
import { wrogiePliki, maly, tekst } from '../tests/wrogie.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const PACZKA = join(KORZEN, 'bench/out/pelny/paczka.zip');
if (!existsSync(PACZKA)) {
  execFileSync('node', [join(KORZEN, 'bench/katalog-syntetyczny.mjs'), '--out', join(KORZEN, 'bench/out/pelny')], { stdio: 'inherit' });
}
const arg = process.argv.slice(2);
const opcja = (/** @type {string} */ n) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : undefined; };
// --www-maly DIR: a small page built elsewhere (an older commit's, to compare with);
// --wiersze 14,15: only the table's files of those rows (and none of the three extra ones).
let www = opcja('--www-maly');
if (!www) {
  www = join(KORZEN, 'bench/out/www-wrogie');
  execFileSync('node', [join(KORZEN, 'page/build.mjs'), '--out', www], { stdio: 'inherit', env: { ...process.env, AGROLIK_KATALOG: '', AGROLIK_IKONY: '' } });
}
const WIERSZE = opcja('--wiersze')?.split(',').map(Number);

function czujnik() {
  const w = /** @type {any} */ (window);
  document.addEventListener('change', (e) => {
    if (!(e.target instanceof HTMLInputElement) || e.target.id !== 'plikKatalogu') return;
    const m = { najdluzej: 0, ostatni: performance.now(), id: 0 };
    m.id = setInterval(() => {
      const t = performance.now();
      m.najdluzej = Math.max(m.najdluzej, t - m.ostatni);
      m.ostatni = t;
    }, 50);
    w.__pomiar = m;
  }, true);
  w.__koniec = () => {
    const m = w.__pomiar;
    clearInterval(m.id);
    return Math.max(m.najdluzej, performance.now() - m.ostatni);
  };
}

const tmp = mkdtempSync(join(tmpdir(), 'agrolik-wrogie-bench-'));
const serwer = await serwerStatyczny(www);
const przegladarka = await uruchomPrzegladarke();
try {
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);
  /** @param {string} nazwa @param {Uint8Array} b */
  const zapisz = (nazwa, b) => { const p = join(tmp, nazwa); writeFileSync(p, b); return p; };
  // Besides the table: the largest catalog text taken (all but 1 MB of it white space),
  // and one just as large that is all errors (each record an empty object).
  const prawieLimit = `${JSON.stringify(maly())}${' '.repeat(7 * 1024 * 1024)}`;
  const bledne = `{"meta":{},"pozycje":[${Array(2_500_000).fill('{}').join(',')}]}`;
  const pliki = [...wrogiePliki().filter((w) => !WIERSZE || WIERSZE.includes(w.wiersz)).map((w) => ({ wiersz: String(w.wiersz), nazwa: w.nazwa, sciezka: zapisz(w.nazwa, w.bajty()) })),
    ...(WIERSZE ? [] : [
      { wiersz: '-', nazwa: 'prawie-8MB.json', sciezka: zapisz('prawie-8MB.json', tekst(prawieLimit)) },
      { wiersz: '-', nazwa: 'bledne-7MB.json', sciezka: zapisz('bledne-7MB.json', tekst(bledne)) },
      { wiersz: '-', nazwa: 'paczka.zip (synthetic full-size)', sciezka: PACZKA }])];
  const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await kontekst.newPage();
  await page.addInitScript(czujnik);
  if (process.argv.includes('--bez-watku')) {
    await page.addInitScript(() => { /** @type {any} */ (window).Worker = class { constructor() { throw new Error('no workers here'); } }; });
  }
  await page.goto(serwer.url);
  await page.click('#zarzadzajProfilami');
  // The same timer in the idle page for as long: what the machine itself adds.
  const spokoj = await page.evaluate(() => new Promise((gotowe) => {
    let ostatni = performance.now(), najdluzej = 0;
    const id = setInterval(() => { const t = performance.now(); najdluzej = Math.max(najdluzej, t - ostatni); ostatni = t; }, 50);
    setTimeout(() => { clearInterval(id); gotowe(najdluzej); }, 5000);
  }));
  console.log(`calibration: the idle page's longest wait of the same timer over 5 s: ${spokoj.toFixed(0)} ms`);
  let najgorszy = 0;
  for (const p of pliki) {
    await page.evaluate(() => { document.getElementById('katalogWynik').textContent = ''; });
    const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKatalog')]);
    const t0 = Date.now();
    await wybor.setFiles(p.sciezka);
    await page.waitForFunction(() => document.getElementById('katalogPostep')?.hidden === true && document.getElementById('katalogWynik')?.textContent !== '', null, { timeout: 200_000 });
    const stoj = await page.evaluate(() => /** @type {any} */ (window).__koniec());
    const wynik = (await page.locator('#katalogWynik').textContent() ?? '').split('\n')[0];
    najgorszy = Math.max(najgorszy, stoj);
    console.log(`row ${p.wiersz.padStart(2)}  ${p.nazwa.padEnd(34)} longest stall ${stoj.toFixed(0).padStart(4)} ms  in ${String(Date.now() - t0).padStart(6)} ms  ${wynik.slice(0, 90)}`);
  }
  console.log(`longest stall of all: ${najgorszy.toFixed(0)} ms (goal: at most 100 ms); load average now ${loadavg()[0].toFixed(1)}`);
  await kontekst.close();
} finally {
  await przegladarka.close();
  await serwer.close();
  rmSync(tmp, { recursive: true, force: true });
}
