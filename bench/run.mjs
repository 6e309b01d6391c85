// `make bench`: every benchmark of bench/ (files *.bench.mjs), one after the other.
// The synthetic full-size catalog is generated on first use (bench/strona-pelna.mjs).
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { przygotujStrone } from './strona-pelna.mjs';

const tu = import.meta.dirname;
const www = przygotujStrone();
for (const plik of readdirSync(tu).filter((f) => f.endsWith('.bench.mjs')).sort()) {
  console.log(`\n== ${plik}`);
  // Every benchmark takes the page built once here instead of building its own.
  const args = [join(tu, plik), '--www', www];
  execFileSync('node', args, { stdio: 'inherit' });
}
