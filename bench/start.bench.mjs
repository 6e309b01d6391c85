// Start-up in Debian's Chromium as ratios from one run, and a trace of what the start
// does before its first frame with list rows. Three pages, all with the SYNTHETIC
// full-size catalog and pictures, each start in a fresh browser context, the three
// taking turns round after round (their order rotating), so that the machine's load
// falls on all of them alike:
//   - this page (bench/out/www);
//   - the page of an earlier commit, built the same way (bench/strona-z-commitu.mjs);
//     by default the last commit before the store's database, the program's watcher and
//     the backup landed;
//   - the naive page (bench/strona-naiwna.mjs): one object literal, an innerHTML list.
// Printed: each page's start (navigation to the end of the first frame with rows), the
// ratio of this page's median to each other's and the median of the ratios within a
// round; then one traced start of this page and of the earlier one: Chromium's main
// thread before that frame, split by kind of work, its longest task, and the page's own
// calls (bench/slad.js) before and after the frame.
//
//   node bench/start.bench.mjs [--www DIR] [--przed COMMIT] [--rundy N]
import { readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { przygotujStrone, serwerStatyczny } from './strona-pelna.mjs';
import { stronaZCommitu } from './strona-z-commitu.mjs';
import { zbudujNaiwna } from './strona-naiwna.mjs';
import { kwantyl, opiszSlad } from './pomiar.mjs';

const KORZEN = resolve(import.meta.dirname, '..');
const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const www = opcja('--www') ?? przygotujStrone();
// The last commit before the store's database, the watcher and the backup.
const PRZED = opcja('--przed', 'd3ca200');
const RUNDY = Number(opcja('--rundy', 8));
const SLAD = readFileSync(join(KORZEN, 'bench/slad.js'), 'utf8');

const przed = stronaZCommitu(PRZED);
const strony = [
  { nazwa: 'this page', www },
  { nazwa: `page of ${przed.hash}`, www: przed.www },
  { nazwa: 'naive page', www: zbudujNaiwna() },
];
for (const s of strony) s.serwer = await serwerStatyczny(s.www);

const przegladarka = await uruchomPrzegladarke();

/** One start in a fresh context; resolves with the page's trace (bench/slad.js). */
async function start(strona, { slad = false } = {}) {
  const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
  try {
    const page = await kontekst.newPage();
    await page.addInitScript(SLAD);
    if (slad) {
      await przegladarka.startTracing(page, {
        categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'blink.user_timing', 'toplevel'],
      });
    }
    await page.goto(strona.serwer.url, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.__slad?.gotowe === true, null, { timeout: 120_000, polling: 100 });
    const wynik = await page.evaluate(() => window.__slad);
    if (slad) wynik.chromium = JSON.parse((await przegladarka.stopTracing()).toString('utf8'));
    return wynik;
  } finally {
    await kontekst.close();
  }
}

// What Chromium's trace calls each piece of main-thread work, by kind.
const RODZAJE = [
  ['HTML parsing', /^ParseHTML$/],
  ['stylesheet parsing', /^(ParseAuthorStyleSheet|ParseStyleSheet)$/],
  ['script compiling', /compile|^V8\.Parse|parseOnBackground|^v8\.parse/i],
  ['garbage collection', /GC|^V8\.GC/],
  ['script running', /^(EvaluateScript|FunctionCall|v8\.run|v8\.callFunction|v8\.execute|TimerFire|FireAnimationFrame|RunMicrotasks|EventDispatch|V8\.Execute)$/],
  ['style and layout', /^(UpdateLayoutTree|Layout|RecalculateStyles|UpdateLayout)$/],
  ['paint and compositing', /Paint|Layerize|Composit|UpdateLayer|^Commit$|PrePaint|^Draw/],
  ['pictures', /Decode|Image/],
];

/**
 * The main thread's work from navigation to the end of the first frame with rows, by
 * kind (each trace event's own time, without the events nested in it), and the
 * longest task before that frame and in the two seconds after it.
 */
function rozlozSlad(slad) {
  const zd = slad.chromium.traceEvents;
  const znak = zd.find((e) => e.name === 'agrolik-pierwsze-wiersze' && e.cat.includes('blink.user_timing'));
  if (!znak) return null;
  const { pid, tid } = znak;
  const watek = zd.filter((e) => e.pid === pid && e.tid === tid);
  const nawigacja = watek.filter((e) => e.name === 'navigationStart').map((e) => e.ts);
  const parsowanie = watek.filter((e) => e.name === 'ParseHTML').map((e) => e.ts);
  const t0 = nawigacja.length ? Math.max(...nawigacja.filter((t) => t <= znak.ts)) : Math.min(...parsowanie);
  const koniec = znak.ts;
  // 'B'/'E' pairs become intervals like the complete events.
  const przedzialy = [];
  const otwarte = [];
  for (const e of watek) {
    if (e.ph === 'X' && typeof e.dur === 'number') przedzialy.push({ n: e.name, a: e.ts, b: e.ts + e.dur });
    else if (e.ph === 'B') otwarte.push(e);
    else if (e.ph === 'E') {
      const b = otwarte.pop();
      if (b) przedzialy.push({ n: b.name, a: b.ts, b: e.ts });
    }
  }
  const zadania = przedzialy.filter((p) => p.n === 'RunTask' || p.n === 'ThreadControllerImpl::RunTask');
  const najdluzsze = (od, doo) => Math.max(0, ...zadania.filter((p) => p.a >= od && p.a < doo).map((p) => p.b - p.a)) / 1000;
  // Tasks may nest (a task run inside another's wait): their union counts once.
  let zajety = 0;
  let dokad = t0;
  for (const p of zadania.filter((z) => z.b > t0 && z.a < koniec).sort((x, y) => x.a - y.a)) {
    const a = Math.max(p.a, dokad), b = Math.min(p.b, koniec);
    if (b > a) zajety += b - a;
    dokad = Math.max(dokad, b);
  }
  zajety /= 1000;
  // Own time: each interval cut to the window, less the intervals nested in it.
  const wOknie = przedzialy.filter((p) => p.b > t0 && p.a < koniec && !zadania.includes(p))
    .map((p) => ({ n: p.n, a: Math.max(p.a, t0), b: Math.min(p.b, koniec) }))
    .sort((x, y) => x.a - y.a || y.b - x.b);
  const wlasny = new Map();
  const stos = [];
  for (const p of wOknie) {
    while (stos.length && stos[stos.length - 1].b <= p.a) stos.pop();
    const rodzic = stos[stos.length - 1];
    const d = p.b - p.a;
    if (rodzic) wlasny.set(rodzic, (wlasny.get(rodzic) ?? 0) - d);
    wlasny.set(p, (wlasny.get(p) ?? 0) + d);
    stos.push(p);
  }
  const rodzaje = new Map(RODZAJE.map(([n]) => [n, 0]));
  let znane = 0;
  for (const [p, d] of wlasny) {
    const r = RODZAJE.find(([, wz]) => wz.test(p.n));
    if (r) {
      rodzaje.set(r[0], rodzaje.get(r[0]) + d / 1000);
      znane += d / 1000;
    }
  }
  rodzaje.set('other work of the main thread', Math.max(0, zajety - znane));
  return {
    doKlatki: (koniec - t0) / 1000,
    zajety,
    rodzaje,
    najdluzszePrzed: najdluzsze(t0, koniec),
    najdluzszePo: najdluzsze(koniec, koniec + 2e6),
  };
}

const ms = (x) => `${x.toFixed(1)} ms`;
try {
  console.log(`Chromium, synthetic full-size catalog and pictures, window 1280×860; ${RUNDY} rounds of one start of each page, ` +
    'taking turns; navigation to the end of the first frame with list rows');
  const czasy = strony.map(() => []);
  for (let r = 0; r < RUNDY; r++) {
    for (let k = 0; k < strony.length; k++) {
      const i = (r + k) % strony.length;
      czasy[i].push((await start(strony[i])).poKlatce);
    }
  }
  const p50 = czasy.map((t) => kwantyl(t, 0.5));
  strony.forEach((s, i) => console.log(`  ${s.nazwa}: p50 ${ms(p50[i])}, all ${czasy[i].map((t) => t.toFixed(0)).join(' ')}`));
  const mediana = (t) => { const s = [...t].sort((a, b) => a - b); const k = s.length >> 1; return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2; };
  console.log('\n| this page against | ratio of medians | median of ratios within a round |');
  console.log('|---|---|---|');
  for (let i = 1; i < strony.length; i++) {
    const pary = czasy[0].map((t, r) => t / czasy[i][r]);
    console.log(`| ${strony[i].nazwa} | ${(p50[0] / p50[i]).toFixed(3)}× | ${mediana(pary).toFixed(3)}× |`);
  }
  console.log(`load average during the rounds: ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);

  console.log('\nOne traced start of each: the main thread from navigation to the end of the first frame with rows');
  const slady = [];
  for (const s of strony.slice(0, 2)) slady.push({ s, slad: await start(s, { slad: true }) });
  const rozklady = slady.map(({ slad }) => rozlozSlad(slad));
  console.log(`\n| main thread, before the first rows (ms) | ${slady.map(({ s }) => s.nazwa).join(' | ')} |`);
  console.log(`|---|${slady.map(() => '---').join('|')}|`);
  const wiersz = (nazwa, f) => console.log(`| ${nazwa} | ${rozklady.map((r) => (r ? f(r) : '?')).join(' | ')} |`);
  wiersz('navigation to the end of the first frame with rows', (r) => r.doKlatki.toFixed(0));
  wiersz('main thread busy in that time', (r) => r.zajety.toFixed(0));
  for (const [n] of [...RODZAJE, ['other work of the main thread']]) wiersz(`  ${n}`, (r) => r.rodzaje.get(n).toFixed(0));
  wiersz('longest task before the first rows', (r) => r.najdluzszePrzed.toFixed(0));
  wiersz('longest task in the 2 s after them', (r) => r.najdluzszePo.toFixed(0));
  for (const { s, slad } of slady) {
    console.log(`\nThe page's own calls at its start, ${s.nazwa} (Chromium):`);
    for (const l of opiszSlad(slad)) console.log(`  ${l}`);
  }
} finally {
  await przegladarka.close();
  for (const s of strony) await s.serwer.close();
}
