// A backup file read and checked in a worker (see ../czytanie-w-watku.js); where no worker can be
// made, the file is read in the page itself, as before.

import { czytajKopie, sprawdzRozmiar, BladKopii } from './format.js';
import { czytajPlikWWatku } from '../czytanie-w-watku.js';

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
  // Judged before a byte is read or a worker made: a file too big is never taken in.
  sprawdzRozmiar(plik.size);
  return czytajPlikWWatku({
    kod: kodWatku(),
    plik,
    najdluzejMs: NAJDLUZEJ_MS,
    wStronie: () => wStronie(plik),
    zaDlugo: () => new BladKopii(`Kopia nie została wczytana: czytanie pliku trwało dłużej niż ${NAJDLUZEJ_MS / 60_000} minuty i zostało przerwane.`),
    nieudany: (blad) => new BladKopii(blad ?? NIE_ODCZYTANO),
  });
}
