// What the item card says, as plain data: texts, warnings, tiles. Kept apart from the
// DOM so the wording and the figures can be checked without a browser; karta.js only
// turns these records into elements.

import { GRUPY, NAZWY_TERENU } from '../catalog/dane.js';
import { fmtCzas, fmtLiczba, fmtGodzina, czyCzasZegara, czyStempel, etykPD } from '../formatowanie.js';
import { czytajLiczbe } from '../liczby.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */

/**
 * @typedef {object} Wynik
 * @property {number} czasBazowy
 * @property {number} czas
 * @property {number} pd
 * @property {number} plon
 * @property {number} pdh
 */

/**
 * @typedef {object} Dochod
 * @property {number} przychod
 * @property {number} przychodStoisko
 * @property {number} zyskh
 * @property {boolean} superCeny
 * @property {number} przychodRuna
 */

/**
 * @typedef {object} Kafel
 * @property {string} etyk
 * @property {string} wart
 * @property {string} dop
 * @property {boolean} [termin] the ready-time tile, which the ticker refreshes
 * @property {boolean} [zysk] the income tile
 */

/**
 * Room number as the game prints it on Bahamarama: I, II, III, IV.
 * @param {number} pok
 */
export function numerPomieszczenia(pok) {
  return 'I'.repeat(pok).replace('IIII', 'IV');
}

/** @param {string} t */
export function etykietaGrupy(t) {
  const g = GRUPY.find(([id]) => id === t);
  return g ? g[1] : t;
}

/**
 * How the item is unlocked; the first of temple, bananas, level that the record carries.
 * @param {Pozycja} p
 */
export function tekstOdblokowania(p) {
  if (p.swi) return 'Świątynia ' + p.swi;
  if (p.ban !== undefined && p.ban !== null) {
    return 'Pomieszczenie ' + numerPomieszczenia(p.pok ?? 0) + ' · ' + String(p.ban) + ' złotych bananów';
  }
  if (p.lvl) return 'dostępne od poziomu ' + String(p.lvl);
  return 'sposób odblokowania nieznany';
}

/**
 * The summary line under the title. Numbers stay ungrouped, as they are in the game.
 * @param {Pozycja} p
 */
export function metryczkaKarty(p) {
  return etykietaGrupy(p.t) + ' · ' + (NAZWY_TERENU[p.f] ?? p.f) + ' · ' + tekstOdblokowania(p) +
    (p.evt ? ' · uprawa eventowa' : '');
}

/**
 * @param {Pozycja} p
 * @returns {{tekst: string, bursztyn: boolean}[]}
 */
export function ostrzezeniaKarty(p) {
  const w = [];
  if (p.sprawdz === true) {
    w.push({ tekst: 'Czas produkcji przepisany z tabeli i nie przeszedł mojej kontroli — mógł zostać źle odczytany. Zweryfikuj w grze.', bursztyn: false });
  }
  if (p.odm === 'specjalna') {
    w.push({ tekst: 'Fabryka specjalna — nie kupisz jej, zdobywa się ją w evencie albo misji.', bursztyn: true });
  }
  if (p.lvlZ === 'agrolik') {
    w.push({ tekst: 'Poziom pochodzi ze starej bazy Agrolika (2021) i może być nieaktualny.', bursztyn: false });
  }
  if (p.lvlZ === 'brak') {
    w.push({ tekst: 'Nie wiem, ile złotych bananów odblokowuje tę pozycję — brakuje jej w tabelach, z których korzystam.', bursztyn: false });
  }
  return w;
}

/**
 * How much of the bar the modified time fills, in percent of the base time. Never so
 * thin that the green disappears, never past the end when modifiers lengthen the time.
 * @param {number} czas
 * @param {number} czasBazowy
 */
export function udzialPaska(czas, czasBazowy) {
  if (!(czasBazowy > 0)) return 100;
  return Math.min(100, Math.max(3, czas / czasBazowy * 100));
}

/**
 * The clock row under the bar: the time, and when it got shorter by more than half a
 * second, the struck-through base time and the time saved.
 * @param {Wynik} w
 * @returns {{czas: string, bazowy: string, oszczedzone: string} | {czas: string}}
 */
export function zegaryKarty(w) {
  const skrocone = w.czasBazowy - w.czas;
  if (skrocone > 0.5) {
    return { czas: fmtCzas(w.czas), bazowy: fmtCzas(w.czasBazowy), oszczedzone: '\u2212' + fmtCzas(skrocone) + ' szybciej' };
  }
  return { czas: fmtCzas(w.czas) };
}

/**
 * Money figures: whole units from 100 on, one decimal below that, so that wheat's
 * 3.6 stays 3,6 and a factory's 2200 does not read 2 200,0.
 * @param {number} x
 */
export function fmtKwota(x) {
  return fmtLiczba(x, Math.abs(x) >= 100 ? 0 : 1);
}

/**
 * The income tile: what the whole harvest is worth at the game's price (seed unit
 * included, so it is labelled income, not profit), with the market stall's figure and
 * its hourly rate in the note, and the Super Ceny figure when that rune is set.
 * @param {Dochod} d
 * @returns {Kafel}
 */
export function kafelZysku(d) {
  let dop = 'na stoisku ' + fmtKwota(d.przychodStoisko) + ' (' + fmtKwota(d.zyskh) + '/godz.)';
  if (d.superCeny) dop += ' · z Super Cenami ' + fmtKwota(d.przychodRuna);
  return { etyk: 'Przychód', wart: fmtKwota(d.przychod), dop, zysk: true };
}

/**
 * Value of the ready-time tile for a run started now.
 * @param {number} teraz epoch ms
 * @param {number} czas seconds
 */
export function terminZbioru(teraz, czas) {
  return fmtGodzina(teraz + czas * 1000);
}

/** How long the calendar event lasts, in ms. */
const DLUGOSC_WYDARZENIA = 300000;

/**
 * What the card cannot offer for a run started now, and why. A production time can be
 * so long (an event plant typed with a slip of the finger) that the harvest falls
 * beyond any clock; an alarm could then never be shown nor fire, and the calendar file
 * would hold no date. A calendar also stops at year 9999, well before the clock does.
 * @param {number} teraz epoch ms
 * @param {number} czas seconds
 * @returns {{alarm: boolean, kalendarz: boolean, powod: string|null}}
 */
export function blokadyTerminu(teraz, czas) {
  const start = teraz + czas * 1000;
  const alarm = !czyCzasZegara(start);
  const kalendarz = !czyStempel(start) || !czyStempel(start + DLUGOSC_WYDARZENIA);
  let powod = null;
  if (alarm) powod = 'Termin zbioru wypada poza zakresem zegara — nie da się ustawić na niego alarmu ani wpisu w kalendarzu.';
  else if (kalendarz) powod = 'Termin zbioru wypada po roku 9999, którego kalendarz nie zapisze — alarm ustawisz, wpisu w kalendarzu nie.';
  return { alarm, kalendarz, powod };
}

/**
 * The tiles of the card, in order; the ready-time tile, when there is one, is last.
 * @param {Pozycja} p the chosen item (texts and stored fields)
 * @param {Wynik} w its calculation under the current choices
 * @param {{pola: number, teraz: number, dochod?: Dochod|null}} o
 * @returns {Kafel[]}
 */
export function kafelkiKarty(p, w, o) {
  /** @type {Kafel[]} */
  const k = [];
  if (p.t === 'mlyn') {
    if (p.sekZ === 'brak') {
      k.push({ etyk: 'Czas produkcji', wart: 'brak danych', dop: 'nie ma w danych gry' });
      return k;
    }
    k.push({ etyk: 'Czas produkcji', wart: fmtCzas(w.czas), dop: 'jednej porcji paszy' });
    k.push({ etyk: 'Gotowe o', wart: terminZbioru(o.teraz, w.czas), dop: 'jeśli zaczniesz teraz', termin: true });
    return k;
  }
  k.push({
    etyk: p.f === 'bahama' ? 'Tropikalne PD' : 'Punkty doświadczenia',
    wart: fmtLiczba(w.pd, 2),
    dop: fmtLiczba(w.pdh, 1) + ' ' + etykPD(p) + '/godz.',
  });
  if (p.pole && p.t !== 'uprawy') {
    k.push({ etyk: 'Zajmuje pole', wart: p.pole, dop: 'rozmiar na farmie' });
  }
  k.push({
    etyk: 'Plon ze zbioru',
    wart: fmtLiczba(w.plon, 0) + ' szt.',
    dop: p.t === 'uprawy'
      ? fmtLiczba(w.plon - o.pola, 0) + ' zysku + ' + fmtLiczba(o.pola, 0) + ' na posiew'
      : '',
  });
  if (o.dochod) k.push(kafelZysku(o.dochod));
  k.push({ etyk: 'Termin zbioru', wart: terminZbioru(o.teraz, w.czas), dop: 'jeśli zasiejesz teraz', termin: true });
  return k;
}

/**
 * The count field's value as the state takes it: at least 1, and 1 for an empty field
 * or 0; fractions and values above the stepper's 999 are kept. A decimal comma counts
 * as much as a point. Text that is not a number gives null: the count stays as it was.
 * @param {string} wartosc
 * @returns {number|null}
 */
export function odczytajIlePol(wartosc) {
  const x = czytajLiczbe(wartosc);
  if (x === null || x === 0) return 1;
  if (Number.isNaN(x)) return null;
  return Math.max(1, x);
}
