// A backup at the program's limits (ten own sounds of 5 MB, written by the program's own
// writer) loaded in WebKitGTK, the engine of the Linux program, under Xvfb, through
// "Wczytaj kopię…" in a bare window (bench/webkit/przebieg.c): the file is given to the
// dialog's file input, the question is answered, and the figures printed are the file's
// size, the time to the question and to "Wczytano", the longest stall of a 50 ms timer in
// the page meanwhile, and how many own sounds the sound choice then offers.
//
//   node bench/kopia-webkit.bench.mjs
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { serwerStatyczny } from './strona-pelna.mjs';
import { xvfb } from './pomiar.mjs';
import { wrogieKopie } from '../tests/wrogie.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const tmp = mkdtempSync(join(tmpdir(), 'agrolik-kopia-webkit-'));
const www = join(tmp, 'www');
execFileSync('node', [join(KORZEN, 'page/build.mjs'), '--out', www], { stdio: 'inherit', env: { ...process.env, AGROLIK_KATALOG: '', AGROLIK_IKONY: '' } });
const [k] = wrogieKopie(Date.now()).filter((x) => x.nazwa === 'dziesiec-5MB.json');
writeFileSync(join(www, 'kopia.bin'), await k.bajty());
const rozmiar = statSync(join(www, 'kopia.bin')).size;

const zrodlo = join(KORZEN, 'bench/webkit/przebieg.c');
const program = join(KORZEN, 'bench/out/przebieg');
if (!existsSync(program) || statSync(program).mtimeMs < statSync(zrodlo).mtimeMs) {
  mkdirSync(join(KORZEN, 'bench/out'), { recursive: true });
  const flagi = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('cc', ['-O2', '-Wall', '-o', program, zrodlo, ...flagi], { stdio: 'inherit' });
}

// Runs in the page before its own script: once the dialog is there, the file goes in.
const skrypt = join(tmp, 'kopia.js');
writeFileSync(skrypt, `
const wyslij = (o) => window.webkit.messageHandlers.pomiar.postMessage(typeof o === 'string' ? o : JSON.stringify(o));
window.addEventListener('error', (e) => wyslij({ typ: 'blad', tekst: String(e.message) }));
const czekaj = async (f) => { for (let i = 0; i < 6000; i++) { const w = f(); if (w) return w; await new Promise((r) => setTimeout(r, 20)); } throw new Error('nie doczekano'); };
window.addEventListener('load', async () => {
  try {
    const plik = new File([await (await fetch('kopia.bin')).blob()], 'kopia.json', { type: 'application/json' });
    document.getElementById('zarzadzajProfilami').click();
    const wejscie = await czekaj(() => document.getElementById('plikKopii'));
    let ostatni = performance.now(), najdluzej = 0;
    const id = setInterval(() => { const t = performance.now(); najdluzej = Math.max(najdluzej, t - ostatni); ostatni = t; }, 50);
    const t0 = performance.now();
    const dt = new DataTransfer();
    dt.items.add(plik);
    wejscie.files = dt.files;
    wejscie.dispatchEvent(new Event('change', { bubbles: true }));
    await czekaj(() => !document.getElementById('kopiaPytanie').hidden || document.getElementById('kopiaWynik').textContent);
    const t1 = performance.now();
    const pytanie = document.getElementById('kopiaPytanie').hidden ? document.getElementById('kopiaWynik').textContent : document.getElementById('kopiaPytanieTekst').textContent;
    if (!document.getElementById('kopiaPytanie').hidden) document.getElementById('kopiaZastap').click();
    await czekaj(() => document.getElementById('kopiaWynik').textContent);
    const t2 = performance.now();
    clearInterval(id);
    await new Promise((r) => setTimeout(r, 500));
    const wlasne = [...document.querySelectorAll('#wyborDzwieku option')].filter((o) => o.value.startsWith('wlasny:')).length;
    wyslij({ typ: 'wynik', doPytania: t1 - t0, doKonca: t2 - t0, najdluzej, pytanie, wynik: document.getElementById('kopiaWynik').textContent, wlasne });
  } catch (e) {
    wyslij({ typ: 'blad', tekst: String(e) });
  }
  wyslij('koniec');
});
`);

const serwer = await serwerStatyczny(www);
const x = await xvfb(tmp);
try {
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores; WebKitGTK ${execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim()} under Xvfb`);
  const wiadomosci = await new Promise((res, rej) => {
    const env = { ...process.env, DISPLAY: x.display };
    delete env.WAYLAND_DISPLAY;
    const p = spawn(program, [serwer.url, '1280x860', skrypt, '580'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    const w = [];
    let bledy = '';
    createInterface({ input: p.stdout }).on('line', (l) => { try { w.push(JSON.parse(l)); } catch { /* not ours */ } });
    p.stderr.on('data', (d) => { bledy += d; });
    p.once('exit', (kod) => (kod === 0 ? res(w) : rej(new Error(`runner exited with ${kod}: ${bledy.trim().split('\n').slice(-3).join(' / ')}`))));
  });
  const blad = wiadomosci.find((m) => m.typ === 'blad');
  if (blad) throw new Error(`page: ${blad.tekst}`);
  const w = wiadomosci.find((m) => m.typ === 'wynik');
  console.log(`file: ${rozmiar} bytes (${(rozmiar / 1048576).toFixed(1)} MiB), ten own sounds of 5 MB`);
  console.log(`question after ${w.doPytania.toFixed(0)} ms: ${w.pytanie}`);
  console.log(`result after ${w.doKonca.toFixed(0)} ms: ${w.wynik}`);
  console.log(`longest stall of the page's 50 ms timer: ${w.najdluzej.toFixed(0)} ms; own sounds offered afterwards: ${w.wlasne}`);
} finally {
  await x.close();
  await serwer.close();
  rmSync(tmp, { recursive: true, force: true });
}
