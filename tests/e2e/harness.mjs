// Shared plumbing for the browser tests: the loopback server, Debian's Chromium
// and pages built from small test catalogs.
import { spawn, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { mkdtempSync, writeFileSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

export const ROOT = resolve(import.meta.dirname, '../..');
export const SERVE = join(ROOT, 'build/agrolik-serve');
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

/**
 * Starts agrolik-serve on a free loopback port. With `www`, it serves that folder
 * (a page built from a test catalog) instead of the compiled-in page.
 * @param {{www?: string}} [opts]
 * @returns {Promise<{url: string, close: () => Promise<void>}>}
 */
export async function uruchomSerwer(opts = {}) {
  const args = ['--port', '0'];
  // A test page is packed at start; the quality only changes the packed size, not the
  // served bytes, and the build's quality 11 costs seconds per test file.
  if (opts.www) args.push('--www', opts.www, '--quality', '5');
  const proc = spawn(SERVE, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((res, rej) => {
    const rl = createInterface({ input: proc.stdout });
    rl.once('line', (line) => res(line.trim()));
    proc.once('exit', (code) => rej(new Error(`agrolik-serve exited with ${code}`)));
  });
  return {
    url,
    close: async () => {
      if (proc.exitCode !== null) return;
      const done = new Promise((r) => proc.once('exit', r));
      proc.kill('SIGTERM');
      await done;
    },
  };
}

// Headless and quiet: nothing fetched, nothing synced, no first-run pages.
const ARGUMENTY = [
  '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

/** @returns {Promise<import('playwright-core').Browser>} */
export async function uruchomPrzegladarke() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGUMENTY });
}

/**
 * Chromium on a profile folder of its own, which outlives the browser: what a page kept
 * (local storage, IndexedDB) is there again when the browser is started anew on it.
 * @param {string} profil
 * @param {{width: number, height: number}} viewport
 * @returns {Promise<import('playwright-core').BrowserContext>}
 */
export async function uruchomNaProfilu(profil, viewport) {
  return chromium.launchPersistentContext(profil, { executablePath: CHROMIUM, headless: true, args: ARGUMENTY, viewport });
}

/**
 * Builds the page from a test catalog (an object in the catalog format) into a
 * temporary folder and returns that folder, ready for `uruchomSerwer({www})`.
 * @param {object} katalog
 * @param {{ikony?: string}} [opts] a folder of <id>.png; default: no icons at all
 */
export function zbudujStroneTestowa(katalog, opts = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'agrolik-e2e-'));
  const plik = join(dir, 'katalog.json');
  writeFileSync(plik, JSON.stringify(katalog));
  const ikony = opts.ikony ?? join(dir, 'ikony');
  mkdirSync(ikony, { recursive: true });
  const www = join(dir, 'www');
  execFileSync('node', [join(ROOT, 'page/build.mjs'), '--out', www], {
    cwd: ROOT,
    env: { ...process.env, AGROLIK_KATALOG: plik, AGROLIK_IKONY: ikony },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  return www;
}

/**
 * One server + one browser for a test file; `strona()` opens a fresh context
 * (empty local storage) each time.
 * @param {{www?: string}} [opts]
 */
export async function srodowisko(opts = {}) {
  const serwer = await uruchomSerwer(opts);
  const przegladarka = await uruchomPrzegladarke();
  /** @type {string[]} */
  const bledy = [];
  return {
    url: serwer.url,
    przegladarka,
    /** page errors seen in any page; tests assert this stays empty */
    bledy,
    /**
     * @param {{viewport?: {width: number, height: number}, przedStartem?: (p: import('playwright-core').Page) => Promise<void>, sciezka?: string}} [o]
     */
    async strona(o = {}) {
      const kontekst = await przegladarka.newContext({
        viewport: o.viewport ?? { width: 1280, height: 860 },
        locale: 'pl-PL',
        timezoneId: 'Europe/Warsaw',
      });
      const page = await kontekst.newPage();
      page.on('pageerror', (e) => bledy.push(String(e)));
      if (o.przedStartem) await o.przedStartem(page);
      await page.goto(serwer.url + (o.sciezka ?? ''));
      return page;
    },
    async zamknij() {
      await przegladarka.close();
      await serwer.close();
    },
  };
}

/**
 * Until what the page's ticker started firing is done. Firing takes a lock shared by the
 * page's tabs, granted by the browser rather than by a timer, so a stopped test clock
 * does not wait for it; a request for the same lock is granted once the page has let go
 * of it, and the page signals as it lets go.
 * @param {import('playwright-core').Page} page
 */
export async function poOdpaleniu(page) {
  await page.evaluate(() => navigator.locks?.request('agrolik-alarmy', () => {}));
}

/**
 * Fills the page's local storage to the last character (keys "wypelniacz…"), so that
 * the next write that needs more room is refused as on a full disk.
 * @param {import('playwright-core').Page} page
 */
export async function zapelnijMagazyn(page) {
  await page.evaluate(() => {
    const kawal = 'x'.repeat(1 << 20);
    let i = 0;
    for (let n = kawal.length; n >= 1;) {
      try {
        localStorage.setItem('wypelniacz' + i, kawal.slice(0, n));
        i++;
      } catch {
        n = Math.floor(n / 2);
      }
    }
  });
}

export function usun(dir) {
  rmSync(dir, { recursive: true, force: true });
}

/**
 * The usual set-up of a test file: before its tests, the page is built from `katalog`
 * (pictures from `ikony`, a folder or a function that makes one), `poZbudowaniu` may
 * touch the built folder, then the server and the browser start; after them all of it
 * is torn down. The returned object is filled in by the time the tests run.
 * @param {object} katalog
 * @param {{ikony?: string | (() => string), poZbudowaniu?: (www: string) => void}} [opts]
 */
export function srodowiskoTestowe(katalog, opts = {}) {
  /** @type {Awaited<ReturnType<typeof srodowisko>> & {www: string}} */
  const env = /** @type {any} */ ({});
  /** @type {string|undefined} */
  let ikony;
  before(async () => {
    ikony = typeof opts.ikony === 'function' ? opts.ikony() : opts.ikony;
    env.www = zbudujStroneTestowa(katalog, ikony ? { ikony } : {});
    opts.poZbudowaniu?.(env.www);
    Object.assign(env, await srodowisko({ www: env.www }));
  });
  after(async () => {
    await env.zamknij?.();
    if (env.www) usun(dirname(env.www));
    if (typeof opts.ikony === 'function' && ikony) usun(ikony);
  });
  return env;
}
