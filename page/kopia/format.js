// The backup of a player's data as one JSON file, and its strict reader. Pure: no DOM, no
// storage, so every rule runs in node with any bytes.
//
// The file (every member is described in docs/kopia-danych.md):
//   {"format": "agrolik-kopia", "wersja": 1, "zapisano": "<ISO time>",
//    "profile": [...], "aktywnyProfil": 0, "eventowe": [...], "dzwiek": "...",
//    "alarmy": [...], "dzwieki": [{"id", "nazwa", "typ", "dane": "<base64>"}]}
//
// Own sounds travel inside the same file, as base64: one file is what a player keeps,
// mails or carries on a stick, and a sound left behind in a second file would make
// the backup silently incomplete. The price is a third more bytes for the sounds, so
// the file's bound follows from the program's own bounds on sounds (ten of 5 MB) plus
// a little for the rest, which alone stays far below it.
//
// Unlike the settings record, which is read leniently so that the page always starts,
// a backup is read strictly: it replaces everything the player has, so a file that is
// not wholly right is refused with the reason in Polish, and nothing is changed.

import { GRANICE } from '../catalog/sprawdz.js';
import { liczebnik } from '../liczebniki.js';
import { cytuj, skroc } from '../cytat.js';
import { MAKS_ROZMIAR, MAKS_WLASNYCH, PREFIKS, idWlasnego } from '../alarms/wlasne.js';
import { MAKS_EVENTOWYCH, NAJPOZNIEJSZY_TERMIN, uporzadkujZalegle, czyWbudowanyDzwiek, DOMYSLNY_DZWIEK } from '../store/rekord.js';
import { wadaNazwy, MAKS_NAZWY } from '../nazwy.js';

/** @typedef {import('../store/rekord.js').Wartosci} Wartosci */
/** @typedef {import('../typy.js').Profil} Profil */
/** @typedef {import('../typy.js').Alarm} Alarm */

export const FORMAT = 'agrolik-kopia';
export const WERSJA = 1;

/** Length of the base64 text of `n` bytes. @param {number} n */
const dlugoscBase64 = (n) => 4 * Math.ceil(n / 3);

export const GRANICE_KOPII = Object.freeze({
  /** bytes of everything but the sounds: far more than any player's data */
  dane: 2 * 1024 * 1024,
  /**
   * bytes of the whole file, judged before it is decoded or parsed: ten sounds of 5 MB
   * are 66.7 MB as base64, and the rest is bounded by `dane`
   */
  plik: 70 * 1024 * 1024,
  profile: 100,
  alarmy: 1000,
  /** runes of one profile and modifiers of one planner list */
  runy: 500,
  kategoriePlanera: 20,
  /**
   * a name: of a profile, a plant, an alarm, a file. The dialog's fields take names of
   * any length, so the bound is set well above any a player types or the catalog gives
   * (its names are bounded at 200) and far below a name that would choke the page.
   */
  nazwa: MAKS_NAZWY,
  /** an id: of a rune, a modifier, a sound */
  id: GRANICE.id,
  typ: 100,
  liczba: GRANICE.liczba,
});

/** A backup the page refuses; the message is the player's, in Polish. */
export class BladKopii extends Error {}

/**
 * One own sound as the backup carries it.
 * @typedef {object} DzwiekKopii
 * @property {string} id
 * @property {string} nazwa the file's name as it was picked
 * @property {string} typ the media type, '' when unknown
 * @property {Uint8Array} bajty
 */

/**
 * What a backup holds, read and checked.
 * @typedef {object} Kopia
 * @property {string} zapisano when it was written, as the file says (ISO text, '' if absent)
 * @property {Profil[]} profile
 * @property {number} aktywnyProfil
 * @property {import('../typy.js').RoslinaEventowa[]} eventowe
 * @property {string} dzwiek the chosen alarm sound
 * @property {Alarm[]} alarmy
 * @property {DzwiekKopii[]} dzwieki
 */

// --- writing -----------------------------------------------------------------

/** @param {Uint8Array} bajty */
function doBase64(bajty) {
  const u = /** @type {any} */ (bajty);
  if (typeof u.toBase64 === 'function') return u.toBase64();
  let tekst = '';
  // btoa takes a "binary string"; built in slices so no argument list grows too long.
  for (let i = 0; i < bajty.length; i += 0x8000) tekst += String.fromCharCode(...bajty.subarray(i, i + 0x8000));
  return btoa(tekst);
}

/**
 * The backup's text for the player's values and own sounds.
 * @param {Wartosci} w
 * @param {DzwiekKopii[]} dzwieki
 * @param {number} teraz ms since the epoch
 * @returns {string}
 */
export function zbudujKopie(w, dzwieki, teraz) {
  return JSON.stringify({
    format: FORMAT,
    wersja: WERSJA,
    zapisano: new Date(teraz).toISOString(),
    profile: w.profile.map((p) => {
      const planer = p.planer ? Object.fromEntries(Object.entries(p.planer).filter(([, l]) => l.length > 0)) : {};
      return { nazwa: p.nazwa, lvlG: p.lvlG, lvlB: p.lvlB, runy: p.runy, ...(Object.keys(planer).length ? { planer } : {}) };
    }),
    aktywnyProfil: w.aktywnyProfil,
    eventowe: w.eventowe.map((e) => ({ n: e.n, sek: e.sek, pd: e.pd, cena: e.cena })),
    dzwiek: w.dzwiekAlarmu,
    alarmy: w.alarmy.map((a) => (a.powiadomiono
      ? { nazwa: a.nazwa, koniec: a.koniec, powiadomiono: true }
      : { nazwa: a.nazwa, koniec: a.koniec })),
    dzwieki: dzwieki.map((d) => ({ id: d.id, nazwa: d.nazwa, typ: d.typ, dane: doBase64(d.bajty) })),
  }, null, 1);
}

// --- reading -----------------------------------------------------------------

/** @param {number} b */
const mb = (b) => `${(Math.ceil(b / 104_857.6) / 10).toLocaleString('pl-PL', { maximumFractionDigits: 1 })} MB`;

/** Keys that JavaScript would take for the prototype link instead of a member. */
const ZDRADLIWE = new Set(['__proto__', 'constructor', 'prototype']);

/** @param {unknown} v @returns {v is Record<string, unknown>} */
const czyObiekt = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * A value from the file, quoted in a message (a refusal, the question before a load):
 * in JSON's quotes, cut short and neutralised (cytat.js), so it cannot reword the text
 * around it.
 * @param {unknown} v
 */
export function cytat(v) {
  if (typeof v !== 'string') {
    return Array.isArray(v) ? 'tablica' : v === null ? 'null' : typeof v === 'object' ? 'obiekt' : String(v);
  }
  return cytuj(JSON.stringify(skroc(v)), Infinity);
}

/** @param {string} gdzie @param {string} co */
const zle = (gdzie, co) => new BladKopii(`Kopia nie została wczytana: ${gdzie} — ${co}.`);

/**
 * Every text of the file, names and ids alike, keeps the rule for names (nazwy.js).
 * @param {unknown} v @param {string} gdzie @param {number} [najwyzej]
 * @returns {string}
 */
function tekst(v, gdzie, najwyzej = GRANICE_KOPII.nazwa) {
  if (typeof v !== 'string') throw zle(gdzie, `oczekiwano tekstu, jest ${cytat(v)}`);
  const wada = wadaNazwy(v, najwyzej);
  if (wada) throw zle(gdzie, wada);
  return v;
}

/**
 * @param {unknown} v @param {string} gdzie
 * @returns {number}
 */
function liczba(v, gdzie) {
  if (typeof v !== 'number' || !Number.isFinite(v)) throw zle(gdzie, `oczekiwano liczby, jest ${cytat(v)}`);
  if (Math.abs(v) > GRANICE_KOPII.liczba) {
    throw zle(gdzie, `liczba ${cytat(v)} jest poza zakresem ±${GRANICE_KOPII.liczba.toLocaleString('pl-PL')}`);
  }
  return v;
}

/**
 * @param {unknown} v @param {string} gdzie @param {number} najwyzej
 * @returns {unknown[]}
 */
function tablica(v, gdzie, najwyzej) {
  if (!Array.isArray(v)) throw zle(gdzie, `oczekiwano listy, jest ${cytat(v)}`);
  if (v.length > najwyzej) {
    throw zle(gdzie, `lista ma ${v.length.toLocaleString('pl-PL')} pozycji, a może mieć najwyżej ${najwyzej.toLocaleString('pl-PL')}`);
  }
  return v;
}

/**
 * @param {unknown} v @param {string} gdzie
 * @returns {Record<string, unknown>}
 */
function obiekt(v, gdzie) {
  if (!czyObiekt(v)) throw zle(gdzie, `oczekiwano obiektu, jest ${cytat(v)}`);
  return v;
}

/**
 * The members of a map from the file, prototype-polluting keys left out and every key
 * bounded.
 * @param {Record<string, unknown>} o @param {string} gdzie @param {number} najwyzej
 * @returns {[string, unknown][]}
 */
function wpisy(o, gdzie, najwyzej) {
  const w = Object.entries(o).filter(([k]) => !ZDRADLIWE.has(k));
  if (w.length > najwyzej) throw zle(gdzie, `ma ${w.length.toLocaleString('pl-PL')} wpisów, a może mieć najwyżej ${najwyzej}`);
  for (const [k] of w) tekst(k, `${gdzie}: klucz ${cytat(k)}`, GRANICE_KOPII.id);
  return w;
}

/** @param {unknown} v @param {string} gdzie @returns {Profil} */
function profil(v, gdzie) {
  const p = obiekt(v, gdzie);
  /** @type {Record<string, boolean>} */
  const runy = {};
  for (const [id, wl] of wpisy(obiekt(p.runy ?? {}, `${gdzie}.runy`), `${gdzie}.runy`, GRANICE_KOPII.runy)) {
    if (typeof wl !== 'boolean') throw zle(`${gdzie}.runy.${cytuj(id)}`, `oczekiwano true albo false, jest ${cytat(wl)}`);
    runy[id] = wl;
  }
  /** @type {Profil} */
  const wynik = { nazwa: tekst(p.nazwa, `${gdzie}.nazwa`), lvlG: liczba(p.lvlG, `${gdzie}.lvlG`), lvlB: liczba(p.lvlB, `${gdzie}.lvlB`), runy };
  if (p.planer !== undefined) {
    /** @type {Record<string, string[]>} */
    const planer = {};
    for (const [t, lista] of wpisy(obiekt(p.planer, `${gdzie}.planer`), `${gdzie}.planer`, GRANICE_KOPII.kategoriePlanera)) {
      const g = `${gdzie}.planer.${cytuj(t)}`;
      const ids = tablica(lista, g, GRANICE_KOPII.runy).map((id, i) => tekst(id, `${g}[${i}]`, GRANICE_KOPII.id));
      if (ids.length) planer[t] = [...new Set(ids)];
    }
    if (Object.keys(planer).length) wynik.planer = planer;
  }
  return wynik;
}

/** @param {unknown} v @param {string} gdzie @returns {Alarm} */
function alarm(v, gdzie) {
  const a = obiekt(v, gdzie);
  if (!czyTermin(a.koniec)) {
    throw zle(`${gdzie}.koniec`, `oczekiwano czasu w pełnych milisekundach od 1970 roku do końca roku 9999, jest ${cytat(a.koniec)}`);
  }
  /** @type {Alarm} */
  const wynik = { nazwa: tekst(a.nazwa, `${gdzie}.nazwa`), koniec: /** @type {number} */ (a.koniec) };
  if (a.powiadomiono !== undefined && typeof a.powiadomiono !== 'boolean') {
    throw zle(`${gdzie}.powiadomiono`, `oczekiwano true albo false, jest ${cytat(a.powiadomiono)}`);
  }
  if (a.powiadomiono === true) wynik.powiadomiono = true;
  return wynik;
}

/**
 * A due time the desktop program takes (a whole number of ms after the epoch) and the
 * page can show with its clock.
 * @param {unknown} ms
 */
const czyTermin = (ms) => Number.isSafeInteger(ms) && /** @type {number} */ (ms) > 0 && /** @type {number} */ (ms) <= NAJPOZNIEJSZY_TERMIN;

/** The 64 letters of base64, by their char code. */
const LITERY_BASE64 = new Uint8Array(128);
for (const z of 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/') LITERY_BASE64[z.charCodeAt(0)] = 1;

/**
 * Whether `b64` is base64 with padding, as the backup writes it: one pass over the text,
 * so its length costs time in proportion only (a pattern with a repeated group over
 * megabytes runs out of stack in one engine and gives up in another).
 * @param {string} b64
 */
export function czyBase64(b64) {
  const n = b64.length;
  if (n % 4 !== 0) return false;
  const dopelnienie = n > 0 && b64.charCodeAt(n - 1) === 61 ? (b64.charCodeAt(n - 2) === 61 ? 2 : 1) : 0;
  for (let i = 0; i < n - dopelnienie; i++) {
    const z = b64.charCodeAt(i);
    if (z >= 128 || LITERY_BASE64[z] === 0) return false;
  }
  return true;
}

/** @param {string} b64 checked by czyBase64 @returns {Uint8Array} */
function zBase64(b64) {
  const U = /** @type {any} */ (Uint8Array);
  if (typeof U.fromBase64 === 'function') return U.fromBase64(b64);
  const bin = atob(b64);
  const bajty = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bajty[i] = bin.charCodeAt(i);
  return bajty;
}

/** @param {unknown} v @param {string} gdzie @returns {DzwiekKopii} */
function dzwiek(v, gdzie) {
  const d = obiekt(v, gdzie);
  const id = tekst(d.id, `${gdzie}.id`, GRANICE_KOPII.id);
  if (!/^[A-Za-z0-9_-]+$/.test(id)) throw zle(`${gdzie}.id`, `dozwolone są tylko litery łacińskie, cyfry, „-” i „_”, jest ${cytat(id)}`);
  const nazwa = tekst(d.nazwa, `${gdzie}.nazwa`);
  const typ = tekst(d.typ ?? '', `${gdzie}.typ`, GRANICE_KOPII.typ);
  if (typ !== '' && !/^[a-z]+\/[a-z0-9.+-]+$/i.test(typ)) throw zle(`${gdzie}.typ`, `to nie jest typ pliku: ${cytat(typ)}`);
  const dane = d.dane;
  if (typeof dane !== 'string') throw zle(`${gdzie}.dane`, `oczekiwano tekstu, jest ${cytat(dane)}`);
  // Judged by the text's length alone, before it is scanned: three bytes in four letters.
  const ile = Math.floor((dane.length * 3) / 4) - (dane.endsWith('==') ? 2 : dane.endsWith('=') ? 1 : 0);
  if (ile > MAKS_ROZMIAR) throw zle(`${gdzie}.dane`, `dźwięk ma ${mb(ile)}, a może mieć najwyżej 5 MB`);
  if (!czyBase64(dane)) throw zle(`${gdzie}.dane`, 'dane dźwięku nie są poprawnym tekstem base64');
  const bajty = zBase64(dane);
  if (bajty.length === 0) throw zle(`${gdzie}.dane`, 'dźwięk jest pusty');
  if (bajty.length > MAKS_ROZMIAR) throw zle(`${gdzie}.dane`, `dźwięk ma ${mb(bajty.length)}, a może mieć najwyżej 5 MB`);
  return { id, nazwa, typ, bajty };
}

/**
 * Refuses a file by its size alone, before any of it is read.
 * @param {number} n bytes
 */
export function sprawdzRozmiar(n) {
  if (n === 0) throw new BladKopii('Kopia nie została wczytana: plik jest pusty.');
  if (n > GRANICE_KOPII.plik) {
    throw new BladKopii(`Kopia nie została wczytana: plik ma ${mb(n)}, a kopia danych może mieć najwyżej ${mb(GRANICE_KOPII.plik)}.`);
  }
}

/**
 * Reads and checks a backup file's bytes. Throws `BladKopii` with the player's message
 * when it is refused.
 * @param {Uint8Array} bajty
 * @returns {Kopia}
 */
export function czytajKopie(bajty) {
  sprawdzRozmiar(bajty.length);
  let tekstPliku;
  try {
    tekstPliku = new TextDecoder('utf-8', { fatal: true }).decode(bajty);
  } catch {
    throw new BladKopii('Kopia nie została wczytana: plik nie jest tekstem UTF-8, więc nie jest kopią danych Agrolika.');
  }
  let r;
  try {
    r = JSON.parse(tekstPliku);
  } catch {
    throw new BladKopii('Kopia nie została wczytana: plik nie jest poprawnym plikiem JSON, więc nie jest kopią danych Agrolika.');
  }
  if (!czyObiekt(r) || r.format !== FORMAT) {
    throw new BladKopii('Kopia nie została wczytana: to nie jest kopia danych Agrolika (brak oznaczenia "format": "agrolik-kopia").');
  }
  if (r.wersja !== WERSJA) {
    throw new BladKopii(typeof r.wersja === 'number' && Number.isInteger(r.wersja) && r.wersja > WERSJA
      ? `Kopia nie została wczytana: ma wersję ${r.wersja}, a ten program zna tylko wersję ${WERSJA}. Zaktualizuj Agrolika, aby ją wczytać.`
      : `Kopia nie została wczytana: nieznana wersja kopii (${cytat(r.wersja)}); ten program zna wersję ${WERSJA}.`);
  }
  const zapisano = r.zapisano === undefined ? '' : tekst(r.zapisano, 'zapisano', 40);
  const profile = tablica(r.profile, 'profile', GRANICE_KOPII.profile).map((p, i) => profil(p, `profile[${i}]`));
  if (profile.length === 0) throw zle('profile', 'kopia musi mieć co najmniej jeden profil');
  const aktywny = r.aktywnyProfil ?? 0;
  if (!Number.isInteger(aktywny) || /** @type {number} */ (aktywny) < 0 || /** @type {number} */ (aktywny) >= profile.length) {
    throw zle('aktywnyProfil', `oczekiwano numeru profilu od 0 do ${profile.length - 1}, jest ${cytat(aktywny)}`);
  }
  const eventowe = tablica(r.eventowe ?? [], 'eventowe', MAKS_EVENTOWYCH).map((v, i) => {
    const e = obiekt(v, `eventowe[${i}]`);
    return { n: tekst(e.n, `eventowe[${i}].n`), sek: liczba(e.sek, `eventowe[${i}].sek`), pd: liczba(e.pd, `eventowe[${i}].pd`), cena: liczba(e.cena, `eventowe[${i}].cena`) };
  });
  const wybrany = tekst(r.dzwiek ?? '', 'dzwiek', GRANICE_KOPII.nazwa + GRANICE_KOPII.id + PREFIKS.length + 1);
  const alarmy = tablica(r.alarmy ?? [], 'alarmy', GRANICE_KOPII.alarmy).map((a, i) => alarm(a, `alarmy[${i}]`));
  const dzwieki = tablica(r.dzwieki ?? [], 'dzwieki', MAKS_WLASNYCH).map((d, i) => dzwiek(d, `dzwieki[${i}]`));
  if (new Set(dzwieki.map((d) => d.id)).size !== dzwieki.length) throw zle('dzwieki', 'dwa dźwięki mają ten sam identyfikator');
  // The program plays only what it holds: a built-in sound, silence, or an own sound.
  // Anything else (an address, above all) would be fetched from outside. An own sound
  // the file does not carry (it was gone from this computer's storage when the backup
  // was written) leaves the built-in one chosen.
  let dzwiekWybrany = wybrany;
  const wlasny = idWlasnego(wybrany);
  if (wlasny !== null && /^[A-Za-z0-9_-]+$/.test(wlasny)) {
    if (!dzwieki.some((d) => d.id === wlasny)) dzwiekWybrany = DOMYSLNY_DZWIEK;
  } else if (wybrany !== '' && !czyWbudowanyDzwiek(wybrany)) {
    throw zle('dzwiek', `oczekiwano jednego z dźwięków programu, braku dźwięku albo własnego dźwięku, jest ${cytat(wybrany)}`);
  }
  // The sounds may fill the file; what else it holds is no more than any player's data.
  const reszta = bajty.length - dzwieki.reduce((s, d) => s + dlugoscBase64(d.bajty.length), 0);
  if (reszta > GRANICE_KOPII.dane) {
    throw new BladKopii(`Kopia nie została wczytana: dane poza dźwiękami mają ${mb(reszta)}, a mogą mieć najwyżej ${mb(GRANICE_KOPII.dane)}.`);
  }
  return { zapisano, profile, aktywnyProfil: /** @type {number} */ (aktywny), eventowe, dzwiek: dzwiekWybrany, alarmy, dzwieki };
}

/**
 * What a backup brings, as the question before replacing says it:
 * "3 profile, 2 rośliny eventowe, 4 alarmy, 1 własny dźwięk".
 * @param {{profile: unknown[], eventowe: unknown[], alarmy: unknown[], dzwieki: unknown[]}} k
 */
export function opiszKopie(k) {
  return [
    liczebnik(k.profile.length, 'profil', 'profile', 'profili'),
    liczebnik(k.eventowe.length, 'roślina eventowa', 'rośliny eventowe', 'roślin eventowych'),
    liczebnik(k.alarmy.length, 'alarm', 'alarmy', 'alarmów'),
    liczebnik(k.dzwieki.length, 'własny dźwięk', 'własne dźwięki', 'własnych dźwięków'),
  ].join(', ');
}

/**
 * The values a loaded backup gives the page at `teraz`: alarms whose time has passed
 * join the note of missed alarms (beside what the note holds already), the others run.
 * @param {Kopia} k
 * @param {number} teraz
 * @param {Wartosci['zalegle']} zalegle the note as it is now
 * @param {boolean} [dzwonPoZamknieciu] this computer's setting for alarms with the window
 *   closed, which a backup does not carry: it stays as it is
 * @returns {Wartosci}
 */
export function wartosciZKopii(k, teraz, zalegle, dzwonPoZamknieciu = true) {
  // One that rang before the backup was written was not missed.
  const minione = k.alarmy.filter((a) => a.koniec <= teraz && !a.powiadomiono).map((a) => ({ nazwa: a.nazwa, koniec: a.koniec }));
  return {
    profile: k.profile,
    aktywnyProfil: k.aktywnyProfil,
    eventowe: k.eventowe,
    dzwiekAlarmu: k.dzwiek,
    dzwonPoZamknieciu,
    alarmy: k.alarmy.filter((a) => a.koniec > teraz),
    zalegle: uporzadkujZalegle([...zalegle, ...minione]),
  };
}
