// Bundles the page into build/www/index.html (+ dzwieki/). Placeholder until the
// page shell lands: it writes a bare document so the host pipeline can be built.
import { mkdirSync, writeFileSync, readdirSync, copyFileSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';

const args = process.argv.slice(2);
const out = resolve(args[args.indexOf('--out') + 1] || 'build/www');
mkdirSync(join(out, 'dzwieki'), { recursive: true });
writeFileSync(join(out, 'index.html'), '<!DOCTYPE html>\n<html lang="pl"><head><meta charset="utf-8"><title>Agrolik 2.0 — kalkulator Farmeramy</title></head><body style="background:#14231c;color:#edf2e9">Agrolik 2.0</body></html>\n');
const dz = 'assets/dzwieki';
if (existsSync(dz)) for (const f of readdirSync(dz)) if (f.endsWith('.mp3')) copyFileSync(join(dz, f), join(out, 'dzwieki', f));
