// Numbers as a Polish player types them: a decimal comma or a decimal point, both
// meaning the same, and thousands grouped by a space when the player likes. Nothing
// here guesses: text that is not plainly one number is refused, never read as another
// number (a browser's number field reads "2,5" as 25 or as nothing).

// sign (the minus sign of our own figures too), whole part plain or grouped in threes,
// then an optional fraction after a comma or a point; or a fraction alone (",5")
const LICZBA = /^([+\-\u2212]?)(\d+|\d{1,3}(?:[ \u00a0\u202f]\d{3})+)?(?:[.,](\d*))?$/;

/**
 * @param {string} tekst what the field holds
 * @returns {number|null} the number; null for an empty field; NaN when the text is not
 *   a number (or one too large to hold)
 */
export function czytajLiczbe(tekst) {
  const t = String(tekst).trim();
  if (t === '') return null;
  const m = LICZBA.exec(t);
  if (!m) return NaN;
  const [, znak, calosc = '', ulamek] = m;
  if (calosc === '' && !ulamek) return NaN; // a sign or a separator alone
  const x = Number((znak === '' || znak === '+' ? '' : '-') + (calosc.replace(/\D/g, '') || '0') + '.' + (ulamek || '0'));
  return Number.isFinite(x) ? x : NaN;
}

/**
 * A number as a field shows it: a decimal comma, no grouping, never an exponent, so
 * that what the field shows reads back as the same number.
 * @param {number} x
 */
export function liczbaDoPola(x) {
  if (!Number.isFinite(x)) return '';
  const t = String(x);
  if (!/e/i.test(t)) return t.replace('.', ',');
  return x.toLocaleString('pl-PL', { useGrouping: false, maximumFractionDigits: 20 });
}
