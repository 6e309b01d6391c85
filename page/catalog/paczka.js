// Exports: czytajPaczke(plik, opcje), BladPaczki, LIMITY — reading a catalog package the
// player brings: a bare catalog file (.json) or a zip holding katalog.json and
// ikony/<id>.png. Nothing here touches the page or the storage, so it runs in node too.
//
// A zip comes from anywhere, so it is read defensively: its central directory is listed
// first without inflating anything, the limits are checked on the declared sizes, and each
// entry is then inflated into a buffer of exactly its declared size (the inflater stops
// there), so an entry that lies about its size cannot make more than it declared. Names
// are only ever compared with the two allowed shapes; nothing is written to any path.

import { unzipSync } from 'fflate';
import { sprawdzKatalog, opiszProblemy, liczebnik } from './sprawdz.js';

export const LIMITY = {
  /** bytes of the file as picked */
  spakowany: 100 * 1024 * 1024,
  /** bytes of all entries together, as their headers declare them */
  rozpakowany: 300 * 1024 * 1024,
  wpisy: 10000,
};

/**
 * How much to inflate between two breaks, so the page keeps answering. Each portion
 * lists the archive again (the reader gives no offsets), so portions are not small:
 * a full game package is two of them.
 */
const PORCJA = 8 * 1024 * 1024;

const SYGNATURA_PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const WZOR_OBRAZKA = /^ikony\/([^/\\]+)\.png$/;

/** A package the page refuses; the message is for the player, in Polish. */
export class BladPaczki extends Error {}

/**
 * @typedef {object} Pominiete
 * @property {number} inne entries that are neither katalog.json nor ikony/*.png
 * @property {number} nieobrazki pictures that are not PNG files
 * @property {number} obceNazwy pictures whose name is no id of the catalog
 * @property {number} niebezpieczne entries whose path climbs out (..) or starts at a root
 */

/**
 * @typedef {object} Paczka
 * @property {string} nazwa the file's name
 * @property {string} tekst the catalog as JSON text, as read
 * @property {{meta: {klient: number, katalog: string, zrodlo: string}, pozycje: any[]}} katalog
 * @property {Map<string, Uint8Array>} ikony id → PNG bytes
 * @property {Pominiete} pominiete
 * @property {string[]} ostrzezenia values beyond today's game (the catalog is taken anyway)
 */

/**
 * @typedef {object} OpcjeCzytania
 * @property {(etap: string, zrobione?: number, wszystkie?: number) => void} [postep]
 * @property {() => Promise<void>} [przerwa] lets the page breathe between portions of work
 */

/** @param {number} b */
const mb = (b) => `${(b / 1024 / 1024).toLocaleString('pl-PL', { maximumFractionDigits: 1 })} MB`;

/** A break that browsers do not slow down in a hidden window, unlike a 0 ms timer. */
function przerwaDomyslna() {
  return new Promise((r) => {
    const k = new MessageChannel();
    k.port1.onmessage = () => { k.port1.close(); r(undefined); };
    k.port2.postMessage(0);
  });
}

/**
 * Reads, checks and unpacks a package. Throws `BladPaczki` with the player's message
 * when it is refused; returns everything the page needs otherwise.
 * @param {{name: string, size: number, arrayBuffer: () => Promise<ArrayBuffer>}} plik
 * @param {OpcjeCzytania} [opcje]
 * @returns {Promise<Paczka>}
 */
export async function czytajPaczke(plik, opcje = {}) {
  const postep = opcje.postep ?? (() => {});
  const przerwa = opcje.przerwa ?? przerwaDomyslna;
  if (plik.size > LIMITY.spakowany) {
    throw new BladPaczki(`Plik ma ${mb(plik.size)}, a paczka katalogu może mieć najwyżej ${mb(LIMITY.spakowany)}.`);
  }
  postep('czytanie');
  const bajty = new Uint8Array(await plik.arrayBuffer());
  await przerwa();
  const zip = bajty.length >= 4 && bajty[0] === 0x50 && bajty[1] === 0x4b && (bajty[2] === 3 || bajty[2] === 5);
  /** @type {Pominiete} */
  const pominiete = { inne: 0, nieobrazki: 0, obceNazwy: 0, niebezpieczne: 0 };
  if (!zip) {
    if (/\.zip$/i.test(plik.name)) throw new BladPaczki('Ten plik nie jest archiwum zip.');
    const { tekst, katalog, ostrzezenia } = await katalogZBajtow(bajty, 'Plik', postep, przerwa);
    return { nazwa: plik.name, tekst, katalog, ikony: new Map(), pominiete, ostrzezenia };
  }
  return czytajZip(plik.name, bajty, pominiete, postep, przerwa);
}

/**
 * @param {Uint8Array} bajty
 * @param {string} co "Plik" or the entry's name, for the messages
 * @param {NonNullable<OpcjeCzytania['postep']>} postep
 * @param {() => Promise<void>} przerwa
 */
async function katalogZBajtow(bajty, co, postep, przerwa) {
  let tekst;
  try {
    tekst = new TextDecoder('utf-8', { fatal: true }).decode(bajty);
  } catch {
    throw new BladPaczki(`${co} nie jest tekstem UTF-8, więc nie jest katalogiem.`);
  }
  if (tekst.charCodeAt(0) === 0xfeff) tekst = tekst.slice(1);
  let katalog;
  try {
    katalog = JSON.parse(tekst);
  } catch (e) {
    throw new BladPaczki(`${co} nie jest poprawnym plikiem JSON (${/** @type {Error} */ (e).message}).`);
  }
  postep('sprawdzanie');
  await przerwa();
  const { bledy, ostrzezenia } = sprawdzKatalog(katalog);
  if (bledy.length > 0) {
    throw new BladPaczki(`Katalog ma ${liczebnik(bledy.length, 'błąd', 'błędy', 'błędów')} i nie został wczytany:\n${opiszProblemy(bledy)}`);
  }
  return { tekst, katalog, ostrzezenia };
}

/**
 * A path that could point outside the place it is unpacked to, on any system.
 * @param {string} nazwa
 */
function czyNiebezpieczna(nazwa) {
  return /^[/\\]/.test(nazwa) || /^[A-Za-z]:/.test(nazwa) || nazwa.split(/[/\\]/).includes('..');
}

/**
 * @param {string} nazwa
 * @param {Uint8Array} bajty
 * @param {Pominiete} pominiete
 * @param {NonNullable<OpcjeCzytania['postep']>} postep
 * @param {() => Promise<void>} przerwa
 * @returns {Promise<Paczka>}
 */
async function czytajZip(nazwa, bajty, pominiete, postep, przerwa) {
  postep('spis');
  /** @type {{nazwa: string, rozmiar: number, metoda: number}[]} */
  const wpisy = [];
  let suma = 0;
  try {
    // The filter sees each entry of the central directory; refusing every one lists the
    // archive without inflating a byte.
    unzipSync(bajty, {
      filter: (f) => {
        if (wpisy.length >= LIMITY.wpisy) throw new BladPaczki(`Archiwum ma więcej niż ${LIMITY.wpisy.toLocaleString('pl-PL')} wpisów.`);
        suma += f.originalSize;
        if (suma > LIMITY.rozpakowany) {
          throw new BladPaczki(`Po rozpakowaniu archiwum miałoby ponad ${mb(LIMITY.rozpakowany)}; paczka katalogu może mieć najwyżej tyle.`);
        }
        wpisy.push({ nazwa: f.name, rozmiar: f.originalSize, metoda: f.compression });
        return false;
      },
    });
  } catch (e) {
    if (e instanceof BladPaczki) throw e;
    throw new BladPaczki(`Archiwum zip jest uszkodzone (${/** @type {Error} */ (e).message}).`);
  }
  await przerwa();

  let nrKatalogu = -1;
  /** @type {{nr: number, id: string, rozmiar: number}[]} */
  const obrazki = [];
  wpisy.forEach((w, nr) => {
    if (czyNiebezpieczna(w.nazwa)) { pominiete.niebezpieczne++; return; }
    if (w.nazwa.endsWith('/')) return;
    if (w.nazwa === 'katalog.json') {
      if (nrKatalogu >= 0) throw new BladPaczki('Archiwum zawiera plik katalog.json więcej niż raz.');
      nrKatalogu = nr;
      return;
    }
    const m = WZOR_OBRAZKA.exec(w.nazwa);
    if (m) obrazki.push({ nr, id: m[1], rozmiar: w.rozmiar });
    else pominiete.inne++;
  });
  if (nrKatalogu < 0) throw new BladPaczki('W archiwum nie ma pliku katalog.json (musi leżeć na samym wierzchu archiwum, obok folderu ikony).');
  if (wpisy[nrKatalogu].metoda !== 0 && wpisy[nrKatalogu].metoda !== 8) {
    throw new BladPaczki(`Plik katalog.json jest spakowany metodą, której program nie zna (${wpisy[nrKatalogu].metoda}).`);
  }

  postep('katalog');
  let surowy;
  try {
    surowy = rozpakuj(bajty, new Set([nrKatalogu])).get(nrKatalogu) ?? new Uint8Array(0);
  } catch (e) {
    throw new BladPaczki(`Archiwum zip jest uszkodzone (${/** @type {Error} */ (e).message}).`);
  }
  const { tekst, katalog, ostrzezenia } = await katalogZBajtow(surowy, 'Plik katalog.json', postep, przerwa);

  const idy = new Set(katalog.pozycje.map((/** @type {any} */ p) => p.id).filter((/** @type {unknown} */ id) => typeof id === 'string'));
  const doRozpakowania = [];
  for (const o of obrazki) {
    if (!idy.has(o.id)) pominiete.obceNazwy++;
    else if (wpisy[o.nr].metoda !== 0 && wpisy[o.nr].metoda !== 8) pominiete.nieobrazki++;
    else doRozpakowania.push(o);
  }

  /** @type {Map<string, Uint8Array>} */
  const ikony = new Map();
  let zrobione = 0;
  postep('obrazki', 0, doRozpakowania.length);
  for (let i = 0; i < doRozpakowania.length;) {
    const porcja = new Map();
    let bajtow = 0;
    while (i < doRozpakowania.length && (porcja.size === 0 || bajtow + doRozpakowania[i].rozmiar <= PORCJA)) {
      porcja.set(doRozpakowania[i].nr, doRozpakowania[i].id);
      bajtow += doRozpakowania[i].rozmiar;
      i++;
    }
    let wynik;
    try {
      wynik = rozpakuj(bajty, new Set(porcja.keys()));
    } catch (e) {
      throw new BladPaczki(`Archiwum zip jest uszkodzone (${/** @type {Error} */ (e).message}).`);
    }
    for (const [nr, id] of porcja) {
      const png = wynik.get(nr);
      if (png && czyPng(png)) ikony.set(id, png);
      else pominiete.nieobrazki++;
    }
    zrobione += porcja.size;
    postep('obrazki', zrobione, doRozpakowania.length);
    await przerwa();
  }
  return { nazwa, tekst, katalog, ikony, pominiete, ostrzezenia };
}

/**
 * The chosen entries (by their place in the central directory), each inflated into a
 * buffer of its declared size.
 * @param {Uint8Array} bajty
 * @param {Set<number>} ktore
 * @returns {Map<number, Uint8Array>}
 */
function rozpakuj(bajty, ktore) {
  let nr = 0;
  /** @type {Map<string, number>} */
  const numery = new Map();
  const pliki = unzipSync(bajty, {
    filter: (f) => {
      const moj = ktore.has(nr);
      if (moj) numery.set(f.name, nr);
      nr++;
      return moj;
    },
  });
  const wynik = new Map();
  for (const [n, dane] of Object.entries(pliki)) {
    const k = numery.get(n);
    if (k !== undefined) wynik.set(k, dane);
  }
  return wynik;
}

/** @param {Uint8Array} b */
function czyPng(b) {
  if (b.length < 24) return false;
  for (let i = 0; i < 8; i++) if (b[i] !== SYGNATURA_PNG[i]) return false;
  // The first chunk of every PNG is its header, IHDR.
  return b[12] === 0x49 && b[13] === 0x48 && b[14] === 0x44 && b[15] === 0x52;
}
