// A catalog package imported in the settings dialog, in Debian's Chromium, with the
// SYNTHETIC full-size package (bench/out/pelny/paczka.zip: 2,127 records, 2,039
// pictures; bench/katalog-syntetyczny.mjs). Three figures, all from one run:
//
//  - import: from the file picked in the browser's file chooser (the input's change
//    event) to the end of the first frame whose list shows the new catalog's rows;
//  - start-up to the first frame with list rows: the small page (the shipped catalog)
//    with the package imported, against the page built with the full catalog inside;
//  - resident memory of the page's renderer (and of all the browser's processes)
//    after start-up, in the same two cases.
//
//   node bench/import.bench.mjs [--www DIR] [--powtorzenia N]
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { przygotujStrone, serwerStatyczny } from './strona-pelna.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const wwwPelna = opcja('--www') ?? przygotujStrone();
const POWTORZENIA = Number(opcja('--powtorzenia', 5));
const PACZKA = join(KORZEN, 'bench/out/pelny/paczka.zip');
if (!existsSync(PACZKA)) {
  execFileSync('node', [join(KORZEN, 'bench/katalog-syntetyczny.mjs'), '--out', join(KORZEN, 'bench/out/pelny')], { stdio: 'inherit' });
}

// The small page: the shipped catalog and pictures, as the program is built by default.
const wwwMala = join(KORZEN, 'bench/out/www-mala');
execFileSync('node', [join(KORZEN, 'page/build.mjs'), '--out', wwwMala], {
  stdio: 'inherit',
  env: { ...process.env, AGROLIK_KATALOG: '', AGROLIK_IKONY: '' },
});

const kwantyl = (t, q) => {
  const s = [...t].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};
const ms = (x) => `${x.toFixed(0)} ms`;
const mb = (x) => `${(x / 1024 / 1024).toFixed(1)} MB`;

// In the page before its own script: the first frame whose list shows rows (of the
// imported catalog when `wzor` is given), to the end of that frame's rendering; and,
// for an import, the change event of the file input as the start.
function czujnik(wzor) {
  const w = { klatka: null, wybrano: null };
  window.__pomiar = w;
  document.addEventListener('change', (e) => {
    if (e.target && e.target.id === 'plikKatalogu') { w.wybrano = e.timeStamp; w.klatka = null; krok(); }
  }, true);
  const krok = () => {
    const b = document.querySelector('#lista .poz b');
    if (b && (!wzor || b.textContent.includes(wzor))) {
      const k = new MessageChannel();
      k.port1.onmessage = () => { w.klatka = performance.now(); };
      k.port2.postMessage(0);
      return;
    }
    requestAnimationFrame(krok);
  };
  requestAnimationFrame(krok);
}

/** Renderer processes of the browser and all of its processes: resident sizes in bytes. */
function pamiec(przegladarka) {
  const pid = przegladarka.process?.()?.pid;
  const rss = (p) => {
    try {
      return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0) * 1024;
    } catch { return 0; }
  };
  const dzieci = (p) => {
    const wynik = [];
    for (const d of readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
      try {
        const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
        if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === p) wynik.push(Number(d), ...dzieci(Number(d)));
      } catch { /* gone */ }
    }
    return wynik;
  };
  const wszystkie = pid ? [pid, ...dzieci(pid)] : [];
  const renderery = wszystkie.filter((p) => {
    try { return readFileSync(`/proc/${p}/cmdline`, 'utf8').includes('--type=renderer'); } catch { return false; }
  });
  return {
    renderer: Math.max(0, ...renderery.map(rss)),
    razem: wszystkie.map(rss).reduce((a, b) => a + b, 0),
  };
}

const pelna = await serwerStatyczny(wwwPelna);
const mala = await serwerStatyczny(wwwMala);
try {
  console.log(`package: ${(readFileSync(PACZKA).length / 1e6).toFixed(1)} MB (synthetic: 2,127 records, 2,039 pictures); ` +
    `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);

  // Import, then start-ups and memory with the package kept, each browser fresh.
  const importy = [], startWlasny = [], pamWlasny = [];
  for (let i = 0; i < POWTORZENIA; i++) {
    const przegladarka = await uruchomPrzegladarke();
    try {
      const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
      const page = await kontekst.newPage();
      await page.addInitScript(czujnik, 'yntetyczn');
      await page.goto(mala.url, { waitUntil: 'load' });
      await page.click('#zarzadzajProfilami');
      const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKatalog')]);
      await wybor.setFiles(PACZKA);
      await page.waitForFunction(() => window.__pomiar.klatka !== null && window.__pomiar.wybrano !== null, null, { timeout: 120_000 });
      importy.push(await page.evaluate(() => window.__pomiar.klatka - window.__pomiar.wybrano));
      await page.close();
      const druga = await kontekst.newPage();
      await druga.addInitScript(czujnik, 'yntetyczn');
      await druga.goto(mala.url, { waitUntil: 'load' });
      await druga.waitForFunction(() => window.__pomiar.klatka !== null, null, { timeout: 60_000 });
      startWlasny.push(await druga.evaluate(() => window.__pomiar.klatka));
      await druga.waitForTimeout(2000);
      pamWlasny.push(pamiec(przegladarka));
    } finally {
      await przegladarka.close();
    }
  }

  const startPelny = [], pamPelny = [];
  for (let i = 0; i < POWTORZENIA; i++) {
    const przegladarka = await uruchomPrzegladarke();
    try {
      const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
      const page = await kontekst.newPage();
      await page.addInitScript(czujnik, null);
      await page.goto(pelna.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.__pomiar.klatka !== null, null, { timeout: 60_000 });
      startPelny.push(await page.evaluate(() => window.__pomiar.klatka));
      await page.waitForTimeout(2000);
      pamPelny.push(pamiec(przegladarka));
    } finally {
      await przegladarka.close();
    }
  }

  const p50 = (t) => kwantyl(t, 0.5);
  console.log(`import, file picked -> first frame with the new catalog's rows (${importy.length} runs): p50 ${ms(p50(importy))}, ` +
    `max ${ms(Math.max(...importy))} (goal: at most 3000 ms)`);
  console.log(`start-up to the first frame with list rows (${POWTORZENIA} runs each): small page with the package imported p50 ` +
    `${ms(p50(startWlasny))}, page with the full catalog built in p50 ${ms(p50(startPelny))}: ratio ` +
    `${(p50(startWlasny) / p50(startPelny)).toFixed(2)} (goal: at most 1.00)`);
  const r = (l, k) => p50(l.map((x) => x[k]));
  console.log(`resident memory after start-up, p50: the page's renderer ${mb(r(pamWlasny, 'renderer'))} imported against ` +
    `${mb(r(pamPelny, 'renderer'))} built in: ratio ${(r(pamWlasny, 'renderer') / r(pamPelny, 'renderer')).toFixed(2)} (goal: at most 1.00); ` +
    `all the browser's processes ${mb(r(pamWlasny, 'razem'))} against ${mb(r(pamPelny, 'razem'))}`);
} finally {
  await pelna.close();
  await mala.close();
}
