// Start-up of the real Linux program as a user sees it, against the floor of its engine:
// the time from starting the process to the first list row on the screen, read from the
// screen's pixels (bench/webkit/piksele.c), against a bare WebKitGTK window of the same
// size showing one line of text (bench/webkit/okno.c). The two take turns under one
// private Xvfb of the window's size (no window manager), each start with fresh data and
// cache folders, and the medians are compared. Three kinds of start:
//   - the shipped catalog (build/agrolik);
//   - the same program with the SYNTHETIC full-size package imported (the player's path:
//     the package is imported once, through the settings dialog, into a data folder that
//     every start then gets a fresh copy of);
//   - the SYNTHETIC full catalog built in (a second build in bench/out/build-pelny).
// Also the resident memory of the program's three processes 10 s after its start.
//
//   node bench/uruchomienie.bench.mjs [--starty N] [--agrolik PATH] [--agrolik-pelny PATH]
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { przygotujStrone } from './strona-pelna.mjs';
import { xvfb } from './pomiar.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const STARTY = Number(opcja('--starty', 5));
const SZER = 1280, WYS = 860;
const PAMIEC_PO_S = 10;
// Where the first list rows stand at 1280 × 860: the names and times of the first rows,
// right of the pictures (which may come later). The bare window's line stands top left.
const OBSZAR_LISTY = [100, 200, 230, 200];
const OBSZAR_LINII = [0, 0, 400, 40];
const LINIA = '<!DOCTYPE html><html><body style="margin:0;padding:8px 15px;background:#14231c;color:#edf2e9;' +
  'font:15px sans-serif">Agrolik 2.0 — kalkulator Farmeramy</body></html>';

const mediana = (t) => { const s = [...t].sort((a, b) => a - b); const k = s.length >> 1; return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2; };

/** A C tool of bench/webkit, compiled into bench/out when missing or older than its source. */
function narzedzie(nazwa, pakiety) {
  const zrodlo = join(KORZEN, `bench/webkit/${nazwa}.c`);
  const wynik = join(KORZEN, `bench/out/${nazwa}`);
  if (!existsSync(wynik) || statSync(wynik).mtimeMs < statSync(zrodlo).mtimeMs) {
    mkdirSync(join(KORZEN, 'bench/out'), { recursive: true });
    const flagi = execFileSync('pkg-config', ['--cflags', '--libs', ...pakiety], { encoding: 'utf8' }).trim().split(/\s+/);
    execFileSync('cc', ['-O2', '-Wall', '-o', wynik, zrodlo, ...flagi], { stdio: 'inherit' });
  }
  return wynik;
}

/** The program with the synthetic full catalog built in: a build folder of its own. */
function programPelny() {
  const dane = join(KORZEN, 'bench/out/pelny');
  przygotujStrone();  // generates the synthetic data when missing
  const kat = join(KORZEN, 'bench/out/build-pelny');
  const env = { ...process.env, AGROLIK_KATALOG: join(dane, 'katalog.json'), AGROLIK_IKONY: join(dane, 'ikony') };
  execFileSync('cmake', ['-S', KORZEN, '-B', kat, '-DCMAKE_BUILD_TYPE=Release'], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  execFileSync('cmake', ['--build', kat, '-j2', '--target', 'agrolik'], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  return join(kat, 'agrolik');
}

function uruchom(polecenie, env) {
  return new Promise((res, rej) => {
    const p = spawn(polecenie[0], polecenie.slice(1), { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let wyj = '', bledy = '';
    p.stdout.on('data', (d) => { wyj += d; });
    p.stderr.on('data', (d) => { bledy += d; });
    p.once('exit', (kod) => (kod === 0 ? res(wyj) : rej(new Error(`${polecenie[0]} exited with ${kod}: ${bledy.trim().split('\n').slice(-3).join(' / ')}`))));
  });
}

const piksele = narzedzie('piksele', ['x11']);
const okno = narzedzie('okno', ['webkit2gtk-4.1']);
const przebieg = narzedzie('przebieg', ['webkit2gtk-4.1']);
const maly = resolve(opcja('--agrolik', join(KORZEN, 'build/agrolik')));
const pelny = resolve(opcja('--agrolik-pelny') ?? programPelny());
for (const p of [maly, pelny]) if (!existsSync(p)) throw new Error(`${p}: no such program (make build first)`);

const tmp = mkdtempSync(join(tmpdir(), 'agrolik-start-bench-'));
const x = await xvfb(tmp, { szer: SZER, wys: WYS, noreset: true });
const envX = { ...process.env, DISPLAY: x.display };
delete envX.WAYLAND_DISPLAY;
let nr = 0;

/**
 * One start, with fresh data and cache folders (a copy of `wzorDanych` as the data folder
 * when given). Resolves with the time to text on screen and, with `pamiec`, the memory.
 */
async function start(polecenie, obszar, { wzorDanych, pamiec } = {}) {
  const kat = join(tmp, `start-${nr++}`);
  mkdirSync(join(kat, 'cache'), { recursive: true });
  if (wzorDanych) cpSync(wzorDanych, join(kat, 'data'), { recursive: true });
  else mkdirSync(join(kat, 'data'));
  const env = { ...envX, XDG_DATA_HOME: join(kat, 'data'), XDG_CACHE_HOME: join(kat, 'cache'), HOME: kat };
  const wyj = await uruchom([piksele, ...obszar.map(String), String(pamiec ? PAMIEC_PO_S : 0), '--', ...polecenie], env);
  rmSync(kat, { recursive: true, force: true });
  const ms = Number(/pierwszy ([\d.]+)/.exec(wyj)?.[1]);
  const rss = Number(/rss (\d+)/.exec(wyj)?.[1] ?? NaN);
  return { ms, rss };
}

/** The synthetic package imported through the dialog, into the program's data folder. */
async function zaimportowane() {
  const www = join(tmp, 'import-www');
  mkdirSync(www);
  symlinkSync(join(KORZEN, 'build/www/index.html'), join(www, 'index.html'));
  symlinkSync(join(KORZEN, 'bench/out/pelny/paczka.zip'), join(www, 'paczka.zip'));
  const dane = join(tmp, 'import-data');
  const env = { ...envX, PRZEBIEG_WWW: www, PRZEBIEG_DANE: join(dane, 'pl.agrolik.kalkulator') };
  const wyj = await uruchom([przebieg, 'agrolik://localhost/', `${SZER}x${WYS}`, join(KORZEN, 'bench/webkit/import.js'), '300'], env);
  if (!wyj.includes('"import"')) throw new Error(`the package was not imported: ${wyj.trim()}`);
  // What the import left in the cache is no part of what a restart finds.
  rmSync(join(dane, 'pl.agrolik.kalkulator/WebKitCache'), { recursive: true, force: true });
  return dane;
}

try {
  const wzorImportu = await zaimportowane();
  console.log(`WebKitGTK ${execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim()} under Xvfb ` +
    `${SZER}×${WYS}, no window manager; spawn → first list row on screen (pixels), ${STARTY} starts of each, taking turns`);
  const rodzaje = [
    { nazwa: 'shipped catalog', program: maly, cel: 1.10 },
    { nazwa: 'synthetic full-size package imported', program: maly, cel: 1.20, wzorDanych: wzorImportu },
    { nazwa: 'synthetic full catalog built in', program: pelny, cel: 1.20 },
  ];
  const wiersze = [];
  for (const r of rodzaje) {
    const gole = [], program = [], pamiec = [];
    for (let i = 0; i < STARTY; i++) {
      gole.push((await start([okno, `${SZER}x${WYS}`, LINIA], OBSZAR_LINII)).ms);
      const s = await start([r.program], OBSZAR_LISTY, { wzorDanych: r.wzorDanych, pamiec: i < 2 });
      program.push(s.ms);
      if (Number.isFinite(s.rss)) pamiec.push(s.rss);
    }
    const iloraz = mediana(program) / mediana(gole);
    // On a busy machine the two medians may come from different moments; the median of
    // the ratios of starts taken one right after the other is steadier.
    const pary = mediana(program.map((t, i) => t / gole[i]));
    wiersze.push(`| ${r.nazwa} | ${mediana(gole).toFixed(0)} | ${mediana(program).toFixed(0)} | ${iloraz.toFixed(2)}× | ` +
      `${pary.toFixed(2)}× | ≤ ${r.cel.toFixed(2)}× | ${(mediana(pamiec) / 1024).toFixed(0)} |`);
    console.log(`  ${r.nazwa}: bare ${gole.map((t) => t.toFixed(0)).join(' ')} ms; program ${program.map((t) => t.toFixed(0)).join(' ')} ms`);
  }
  console.log('\n| start | bare window p50 (ms) | program p50 (ms) | ratio of medians | median of pair ratios | goal | RSS of the 3 processes at 10 s (MB) |');
  console.log('|---|---|---|---|---|---|---|');
  for (const w of wiersze) console.log(w);
  console.log(`\nload average now ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);
} finally {
  await x.close();
  rmSync(tmp, { recursive: true, force: true });
}
