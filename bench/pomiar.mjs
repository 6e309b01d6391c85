// What every benchmark here measures with: quantiles of a list of times, a private X
// server, and the calibration frame that shows what the machine adds to each figure.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

/** The q-quantile by the nearest-rank rule (an element of the list, never between two). */
export const kwantyl = (t, q) => {
  const s = [...t].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};

/**
 * A private X server on a free display. Two servers started at the same moment elsewhere
 * on the machine may pick the same number, and one of them then exits: try again.
 * `noreset` keeps it up between clients, for programs started one right after another.
 * @param {string} katalog a folder for the display-number files
 * @param {{szer?: number, wys?: number, noreset?: boolean}} [opcje]
 */
export async function xvfb(katalog, { szer = 1920, wys = 1080, noreset = false } = {}) {
  const flagi = `-screen 0 ${szer}x${wys}x24 -nolisten tcp${noreset ? ' -noreset' : ''}`;
  for (let proba = 0; proba < 5; proba++) {
    const plik = join(katalog, `display-${proba}`);
    const proc = spawn('sh', ['-c', `exec Xvfb -displayfd 3 ${flagi} 3>"${plik}"`], { stdio: 'ignore' });
    for (let i = 0; i < 200 && proc.exitCode === null; i++) {
      if (existsSync(plik) && readFileSync(plik, 'utf8').trim()) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    const nr = existsSync(plik) ? readFileSync(plik, 'utf8').trim() : '';
    await new Promise((r) => setTimeout(r, 300));
    if (nr && proc.exitCode === null && existsSync(`/tmp/.X11-unix/X${nr}`)) {
      return { display: `:${nr}`, close: () => new Promise((r) => { proc.once('exit', r); proc.kill('SIGTERM'); }) };
    }
    if (proc.exitCode === null) proc.kill('SIGTERM');
  }
  throw new Error('Xvfb did not start');
}

/**
 * Calibration in a Chromium page: from one frame to the end of the next frame in which
 * nothing changes, 60 times. Keystroke figures cannot be lower than this.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<number[]>}
 */
export function zmierzPusteKlatki(page) {
  return page.evaluate(async () => {
    const t = [];
    for (let i = 0; i < 60; i++) {
      t.push(await new Promise((r) => requestAnimationFrame(() => {
        const t0 = performance.now();
        requestAnimationFrame(() => {
          const k = new MessageChannel();
          k.port1.onmessage = () => r(performance.now() - t0);
          k.port2.postMessage(0);
        });
      })));
    }
    return t;
  });
}

/**
 * The page's own calls at its start, as bench/slad.js noted them, in lines for the
 * report: what ran before the first frame with list rows and what after it.
 * @param {any} s the page's `window.__slad`
 * @returns {string[]}
 */
export function opiszSlad(s) {
  const t = (x) => `${x.toFixed(0).padStart(6)} ms`;
  const linie = [
    `first frame with rows drawn at ${s.pierwsze.toFixed(0)} ms, its rendering ended at ${s.poKlatce.toFixed(0)} ms; ` +
      `first list: ${s.licznik}`,
    `before it: JSON.parse ${s.json.n}× ${s.json.ms.toFixed(1)} ms (longest ${s.json.max.toFixed(1)} ms), ` +
      `local storage ${s.magazyn.n}× ${s.magazyn.ms.toFixed(1)} ms`,
    `frames in the 2 s after it in which the list changed again: ${s.przerysowania}`,
  ];
  const kod = s.skrypty.filter((k) => /javascript|^module$/.test(k.typ));
  const dane = s.skrypty.filter((k) => !/javascript|^module$/.test(k.typ));
  const kB = (l) => `${(l.reduce((a, k) => a + k.znaki, 0) / 1024).toFixed(0)} kB`;
  linie.push(`script elements run: ${kod.length}, ${kB(kod)}; held as data or text: ${dane.length}, ${kB(dane)}`);
  // Calls of one kind in a row fold into one line with their count.
  let poprzedni = null;
  for (const z of s.zdarzenia) {
    const gdzie = z.t < s.pierwsze ? 'before' : 'after ';
    const klucz = `${gdzie} ${z.co} ${z.szczegol}`;
    if (poprzedni && poprzedni.klucz === klucz) {
      poprzedni.ile++;
      continue;
    }
    poprzedni = { klucz, t: z.t, gdzie, co: z.co, szczegol: z.szczegol, ile: 1 };
    linie.push(poprzedni);
  }
  return linie.map((l) => (typeof l === 'string' ? l
    : `${l.gdzie} ${t(l.t)}  ${l.co}${l.szczegol ? ` (${l.szczegol})` : ''}${l.ile > 1 ? ` ×${l.ile}` : ''}`));
}
