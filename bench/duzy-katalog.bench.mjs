// Catalogs at the top of what the import takes, in Debian's Chromium: a full 8 MB catalog
// text (65,702 records), 9,999 pictures of 1 KB each, and 1.5 M characters of names in
// Polish letters. All three are SYNTHETIC, made up by tests/wrogie.mjs ("Uprawa 000001"…),
// no game data. For each: the longest stall of the page while it is imported (the longest
// wait of a 50 ms timer, and the longest task the browser reports); then starts of the
// page with it imported (reloads: time to the first frame with list rows and the longest
// task meanwhile); and for the 8 MB catalog, a search keystroke to the end of the next
// frame with every record shown, and the main thread's CPU time per keystroke (Chromium's
// own count, which the machine's load does not stretch). Goals: no stall or task over
// 100 ms, keystroke p95 at most 50 ms.
//
//   node bench/duzy-katalog.bench.mjs [--www-maly DIR] [--starty N] [--tylko 8MB]
//   (--www-maly: a small page built elsewhere, e.g. from an older commit, to compare with)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { serwerStatyczny } from './strona-pelna.mjs';
import { kwantyl, zmierzPusteKlatki } from './pomiar.mjs';
import { wrogiePliki } from '../tests/wrogie.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const STARTY = Number(opcja('--starty', 3));
// '--tylko 8MB': only the catalogs whose file name holds that text.
const TYLKO = opcja('--tylko', '');
// Always the small page: the catalog comes from the import. '--www' is not the full page here.
let www = opcja('--www-maly');
if (!www) {
  www = join(KORZEN, 'bench/out/www-wrogie');
  execFileSync('node', [join(KORZEN, 'page/build.mjs'), '--out', www], { stdio: 'inherit', env: { ...process.env, AGROLIK_KATALOG: '', AGROLIK_IKONY: '' } });
}
const ms = (x) => `${x.toFixed(0)} ms`;

// Before the page's own scripts: the longest task the browser reports, from now on.
function czujnik() {
  const w = /** @type {any} */ (window);
  w.__zadania = [];
  try {
    new PerformanceObserver((l) => { for (const e of l.getEntries()) w.__zadania.push(e.duration); }).observe({ type: 'longtask' });
  } catch { /* no long tasks reported here */ }
  w.__start = { klatka: null };
  const krok = () => {
    if (document.querySelector('#lista .poz')) {
      const k = new MessageChannel();
      k.port1.onmessage = () => { w.__start.klatka = performance.now(); };
      k.port2.postMessage(0);
      return;
    }
    requestAnimationFrame(krok);
  };
  requestAnimationFrame(krok);
  document.addEventListener('change', (e) => {
    if (!(e.target instanceof HTMLInputElement) || e.target.id !== 'plikKatalogu') return;
    w.__zadania = [];
    const m = { najdluzej: 0, ostatni: performance.now(), id: 0 };
    m.id = setInterval(() => { const t = performance.now(); m.najdluzej = Math.max(m.najdluzej, t - m.ostatni); m.ostatni = t; }, 50);
    w.__pomiar = m;
  }, true);
  w.__koniec = () => {
    const m = w.__pomiar;
    clearInterval(m.id);
    return { stoj: Math.max(m.najdluzej, performance.now() - m.ostatni), zadanie: Math.max(0, ...w.__zadania) };
  };
}

/**
 * The main thread's CPU time of each keystroke, from before the key to the end of the
 * frame after it, as Chromium counts it (thread time, so another process's load does not
 * stretch it); the metrics call's own time is taken off.
 * @param {import('playwright-core').Page} page
 * @param {string[]} klawisze
 */
async function czasProcesoraKlawiszy(page, klawisze) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const miary = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value * 1000]));
  const wynik = { watek: [], skrypty: [], uklad: [] };
  for (const k of klawisze) {
    const n = await page.evaluate(() => /** @type {any} */ (window).__proby.length);
    const a = await miary();
    await page.keyboard.press(k);
    await page.evaluate((n) => new Promise((r) => {
      const w = /** @type {any} */ (window);
      w.__czekaj = () => { if (w.__proby.length > n) r(undefined); };
      w.__czekaj();
    }), n);
    const b = await miary();
    wynik.watek.push(b.ThreadTime - a.ThreadTime - (b.DevToolsCommandDuration - a.DevToolsCommandDuration));
    wynik.skrypty.push(b.ScriptDuration - a.ScriptDuration);
    wynik.uklad.push(b.LayoutDuration - a.LayoutDuration + b.RecalcStyleDuration - a.RecalcStyleDuration);
    await page.waitForTimeout(30);
  }
  await cdp.detach();
  return wynik;
}

const NAZWY = ['pelny-8MB.json', 'obrazki-9999.zip', 'polskie-1,5M.json'];
const tmp = mkdtempSync(join(tmpdir(), 'agrolik-duzy-bench-'));
const serwer = await serwerStatyczny(www);
const przegladarka = await uruchomPrzegladarke();
try {
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);
  for (const w of wrogiePliki().filter((x) => NAZWY.includes(x.nazwa) && x.nazwa.includes(TYLKO))) {
    const sciezka = join(tmp, w.nazwa);
    writeFileSync(sciezka, w.bajty());
    const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await kontekst.newPage();
    await page.addInitScript(czujnik);
    await page.goto(serwer.url);
    await page.click('#zarzadzajProfilami');
    const t0 = Date.now();
    const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKatalog')]);
    await wybor.setFiles(sciezka);
    await page.waitForFunction(() => document.getElementById('katalogPostep')?.hidden === true && document.getElementById('katalogWynik')?.textContent !== '', null, { timeout: 180_000 });
    const imp = await page.evaluate(() => /** @type {any} */ (window).__koniec());
    const wynik = (await page.locator('#katalogWynik').textContent() ?? '').split('\n')[0];
    const kopia = await page.evaluate(() => (localStorage.getItem('ag2-katalog-kopia') ?? '').length);
    console.log(`\n${w.nazwa} (synthetic): import ${ms(Date.now() - t0)} from the picked file to the result, longest stall ${ms(imp.stoj)}, `
      + `longest task ${ms(imp.zadanie)}; records' copy in local storage: ${kopia ? `${kopia} characters` : 'none'}\n  ${wynik.slice(0, 90)}`);
    const starty = [], zadania = [];
    for (let i = 0; i < STARTY; i++) {
      await page.reload();
      await page.waitForFunction(() => /** @type {any} */ (window).__start.klatka !== null, null, { timeout: 60_000 });
      // What the start does once the first rows are there (the database's answer) counts too.
      await page.waitForTimeout(1500);
      const s = await page.evaluate(() => ({ klatka: /** @type {any} */ (window).__start.klatka, zadanie: Math.max(0, .../** @type {any} */ (window).__zadania) }));
      starty.push(s.klatka);
      zadania.push(s.zadanie);
    }
    console.log(`  start (${STARTY} reloads): first frame with rows p50 ${ms(kwantyl(starty, 0.5))}, max ${ms(Math.max(...starty))}; `
      + `longest task p50 ${ms(kwantyl(zadania, 0.5))}, max ${ms(Math.max(...zadania))}`);
    if (w.nazwa === 'pelny-8MB.json') {
      const zwiniete = await page.isVisible('#pokazFiltry');
      if (zwiniete) await page.click('#pokazFiltry');
      await page.uncheck('#tylkoMoje');
      await page.check('#pokazEventy');
      if (zwiniete) await page.click('#pokazFiltry');
      await page.waitForTimeout(300);
      const puste = await zmierzPusteKlatki(page);
      await page.evaluate(() => {
        const w = /** @type {any} */ (window);
        w.__proby = [];
        document.addEventListener('input', (e) => {
          const t0 = e.timeStamp;
          requestAnimationFrame(() => {
            const k = new MessageChannel();
            k.port1.onmessage = () => { w.__proby.push(performance.now() - t0); w.__czekaj?.(); };
            k.port2.postMessage(0);
          });
        });
      });
      await page.focus('#szukajka');
      const klawisze = [];
      for (let r = 0; r < 2; r++) {
        for (const s of ['uprawa', '0657', 'a']) klawisze.push(...s, ...Array(s.length).fill('Backspace'));
      }
      for (const k of klawisze) await page.keyboard.press(k, { delay: 80 });
      const proby = await page.evaluate(() => /** @type {any} */ (window).__proby);
      console.log(`  search keystroke -> end of next frame (${proby.length} keystrokes, ${await page.textContent('.licznik')}): `
        + `p50 ${ms(kwantyl(proby, 0.5))}, p95 ${ms(kwantyl(proby, 0.95))}, max ${ms(Math.max(...proby))} (goal p95 at most 50 ms); `
        + `calibration, an unchanged frame p95 ${ms(kwantyl(puste, 0.95))}`);
      const cpu = await czasProcesoraKlawiszy(page, klawisze);
      console.log(`  the same keystrokes, main thread's CPU time from the key to the end of the next frame: `
        + `p50 ${ms(kwantyl(cpu.watek, 0.5))}, p95 ${ms(kwantyl(cpu.watek, 0.95))}, max ${ms(Math.max(...cpu.watek))}; `
        + `of it scripts p50 ${ms(kwantyl(cpu.skrypty, 0.5))}, style and layout p50 ${ms(kwantyl(cpu.uklad, 0.5))}`);
    }
    await kontekst.close();
  }
  console.log(`\nload average now ${loadavg()[0].toFixed(1)}`);
} finally {
  await przegladarka.close();
  await serwer.close();
  rmSync(tmp, { recursive: true, force: true });
}
