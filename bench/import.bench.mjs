// A catalog package imported in the settings dialog, in Debian's Chromium, with the
// SYNTHETIC full-size package (bench/out/pelny/paczka.zip: 2,127 records, 2,039
// pictures; bench/katalog-syntetyczny.mjs). Three figures, all from one run:
//
//  - import: from the file picked in the browser's file chooser (the input's change
//    event) to the end of the first frame whose list shows the new catalog's rows;
//  - start-up to the first frame with list rows: the small page (the shipped catalog)
//    with the package imported, against the page built with the full catalog inside;
//    both in a browser started anew, the first on the profile folder the import was made
//    in (so what the page kept is read back from disk, as at a restart of the program);
//  - resident memory of the page's renderer (and of all the browser's processes)
//    after start-up, in the same two cases;
//  - and the import once more in WebKitGTK, the Linux program's engine, under Xvfb, through
//    the benchmarks' own runner (bench/webkit/przebieg.c); the file goes to the input as
//    a file chooser would give it (bench/webkit/import.js).
//
//   node bench/import.bench.mjs [--www DIR] [--powtorzenia N]
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import { join, resolve } from 'node:path';
import { uruchomNaProfilu } from '../tests/e2e/harness.mjs';
import { przygotujStrone, serwerStatyczny } from './strona-pelna.mjs';
import { kwantyl } from './pomiar.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const wwwPelna = opcja('--www') ?? przygotujStrone();
// Starts of a fresh browser vary by a tenth or more from one to the next: nine of each.
const POWTORZENIA = Number(opcja('--powtorzenia', 9));
// Only the WebKitGTK import, for a quick look at the Linux program's engine.
const TYLKO_WEBKIT = arg.includes('--tylko-webkit');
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

/**
 * Resident sizes in bytes of the browser started on `profil`: its largest renderer (the
 * page's) and all its processes, found as the browser process (the one named with that
 * profile folder) and everything it started.
 * @param {string} profil
 */
function pamiec(profil) {
  const procesy = [];
  for (const p of readdirSync('/proc')) {
    if (!/^\d+$/.test(p)) continue;
    try {
      // Chromium rewrites its processes' command lines into one line with spaces.
      const linia = ` ${readFileSync(`/proc/${p}/cmdline`, 'utf8').replace(/\0/g, ' ')} `;
      const rodzic = Number(/^\d+ \(.*\) \S+ (\d+)/s.exec(readFileSync(`/proc/${p}/stat`, 'utf8'))?.[1]);
      const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0) * 1024;
      procesy.push({ pid: Number(p), rodzic, linia, rss });
    } catch { /* gone meanwhile */ }
  }
  const glowny = procesy.find((x) => x.linia.includes(` --user-data-dir=${profil} `) && !x.linia.includes(' --type='));
  if (!glowny) throw new Error(`no browser process for ${profil}`);
  const nasze = new Set([glowny.pid]);
  for (let zmiana = true; zmiana;) {
    zmiana = false;
    for (const x of procesy) if (!nasze.has(x.pid) && nasze.has(x.rodzic)) { nasze.add(x.pid); zmiana = true; }
  }
  const wszystkie = procesy.filter((x) => nasze.has(x.pid));
  return {
    renderer: Math.max(0, ...wszystkie.filter((x) => x.linia.includes(' --type=renderer ')).map((x) => x.rss)),
    razem: wszystkie.reduce((a, x) => a + x.rss, 0),
  };
}

const EKRAN = { width: 1280, height: 860 };

/**
 * Starts a browser on `profil`, opens `url` with the sensor, and gives the time of the
 * first frame with list rows and the memory two seconds later.
 * @param {string} profil @param {string} url @param {string|null} wzor
 */
async function start(profil, url, wzor) {
  const kontekst = await uruchomNaProfilu(profil, EKRAN);
  try {
    const page = kontekst.pages()[0] ?? await kontekst.newPage();
    await page.addInitScript(czujnik, wzor);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__pomiar.klatka !== null, null, { timeout: 60_000 });
    const klatka = await page.evaluate(() => window.__pomiar.klatka);
    await page.waitForTimeout(2000);
    return { klatka, pamiec: pamiec(profil) };
  } finally {
    await kontekst.close();
  }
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

  // Import in a browser on a new profile, then a start of a new browser on that profile;
  // the page with the full catalog built in, started the same way on a new profile. The
  // two kinds of start take turns, so that a slower spell of the machine hits both.
  const importy = [], startWlasny = [], pamWlasny = [], startPelny = [], pamPelny = [];
  for (let i = 0; i < (TYLKO_WEBKIT ? 0 : POWTORZENIA); i++) {
    const profil = mkdtempSync(join(tmpdir(), 'agrolik-import-profil-'));
    const profilPelny = mkdtempSync(join(tmpdir(), 'agrolik-pelny-profil-'));
    try {
      const kontekst = await uruchomNaProfilu(profil, EKRAN);
      try {
        const page = kontekst.pages()[0] ?? await kontekst.newPage();
        await page.addInitScript(czujnik, 'yntetyczn');
        await page.goto(mala.url, { waitUntil: 'load' });
        await page.click('#zarzadzajProfilami');
        const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKatalog')]);
        await wybor.setFiles(PACZKA);
        await page.waitForFunction(() => window.__pomiar.klatka !== null && window.__pomiar.wybrano !== null, null, { timeout: 120_000 });
        importy.push(await page.evaluate(() => window.__pomiar.klatka - window.__pomiar.wybrano));
        // What is still being written when the window closes may be lost; a player's
        // import has long finished by the time the program is closed.
        await page.waitForTimeout(1000);
      } finally {
        await kontekst.close();
      }
      const w = await start(profil, mala.url, 'yntetyczn');
      startWlasny.push(w.klatka);
      pamWlasny.push(w.pamiec);
      const p = await start(profilPelny, pelna.url, null);
      startPelny.push(p.klatka);
      pamPelny.push(p.pamiec);
    } finally {
      rmSync(profil, { recursive: true, force: true });
      rmSync(profilPelny, { recursive: true, force: true });
    }
  }

  const p50 = (t) => kwantyl(t, 0.5);
  if (!TYLKO_WEBKIT) {
  console.log(`import, file picked -> first frame with the new catalog's rows (${importy.length} runs): p50 ${ms(p50(importy))}, ` +
    `max ${ms(Math.max(...importy))} (goal: at most 3000 ms)`);
  console.log(`start-up to the first frame with list rows (${POWTORZENIA} runs each): small page with the package imported p50 ` +
    `${ms(p50(startWlasny))}, page with the full catalog built in p50 ${ms(p50(startPelny))}, each in a browser started anew: ratio ` +
    `${(p50(startWlasny) / p50(startPelny)).toFixed(2)} (goal: at most 1.00)`);
  const r = (l, k) => p50(l.map((x) => x[k]));
  console.log(`resident memory after start-up, p50: the page's renderer ${mb(r(pamWlasny, 'renderer'))} imported against ` +
    `${mb(r(pamPelny, 'renderer'))} built in: ratio ${(r(pamWlasny, 'renderer') / r(pamPelny, 'renderer')).toFixed(2)} (goal: at most 1.00); ` +
    `all the browser's processes ${mb(r(pamWlasny, 'razem'))} against ${mb(r(pamPelny, 'razem'))}`);
  }

  const webkit = [];
  let wWatku = 0;
  for (let i = 0; i < Math.min(POWTORZENIA, 3); i++) {
    const w = await importWebKit(mala.url);
    const blad = w.find((m) => m.typ === 'blad');
    if (blad) throw new Error(`WebKitGTK: ${blad.tekst}`);
    const imp = w.find((m) => m.typ === 'import');
    webkit.push(imp.ms);
    wWatku += imp.watki > 0 ? 1 : 0;
  }
  console.log(`WebKitGTK ${execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim()} import, ` +
    `file given -> first frame with the new catalog's rows (${webkit.length} runs, ${wWatku} of them read in a worker): p50 ${ms(p50(webkit))}, max ${ms(Math.max(...webkit))}; ` +
    `load average now ${loadavg()[0].toFixed(1)}`);
} finally {
  await pelna.close();
  await mala.close();
}
