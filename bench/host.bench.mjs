// The host at full scale: packing the page (Brotli quality 11, window 22) cold and
// with nothing changed, and the loopback server answering the page (one decoding of
// the whole page per request) and a sound: its time against the reference decoder
// `brotli -d` on the very same stream, and the memory that answering takes.
// Uses the SYNTHETIC full-size catalog and pictures (bench/katalog-syntetyczny.mjs).
//
//   node bench/host.bench.mjs [--www DIR] [--powtorzenia N]
//
// GET / against `brotli -d`, both WITHOUT their process start: curl's own
// time_total (connecting, asking, and receiving the whole body into /dev/null)
// against the run of `brotli -d -c` into /dev/null less the run of the same
// program on an empty stream (its start and exit). The two are run alternately,
// so a machine that gets busier slows both; the medians are compared.
//
// Extra memory: the server's peak resident set (VmHWM, reset just before through
// /proc/PID/clear_refs) during the first GET / after start, less its resident set
// before it, against the page's size.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { przygotujStrone } from './strona-pelna.mjs';
import { kwantyl } from './pomiar.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const BUILD = resolve(KORZEN, process.env.BUILD ?? 'build');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const www = opcja('--www') ?? przygotujStrone();
const POWTORZENIA = Number(opcja('--powtorzenia', 10));

const mediana = (t) => kwantyl(t, 0.5);
const sek = (ms) => `${(ms / 1000).toFixed(1)} s`;
const mb = (b) => `${(b / 1e6).toFixed(2)} MB`;

const rozmiar = statSync(join(www, 'index.html')).size;
console.log(`page: ${mb(rozmiar)} (synthetic full-size catalog and pictures)`);

// Packing: a fresh output folder (every stream compressed), then the same again
// (nothing changed: the streams are reused). The page's stream stays for the
// comparison with `brotli -d` below: agrolik-serve --www compresses it the same way.
const out = mkdtempSync(join(tmpdir(), 'agrolik-embed-bench-'));
const embed = join(BUILD, 'host/agrolik-embed');
let t = performance.now();
execFileSync(embed, ['--www', www, '--out', out], { stdio: ['ignore', 'ignore', 'ignore'] });
const zimny = performance.now() - t;
t = performance.now();
execFileSync(embed, ['--www', www, '--out', out], { stdio: ['ignore', 'ignore', 'ignore'] });
const cieply = performance.now() - t;
const strumien = join(out, 'streams/index.html.br');
const rozmiarStrumienia = statSync(strumien).size;
console.log(`agrolik-embed: cold ${sek(zimny)}, unchanged ${sek(cieply)}; ` +
  `index.html ${mb(rozmiar)} -> ${mb(rozmiarStrumienia)} (${((100 * rozmiarStrumienia) / rozmiar).toFixed(1)} %)`);
// The reference decoder's start and exit: the same program on an empty stream.
const pusty = join(out, 'pusty.br');
writeFileSync(pusty, Buffer.from([0x06]));  // a Brotli stream of no bytes

// Serving: agrolik-serve --www compresses at start exactly as the build does.
const t0 = performance.now();
const proc = spawn(join(BUILD, 'agrolik-serve'), ['--port', '0', '--www', www], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((res, rej) => {
  createInterface({ input: proc.stdout }).once('line', (l) => res(l.trim()));
  proc.once('exit', (c) => rej(new Error(`agrolik-serve exited with ${c}`)));
});
console.log(`agrolik-serve --www: listening after ${sek(performance.now() - t0)}`);

const pamiec = () => Object.fromEntries(readFileSync(`/proc/${proc.pid}/status`, 'utf8').split('\n')
  .filter((l) => /^Vm(RSS|HWM):/.test(l)).map((l) => [l.split(':')[0], parseInt(l.split(':')[1], 10) * 1024]));

// One GET with curl, its body into /dev/null: [time_total in ms, bytes, status].
const pobierz = (adres) => {
  const r = spawnSync('curl', ['-s', '-o', '/dev/null', '-w', '%{time_total} %{size_download} %{http_code}', adres],
    { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`curl ${adres}: status ${r.status} ${r.stderr}`);
  const [czas, bajty, kod] = r.stdout.trim().split(' ');
  return [Number(czas) * 1000, Number(bajty), Number(kod)];
};
const brotliD = (plik) => {
  const t = performance.now();
  const r = spawnSync('brotli', ['-d', '-c', plik], { stdio: ['ignore', 'ignore', 'inherit'] });
  if (r.status !== 0) throw new Error(`brotli -d ${plik}: status ${r.status}`);
  return performance.now() - t;
};

try {
  // Memory first, on a server that has answered nothing yet.
  writeFileSync(`/proc/${proc.pid}/clear_refs`, '5');
  const przed = pamiec();
  const [, bajty, kod] = pobierz(url);
  const po = pamiec();
  if (kod !== 200 || bajty !== rozmiar) throw new Error(`GET / gave ${kod} with ${bajty} bytes`);
  const dodatkowa = po.VmHWM - przed.VmRSS;
  console.log(`GET / extra resident memory: ${mb(dodatkowa)} = ${(dodatkowa / rozmiar).toFixed(2)} x the page ` +
    `(resident ${mb(przed.VmRSS)} before, peak ${mb(po.VmHWM)} while answering)`);

  const get = [], ref = [], start = [];
  for (let i = 0; i < POWTORZENIA; i++) {
    get.push(pobierz(url)[0]);
    ref.push(brotliD(strumien));
    start.push(brotliD(pusty));
  }
  const refBezStartu = Math.max(1, mediana(ref) - mediana(start));
  console.log(`GET / ${mb(rozmiar)} (${POWTORZENIA} requests): p50 ${mediana(get).toFixed(1)} ms, ` +
    `max ${Math.max(...get).toFixed(1)} ms; brotli -d of the same stream: p50 ${mediana(ref).toFixed(1)} ms ` +
    `less ${mediana(start).toFixed(1)} ms of its start = ${refBezStartu.toFixed(1)} ms`);
  console.log(`GET / : brotli -d = ${(mediana(get) / refBezStartu).toFixed(2)} ` +
    '(both without their process start)');

  const dzwieki = readdirSync(join(www, 'dzwieki')).filter((f) => f.endsWith('.mp3'));
  for (const sciezka of dzwieki.slice(0, 1).map((f) => `dzwieki/${f}`)) {
    const czasy = [];
    let rozmiarDzwieku = 0;
    for (let i = 0; i < POWTORZENIA; i++) {
      const [czas, n] = pobierz(url + sciezka);
      czasy.push(czas);
      rozmiarDzwieku = n;
    }
    console.log(`GET /${sciezka} (${mb(rozmiarDzwieku)}, ${POWTORZENIA} requests): ` +
      `p50 ${mediana(czasy).toFixed(1)} ms, max ${Math.max(...czasy).toFixed(1)} ms`);
  }
} finally {
  proc.kill('SIGTERM');
  rmSync(out, { recursive: true, force: true });
}
