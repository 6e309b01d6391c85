// Reading a catalog package the player brings: a bare catalog file (.json) or a zip holding
// katalog.json and ikony/<id>.png. Nothing here touches the page or the storage, so it runs
// in node, in the page, and in the page's worker (watek.js), where the import normally
// runs.
//
// A package comes from anywhere, so every piece of work is bounded before it starts: the
// file's size, the archive's declared sizes (zip.js checks each entry against what it
// declared, inflating no further than one byte past it, and against its CRC-32), the
// catalog's text before it is decoded and parsed, and every text of the catalog before
// it is looked at (sprawdz.js). Names are only ever compared with the two allowed shapes;
// nothing is written to any path. Every refusal is said in Polish, whatever failed.

import { sprawdzKatalogPorcjami, opiszProblemy } from './sprawdz.js';
import { liczebnik } from '../liczebniki.js';
import { BladZip, spisArchiwum, rozpakujWpis, sumaPng } from './zip.js';
import { cytuj, zneutralizuj, skroc } from '../cytat.js';

export const LIMITY = {
  /** bytes of the file as picked */
  spakowany: 100 * 1024 * 1024,
  /**
   * bytes of all entries together, as their headers declare them: what reading a package
   * may hold in memory at most, besides the file (a full game package is some 13 MB)
   */
  rozpakowany: 100 * 1024 * 1024,
  wpisy: 10000,
  /** bytes of the catalog's text: some twenty times today's full game */
  katalog: 8 * 1024 * 1024,
  /** a picture's width and height in pixels: the list shows 34 px, the card 64 px */
  bokObrazka: 1024,
  /** characters of a file name kept to be shown */
  nazwaPliku: 200,
};

/** What the lying entries of one archive may make beyond their declared sizes, together. */
const ZAPAS = 64 * 1024 * 1024;

const WZOR_OBRAZKA = /^ikony\/([^/]+)\.png$/;

/** A package the page refuses; the message is for the player, in Polish. */
export class BladPaczki extends Error {}

/**
 * @typedef {object} Pominiete
 * @property {number} inne entries that are neither katalog.json nor ikony/*.png
 * @property {number} nieobrazki pictures that are not PNG files
 * @property {number} obceNazwy pictures whose name is no id of the catalog
 * @property {number} niebezpieczne entries whose path climbs out (..) or starts at a root
 * @property {number} powtorzone pictures of an id that has one already (the first whole one is kept)
 * @property {number} uszkodzone pictures that are damaged: a wrong checksum, cut short, packed unreadably
 * @property {number} zaDuze pictures wider or taller than LIMITY.bokObrazka, which a browser may never show
 */

/**
 * @typedef {object} Paczka
 * @property {string} nazwa the file's name, cut short and neutralised (cytat.js), as it is shown
 * @property {string} tekst the catalog as compact JSON text, written anew from what was read
 * @property {number[]} granice where the text may be cut into portions of records (tekstWPorcjach)
 * @property {{meta: {klient: number, katalog: string, zrodlo: string}, pozycje: any[]}} katalog
 * @property {Map<string, Uint8Array>} ikony id → PNG bytes; ids whose pictures are the same
 *   bytes share one array (see zlozIkony)
 * @property {number} ileIkon pictures taken (ikony.size, also where only the joined form came)
 * @property {ZlozoneIkony} [zlozone] the pictures already joined, when the worker did it
 * @property {Pominiete} pominiete
 * @property {string[]} ostrzezenia values beyond today's game (the catalog is taken anyway), the first ones
 * @property {number} ileOstrzezen all of them, counted
 */

/**
 * A package's pictures as they are stored: one Blob of the PNG files one after another
 * (each distinct picture once), and where each id's picture lies in it, as JSON text of
 * [id, start, length] triples.
 * @typedef {{obrazki: Blob, spis: string}} ZlozoneIkony
 */

/**
 * @typedef {object} OpcjeCzytania
 * @property {(etap: string, zrobione?: number, wszystkie?: number) => void} [postep]
 * @property {() => Promise<void>} [przerwa] lets the page breathe between portions of work
 */

/** @param {number} b */
const mb = (b) => `${(b / 1024 / 1024).toLocaleString('pl-PL', { maximumFractionDigits: 1 })} MB`;

/** A break that browsers do not slow down in a hidden window, unlike a 0 ms timer. */
export function przerwaDomyslna() {
  return new Promise((r) => {
    const k = new MessageChannel();
    k.port1.onmessage = () => { k.port1.close(); r(undefined); };
    k.port2.postMessage(0);
  });
}

/**
 * A break every 20 ms of work, so that the page keeps answering when this runs in it.
 * @param {() => Promise<void>} przerwa
 */
function takt(przerwa) {
  let ostatnia = Date.now();
  return async () => {
    if (Date.now() - ostatnia < 20) return;
    await przerwa();
    ostatnia = Date.now();
  };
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
  const przerwa = takt(opcje.przerwa ?? przerwaDomyslna);
  if (plik.size > LIMITY.spakowany) {
    throw new BladPaczki(`Plik ma ${mb(plik.size)}, a paczka katalogu może mieć najwyżej ${mb(LIMITY.spakowany)}.`);
  }
  postep('czytanie');
  let bajty;
  try {
    bajty = new Uint8Array(await plik.arrayBuffer());
  } catch {
    throw new BladPaczki('Nie udało się odczytać pliku (mógł zostać przeniesiony albo usunięty po wybraniu).');
  }
  if (bajty.length > LIMITY.spakowany) throw new BladPaczki(`Plik ma ${mb(bajty.length)}, a paczka katalogu może mieć najwyżej ${mb(LIMITY.spakowany)}.`);
  if (bajty.length === 0) throw new BladPaczki('Plik jest pusty.');
  await przerwa();
  const zip = bajty.length >= 4 && bajty[0] === 0x50 && bajty[1] === 0x4b && (bajty[2] === 3 || bajty[2] === 5);
  /** @type {Pominiete} */
  const pominiete = { inne: 0, nieobrazki: 0, obceNazwy: 0, niebezpieczne: 0, powtorzone: 0, uszkodzone: 0, zaDuze: 0 };
  // Shown in the dialog and kept with the catalog: the player's own file name, but no
  // line break or bidirectional control of it reaches the page's sentences.
  const nazwa = zneutralizuj(skroc(plik.name, LIMITY.nazwaPliku));
  if (!zip) {
    if (/\.zip$/i.test(plik.name)) throw new BladPaczki('Ten plik nie jest archiwum zip.');
    if (bajty.length > LIMITY.katalog) throw new BladPaczki(`Plik ma ${mb(bajty.length)}, a katalog może mieć najwyżej ${mb(LIMITY.katalog)}.`);
    const { tekst, granice, katalog, ostrzezenia, ileOstrzezen } = await katalogZBajtow(bajty, 'Plik', postep, przerwa);
    return { nazwa, tekst, granice, katalog, ikony: new Map(), ileIkon: 0, pominiete, ostrzezenia, ileOstrzezen };
  }
  return czytajZip(nazwa, bajty, pominiete, postep, przerwa);
}

/**
 * Where JSON.parse stopped, in Polish, from the engine's message when it says (V8 gives
 * the position, others may not); '' otherwise.
 * @param {unknown} e @param {string} tekst
 */
function miejsceBledu(e, tekst) {
  const m = /position (\d+)/.exec(e instanceof Error ? e.message : '');
  if (!m) return '';
  const poz = Math.min(Number(m[1]), tekst.length);
  let wiersz = 1, poczatek = 0;
  for (let i = tekst.indexOf('\n'); i >= 0 && i < poz; i = tekst.indexOf('\n', i + 1)) { wiersz++; poczatek = i + 1; }
  return ` (błąd w wierszu ${wiersz}, w znaku ${poz - poczatek + 1})`;
}

/**
 * @param {Uint8Array} bajty at most LIMITY.katalog of them
 * @param {string} co "Plik" or "Plik katalog.json", for the messages
 * @param {NonNullable<OpcjeCzytania['postep']>} postep
 * @param {() => Promise<void>} przerwa
 */
async function katalogZBajtow(bajty, co, postep, przerwa) {
  if (bajty.length === 0) throw new BladPaczki(`${co} jest pusty.`);
  // UTF-16 is valid UTF-8 as long as it holds only ASCII (with a zero byte after each
  // letter), and would then be refused as no JSON at all: told apart by its zero bytes.
  const utf16 = (bajty[0] === 0xff && bajty[1] === 0xfe) || (bajty[0] === 0xfe && bajty[1] === 0xff) || bajty.subarray(0, 4096).includes(0);
  if (utf16) throw new BladPaczki(`${co} jest zapisany w kodowaniu UTF-16 (albo zawiera bajty zerowe); katalog musi być tekstem UTF-8.`);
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
    throw new BladPaczki(`${co} nie jest poprawnym plikiem JSON${miejsceBledu(e, tekst)}: format JSON nie zna przecinka po ostatnim elemencie, komentarzy, wartości NaN ani Infinity, a teksty ujmuje w cudzysłowy "…".`);
  }
  postep('sprawdzanie');
  await przerwa();
  const { bledy, ostrzezenia, ileBledow, ileOstrzezen } = await sprawdzKatalogPorcjami(katalog, przerwa);
  if (ileBledow > 0) {
    throw new BladPaczki(`Katalog ma ${liczebnik(ileBledow, 'błąd', 'błędy', 'błędów')} i nie został wczytany:\n${opiszProblemy(bledy, 5, ileBledow)}`);
  }
  // Stored as written anew: whatever the file carried besides the catalog (white space,
  // escapes) is not kept, and what is kept has passed the rules.
  return { ...tekstWPorcjach(katalog), katalog, ostrzezenia, ileOstrzezen };
}

/** Characters of records in one portion: its parsing takes a few milliseconds. */
const PORCJA = 256 * 1024;
const PRZED_META = '{"meta":';
const PRZED_POZYCJAMI = ',"pozycje":[';

/**
 * The catalog's compact text, exactly JSON.stringify(katalog) (a checked catalog has
 * only meta and pozycje, in that order), and where it may be cut into portions of
 * whole records: offsets of the first record, of the commas between portions, and of
 * the end of the last record. A page that parses 8 MB at once stalls for a few hundred
 * milliseconds; parsed a portion at a time (czytajPorcjami), it keeps answering.
 * @param {{meta: unknown, pozycje: unknown[]}} katalog
 * @returns {{tekst: string, granice: number[]}}
 */
export function tekstWPorcjach(katalog) {
  const czesci = [PRZED_META, JSON.stringify(katalog.meta), PRZED_POZYCJAMI];
  let dl = czesci.reduce((a, c) => a + c.length, 0);
  const granice = [dl];
  let wPorcji = 0;
  katalog.pozycje.forEach((p, i) => {
    const t = JSON.stringify(p);
    if (i > 0) {
      if (wPorcji >= PORCJA) {
        granice.push(dl);
        wPorcji = 0;
      }
      czesci.push(',');
      dl++;
    }
    czesci.push(t);
    dl += t.length;
    wPorcji += t.length;
  });
  granice.push(dl);
  czesci.push(']}');
  return { tekst: czesci.join(''), granice };
}

/**
 * The catalog from its text and portions (tekstWPorcjach), one portion between two
 * breaks; with no usable portions, or when they do not fit the text, the whole text at once.
 * @param {string} tekst
 * @param {unknown} granice
 * @param {() => Promise<void>} przerwa
 * @returns {Promise<any>}
 */
export async function czytajPorcjami(tekst, granice, przerwa) {
  const g = /** @type {number[]} */ (granice);
  const zdatne = Array.isArray(g) && g.length >= 2 && g.every((x, i) => Number.isSafeInteger(x) && (i === 0 || x > g[i - 1]))
    && g[g.length - 1] === tekst.length - 2 && tekst.startsWith(PRZED_META) && tekst.endsWith(']}')
    && tekst.slice(g[0] - PRZED_POZYCJAMI.length, g[0]) === PRZED_POZYCJAMI;
  if (!zdatne) return JSON.parse(tekst);
  const meta = JSON.parse(tekst.slice(PRZED_META.length, g[0] - PRZED_POZYCJAMI.length));
  /** @type {unknown[]} */
  const pozycje = [];
  for (let i = 0; i + 1 < g.length; i++) {
    // Each portion after the first begins with the comma that parted it from the last.
    for (const p of JSON.parse(`[${tekst.slice(i === 0 ? g[0] : g[i] + 1, g[i + 1])}]`)) pozycje.push(p);
    if (i + 2 < g.length) await przerwa();
  }
  return { meta, pozycje };
}

/**
 * A path that could point outside the place it is unpacked to, on any system.
 * @param {string} nazwa
 */
function czyNiebezpieczna(nazwa) {
  return /^[/\\]/.test(nazwa) || /^[A-Za-z]:/.test(nazwa) || nazwa.split(/[/\\]/).includes('..');
}

/** @param {unknown} e @param {string} co */
function uszkodzony(e, co) {
  if (e instanceof BladZip) return new BladPaczki(`${co}: ${e.message}.`);
  return new BladPaczki(`${co}.`);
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
  let wpisy;
  try {
    wpisy = spisArchiwum(bajty, LIMITY.wpisy);
  } catch (e) {
    if (e instanceof BladZip && e.cause === 'wpisy') throw new BladPaczki(`Archiwum ma więcej niż ${LIMITY.wpisy.toLocaleString('pl-PL')} wpisów.`);
    throw uszkodzony(e, 'Archiwum zip jest uszkodzone');
  }
  await przerwa();

  /** @type {import('./zip.js').Wpis|null} */
  let wpisKatalogu = null;
  /** @type {{w: import('./zip.js').Wpis, id: string}[]} */
  const obrazki = [];
  for (const w of wpisy) {
    if (czyNiebezpieczna(w.nazwa)) { pominiete.niebezpieczne++; continue; }
    if (w.nazwa.endsWith('/')) continue;
    if (w.nazwa === 'katalog.json') {
      if (wpisKatalogu) throw new BladPaczki('Archiwum zawiera plik katalog.json więcej niż raz.');
      wpisKatalogu = w;
      continue;
    }
    const m = WZOR_OBRAZKA.exec(w.nazwa);
    if (m) obrazki.push({ w, id: m[1] });
    else pominiete.inne++;
  }
  if (!wpisKatalogu) throw new BladPaczki('W archiwum nie ma pliku katalog.json (musi leżeć na samym wierzchu archiwum, obok folderu ikony).');
  if (wpisKatalogu.rozmiar > LIMITY.katalog) {
    throw new BladPaczki(`Plik katalog.json ma po rozpakowaniu ${mb(wpisKatalogu.rozmiar)}, a katalog może mieć najwyżej ${mb(LIMITY.katalog)}.`);
  }
  // Everything an archive may hold once inflated, judged on what it declares before
  // anything is inflated; no entry is taken beyond what it declared (zip.js).
  const suma = wpisy.reduce((a, w) => a + w.rozmiar, 0);
  if (suma > LIMITY.rozpakowany) {
    throw new BladPaczki(`Po rozpakowaniu archiwum miałoby ${mb(suma)}, czyli ponad ${mb(LIMITY.rozpakowany)}, na które pozwala paczka katalogu.`);
  }

  postep('katalog');
  /** @type {import('./zip.js').Zapas} */
  const zapas = { bajty: ZAPAS };
  let surowy;
  try {
    surowy = await rozpakujWpis(bajty, wpisKatalogu, przerwa, zapas);
  } catch (e) {
    throw uszkodzony(e, 'Plik katalog.json w archiwum jest uszkodzony');
  }
  const { tekst, granice, katalog, ostrzezenia, ileOstrzezen } = await katalogZBajtow(surowy, 'Plik katalog.json', postep, przerwa);

  const idy = new Set(katalog.pozycje.map((/** @type {any} */ p) => p.id).filter((/** @type {unknown} */ id) => typeof id === 'string'));
  /** @type {Map<string, Uint8Array>} */
  const ikony = new Map();
  // The same picture under several ids (the game gives a mill feed its pen's) is kept once.
  /** crc-32 and length → the pictures taken with them @type {Map<string, Uint8Array[]>} */
  const takie = new Map();
  postep('obrazki', 0, obrazki.length);
  let zrobione = 0;
  for (const { w, id } of obrazki) {
    if (!idy.has(id)) pominiete.obceNazwy++;
    else if (ikony.has(id)) pominiete.powtorzone++;
    else {
      try {
        // The archive's CRC-32 is compared here, from the picture's own sums.
        const png = await rozpakujWpis(bajty, w, przerwa, zapas, true);
        if (!czyPng(png)) pominiete.nieobrazki++;
        else if (sumaPng(png) !== w.crc) pominiete.uszkodzone++;
        else if (!czyDaSiePokazac(png)) pominiete.zaDuze++;
        else {
          const klucz = `${w.crc}/${png.length}`;
          const znane = takie.get(klucz) ?? [];
          const taki = znane.find((z) => rowne(z, png));
          if (!taki) takie.set(klucz, [...znane, png]);
          ikony.set(id, taki ?? png);
        }
      } catch (e) {
        if (e instanceof BladZip && e.cause === 'zapas') throw uszkodzony(e, 'Archiwum zip jest uszkodzone');
        pominiete.uszkodzone++;
      }
    }
    zrobione++;
    if (zrobione % 64 === 0) postep('obrazki', zrobione, obrazki.length);
    await przerwa();
  }
  postep('obrazki', obrazki.length, obrazki.length);
  return { nazwa, tekst, granice, katalog, ikony, ileIkon: ikony.size, pominiete, ostrzezenia, ileOstrzezen };
}

/** @param {Uint8Array} a @param {Uint8Array} b */
function rowne(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Whether the picture's size, from its header, is one a browser draws: a PNG of
 * 65,535 × 65,535 passes every check of its bytes and is never shown.
 * @param {Uint8Array} png whole, checked by sumaPng
 */
function czyDaSiePokazac(png) {
  const v = new DataView(png.buffer, png.byteOffset, png.byteLength);
  return v.getUint32(16) <= LIMITY.bokObrazka && v.getUint32(20) <= LIMITY.bokObrazka;
}

/**
 * The pictures joined as they are stored (one Blob, each distinct picture once), made
 * where the package is read: in the worker this costs the page nothing, and the page
 * gets one Blob instead of ten thousand arrays.
 * @param {Map<string, Uint8Array>} ikony
 * @returns {ZlozoneIkony}
 */
export function zlozIkony(ikony) {
  /** @type {Map<Uint8Array, number>} */
  const miejsca = new Map();
  /** @type {Uint8Array[]} */
  const czesci = [];
  /** @type {[string, number, number][]} */
  const spis = [];
  let od = 0;
  for (const [id, png] of ikony) {
    let m = miejsca.get(png);
    if (m === undefined) {
      m = od;
      miejsca.set(png, m);
      czesci.push(png);
      od += png.length;
    }
    spis.push([id, m, png.length]);
  }
  return { obrazki: new Blob(/** @type {BlobPart[]} */ (czesci), { type: 'application/octet-stream' }), spis: JSON.stringify(spis) };
}

/** @param {Uint8Array} b a PNG by its signature and its first chunk's name, whole or not */
function czyPng(b) {
  const SYGNATURA = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (b.length < 16) return false;
  for (let i = 0; i < 8; i++) if (b[i] !== SYGNATURA[i]) return false;
  return b[12] === 0x49 && b[13] === 0x48 && b[14] === 0x44 && b[15] === 0x52;
}

/**
 * What the player reads after a package was taken: what came in, what was left out and
 * why, and the first values beyond today's game.
 * @param {Paczka} paczka
 */
export function opiszWczytanie(paczka) {
  const linie = [`Wczytano „${cytuj(paczka.nazwa, LIMITY.nazwaPliku)}”: ${liczebnik(paczka.katalog.pozycje.length, 'pozycja', 'pozycje', 'pozycji')}, `
    + `${liczebnik(paczka.ileIkon, 'obrazek', 'obrazki', 'obrazków')}.`];
  const p = paczka.pominiete;
  const czesci = [];
  if (p.inne) czesci.push(`${liczebnik(p.inne, 'inny plik', 'inne pliki', 'innych plików')} w archiwum`);
  if (p.nieobrazki) {
    czesci.push(p.nieobrazki === 1 ? '1 obrazek, który nie jest plikiem PNG'
      : `${liczebnik(p.nieobrazki, 'obrazek', 'obrazki', 'obrazków')}, które nie są plikami PNG`);
  }
  if (p.uszkodzone) czesci.push(liczebnik(p.uszkodzone, 'uszkodzony obrazek', 'uszkodzone obrazki', 'uszkodzonych obrazków'));
  if (p.powtorzone) czesci.push(liczebnik(p.powtorzone, 'powtórzony obrazek', 'powtórzone obrazki', 'powtórzonych obrazków'));
  if (p.obceNazwy) czesci.push(`${liczebnik(p.obceNazwy, 'obrazek', 'obrazki', 'obrazków')} o nazwie spoza katalogu`);
  if (p.niebezpieczne) czesci.push(`${liczebnik(p.niebezpieczne, 'wpis', 'wpisy', 'wpisów')} ze ścieżką wychodzącą poza archiwum`);
  if (czesci.length) linie.push(`Pominięto: ${czesci.join('; ')}.`);
  if (p.zaDuze) linie.push(`${liczebnik(p.zaDuze, 'obrazek za duży, pominięty', 'obrazki za duże, pominięte', 'obrazków za dużych, pominięte')} (większe niż ${LIMITY.bokObrazka} × ${LIMITY.bokObrazka} pikseli).`);
  if (paczka.ileOstrzezen) {
    linie.push(`${liczebnik(paczka.ileOstrzezen, 'wartość wykracza', 'wartości wykraczają', 'wartości wykracza')} poza dzisiejszą grę (katalog przyjęto):\n`
      + `${opiszProblemy(paczka.ostrzezenia, 3, paczka.ileOstrzezen)}`);
  }
  return linie.join('\n');
}
