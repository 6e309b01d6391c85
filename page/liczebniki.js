// Polish plural forms, by the one rule of the language: 1 pozycja, 2–4 pozycje (22–24,
// 102–104… too, but not 12–14), 0 and 5 up pozycji. Intl knows the rule; the nouns are ours.

const REGULY = new Intl.PluralRules('pl');

/**
 * The form of a noun (or verb) that goes with the count `n`.
 * @param {number} n
 * @param {string} jeden the form for one: "pozycja"
 * @param {string} kilka the form for 2–4, 22–24…: "pozycje"
 * @param {string} wiele the form for 0, 5–21, 25…, and for fractions: "pozycji"
 */
export function forma(n, jeden, kilka, wiele) {
  const r = REGULY.select(n);
  return r === 'one' ? jeden : r === 'few' ? kilka : wiele;
}

/**
 * A count with its noun: "1 plik", "22 pliki", "2127 plików". Grouped the Polish way
 * from five digits on ("22 500 003 błędy").
 * @param {number} n
 * @param {string} jeden
 * @param {string} kilka
 * @param {string} wiele
 */
export function liczebnik(n, jeden, kilka, wiele) {
  return `${n.toLocaleString('pl-PL')} ${forma(n, jeden, kilka, wiele)}`;
}

/**
 * The noun on the catalog list's count line, which keeps its own long-standing wording:
 * "pozycje" only for 2 to 4, so 22 to 24 read "pozycji" there. Everywhere else (the
 * planner's line among them) the rule above holds.
 * @param {number} n
 */
export function formaPozycjiLicznika(n) {
  if (n === 1) return 'pozycja';
  if (n >= 2 && n <= 4) return 'pozycje';
  return 'pozycji';
}
