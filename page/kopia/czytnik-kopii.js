// A backup file read and checked in a worker made from
// the worker's code that the build puts into the page's script as text (a Blob URL, so
// the page stays one self-contained document). Where no worker can be made (a webview
// that refuses them), the file is read in the page itself, as before.

import { czytajKopie, sprawdzRozmiar, BladKopii } from './format.js';

/** @typedef {import('./format.js').Kopia} Kopia */

/** @returns {string} the worker's code; '' in node and in a page built without it */
function kodWatku() {
  const k = /** @type {any} */ (globalThis).__KOD_WATKU_KOPII__;
  return typeof k === 'string' ? k : '';
}

/** Far beyond what the largest backup takes on a slow machine: a last resort only. */
const NAJDLUZEJ_MS = 120_000;

const NIE_ODCZYTANO = 'Kopia nie została wczytana: nie udało się odczytać pliku (plik jest nietypowy albo zabrakło pamięci).';

/** @param {File} plik @returns {Promise<Kopia>} */
async function wStronie(plik) {
  sprawdzRozmiar(plik.size);
  return czytajKopie(new Uint8Array(await plik.arrayBuffer()));
}

/**
 * The backup in `plik`, read and checked; throws `BladKopii` with the player's message.
 * @param {File} plik
 * @returns {Promise<Kopia>}
 */
export function czytajKopieWWatku(plik) {
  const kod = kodWatku();
  // Judged before a byte is read or a worker made: a file too big is never taken in.
  sprawdzRozmiar(plik.size);
  if (!kod || typeof Worker === 'undefined') return wStronie(plik);
  let url = '';
  /** @type {Worker} */
  let watek;
  try {
    url = URL.createObjectURL(new Blob([kod], { type: 'text/javascript' }));
    watek = new Worker(url);
  } catch {
    if (url) URL.revokeObjectURL(url);
    return wStronie(plik);
  }
  return new Promise((gotowe, odmowa) => {
    let ruszyl = false;
    const zegar = setTimeout(() => {
      koniec();
      odmowa(new BladKopii(`Kopia nie została wczytana: czytanie pliku trwało dłużej niż ${NAJDLUZEJ_MS / 60_000} minuty i zostało przerwane.`));
    }, NAJDLUZEJ_MS);
    function koniec() {
      clearTimeout(zegar);
      watek.terminate();
      URL.revokeObjectURL(url);
    }
    watek.onmessage = ({ data }) => {
      if (data.gotowy) { ruszyl = true; return; }
      koniec();
      if (data.wynik) gotowe(data.wynik);
      else odmowa(new BladKopii(data.blad ?? NIE_ODCZYTANO));
    };
    watek.onerror = (e) => {
      e.preventDefault();
      koniec();
      // A worker that never started: the page reads the file itself. One that started
      // and then failed met something in the file (or ran out of memory): not retried.
      if (!ruszyl) wStronie(plik).then(gotowe, odmowa);
      else odmowa(new BladKopii(NIE_ODCZYTANO));
    };
    watek.postMessage(plik);
  });
}
