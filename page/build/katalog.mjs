// Build-time reading and checking of the catalog.
//
// The rules themselves live in page/catalog/sprawdz.js, which the page also uses for a
// catalog the player imports. A bad catalog stops the build with the file, the record,
// the field and what is wrong; values beyond today's game are printed as warnings.

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { sprawdzKatalog } from '../catalog/sprawdz.js';

export { sprawdzKatalog, porownajPozycje } from '../catalog/sprawdz.js';

export const SCIEZKA_KATALOGU = resolve(import.meta.dirname, '../../assets/catalog/katalog.json');

/**
 * Reads and checks the catalog the page is built with; throws on the first sign of a
 * bad file, naming the file and every problem found (the first few of many).
 * @param {string} [sciezka] default: AGROLIK_KATALOG, else the shipped catalog
 * @returns {{meta: {klient: number, katalog: string, zrodlo: string}, pozycje: object[]}}
 */
export function wczytajKatalog(sciezka = process.env.AGROLIK_KATALOG || SCIEZKA_KATALOGU) {
  let tekst;
  try {
    tekst = readFileSync(sciezka, 'utf8');
  } catch (e) {
    throw new Error(`${sciezka}: nie można odczytać katalogu: ${/** @type {Error} */ (e).message}`);
  }
  let obj;
  try {
    obj = JSON.parse(tekst);
  } catch (e) {
    throw new Error(`${sciezka}: to nie jest poprawny JSON: ${/** @type {Error} */ (e).message}`);
  }
  const { bledy, ostrzezenia, ileBledow, ileOstrzezen } = sprawdzKatalog(obj);
  const POKAZ = 20;
  /** @param {string[]} lista @param {number} ile */
  const linie = (lista, ile) => {
    const l = lista.slice(0, POKAZ).map((b) => `${sciezka}: ${b}`);
    if (ile > l.length) l.push(`${sciezka}: … i ${ile - l.length} więcej`);
    return l.join('\n');
  };
  if (ileBledow > 0) throw new Error(linie(bledy, ileBledow));
  if (ileOstrzezen > 0) process.stderr.write(`ostrzeżenie: wartości ponad dzisiejszą grę (katalog przyjęty):\n${linie(ostrzezenia, ileOstrzezen)}\n`);
  return obj;
}
