// The player's own alarm sounds, kept in the page origin's IndexedDB beside an imported
// catalog.
//
// A sound is taken only when this webview can play it: the very bytes that will be
// stored are first opened by an audio element of the page, the same kind of player the
// alarm uses, so what one engine refuses (an AAC file where no decoder is installed, a
// text file named .mp3) never becomes a silent alarm.
//
// The stored choice of an own sound is `wlasny:<id>/<file name>`. The built-in sounds
// are paths relative to the page, and a relative path never begins with a scheme, so
// the two can never be taken for each other; the file name after the last slash lets a
// choice whose sound is gone be shown by its name, as any other missing file is.

import { otworz, DZWIEKI } from '../catalog/odczyt.js';
import { oczyscNazwe } from '../nazwy.js';

export const PREFIKS = 'wlasny:';
/** 5 MB: about five minutes of MP3, far more than an alarm needs. */
export const MAKS_ROZMIAR = 5 * 1024 * 1024;
export const MAKS_WLASNYCH = 10;
/** How long an engine may take to open a file before it counts as one it cannot play. */
const CZAS_SPRAWDZANIA = 10_000;

/**
 * One own sound as the dialog lists it.
 * @typedef {object} WlasnyDzwiek
 * @property {string} id
 * @property {string} nazwa the file's name as it was picked
 * @property {string} wartosc the stored choice that names it
 */

/** A refused sound; the message is the player's. */
export class BladDzwieku extends Error {}

/**
 * @param {string} id
 * @param {string} nazwa
 */
export function wartoscWlasnego(id, nazwa) {
  return `${PREFIKS}${id}/${nazwa}`;
}

/**
 * The id of the own sound a stored choice names, or null for any other choice.
 * @param {string} wartosc
 */
export function idWlasnego(wartosc) {
  if (!wartosc.startsWith(PREFIKS)) return null;
  const ukosnik = wartosc.indexOf('/', PREFIKS.length);
  const id = wartosc.slice(PREFIKS.length, ukosnik < 0 ? undefined : ukosnik);
  return id || null;
}

/**
 * The file name a choice shows when its file is missing: what follows the last slash.
 * @param {string} wartosc
 */
export function nazwaZWartosci(wartosc) {
  return wartosc.slice(wartosc.lastIndexOf('/') + 1) || wartosc;
}

/**
 * A size in megabytes as the player reads it: one decimal, decimal comma.
 * @param {number} bajty
 */
function megabajty(bajty) {
  return (Math.ceil(bajty / 104_857.6) / 10).toFixed(1).replace('.', ',');
}

/**
 * Why a file cannot be added before it is even read, or null.
 * @param {{name: string, size: number}} plik
 * @param {number} ile own sounds kept now
 */
export function powodOdmowy(plik, ile) {
  if (ile >= MAKS_WLASNYCH) {
    return `Nie dodano „${plik.name}”: można mieć najwyżej ${MAKS_WLASNYCH} własnych dźwięków. Usuń któryś z nich, aby dodać nowy.`;
  }
  if (plik.size > MAKS_ROZMIAR) {
    return `Nie dodano „${plik.name}”: plik ma ${megabajty(plik.size)} MB, a dźwięk może mieć najwyżej 5 MB.`;
  }
  if (plik.size === 0) return `Nie dodano „${plik.name}”: plik jest pusty.`;
  return null;
}

/** @param {string} nazwa */
export const komunikatNieodtwarzalny = (nazwa) =>
  `Nie dodano „${nazwa}”: to nie jest dźwięk, który ten system potrafi odtworzyć (sprawdź, czy to plik MP3, OGG albo WAV).`;

/** @param {unknown} e */
const tekstBledu = (e) => (e instanceof Error ? e.message || e.name : String(e));

/**
 * The own sounds, by file name (ties in the order they were added).
 * @returns {Promise<WlasnyDzwiek[]>}
 */
export async function czytajWlasne() {
  const db = await otworz();
  try {
    /** @type {any[]} */
    const rekordy = await db.getAll(DZWIEKI);
    return rekordy
      .filter((r) => r && typeof r.id === 'string' && typeof r.nazwa === 'string')
      .sort((a, b) => (a.nazwa < b.nazwa ? -1 : a.nazwa > b.nazwa ? 1 : (a.dodano ?? 0) - (b.dodano ?? 0)))
      .map((r) => ({ id: r.id, nazwa: r.nazwa, wartosc: wartoscWlasnego(r.id, r.nazwa) }));
  } finally {
    db.close();
  }
}

/**
 * The stored sound, or null when there is none by that id (removed, or the storage
 * cleared) or the storage cannot be read.
 * @param {string} id
 * @returns {Promise<Blob|null>}
 */
export async function blobWlasnego(id) {
  try {
    const db = await otworz();
    try {
      const r = await db.get(DZWIEKI, id);
      return r?.dane instanceof Blob ? r.dane : null;
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}

/**
 * Whether this webview's audio element can play the sound: it must reach the point
 * where playback could begin, before an error and within the time allowed. Nothing is
 * heard: the element is muted and never asked to play.
 * @param {Blob} dane
 * @param {number} [czas] ms
 * @returns {Promise<boolean>}
 */
export function sprawdzOdtwarzanie(dane, czas = CZAS_SPRAWDZANIA) {
  return new Promise((gotowe) => {
    /** @type {HTMLAudioElement} */
    let audio;
    let url = '';
    try {
      audio = new Audio();
      url = URL.createObjectURL(dane);
    } catch {
      gotowe(false);
      return;
    }
    const koniec = (/** @type {boolean} */ wynik) => {
      clearTimeout(budzik);
      for (const [zdarzenie, f] of sluchacze) audio.removeEventListener(zdarzenie, f);
      try {
        audio.removeAttribute('src');
        audio.load();
      } catch {
        // the element is dropped anyway
      }
      URL.revokeObjectURL(url);
      gotowe(wynik);
    };
    // A sound with no length (or an endless one) is nothing an alarm can play.
    const odtwarzalny = () => koniec(Number.isFinite(audio.duration) && audio.duration > 0);
    /** @type {[string, () => void][]} */
    const sluchacze = [['canplay', odtwarzalny], ['canplaythrough', odtwarzalny], ['error', () => koniec(false)]];
    for (const [zdarzenie, f] of sluchacze) audio.addEventListener(zdarzenie, f);
    const budzik = setTimeout(() => koniec(false), czas);
    audio.muted = true;
    audio.preload = 'auto';
    audio.src = url;
    try {
      audio.load();
    } catch {
      koniec(false);
    }
  });
}

/**
 * Adds a sound the player picked. The file is read once; those bytes are checked and
 * stored, in one transaction that also counts what is kept, so another window adding
 * at the same time cannot pass the limit. Throws `BladDzwieku` with the player's
 * message when it is refused; nothing is kept then.
 * @param {File} plik
 * @param {{sprawdz?: (dane: Blob) => Promise<boolean>, teraz?: () => number}} [opcje]
 * @returns {Promise<WlasnyDzwiek>}
 */
export async function dodajWlasny(plik, opcje = {}) {
  const sprawdz = opcje.sprawdz ?? sprawdzOdtwarzanie;
  const teraz = opcje.teraz ?? Date.now;
  const ile = (await czytajWlasne().catch(() => [])).length;
  const powod = powodOdmowy(plik, ile);
  if (powod) throw new BladDzwieku(powod);
  /** @type {ArrayBuffer} */
  let bajty;
  try {
    bajty = await plik.arrayBuffer();
  } catch (e) {
    throw new BladDzwieku(`Nie dodano „${plik.name}”: nie udało się odczytać pliku (${tekstBledu(e)}).`);
  }
  // The picker's idea of the type comes from the name; the engine reads the bytes anyway.
  const dane = new Blob([bajty], { type: plik.type });
  // The file may have grown on disk since the picker measured it.
  const poOdczycie = powodOdmowy({ name: plik.name, size: dane.size }, 0);
  if (poOdczycie) throw new BladDzwieku(poOdczycie);
  if (!(await sprawdz(dane))) throw new BladDzwieku(komunikatNieodtwarzalny(plik.name));
  const id = `${teraz().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
  // The file's name is shown and kept like any other name.
  const nazwa = oczyscNazwe(plik.name);
  let zaDuzo = false;
  try {
    const db = await otworz();
    try {
      const tx = db.transaction(DZWIEKI, 'readwrite');
      const ileTeraz = await tx.store.count();
      if (ileTeraz >= MAKS_WLASNYCH) {
        zaDuzo = true;
        tx.abort();
      } else {
        tx.store.add({ id, nazwa, typ: dane.type, dodano: teraz(), dane });
      }
      await tx.done.catch((e) => {
        if (!zaDuzo) throw e;
      });
    } finally {
      db.close();
    }
  } catch (e) {
    throw new BladDzwieku(`Nie dodano „${plik.name}”: nie udało się zapisać dźwięku w pamięci programu (${tekstBledu(e)}).`);
  }
  if (zaDuzo) throw new BladDzwieku(/** @type {string} */ (powodOdmowy(plik, MAKS_WLASNYCH)));
  return { id, nazwa, wartosc: wartoscWlasnego(id, nazwa) };
}

/**
 * Removes an own sound. Throws `BladDzwieku` when the storage refuses.
 * @param {string} id
 */
export async function usunWlasny(id) {
  try {
    const db = await otworz();
    try {
      await db.delete(DZWIEKI, id);
    } finally {
      db.close();
    }
  } catch (e) {
    throw new BladDzwieku(`Nie udało się usunąć dźwięku z pamięci programu (${tekstBledu(e)}).`);
  }
}
