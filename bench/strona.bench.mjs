// The page at full scale in Debian's Chromium: time from navigation to the first frame
// that shows list rows, and from a search keystroke to the end of the next frame.
// Uses the SYNTHETIC full-size catalog and pictures (bench/katalog-syntetyczny.mjs).
//
//   node bench/strona.bench.mjs [--www DIR] [--powtorzenia N]
import { join } from 'node:path';
import { statSync } from 'node:fs';
import { uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { przygotujStrone, serwerStatyczny } from './strona-pelna.mjs';
import { kwantyl, zmierzPusteKlatki } from './pomiar.mjs';

const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const www = opcja('--www') ?? przygotujStrone();
const POWTORZENIA = Number(opcja('--powtorzenia', 5));

const ms = (x) => `${x.toFixed(1)} ms`;

// Records, before any page script runs, the first animation frame in which the list
// holds rows, and the end of that frame's rendering (a task queued from the frame).
function czujnikStartu() {
  const w = { klatka: null, poKlatce: null };
  window.__start = w;
  const krok = () => {
    const lista = document.getElementById('lista');
    if (lista && lista.querySelector('.poz')) {
      w.klatka = performance.now();
      const k = new MessageChannel();
      k.port1.onmessage = () => { w.poKlatce = performance.now(); };
      k.port2.postMessage(0);
      return;
    }
    requestAnimationFrame(krok);
  };
  requestAnimationFrame(krok);
}

// From each input event of the search field to the end of the next frame: the event's
// own time stamp (taken when the key arrived), a frame callback, then a task queued from
// it, which runs once that frame's style, layout and paint are done.
function czujnikKlawiszy() {
  window.__proby = [];
  window.__fazy = [];
  let poczatek = 0;
  document.addEventListener('input', () => { poczatek = performance.now(); }, true);
  // Bubbling to the document comes after the field's own handler: the drawing is done.
  document.addEventListener('input', (e) => {
    const t0 = e.timeStamp;
    const koniec = performance.now();
    requestAnimationFrame(() => {
      const klatka = performance.now();
      const k = new MessageChannel();
      k.port1.onmessage = () => {
        const t = performance.now();
        window.__proby.push(t - t0);
        window.__fazy.push([poczatek - t0, koniec - poczatek, klatka - koniec, t - klatka]);
      };
      k.port2.postMessage(0);
    });
  });
}

const serwer = await serwerStatyczny(www);
const przegladarka = await uruchomPrzegladarke();
try {
  console.log(`page: ${(statSync(join(www, 'index.html')).size / 1e6).toFixed(1)} MB (synthetic full-size catalog and pictures)`);

  const start = [], dcl = [], wiersze = [];
  for (let i = 0; i < POWTORZENIA; i++) {
    const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await kontekst.newPage();
    await page.addInitScript(czujnikStartu);
    await page.goto(serwer.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__start.poKlatce !== null);
    const w = await page.evaluate(() => ({
      ...window.__start,
      dcl: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      licznik: document.querySelector('.licznik')?.textContent,
    }));
    start.push(w.poKlatce);
    dcl.push(w.dcl);
    wiersze.push(w.licznik);
    await kontekst.close();
  }
  console.log(`start-up to the first frame with list rows (${POWTORZENIA} runs): p50 ${ms(kwantyl(start, 0.5))}, ` +
    `max ${ms(Math.max(...start))}; DOMContentLoaded p50 ${ms(kwantyl(dcl, 0.5))}; first list: ${wiersze[0]}`);

  const kontekst = await przegladarka.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await kontekst.newPage();
  await page.goto(serwer.url, { waitUntil: 'load' });
  // Worst case for the list: every record may show. A window this short folds the
  // filters behind one button: open them for this and fold them again.
  const zwiniete = await page.isVisible('#pokazFiltry');
  if (zwiniete) await page.click('#pokazFiltry');
  await page.uncheck('#tylkoMoje');
  await page.check('#pokazEventy');
  if (zwiniete) await page.click('#pokazFiltry');
  await page.waitForTimeout(300);
  const calosc = Number((await page.textContent('.licznik')).split(' ')[0]);
  // Calibration: the same measure for frames in which nothing changes, which shows what
  // the machine itself adds (other processes, the compositor) to every figure below.
  const pusteKlatki = await zmierzPusteKlatki(page);
  console.log(`calibration, frame to end of next unchanged frame: p50 ${ms(kwantyl(pusteKlatki, 0.5))}, p95 ${ms(kwantyl(pusteKlatki, 0.95))} ` +
    `(a frame is 16.7 ms; load average now ${(await import('node:os')).loadavg()[0].toFixed(1)} on ${(await import('node:os')).cpus().length} cores)`);
  await page.evaluate(czujnikKlawiszy);
  await page.focus('#szukajka');
  const slowa = ['syntetyczna', 'uprawa 0', 'zagroda', 'a', 'drzewo 1'];
  for (let r = 0; r < 3; r++) {
    for (const s of slowa) {
      await page.keyboard.type(s, { delay: 60 });
      for (let i = 0; i < s.length; i++) await page.keyboard.press('Backspace', { delay: 60 });
    }
  }
  const proby = await page.evaluate(() => window.__proby);
  const fazy = await page.evaluate(() => window.__fazy);
  // Jumps through the whole list (as a dragged scroll bar does): from setting the offset
  // to the end of the frame that shows the rows there, and whether that frame shows a row
  // in the middle of the list rather than an empty stretch.
  await page.fill('#szukajka', '');
  await page.waitForTimeout(200);
  const skoki = await page.evaluate(async () => {
    const lista = document.getElementById('lista');
    const wyniki = [];
    let puste = 0;
    for (let i = 1; i <= 40; i++) {
      const cel = ((i * 7919) % 40) / 40 * (lista.scrollHeight - lista.clientHeight);
      const t = await new Promise((r) => requestAnimationFrame(() => {
        const t0 = performance.now();
        lista.scrollTop = cel;
        requestAnimationFrame(() => {
          const k = new MessageChannel();
          k.port1.onmessage = () => r(performance.now() - t0);
          k.port2.postMessage(0);
        });
      }));
      const p = lista.getBoundingClientRect();
      const e = document.elementFromPoint(p.left + p.width / 2, p.top + p.height / 2);
      if (!e || !e.closest('.poz, .naglowek-grupy')) puste++;
      wyniki.push(t);
    }
    return { wyniki, puste };
  });
  console.log(`search keystroke -> end of next frame, ${calosc} rows with every record shown (${proby.length} keystrokes): ` +
    `p50 ${ms(kwantyl(proby, 0.5))}, p95 ${ms(kwantyl(proby, 0.95))}, max ${ms(Math.max(...proby))}`);
  const faza = (i) => fazy.map((f) => f[i]);
  console.log(`  phases p50/p95: waiting for the handler ${ms(kwantyl(faza(0), 0.5))}/${ms(kwantyl(faza(0), 0.95))}, ` +
    `drawing ${ms(kwantyl(faza(1), 0.5))}/${ms(kwantyl(faza(1), 0.95))}, ` +
    `to the frame ${ms(kwantyl(faza(2), 0.5))}/${ms(kwantyl(faza(2), 0.95))}, ` +
    `frame rendering ${ms(kwantyl(faza(3), 0.5))}/${ms(kwantyl(faza(3), 0.95))}`);
  console.log(`scroll jump -> end of the frame showing its rows (${skoki.wyniki.length} jumps): p50 ${ms(kwantyl(skoki.wyniki, 0.5))}, ` +
    `p95 ${ms(kwantyl(skoki.wyniki, 0.95))}; jumps that showed no row mid-list: ${skoki.puste}`);
  await kontekst.close();
} finally {
  await przegladarka.close();
  await serwer.close();
}
