// Exports: fmtCzas(s), fmtLiczba(x, d), fmtGodzina(ms), etykPD(p) — the page's only rounding of figures.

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

/** @type {{przesuniecie: number, format: Intl.DateTimeFormat} | null} */
let formatGodziny = null;

/**
 * An epoch time as short weekday and 24-hour time, e.g. "czw., 14:05:09", in the
 * machine's time zone. Building the formatter costs about a millisecond, and the alarm
 * list formats every due time once a second, so it is kept; it is made anew when the
 * machine's UTC offset changes, so a change of the system zone still shows at once.
 * @param {number} ms
 * @returns {string}
 */
export function fmtGodzina(ms) {
  const przesuniecie = new Date(ms).getTimezoneOffset();
  if (!formatGodziny || formatGodziny.przesuniecie !== przesuniecie) {
    formatGodziny = {
      przesuniecie,
      format: new Intl.DateTimeFormat('pl-PL', {
        weekday: 'short',
        hour: '2-digit',
        minute: '2-digit',
        second: '2-digit',
        hourCycle: 'h23',
      }),
    };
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
