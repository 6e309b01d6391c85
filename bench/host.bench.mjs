// The host at full scale: packing the page (Brotli quality 11, window 22) cold and
// with nothing changed, and the loopback server's answer times for the page (one
// decompression of the whole page per request) and a sound.
// Uses the SYNTHETIC full-size catalog and pictures (bench/katalog-syntetyczny.mjs).
//
//   node bench/host.bench.mjs [--www DIR] [--powtorzenia N]
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { przygotujStrone } from './strona-pelna.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const BUILD = resolve(KORZEN, process.env.BUILD ?? 'build');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const www = opcja('--www') ?? przygotujStrone();
const POWTORZENIA = Number(opcja('--powtorzenia', 10));

const kwantyl = (t, q) => {
  const s = [...t].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};
const sek = (ms) => `${(ms / 1000).toFixed(1)} s`;
const mb = (b) => `${(b / 1e6).toFixed(2)} MB`;

const rozmiar = statSync(join(www, 'index.html')).size;
console.log(`page: ${mb(rozmiar)} (synthetic full-size catalog and pictures)`);

// Packing: a fresh output folder (every stream compressed), then the same again
// (nothing changed: the streams are reused).
const out = mkdtempSync(join(tmpdir(), 'agrolik-embed-bench-'));
try {
  const embed = join(BUILD, 'host/agrolik-embed');
  let t = performance.now();
  execFileSync(embed, ['--www', www, '--out', out], { stdio: ['ignore', 'ignore', 'ignore'] });
  const zimny = performance.now() - t;
  t = performance.now();
  execFileSync(embed, ['--www', www, '--out', out], { stdio: ['ignore', 'ignore', 'ignore'] });
  const cieply = performance.now() - t;
  const strumien = statSync(join(out, 'streams/index.html.br')).size;
  console.log(`agrolik-embed: cold ${sek(zimny)}, unchanged ${sek(cieply)}; ` +
    `index.html ${mb(rozmiar)} -> ${mb(strumien)} (${((100 * strumien) / rozmiar).toFixed(1)} %)`);
} finally {
  rmSync(out, { recursive: true, force: true });
}

// Serving: agrolik-serve --www compresses at start exactly as the build does.
const t0 = performance.now();
const proc = spawn(join(BUILD, 'agrolik-serve'), ['--port', '0', '--www', www], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((res, rej) => {
  createInterface({ input: proc.stdout }).once('line', (l) => res(l.trim()));
  proc.once('exit', (c) => rej(new Error(`agrolik-serve exited with ${c}`)));
});
console.log(`agrolik-serve --www: listening after ${sek(performance.now() - t0)}`);
try {
  const dzwieki = readdirSync(join(www, 'dzwieki')).filter((f) => f.endsWith('.mp3'));
  for (const sciezka of ['', ...dzwieki.slice(0, 1).map((f) => `dzwieki/${f}`)]) {
    const czasy = [];
    let bajty = 0;
    for (let i = 0; i < POWTORZENIA; i++) {
      const t = performance.now();
      const r = await fetch(url + sciezka);
      bajty = (await r.arrayBuffer()).byteLength;
      czasy.push(performance.now() - t);
    }
    console.log(`GET /${sciezka} (${mb(bajty)}, ${POWTORZENIA} requests): ` +
      `p50 ${kwantyl(czasy, 0.5).toFixed(1)} ms, max ${Math.max(...czasy).toFixed(1)} ms`);
  }
} finally {
  proc.kill('SIGTERM');
}
