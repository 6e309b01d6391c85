// Reading a catalog package in a worker (see ../czytanie-w-watku.js); where no worker
// can be made, the package is read in the page itself, in portions with breaks between them.

import { czytajPaczke, czytajPorcjami, przerwaDomyslna, BladPaczki, LIMITY } from './paczka.js';
import { czytajPlikWWatku } from '../czytanie-w-watku.js';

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
  if (plik.size > LIMITY.spakowany) return czytajPaczke(plik, opcje);
  return czytajPlikWWatku({
    kod: kodWatku(),
    plik,
    najdluzejMs: NAJDLUZEJ_MS,
    wStronie: () => czytajPaczke(plik, opcje),
    zaDlugo: () => new BladPaczki(`Czytanie paczki trwało dłużej niż ${NAJDLUZEJ_MS / 60_000} minuty i zostało przerwane.`),
    nieudany: (blad) => new BladPaczki(blad ?? 'Nie udało się przeczytać paczki (plik jest nietypowy albo zabrakło pamięci).'),
    naPostep: (p) => opcje.postep?.(p[0], p[1], p[2]),
    // The records are parsed here once more, a portion at a time: the page keeps answering.
    poWyniku: (w) => czytajPorcjami(w.tekst, w.granice, przerwaDomyslna).then(
      (katalog) => ({ ...w, katalog, ikony: new Map() }),
      () => { throw new BladPaczki('Nie udało się przeczytać paczki (zabrakło pamięci).'); },
    ),
  });
}
