// How the page writes figures, times and dates (its only rounding of figures), and which
// times a clock or a calendar can show at all. None of these throws, whatever number it
// is given.

/** @typedef {import('./typy.js').Pozycja} Pozycja */

/** @param {number} n */
function dwieCyfry(n) {
  return n < 10 ? '0' + n : String(n);
}

/**
 * Seconds as "[D d ]HH:MM:SS". Anything that is not a finite number reads as 0, so a
 * broken figure never prints "NaN" on the card or an alarm.
 * @param {number} s
 * @returns {string}
 */
export function fmtCzas(s) {
  let c = Math.round(s);
  if (!Number.isFinite(c) || c < 0) c = 0;
  const dni = Math.floor(c / 86400);
  c -= dni * 86400;
  const godz = Math.floor(c / 3600);
  c -= godz * 3600;
  const min = Math.floor(c / 60);
  const sek = c - min * 60;
  return (dni > 0 ? dni + 'd ' : '') + dwieCyfry(godz) + ':' + dwieCyfry(min) + ':' + dwieCyfry(sek);
}

/** @type {Map<number, Intl.NumberFormat>} */
const formatyLiczb = new Map();

/**
 * A number the Polish way: decimal comma, groups of thousands by a no-break space only
 * from five integer digits on (pl-PL has minimumGroupingDigits 2), exactly `d` decimals.
 * A value that rounds to zero is written without a minus sign.
 * @param {number} x
 * @param {number} [d]
 * @returns {string}
 */
export function fmtLiczba(x, d = 1) {
  let f = formatyLiczb.get(d);
  if (!f) {
    f = new Intl.NumberFormat('pl-PL', {
      minimumFractionDigits: d,
      maximumFractionDigits: d,
      signDisplay: 'negative',
    });
    formatyLiczb.set(d, f);
  }
  return f.format(x);
}

/** The furthest a clock time can reach either side of the epoch, in ms (about 275,760 years). */
export const NAJDALSZY_CZAS = 8.64e15;

/** What a clock time that no calendar can show is written as. */
export const POZA_ZEGAREM = 'poza zakresem zegara';

/**
 * Whether `ms` is a time a clock can show: a number within the date range of the
 * language (a huge production time, or a stored record edited by hand, can put a due
 * time beyond it, and every date function then fails or prints "NaN").
 * @param {unknown} ms
 * @returns {ms is number}
 */
export function czyCzasZegara(ms) {
  return typeof ms === 'number' && Math.abs(ms) <= NAJDALSZY_CZAS;
}

/** The first and last instants whose stamp a calendar reads: the year has four digits. */
export const PIERWSZY_STEMPEL = Date.UTC(1000, 0, 1);
export const OSTATNI_STEMPEL = Date.UTC(9999, 11, 31, 23, 59, 59, 999);

/**
 * Whether `ms` can be written as a stamp that a calendar reads back (years 1000–9999).
 * @param {unknown} ms
 * @returns {ms is number}
 */
export function czyStempel(ms) {
  return typeof ms === 'number' && ms >= PIERWSZY_STEMPEL && ms <= OSTATNI_STEMPEL;
}

/**
 * The clock that decides when the machine's time zone is looked up again. Finding the
 * zone's name costs as much as building a formatter, so it is done at most once a
 * second; tests move this clock instead of waiting.
 */
export const zegarStrefy = {
  teraz: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
};

let strefa = '';
let strefaSprawdzona = -Infinity;

/** The machine's time zone (an IANA name), looked up again once a second at most. */
function biezacaStrefa() {
  const t = zegarStrefy.teraz();
  if (!(t >= strefaSprawdzona && t - strefaSprawdzona < 1000)) {
    try {
      strefa = new Intl.DateTimeFormat().resolvedOptions().timeZone || '';
    } catch {
      strefa = '';
    }
    strefaSprawdzona = t;
  }
  return strefa;
}

/** @type {{strefa: string, format: Intl.DateTimeFormat} | null} */
let formatGodziny = null;

/**
 * An epoch time as short weekday and 24-hour time, e.g. "czw., 14:05:09", in the
 * machine's time zone. Building the formatter costs about a millisecond, and the alarm
 * list formats every due time once a second, so it is kept for as long as the machine
 * stays in the same zone. The zone is told by its name, not by its UTC offset: two
 * zones can share an offset at one instant and differ at another (summer time), and
 * one zone has two offsets a year. A time beyond the clock's range gives a text saying
 * so rather than an error.
 * @param {number} ms
 * @returns {string}
 */
export function fmtGodzina(ms) {
  if (!czyCzasZegara(ms)) return POZA_ZEGAREM;
  const nazwa = biezacaStrefa();
  if (!formatGodziny || formatGodziny.strefa !== nazwa) {
    /** @type {Intl.DateTimeFormatOptions} */
    const opcje = {
      weekday: 'short',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
      hourCycle: 'h23',
    };
    if (nazwa) opcje.timeZone = nazwa;
    let format;
    try {
      format = new Intl.DateTimeFormat('pl-PL', opcje);
    } catch {
      delete opcje.timeZone;
      format = new Intl.DateTimeFormat('pl-PL', opcje);
    }
    formatGodziny = { strefa: nazwa, format };
  }
  return formatGodziny.format.format(ms);
}

/**
 * Unit of experience: Bahamarama counts tropical points.
 * @param {Pick<Pozycja, 'f'>} p
 * @returns {'TPD'|'PD'}
 */
export function etykPD(p) {
  return p.f === 'bahama' ? 'TPD' : 'PD';
}
