// The page of an earlier commit, built the same way as today's (its own page/build.mjs,
// the same SYNTHETIC full-size catalog and pictures), into bench/out/commit-<hash>/www.
// The commit's tree is taken with `git archive`, so the working tree is left alone; a
// page once built for a commit is kept.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, symlinkSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { przygotujStrone } from './strona-pelna.mjs';

const KORZEN = resolve(import.meta.dirname, '..');

/**
 * @param {string} commit anything git names a commit by
 * @returns {{www: string, hash: string}}
 */
export function stronaZCommitu(commit) {
  const hash = execFileSync('git', ['-C', KORZEN, 'rev-parse', '--short=10', `${commit}^{commit}`], { encoding: 'utf8' }).trim();
  const kat = join(KORZEN, 'bench/out', `commit-${hash}`);
  const www = join(kat, 'www');
  if (existsSync(join(www, 'index.html'))) return { www, hash };
  przygotujStrone();  // the synthetic data, when missing
  rmSync(kat, { recursive: true, force: true });
  mkdirSync(join(kat, 'src'), { recursive: true });
  execFileSync('sh', ['-c', `git -C "$1" archive "$2" | tar -x -C "$3"`, 'sh', KORZEN, hash, join(kat, 'src')]);
  symlinkSync(join(KORZEN, 'node_modules'), join(kat, 'src/node_modules'));
  const dane = join(KORZEN, 'bench/out/pelny');
  execFileSync('node', [join(kat, 'src/page/build.mjs'), '--out', www], {
    stdio: 'inherit',
    env: { ...process.env, AGROLIK_KATALOG: join(dane, 'katalog.json'), AGROLIK_IKONY: join(dane, 'ikony') },
  });
  return { www, hash };
}
