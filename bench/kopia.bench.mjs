// The longest main-thread task and the longest stall of the page while it reads each
// hostile or boundary backup of tests/wrogie.mjs (wrogieKopie: among them ten own sounds
// of 3 MiB, and of 5 MB, 2 MB of JSON nested a million deep, 180,000 keys), in Debian's
// Chromium: from the moment the file is given to "Wczytaj kopię…" until the question or
// the refusal is shown. The longest task is what the engine reports (PerformanceObserver,
// long tasks of 50 ms and more; 0 when there was none); the stall is the longest time
// between two calls of a 50 ms timer in the page. The goal is at most 100 ms for every
// file, on a quiet machine; the load average is printed beside the figures.
//
//   node bench/kopia.bench.mjs [--www-maly DIR]
//   (--www-maly DIR: a small page built elsewhere, an older commit's, to compare with)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { serwerStatyczny } from './strona-pelna.mjs';
import { wrogieKopie } from '../tests/wrogie.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (/** @type {string} */ n) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : undefined; };
let www = opcja('--www-maly');
if (!www) {
  www = join(KORZEN, 'bench/out/www-kopia');
  execFileSync('node', [join(KORZEN, 'page/build.mjs'), '--out', www], { stdio: 'inherit', env: { ...process.env, AGROLIK_KATALOG: '', AGROLIK_IKONY: '' } });
}

function czujnik() {
  const w = /** @type {any} */ (window);
  w.__zadania = [];
  try {
    new PerformanceObserver((l) => { for (const e of l.getEntries()) w.__zadania.push(e.duration); }).observe({ type: 'longtask' });
  } catch {
    // no long-task reports in this engine: the stall alone is measured
  }
  document.addEventListener('change', (e) => {
    if (!(e.target instanceof HTMLInputElement) || e.target.id !== 'plikKopii') return;
    w.__zadania.length = 0;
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
    return { stoj: Math.max(m.najdluzej, performance.now() - m.ostatni), zadanie: Math.max(0, ...w.__zadania) };
  };
}

const TERAZ = Date.now();
const tmp = mkdtempSync(join(tmpdir(), 'agrolik-kopia-bench-'));
const serwer = await serwerStatyczny(www);
const przegladarka = await uruchomPrzegladarke();
try {
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores; page from ${www}`);
  const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await kontekst.newPage();
  await page.addInitScript(czujnik);
  await page.goto(serwer.url);
  await page.click('#zarzadzajProfilami');
  let najgorszy = 0;
  for (const k of wrogieKopie(TERAZ)) {
    const sciezka = join(tmp, k.nazwa);
    writeFileSync(sciezka, await k.bajty());
    await page.evaluate(() => {
      document.getElementById('kopiaWynik').textContent = '';
      const p = document.getElementById('kopiaPytanie');
      if (p) p.hidden = true;
    });
    const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKopie')]);
    const t0 = Date.now();
    await wybor.setFiles(sciezka);
    await page.waitForFunction(() => !document.getElementById('kopiaPytanie')?.hidden || !!document.getElementById('kopiaWynik')?.textContent, null, { timeout: 200_000, polling: 20 });
    const { stoj, zadanie } = await page.evaluate(() => /** @type {any} */ (window).__koniec());
    const pytanie = await page.locator('#kopiaPytanie').isVisible();
    const wynik = pytanie ? `asks: ${await page.locator('#kopiaPytanieTekst').textContent()}` : await page.locator('#kopiaWynik').textContent();
    if (pytanie) await page.click('#kopiaAnuluj');
    najgorszy = Math.max(najgorszy, zadanie);
    console.log(`row ${String(k.wiersz).padStart(2)}  ${k.nazwa.padEnd(26)} longest task ${zadanie.toFixed(0).padStart(5)} ms  stall ${stoj.toFixed(0).padStart(5)} ms  in ${String(Date.now() - t0).padStart(6)} ms  ${(wynik ?? '').replace(/\n/g, ' ').slice(0, 80)}`);
    rmSync(sciezka);
  }
  console.log(`longest task of all: ${najgorszy.toFixed(0)} ms (goal: at most 100 ms); load average now ${loadavg()[0].toFixed(1)}`);
  await kontekst.close();
} finally {
  await przegladarka.close();
  await serwer.close();
  rmSync(tmp, { recursive: true, force: true });
}
