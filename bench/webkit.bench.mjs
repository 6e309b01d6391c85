// The page at full scale in WebKitGTK, the engine of the Linux program, under Xvfb:
// start-up to the first frame with list rows, an unchanged frame, and a search keystroke
// to the end of the next frame (every record shown). The window is our own small runner
// (bench/webkit/przebieg.c, compiled here on first use); the measuring script is
// bench/webkit/pomiar.js. Uses the SYNTHETIC full-size catalog and pictures.
//
//   node bench/webkit.bench.mjs [--www DIR] [--powtorzenia N] [--pelne N]
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { przygotujStrone, serwerStatyczny } from './strona-pelna.mjs';
import { kwantyl, opiszSlad, xvfb } from './pomiar.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const www = opcja('--www') ?? przygotujStrone();
const POWTORZENIA = Number(opcja('--powtorzenia', 5));
const PELNE = Number(opcja('--pelne', 2));

const ms = (x) => `${x.toFixed(1)} ms`;

/** The runner, compiled against the system's WebKitGTK when missing or older than its source. */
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

/** One run of the runner; resolves with the messages the page posted. */
function uruchom(program, url, skrypt, display) {
  return new Promise((res, rej) => {
    const env = { ...process.env, DISPLAY: display };
    delete env.WAYLAND_DISPLAY;
    const p = spawn(program, [url, '1280x860', skrypt, '180'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    const wiadomosci = [];
    let bledy = '';
    createInterface({ input: p.stdout }).on('line', (l) => { try { wiadomosci.push(JSON.parse(l)); } catch { /* not ours */ } });
    p.stderr.on('data', (d) => { bledy += d; });
    p.once('exit', (kod) => (kod === 0 ? res(wiadomosci) : rej(new Error(`runner exited with ${kod}: ${bledy.trim().split('\n').slice(-3).join(' / ')}`))));
  });
}

const program = przebieg();
const tmp = mkdtempSync(join(tmpdir(), 'agrolik-webkit-bench-'));
const serwer = await serwerStatyczny(www);
const x = await xvfb(tmp);
try {
  const pomiar = readFileSync(join(KORZEN, 'bench/webkit/pomiar.js'), 'utf8');
  const slad = readFileSync(join(KORZEN, 'bench/slad.js'), 'utf8');
  const skrypt = (tryb) => {
    const plik = join(tmp, `pomiar-${tryb}.js`);
    writeFileSync(plik, `const TRYB = '${tryb}';\n${slad}\n${pomiar}`);
    return plik;
  };
  const tylkoStart = skrypt('start');
  const pelny = skrypt('pelny');
  console.log(`page: ${(statSync(join(www, 'index.html')).size / 1e6).toFixed(1)} MB (synthetic full-size catalog and pictures), ` +
    `WebKitGTK ${execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim()} under Xvfb, window 1280×860`);

  const start = [];
  const slady = [];
  let licznik = '';
  const puste = [], proby = [], rysowanie = [];
  let wiersze = 0;
  for (let i = 0; i < POWTORZENIA + PELNE; i++) {
    const w = await uruchom(program, serwer.url, i < POWTORZENIA ? tylkoStart : pelny, x.display);
    const s = w.find((m) => m.typ === 'start');
    const blad = w.find((m) => m.typ === 'blad');
    if (blad) throw new Error(`page: ${blad.tekst}`);
    if (!s) throw new Error('the page never showed list rows');
    start.push(s.ms);
    licznik = s.licznik;
    const sl = w.find((m) => m.typ === 'slad');
    if (sl) slady.push(sl.slad);
    const r = w.find((m) => m.typ === 'wyniki');
    if (r) {
      puste.push(...r.puste);
      proby.push(...r.proby);
      rysowanie.push(...r.rysowanie);
      wiersze = r.wiersze;
    }
  }
  console.log(`start-up to the first frame with list rows (${start.length} runs): p50 ${ms(kwantyl(start, 0.5))}, ` +
    `max ${ms(Math.max(...start))}; first list: ${licznik}`);
  console.log(`unchanged frame, frame to end of next frame (${puste.length} frames): p50 ${ms(kwantyl(puste, 0.5))}, ` +
    `p95 ${ms(kwantyl(puste, 0.95))} (load average now ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`);
  console.log(`search keystroke -> end of next frame, ${wiersze} rows with every record shown (${proby.length} keystrokes): ` +
    `p50 ${ms(kwantyl(proby, 0.5))}, p95 ${ms(kwantyl(proby, 0.95))}, max ${ms(Math.max(...proby))}; ` +
    `of it the input handler p50 ${ms(kwantyl(rysowanie, 0.5))}, p95 ${ms(kwantyl(rysowanie, 0.95))}`);
  console.log(`keystroke p95 over unchanged-frame p95: ${(kwantyl(proby, 0.95) - kwantyl(puste, 0.95)).toFixed(1)} ms`);
  // The trace of the start whose first rows came at the median.
  const srodkowy = slady.sort((a, b) => a.poKlatce - b.poKlatce)[slady.length >> 1];
  if (srodkowy) {
    console.log(`the page's own calls at its start (the median one of ${slady.length}):`);
    for (const l of opiszSlad(srodkowy)) console.log(`  ${l}`);
  }
} finally {
  await x.close();
  await serwer.close();
  rmSync(tmp, { recursive: true, force: true });
}
