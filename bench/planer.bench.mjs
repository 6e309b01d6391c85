// The planner at full scale. In node: ranking the SYNTHETIC full-size catalog
// (bench/katalog-syntetyczny.mjs, 2,127 records) for both modes and goals. In Debian's
// Chromium: from the click that switches the planner on to the end of the next frame,
// and with the planner on, from a search keystroke to the end of the next frame.
//
//   node bench/planer.bench.mjs [--www DIR] [--powtorzenia N]
import { performance } from 'node:perf_hooks';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { przygotujStrone, serwerStatyczny } from './strona-pelna.mjs';
import { zbudujKatalog } from './katalog-syntetyczny.mjs';
import { zaplanuj } from '../page/planer/model.js';
import { kwantyl, zmierzPusteKlatki } from './pomiar.mjs';

const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const POWTORZENIA = Number(opcja('--powtorzenia', 20));

const ms = (x) => `${x.toFixed(1)} ms`;
const opisz = (t) => `p50 ${ms(kwantyl(t, 0.5))}, p95 ${ms(kwantyl(t, 0.95))}, max ${ms(Math.max(...t))}`;

// ---------------------------------------------------------------- the model in node

{
  const { pozycje } = zbudujKatalog();
  const runy = { szybsze: true, stajenny: true };
  const mody = { uprawy: ['woda', 'nawoz'], drzewa: ['turbo'], zagrody: ['spasza'], fabryki: ['woda'] };
  const teraz = Date.now();
  for (const [tryb, okno] of [['powrot', 9 * 3_600_000], ['gra', 2 * 3_600_000]]) {
    for (const cel of ['pd', 'przychod']) {
      const t = [];
      let n = 0;
      for (let i = 0; i < 200; i++) {
        const a = performance.now();
        n = zaplanuj(pozycje, runy, mody, teraz, okno, tryb, cel).wpisy.length;
        t.push(performance.now() - a);
      }
      console.log(`ranking ${pozycje.length} records in node, ${tryb}/${cel} (${n} in the window, 200 runs): ${opisz(t)}`);
    }
  }
}

// ---------------------------------------------------------------- the page in Chromium

// From the click on the planner's switch (its time stamp: when the click arrived) to the
// end of the frame after its change has been handled: a frame callback, then a task
// queued from it, which runs once that frame's style, layout and paint are done.
// Beside it, the part spent in the page's handlers of that change (ranking and drawing).
function czujnikPrzelacznika() {
  window.__wlaczenia = [];
  let klik = 0;
  let poczatek = 0;
  document.addEventListener('click', (e) => { klik = e.timeStamp; }, true);
  document.addEventListener('change', () => { poczatek = performance.now(); }, true);
  document.addEventListener('change', (e) => {
    const cel = /** @type {HTMLInputElement} */ (e.target);
    if (cel.id !== 'planerWl' || !cel.checked) return;
    const t0 = klik;
    const obsluga = performance.now() - poczatek;
    requestAnimationFrame(() => {
      const k = new MessageChannel();
      k.port1.onmessage = () => window.__wlaczenia.push([performance.now() - t0, obsluga]);
      k.port2.postMessage(0);
    });
  });
}

// From each input event of the search field to the end of the next frame, and the part
// of it spent in the page's own handler (the drawing of the list).
function czujnikKlawiszy() {
  window.__proby = [];
  let poczatek = 0;
  document.addEventListener('input', () => { poczatek = performance.now(); }, true);
  document.addEventListener('input', (e) => {
    if (/** @type {HTMLElement} */ (e.target).id !== 'szukajka') return;
    const t0 = e.timeStamp;
    const rysowanie = performance.now() - poczatek;
    requestAnimationFrame(() => {
      const k = new MessageChannel();
      k.port1.onmessage = () => window.__proby.push([performance.now() - t0, rysowanie]);
      k.port2.postMessage(0);
    });
  });
}

// Two profiles whose planner modifiers differ: switching between them while the planner
// is off makes every switch-on rank the whole catalog anew rather than take the last one.
const REKORD = JSON.stringify({
  profile: [
    { nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {}, planer: { uprawy: ['woda'] } },
    { nazwa: 'Farma nr 2', lvlG: 300, lvlB: 12, runy: { szybsze: true }, planer: { uprawy: ['nawoz'], drzewa: ['turbo'] } },
  ],
  aktywnyProfil: 0, eventowe: [], dzwiek: 'dzwieki/kogut.mp3', alarmy: [],
});

const www = opcja('--www') ?? przygotujStrone();
const serwer = await serwerStatyczny(www);
const przegladarka = await uruchomPrzegladarke();
try {
  const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await kontekst.newPage();
  await page.addInitScript((t) => { if (!localStorage.getItem('ag2')) localStorage.setItem('ag2', t); }, REKORD);
  await page.goto(serwer.url, { waitUntil: 'load' });
  await page.waitForSelector('#lista .poz');
  // Worst case for the list: every record may show. This window folds the filters behind
  // one button: open them for the switches, and fold them again for the keystrokes.
  const zwiniete = await page.isVisible('#pokazFiltry');
  if (zwiniete) await page.click('#pokazFiltry');
  await page.uncheck('#tylkoMoje');
  await page.check('#pokazEventy');
  await page.evaluate(czujnikPrzelacznika);
  // A return a minute short of a day away: nearly every record makes it.
  const powrot = await page.evaluate(() => {
    const d = new Date(Date.now() - 60_000);
    return String(d.getHours()).padStart(2, '0') + ':' + String(d.getMinutes()).padStart(2, '0');
  });
  await page.check('#planerWl');
  await page.fill('#planerPowrot', powrot);
  await page.evaluate(() => { window.__wlaczenia = []; });
  for (let i = 0; i < POWTORZENIA; i++) {
    await page.uncheck('#planerWl');
    await page.selectOption('#wyborProfilu', String((i + 1) % 2));
    await page.waitForTimeout(50);
    await page.click('#planerWl');
    await page.waitForTimeout(100);
  }
  const wlaczenia = await page.evaluate(() => window.__wlaczenia);
  const linia = await page.textContent('#lista .licznik');
  console.log(`switching the planner on -> end of next frame, whole catalog ranked anew (${wlaczenia.length} switches): ` +
    `${opisz(wlaczenia.map((x) => x[0]))}; ranking and drawing the list p50 ${ms(kwantyl(wlaczenia.map((x) => x[1]), 0.5))}, ` +
    `p95 ${ms(kwantyl(wlaczenia.map((x) => x[1]), 0.95))}`);
  console.log(`  list line: ${linia}`);

  // Keystrokes with the planner on and off in turns, so that both meet the same load of
  // the machine; the calibration shows what the machine adds to every frame.
  const pusteKlatki = await zmierzPusteKlatki(page);
  console.log(`calibration, frame to end of next unchanged frame: ${opisz(pusteKlatki)} ` +
    `(a frame is 16.7 ms; load average now ${(await import('node:os')).loadavg()[0].toFixed(1)} on ${(await import('node:os')).cpus().length} cores)`);
  await page.evaluate(czujnikKlawiszy);
  /** @type {Record<string, number[][]>} */
  const proby = { wl: [], wyl: [] };
  const slowa = ['syntetyczna', 'uprawa 0', 'zagroda', 'a', 'drzewo 1'];
  for (let r = 0; r < 6; r++) {
    const wl = r % 2 === 0;
    if (wl !== (await page.isChecked('#planerWl'))) await page.click('#planerWl');
    if (zwiniete) await page.click('#pokazFiltry');
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.__proby = []; });
    await page.focus('#szukajka');
    for (const s of slowa) {
      await page.keyboard.type(s, { delay: 60 });
      for (let i = 0; i < s.length; i++) await page.keyboard.press('Backspace', { delay: 60 });
    }
    await page.waitForTimeout(100);
    proby[wl ? 'wl' : 'wyl'].push(...(await page.evaluate(() => window.__proby)));
    if (zwiniete) await page.click('#pokazFiltry');
  }
  for (const [klucz, nazwa] of [['wl', 'on'], ['wyl', 'off']]) {
    const t = proby[klucz];
    console.log(`search keystroke -> end of next frame, planner ${nazwa} (${t.length} keystrokes): ${opisz(t.map((x) => x[0]))}; ` +
      `drawing the list p50 ${ms(kwantyl(t.map((x) => x[1]), 0.5))}, p95 ${ms(kwantyl(t.map((x) => x[1]), 0.95))}`);
  }
  await kontekst.close();
} finally {
  await przegladarka.close();
  await serwer.close();
}
