// The calendar file as text: one five-minute event at the harvest time. Pure, so the
// exact bytes can be checked without a browser.
import { fmtLiczba, czyCzasZegara, PIERWSZY_STEMPEL, OSTATNI_STEMPEL } from '../formatowanie.js';

const CRLF = '\r\n';
/** Longest physical line allowed, in octets, not counting the CR LF. */
const DLUGOSC_LINII = 75;
const PIEC_MINUT = 300000;

/** @param {number} n */
function dwieCyfry(n) {
  return n < 10 ? '0' + n : String(n);
}

/**
 * UTC date-time "YYYYMMDDTHHMMSSZ"; the milliseconds are dropped, never rounded up,
 * so an event never starts later than computed. A time that no date can hold (beyond
 * the clock's range, or not a number) is written as the last or first four-digit stamp
 * rather than "NaN"; callers that care check `czyStempel` first.
 * @param {number} ms
 */
export function stempel(ms) {
  let t = ms;
  if (!czyCzasZegara(t)) t = t > 0 ? OSTATNI_STEMPEL : PIERWSZY_STEMPEL;
  const d = new Date(t);
  return (
    String(d.getUTCFullYear()) +
    dwieCyfry(d.getUTCMonth() + 1) +
    dwieCyfry(d.getUTCDate()) +
    'T' +
    dwieCyfry(d.getUTCHours()) +
    dwieCyfry(d.getUTCMinutes()) +
    dwieCyfry(d.getUTCSeconds()) +
    'Z'
  );
}

/**
 * A TEXT value as calendars read it back: a bare comma or semicolon would split the
 * value and a line break would end the property. Other control characters are not
 * allowed in a TEXT value at all, so they are left out.
 * @param {string} s
 */
export function escapujTekst(s) {
  return s
    .replace(/\\/g, '\\\\')
    .replace(/;/g, '\\;')
    .replace(/,/g, '\\,')
    .replace(/\r\n|\r|\n/g, '\\n')
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, '');
}

const koder = new TextEncoder();

/**
 * Folds one content line into physical lines of at most 75 octets: each continuation
 * starts with one space, which counts towards its 75. A break never falls inside a
 * UTF-8 sequence (nor between the halves of a surrogate pair), so every physical line
 * is valid UTF-8 on its own.
 * @param {string} linia
 */
export function zawinLinie(linia) {
  if (koder.encode(linia).length <= DLUGOSC_LINII) return linia;
  const kawalki = [];
  let biezacy = '';
  let oktety = 0;
  let limit = DLUGOSC_LINII;
  for (const znak of linia) {
    const n = koder.encode(znak).length;
    if (oktety + n > limit) {
      kawalki.push(biezacy);
      biezacy = '';
      oktety = 0;
      limit = DLUGOSC_LINII - 1;
    }
    biezacy += znak;
    oktety += n;
  }
  kawalki.push(biezacy);
  return kawalki.join(CRLF + ' ');
}

/**
 * @typedef {object} DaneWydarzenia
 * @property {number} teraz   export time, ms since the epoch
 * @property {number} czas    production time in seconds (never below 1)
 * @property {string} nazwa   the item's own name, without variant or field suffix
 * @property {number} pd      experience of the whole run
 * @property {number} pola    number of fields or pieces
 */

/**
 * The whole file: twelve content lines joined by CR LF, nothing after the last.
 * @param {DaneWydarzenia} d
 */
export function tekstIcs(d) {
  const start = d.teraz + d.czas * 1000;
  const linie = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'PRODID:-//Agrolik 2.0//PL',
    'BEGIN:VEVENT',
    'UID:' + String(d.teraz) + '@agrolik',
    'DTSTAMP:' + stempel(d.teraz),
    'DTSTART:' + stempel(start),
    'DTEND:' + stempel(start + PIEC_MINUT),
    'SUMMARY:' + escapujTekst('Farmerama — zbiór: ' + d.nazwa),
    'DESCRIPTION:' + escapujTekst(fmtLiczba(d.pd, 2) + ' PD, ' + String(d.pola) + ' szt.'),
    'END:VEVENT',
    'END:VCALENDAR',
  ];
  return linie.map(zawinLinie).join(CRLF);
}

/**
 * "zbior-<name>.ics" with every run of anything but ASCII letters and digits made one
 * hyphen, so the name is safe on every file system (Polish letters included in the runs).
 * @param {string} nazwa
 */
export function nazwaPlikuIcs(nazwa) {
  return 'zbior-' + nazwa.replace(/[^A-Za-z0-9]+/g, '-').toLowerCase() + '.ics';
}
