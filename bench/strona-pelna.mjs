// Builds the page with the SYNTHETIC full-size catalog and pictures into bench/out/www,
// generating them first when bench/out/pelny does not hold them yet.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, normalize, resolve } from 'node:path';

const KORZEN = resolve(import.meta.dirname, '..');

export function przygotujStrone() {
  const dane = join(KORZEN, 'bench/out/pelny');
  if (!existsSync(join(dane, 'katalog.json')) || !existsSync(join(dane, 'ikony'))) {
    execFileSync('node', [join(KORZEN, 'bench/katalog-syntetyczny.mjs'), '--out', dane], { stdio: 'inherit' });
  }
  const www = join(KORZEN, 'bench/out/www');
  execFileSync('node', [join(KORZEN, 'page/build.mjs'), '--out', www], {
    stdio: 'inherit',
    env: { ...process.env, AGROLIK_KATALOG: join(dane, 'katalog.json'), AGROLIK_IKONY: join(dane, 'ikony') },
  });
  return www;
}

// A plain static server: agrolik-serve would first compress the whole 18 MB folder,
// which takes longer than the measurements themselves; the page's bytes are the same.
export async function serwerStatyczny(katalog) {
  const s = createServer((req, res) => {
    const sciezka = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '') || 'index.html';
    try {
      const dane = readFileSync(join(katalog, sciezka.includes('..') ? 'index.html' : sciezka));
      const typ = sciezka.endsWith('.mp3') ? 'audio/mpeg' : sciezka.endsWith('.png') ? 'image/png' : 'text/html; charset=utf-8';
      res.writeHead(200, { 'Content-Type': typ });
      res.end(dane);
    } catch {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(readFileSync(join(katalog, 'index.html')));
    }
  });
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${s.address().port}/`, close: () => new Promise((r) => s.close(r)) };
}
