// A catalog package imported in the settings dialog, in Debian's Chromium, with the
// SYNTHETIC full-size package (bench/out/pelny/paczka.zip: 2,127 records, 2,039
// pictures; bench/katalog-syntetyczny.mjs). Three figures, all from one run:
//
//  - import: from the file picked in the browser's file chooser (the input's change
//    event) to the end of the first frame whose list shows the new catalog's rows;
//  - start-up to the first frame with list rows: the small page (the shipped catalog)
//    with the package imported, against the page built with the full catalog inside;
//  - resident memory of the page's renderer (and of all the browser's processes)
//    after start-up, in the same two cases;
//  - and the import once more in WebKitGTK, the Linux program's engine, under Xvfb, through
//    the benchmarks' own runner (bench/webkit/przebieg.c); the file goes to the input as
//    a file chooser would give it (bench/webkit/import.js).
//
//   node bench/import.bench.mjs [--www DIR] [--powtorzenia N]
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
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

/** Resident sizes in bytes: the largest renderer (the page's) and all the browser's processes. */
async function pamiec(przegladarka) {
  const cdp = await przegladarka.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  const rss = (p) => {
    try {
      return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0) * 1024;
    } catch { return 0; }
  };
  return {
    renderer: Math.max(0, ...processInfo.filter((p) => p.type === 'renderer').map((p) => rss(p.id))),
    razem: processInfo.map((p) => rss(p.id)).reduce((a, b) => a + b, 0),
  };
}

/** The WebKitGTK runner, compiled when missing or older than its source. */
function przebieg() {
  const zrodlo = join(KORZEN, 'bench/webkit/przebieg.c');
  const wynik = join(KORZEN, 'bench/out/przebieg');
  if (!existsSync(wynik) || statSync(wynik).mtimeMs < statSync(zrodlo).mtimeMs) {
    mkdirSync(join(KORZEN, 'bench/out'), { recursive: true });
    const flagi = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
    execFileSync('cc', ['-O2', '-Wall', '-o', wynik, zrodlo, ...flagi], { stdio: 'inherit' });
  }
  return wynik;
}

/** One import in WebKitGTK under a private Xvfb; resolves with the page's messages. */
async function importWebKit(url) {
  const tmp = mkdtempSync(join(tmpdir(), 'agrolik-import-bench-'));
  const plik = join(tmp, 'display');
  const x = spawn('sh', ['-c', `exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${plik}"`], { stdio: 'ignore' });
  try {
    for (let i = 0; i < 200 && !(existsSync(plik) && readFileSync(plik, 'utf8').trim()); i++) await new Promise((r) => setTimeout(r, 50));
    const env = { ...process.env, DISPLAY: `:${readFileSync(plik, 'utf8').trim()}`, PRZEBIEG_DANE: join(tmp, 'dane') };
    delete env.WAYLAND_DISPLAY;
    return await new Promise((res, rej) => {
      const p = spawn(przebieg(), [url, '1280x860', join(KORZEN, 'bench/webkit/import.js'), '300'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
      const wiadomosci = [];
      let bledy = '';
      createInterface({ input: p.stdout }).on('line', (l) => { try { wiadomosci.push(JSON.parse(l)); } catch { /* not ours */ } });
      p.stderr.on('data', (d) => { bledy += d; });
      p.once('exit', (kod) => (kod === 0 ? res(wiadomosci) : rej(new Error(`runner exited with ${kod}: ${bledy.trim().split('\n').slice(-3).join(' / ')}`))));
    });
  } finally {
    await new Promise((r) => { x.once('exit', r); x.kill('SIGTERM'); });
    rmSync(tmp, { recursive: true, force: true });
  }
}

// The WebKitGTK run fetches the package from beside the page.
copyFileSync(PACZKA, join(wwwMala, 'paczka.zip'));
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
      pamWlasny.push(await pamiec(przegladarka));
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
      pamPelny.push(await pamiec(przegladarka));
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

  const webkit = [];
  for (let i = 0; i < Math.min(POWTORZENIA, 3); i++) {
    const w = await importWebKit(mala.url);
    const blad = w.find((m) => m.typ === 'blad');
    if (blad) throw new Error(`WebKitGTK: ${blad.tekst}`);
    webkit.push(w.find((m) => m.typ === 'import').ms);
  }
  console.log(`WebKitGTK ${execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim()} import, ` +
    `file given -> first frame with the new catalog's rows (${webkit.length} runs): p50 ${ms(p50(webkit))}, max ${ms(Math.max(...webkit))}; ` +
    `load average now ${loadavg()[0].toFixed(1)}`);
} finally {
  await pelna.close();
  await mala.close();
}
