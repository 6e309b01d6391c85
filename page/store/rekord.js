// The settings record as text: reading it back into clean values and writing it out.
// No DOM and no storage here, so the rules can be exercised in node with any text.
//
// Whatever the stored text holds, reading returns a complete, well-typed set of values:
// what is valid survives, everything else falls back to its start value. The record
// may have been edited by hand, cut short by a full disk or written by a later version,
// and none of that may keep the page from starting.
//
// What survives, member by member:
// - text that is not JSON, or JSON that is not an object: nothing, all start values;
// Every name (of a profile, a plant, an alarm, in the note) is mended by the rule for
// names (nazwy.js): a record written before the rule, or by hand, may hold a lone
// surrogate or a control character that no list row or schedule could carry.
//
// - profile: entries that are objects, in order; in each, a text name (else ''), finite
//   numbers for the levels (else 300 and 12), only the true/false entries of the
//   rune map, and the planner's modifiers (per category a list of modifier ids; the
//   texts of each list, none when it is missing, as in records from before the
//   planner); other members are dropped. The active index follows its profile past
//   skipped entries; an index that is missing, not a whole number, out of range or on a
//   skipped entry gives 0. With no usable entry, the flat record of old (a top-level
//   numeric lvlG other than 0) gives "Farma nr 1", else the start profile stays;
// - eventowe: the first three entries that are objects; a text name (else ''), finite
//   numbers for sek, pd and cena (else 0);
// - dzwiek: '' (no sound), one of the page's own sounds, or an own sound of the player's
//   (wlasny:<id>/<file name>); anything else, the first sound: the page plays nothing
//   from outside itself;
// - dzwonPoZamknieciu (whether the desktop program keeps the alarms ringing once its
//   window is closed): false only when stored as false; a record without it (today's,
//   or one written with the setting on) means on;
// - alarmy: entries whose koniec is a due time the desktop program takes (a number after
//   the epoch and up to the end of the year 9999; a fraction is rounded to whole ms) and
//   later than an hour ago; a text name (else ''), and powiadomiono only
//   when it is true. Those due longer ago that never fired were missed while the
//   program was closed: they join the note of missed alarms;
// - zalegle (the note of missed alarms, kept until the player dismisses it): entries
//   with a time a clock can show, a text name (else ''), each alarm once, the latest
//   MAKS_ZALEGLYCH of them (a note longer than that tells no more, and must not fill
//   the storage that every other change needs);
// - rew (how many times the record was written): a whole number, else 0. Only the
//   store uses it, to see that another tab wrote in between (magazyn.js);
// - wymiana (the write count of the save that put a whole set of values in place, a
//   loaded backup): a whole number, else 0. A tab whose base has another one knows that
//   its edits were made on values that are gone, and takes the stored ones whole.
//
// The note and the counter are written only by this version; an older page reads the
// record as before (it ignores members it does not know) and writes it without them.

import { czyCzasZegara } from '../formatowanie.js';
import { oczyscNazwe } from '../nazwy.js';

/** @typedef {import('../typy.js').Profil} Profil */
/** @typedef {import('../typy.js').RoslinaEventowa} RoslinaEventowa */
/** @typedef {import('../typy.js').Alarm} Alarm */
/** @typedef {import('../typy.js').Zalegly} Zalegly */

/** Local-storage key of the record. */
export const KLUCZ = 'ag2';

/** Where a damaged record is put aside before anything writes over it, and how much of it. */
export const KLUCZ_USZKODZONEGO = 'ag2-uszkodzony';
export const MAKS_USZKODZONEGO = 100_000;

/** Most event plants a user may keep. */
export const MAKS_EVENTOWYCH = 3;

/** The latest due time an alarm may have: the last ms of the year 9999, well within the desktop program's range. */
export const NAJPOZNIEJSZY_TERMIN = Date.UTC(9999, 11, 31, 23, 59, 59, 999);

/** Most entries the note of missed alarms keeps. */
export const MAKS_ZALEGLYCH = 200;

/** Alarms due longer ago than this are not brought back. */
export const ZYCIE_PO_TERMINIE = 3_600_000;

/**
 * @typedef {object} Wartosci
 * @property {Profil[]} profile never empty
 * @property {number} aktywnyProfil an index into `profile`
 * @property {RoslinaEventowa[]} eventowe at most three
 * @property {string} dzwiekAlarmu '' for no sound
 * @property {boolean} dzwonPoZamknieciu alarms keep ringing once the program's window is closed
 * @property {Alarm[]} alarmy
 * @property {Zalegly[]} zalegle alarms missed while the program was closed, not yet dismissed
 */

/** @param {unknown} x @returns {x is Record<string, unknown>} */
function toObiekt(x) {
  return typeof x === 'object' && x !== null && !Array.isArray(x);
}

/** @param {unknown} x @returns {x is number} */
function toLiczba(x) {
  return typeof x === 'number' && Number.isFinite(x);
}

/** @param {unknown} x @param {number} zapas */
function liczbaLub(x, zapas) {
  return toLiczba(x) ? x : zapas;
}

/** @param {unknown} x */
function nazwaLub(x) {
  return typeof x === 'string' ? oczyscNazwe(x) : '';
}

/**
 * The chosen sound as the page may play it: '' (none), a built-in one, or an own one.
 * @param {unknown} x
 */
function czytajDzwiek(x) {
  if (typeof x !== 'string') return DOMYSLNY_DZWIEK;
  if (x === '' || czyWbudowanyDzwiek(x)) return x;
  return /^wlasny:[A-Za-z0-9_-]+(\/|$)/.test(x) ? oczyscNazwe(x, 2000) : DOMYSLNY_DZWIEK;
}

/**
 * Only true/false entries count as runes; anything else under a key is dropped.
 * @param {unknown} x
 * @returns {Record<string, boolean>}
 */
function czytajRuny(x) {
  /** @type {Record<string, boolean>} */
  const runy = {};
  if (!toObiekt(x)) return runy;
  for (const [id, wartosc] of Object.entries(x)) {
    // A key named like the prototype link would not become an ordinary member.
    if (typeof wartosc === 'boolean' && id !== '__proto__') runy[id] = wartosc;
  }
  return runy;
}

/**
 * Planner modifiers: per category, the texts of its list, each once.
 * @param {unknown} x
 * @returns {Record<string, string[]>}
 */
function czytajPlaner(x) {
  /** @type {Record<string, string[]>} */
  const mody = {};
  if (!toObiekt(x)) return mody;
  for (const [t, lista] of Object.entries(x)) {
    if (!Array.isArray(lista) || t === '__proto__') continue;
    const ids = [...new Set(lista.filter((id) => typeof id === 'string'))];
    if (ids.length) mody[t] = ids;
  }
  return mody;
}

/** @param {Record<string, unknown>} p @returns {Profil} */
function czytajProfil(p) {
  const start = domyslnyProfil();
  /** @type {Profil} */
  const prof = {
    nazwa: nazwaLub(p.nazwa),
    lvlG: liczbaLub(p.lvlG, start.lvlG),
    lvlB: liczbaLub(p.lvlB, start.lvlB),
    runy: czytajRuny(p.runy),
  };
  const planer = czytajPlaner(p.planer);
  if (Object.keys(planer).length) prof.planer = planer;
  return prof;
}

/**
 * A profile as stored. The planner's modifiers only when some are ticked, so a record
 * of a player who never used the planner reads as before.
 * @param {Profil} p
 */
function zapisProfilu(p) {
  const planer = p.planer ? Object.fromEntries(Object.entries(p.planer).filter(([, l]) => l.length > 0)) : {};
  return Object.keys(planer).length
    ? { nazwa: p.nazwa, lvlG: p.lvlG, lvlB: p.lvlB, runy: p.runy, planer }
    : { nazwa: p.nazwa, lvlG: p.lvlG, lvlB: p.lvlB, runy: p.runy };
}

/**
 * The profile list and the active index. Entries that are not objects are skipped;
 * the active index follows its profile to the new position, and falls back to 0 when
 * it named no surviving profile. With no usable list, the older flat record (levels at
 * the top, from before profiles existed) gives the one profile.
 * @param {Record<string, unknown>} r
 * @returns {{profile: Profil[], aktywnyProfil: number}}
 */
function czytajProfile(r) {
  /** @type {Profil[]} */
  const profile = [];
  let aktywnyProfil = 0;
  if (Array.isArray(r.profile)) {
    const zapisany = r.aktywnyProfil;
    r.profile.forEach((p, i) => {
      if (!toObiekt(p)) return;
      if (i === zapisany) aktywnyProfil = profile.length;
      profile.push(czytajProfil(p));
    });
  }
  if (profile.length > 0) return { profile, aktywnyProfil };

  if (toLiczba(r.lvlG) && r.lvlG !== 0) {
    const lvlB = toLiczba(r.lvlB) && r.lvlB !== 0 ? r.lvlB : 12;
    return { profile: [{ nazwa: 'Farma nr 1', lvlG: r.lvlG, lvlB, runy: {} }], aktywnyProfil: 0 };
  }
  return { profile: [domyslnyProfil()], aktywnyProfil: 0 };
}

/** @param {unknown} x @returns {RoslinaEventowa[]} */
function czytajEventowe(x) {
  if (!Array.isArray(x)) return [];
  /** @type {RoslinaEventowa[]} */
  const eventowe = [];
  for (const e of x) {
    if (eventowe.length === MAKS_EVENTOWYCH) break;
    if (!toObiekt(e)) continue;
    eventowe.push({
      n: nazwaLub(e.n),
      sek: liczbaLub(e.sek, 0),
      pd: liczbaLub(e.pd, 0),
      cena: liczbaLub(e.cena, 0),
    });
  }
  return eventowe;
}

/**
 * An alarm needs a due time that a clock can show; without one it could never fire
 * or be drawn, so it is dropped.
 * @param {unknown} x
 * @returns {Alarm[]}
 */
function czytajAlarmy(x) {
  if (!Array.isArray(x)) return [];
  /** @type {Alarm[]} */
  const alarmy = [];
  for (const a of x) {
    if (!toObiekt(a) || typeof a.koniec !== 'number') continue;
    const koniec = Math.round(a.koniec);
    if (!(koniec > 0 && koniec <= NAJPOZNIEJSZY_TERMIN)) continue;
    /** @type {Alarm} */
    const alarm = { nazwa: nazwaLub(a.nazwa), koniec };
    if (a.powiadomiono === true) alarm.powiadomiono = true;
    alarmy.push(alarm);
  }
  return alarmy;
}

/**
 * The one identity an alarm has: its name and due time. The record of today's page
 * carries no other, and two alarms alike in both are alike in everything that matters.
 * @param {{nazwa: string, koniec: number}} a
 */
export function kluczAlarmu(a) {
  return `${a.koniec}\u0000${a.nazwa}`;
}

/**
 * @param {Zalegly[]} zalegle
 * @returns {Zalegly[]} new entries: each alarm once, earliest first, the latest
 *   MAKS_ZALEGLYCH only
 */
export function uporzadkujZalegle(zalegle) {
  const byly = new Set();
  /** @type {Zalegly[]} */
  const wynik = [];
  for (const z of zalegle) {
    // -0 would come back from the text as 0, another alarm by its key
    const wpis = { nazwa: z.nazwa, koniec: z.koniec + 0 };
    const k = kluczAlarmu(wpis);
    if (byly.has(k)) continue;
    byly.add(k);
    wynik.push(wpis);
  }
  wynik.sort((a, b) => a.koniec - b.koniec);
  return wynik.length > MAKS_ZALEGLYCH ? wynik.slice(-MAKS_ZALEGLYCH) : wynik;
}

/** @param {unknown} x @returns {Zalegly[]} */
function czytajZalegle(x) {
  if (!Array.isArray(x)) return [];
  return uporzadkujZalegle(x.filter((z) => toObiekt(z) && czyCzasZegara(z.koniec))
    .map((z) => ({ nazwa: nazwaLub(z.nazwa), koniec: /** @type {number} */ (z.koniec) })));
}

export const DOMYSLNY_DZWIEK = 'dzwieki/kogut.mp3';

/** The sounds the page carries, by the path the settings name them with. */
export const WBUDOWANE_DZWIEKI = Object.freeze(['dzwieki/kogut.mp3', 'dzwieki/krowa.mp3']);

/** @param {string} wybor @returns {boolean} */
export const czyWbudowanyDzwiek = (wybor) => WBUDOWANE_DZWIEKI.includes(wybor);

/** @returns {import('../typy.js').Profil} */
export function domyslnyProfil() {
  return { nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {} };
}

/** @returns {Wartosci} the values of a first start */
export function wartosciDomyslne() {
  return {
    profile: [domyslnyProfil()],
    aktywnyProfil: 0,
    eventowe: [],
    dzwiekAlarmu: DOMYSLNY_DZWIEK,
    dzwonPoZamknieciu: true,
    alarmy: [],
    zalegle: [],
  };
}

/** @param {string|null|undefined} tekst @returns {unknown} */
function parsuj(tekst) {
  try {
    return typeof tekst === 'string' && tekst !== '' ? JSON.parse(tekst) : null;
  } catch {
    return null;
  }
}

/**
 * Whether a stored text is damaged: there is text, but it is no record at all (not
 * JSON, or JSON that is not an object: cut short, overwritten). A record whose members
 * are wrong is not: reading keeps what is valid in it.
 * @param {string|null|undefined} tekst
 */
export function czyUszkodzony(tekst) {
  return typeof tekst === 'string' && tekst !== '' && !toObiekt(parsuj(tekst));
}

/** @param {unknown} x @returns {number} */
const licznik = (x) => (Number.isSafeInteger(x) && /** @type {number} */ (x) > 0 ? /** @type {number} */ (x) : 0);

/**
 * Reads a stored record as it stands, every alarm kept: what another tab wrote while
 * this one runs. Never throws.
 * @param {string|null|undefined} tekst the stored text, null when there is none
 * @returns {{w: Wartosci, rew: number, wymiana: number}} the values, the record's write
 *   counter and that of its last replacement as a whole
 */
export function odczytajCaly(tekst) {
  const r = parsuj(tekst);
  if (!toObiekt(r)) return { w: wartosciDomyslne(), rew: 0, wymiana: 0 };
  const { profile, aktywnyProfil } = czytajProfile(r);
  return {
    w: {
      profile,
      aktywnyProfil,
      eventowe: czytajEventowe(r.eventowe),
      // A member that is present counts even when it is '' (no sound).
      dzwiekAlarmu: 'dzwiek' in r ? czytajDzwiek(r.dzwiek) : DOMYSLNY_DZWIEK,
      dzwonPoZamknieciu: r.dzwonPoZamknieciu !== false,
      alarmy: czytajAlarmy(r.alarmy),
      zalegle: czytajZalegle(r.zalegle),
    },
    rew: licznik(r.rew),
    wymiana: licznik(r.wymiana),
  };
}

/**
 * The start-up rule for alarms: those due an hour ago or earlier leave the list; the
 * ones among them that never fired were missed while the program was closed, and go
 * into the note that tells the player so. Changes nothing it is given.
 * @param {Wartosci} w
 * @param {number} teraz
 * @returns {Wartosci}
 */
export function poStarcie(w, teraz) {
  const granica = teraz - ZYCIE_PO_TERMINIE;
  const zostaja = w.alarmy.filter((a) => a.koniec > granica);
  const przegapione = w.alarmy.filter((a) => !(a.koniec > granica) && !a.powiadomiono);
  return { ...w, alarmy: zostaja, zalegle: uporzadkujZalegle([...w.zalegle, ...przegapione]) };
}

/**
 * Reads a stored record at start-up. Never throws.
 * @param {string|null|undefined} tekst the stored text, null when there is none
 * @param {number} teraz current time, ms since the epoch (alarms older than an hour go)
 * @returns {Wartosci}
 */
export function odczytajRekord(tekst, teraz) {
  return poStarcie(odczytajCaly(tekst).w, teraz);
}

/**
 * The record text for the current values, members in their fixed order; the note only
 * while it lists something, the counters only when given.
 * @param {Wartosci} w
 * @param {number} [rew]
 * @param {number} [wymiana]
 * @returns {string}
 */
export function zbudujRekord(w, rew, wymiana) {
  /** @type {Record<string, unknown>} */
  const r = {
    profile: w.profile.map(zapisProfilu),
    aktywnyProfil: w.aktywnyProfil,
    eventowe: w.eventowe.map((e) => ({ n: e.n, sek: e.sek, pd: e.pd, cena: e.cena })),
    dzwiek: w.dzwiekAlarmu,
    alarmy: w.alarmy.map((a) =>
      a.powiadomiono ? { nazwa: a.nazwa, koniec: a.koniec, powiadomiono: true } : { nazwa: a.nazwa, koniec: a.koniec }),
  };
  if (w.zalegle?.length) r.zalegle = w.zalegle.map((z) => ({ nazwa: z.nazwa, koniec: z.koniec }));
  // Only the setting turned off is written: a record with it on reads as before.
  if (w.dzwonPoZamknieciu === false) r.dzwonPoZamknieciu = false;
  if (rew !== undefined) r.rew = rew;
  if (wymiana) r.wymiana = wymiana;
  return JSON.stringify(r);
}
