// Builds the page with the SYNTHETIC full-size catalog and pictures into bench/out/www,
// generating them first when bench/out/pelny does not hold them yet.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';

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
