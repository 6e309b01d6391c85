// Memory of the Linux program with its window and on watch with the window closed:
// bench/czuwanie.sh (the real program with the shipped page under Xvfb). Takes no page
// of its own.
//
//   node bench/czuwanie.bench.mjs [--powtorzenia N]
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const arg = process.argv.slice(2);
const i = arg.indexOf('--powtorzenia');
const powtorzenia = i >= 0 ? arg[i + 1] : '2';
execFileSync('bash', [join(import.meta.dirname, 'czuwanie.sh'), powtorzenia], { stdio: 'inherit' });
