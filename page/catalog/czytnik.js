// Reading a catalog package in a worker, made from the worker's code that the build puts
// into the page's script as text (a Blob URL, so the page stays one self-contained
// document). Where no worker can be made, the package is read in the page itself, in
// portions with breaks between them.

import { czytajPaczke, czytajPorcjami, przerwaDomyslna, BladPaczki, LIMITY } from './paczka.js';

/**
 * The worker's code, put in by the build; absent in node and in a page built without it.
 * @returns {string}
 */
function kodWatku() {
  const k = /** @type {any} */ (globalThis).__KOD_WATKU_KATALOGU__;
  return typeof k === 'string' ? k : '';
}

/**
 * Far beyond what the largest package allowed takes, even on a slow machine (its work is
 * bounded by the limits of paczka.js: a few seconds of one core): a last resort only.
 */
const NAJDLUZEJ_MS = 120_000;

/**
 * Same as `czytajPaczke`, in a worker when one can be made.
 * @param {File} plik
 * @param {import('./paczka.js').OpcjeCzytania} [opcje]
 * @returns {Promise<import('./paczka.js').Paczka>}
 */
export function czytajWWatku(plik, opcje = {}) {
  const kod = kodWatku();
  if (!kod || typeof Worker === 'undefined' || plik.size > LIMITY.spakowany) return czytajPaczke(plik, opcje);
  let url = '';
  /** @type {Worker} */
  let watek;
  try {
    url = URL.createObjectURL(new Blob([kod], { type: 'text/javascript' }));
    watek = new Worker(url);
  } catch {
    if (url) URL.revokeObjectURL(url);
    return czytajPaczke(plik, opcje);
  }
  return new Promise((gotowe, odmowa) => {
    let ruszyl = false;
    const zegar = setTimeout(() => {
      koniec();
      odmowa(new BladPaczki(`Czytanie paczki trwało dłużej niż ${NAJDLUZEJ_MS / 60_000} minuty i zostało przerwane.`));
    }, NAJDLUZEJ_MS);
    function koniec() {
      clearTimeout(zegar);
      watek.terminate();
      URL.revokeObjectURL(url);
    }
    watek.onmessage = ({ data }) => {
      if (data.gotowy) { ruszyl = true; return; }
      if (data.postep) { opcje.postep?.(data.postep[0], data.postep[1], data.postep[2]); return; }
      koniec();
      if (!data.wynik) {
        odmowa(new BladPaczki(data.blad ?? 'Nie udało się przeczytać paczki (plik jest nietypowy albo zabrakło pamięci).'));
        return;
      }
      const w = data.wynik;
      // The records are parsed here once more, a portion at a time: the page keeps answering.
      czytajPorcjami(w.tekst, w.granice, przerwaDomyslna).then(
        (katalog) => gotowe({ ...w, katalog, ikony: new Map() }),
        () => odmowa(new BladPaczki('Nie udało się przeczytać paczki (zabrakło pamięci).')),
      );
    };
    watek.onerror = (e) => {
      e.preventDefault();
      koniec();
      // A worker that never started (the webview refuses workers from Blob URLs): the
      // page reads the package itself. One that started and then failed has met
      // something in the file: that is not tried again here.
      if (!ruszyl) czytajPaczke(plik, opcje).then(gotowe, odmowa);
      else odmowa(new BladPaczki('Nie udało się przeczytać paczki (plik jest nietypowy albo zabrakło pamięci).'));
    };
    watek.postMessage(plik);
  });
}
