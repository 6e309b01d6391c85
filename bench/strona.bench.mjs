// The page at full scale in Debian's Chromium: time from navigation to the first frame
// that shows list rows, and from a search keystroke to the end of the next frame.
// Uses the SYNTHETIC full-size catalog and pictures (bench/katalog-syntetyczny.mjs).
//
//   node bench/strona.bench.mjs [--www DIR] [--powtorzenia N]
import { join } from 'node:path';
import { statSync } from 'node:fs';
import { uruchomSerwer, uruchomPrzegladarke } from '../tests/e2e/harness.mjs';
import { przygotujStrone } from './strona-pelna.mjs';

const arg = process.argv.slice(2);
const opcja = (n, d) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : d; };
const www = opcja('--www') ?? przygotujStrone();
const POWTORZENIA = Number(opcja('--powtorzenia', 5));

const kwantyl = (t, q) => {
  const s = [...t].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};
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
  document.getElementById('szukajka').addEventListener('input', (e) => {
    const t0 = e.timeStamp;
    requestAnimationFrame(() => {
      const k = new MessageChannel();
      k.port1.onmessage = () => window.__proby.push(performance.now() - t0);
      k.port2.postMessage(0);
    });
  }, true);
}

const serwer = await uruchomSerwer({ www });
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
  // Worst case for the list: every record may show.
  await page.uncheck('#tylkoMoje');
  await page.check('#pokazEventy');
  await page.waitForFunction(() => !document.querySelector('#lista .zaslepka'));
  const calosc = await page.$$eval('#lista > .poz', (r) => r.length);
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
  // The whole list again after the last keystroke: how long until no placeholder is left.
  const t = await page.evaluate(async () => {
    const pole = document.getElementById('szukajka');
    const t0 = performance.now();
    pole.value = '';
    pole.dispatchEvent(new Event('input', { bubbles: true }));
    while (document.querySelector('#lista .zaslepka')) await new Promise((r) => setTimeout(r, 1));
    return performance.now() - t0;
  });
  console.log(`search keystroke -> end of next frame, ${calosc} rows with every record shown (${proby.length} keystrokes): ` +
    `p50 ${ms(kwantyl(proby, 0.5))}, p95 ${ms(kwantyl(proby, 0.95))}, max ${ms(Math.max(...proby))}`);
  console.log(`list of ${calosc} rows complete (every row built) after ${ms(t)}`);
  await kontekst.close();
} finally {
  await przegladarka.close();
  await serwer.close();
}
