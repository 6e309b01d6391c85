// The calculator's constant tables.

/**
 * One per-run modifier. `czasSzybsze` replaces `czas` while the profile has the rune
 * `szybsze` (only the two fertilisers have one).
 * @typedef {object} Modyfikator
 * @property {string} id
 * @property {string} n
 * @property {number} [czas]
 * @property {number} [czasSzybsze]
 * @property {number} [pd]
 * @property {number} [zysk]
 * @property {number} [dodajPlon]
 * @property {ReadonlyArray<string>} [teren] areas where it counts; absent = all
 * @property {string} opis
 */

/**
 * One account rune. `dotyczy` names categories the rune acts on without a factor of
 * its own (it switches other factors or only the income figures).
 * @typedef {object} Runa
 * @property {string} id
 * @property {string} n
 * @property {string} opis
 * @property {Readonly<Record<string, number>>} [czas]
 * @property {Readonly<Record<string, number>>} [pd]
 * @property {ReadonlyArray<string>} [dotyczy]
 */

/**
 * Per category, in the order the factors multiply and the card lists the toggles.
 * @type {Readonly<Record<string, ReadonlyArray<Modyfikator>>>}
 */
export const MOD = {
  uprawy: [
    { id: 'woda', n: 'Woda', czas: 0.8, opis: '−20% czasu' },
    { id: 'nawoz', n: 'Nawóz', czas: 0.95, czasSzybsze: 0.9, opis: '−5% (−10% z runą Szybsze Dojrzewanie)' },
    { id: 'snawoz', n: 'Super Nawóz', czas: 0.5, czasSzybsze: 0.4, opis: '−50% (−60% z runą Szybsze Dojrzewanie)' },
    { id: 'supole', n: 'Super Pole', czas: 4, pd: 2, zysk: 3, opis: '×4 czas, ×2 PD, ×3 zysk' },
    { id: 'zosia', n: 'Super nawóz Zosi', pd: 1.5, dodajPlon: 3, opis: '+3 nasiona/pole, +50% PD' },
  ],
  drzewa: [
    { id: 'turbo', n: 'Turbo Nawóz', czas: 0.65, opis: '−35% czasu' },
    { id: 'polana', n: 'Leśna Polana', pd: 1.05, teren: ['glowna', 'mroczna'], opis: '+5% PD (nie na Bahamaramie)' },
    { id: 'zosia', n: 'Super nawóz Zosi', pd: 1.5, dodajPlon: 4, opis: '+4 owoce, +50% PD' },
  ],
  zagrody: [
    { id: 'woda', n: 'Woda', czas: 0.8, opis: '−20% czasu' },
    { id: 'spasza', n: 'Super Pasza', czas: 0.5, opis: '−50% czasu' },
    { id: 'polana', n: 'Leśna Polana', pd: 1.1, teren: ['glowna', 'mroczna'], opis: '+10% PD (nie na Bahamaramie)' },
  ],
  fabryki: [
    { id: 'woda', n: 'Woda', czas: 0.8, opis: '−20% czasu' },
    { id: 'spasza', n: 'Super Pasza', czas: 0.5, opis: '−50% czasu' },
    { id: 'polana', n: 'Leśna Polana', pd: 1.1, opis: '+10% PD' },
  ],
  // Feed production takes no modifier at all.
  mlyn: [],
};

/** In the order the factors apply, the dialog lists the toggles and the card names them. @type {ReadonlyArray<Runa>} */
export const RUNY = [
  { id: 'szybsze', n: 'Szybsze Dojrzewanie', opis: 'wzmacnia Nawóz i Super Nawóz (uprawy)', dotyczy: ['uprawy'] },
  { id: 'wprawa', n: 'Rolnicza Wprawa', opis: '+10% PD z upraw', pd: { uprawy: 1.1 } },
  { id: 'stajenny', n: 'Stajenny', opis: '−10% czasu zagród i fabryk', czas: { zagrody: 0.9, fabryki: 0.9 } },
  { id: 'ceny', n: 'Super Ceny', opis: 'wyższa cena maksymalna', dotyczy: ['uprawy', 'drzewa', 'zagrody', 'fabryki', 'mlyn'] },
  { id: 'turbomlyn', n: 'Turbo Młyn', opis: '−10% czasu w młynie', czas: { mlyn: 0.9 } },
  { id: 'pilny', n: 'Pilny gospodarz', opis: '−10% czasu fabryk', czas: { fabryki: 0.9 } },
];

/** @type {Readonly<Record<string, string>>} */
export const NAZWY_WARIANTU = { 0: 'zwykłe', 1: 'XL', 2: 'XXL' };

/**
 * Crop field sizes: small tiles (experience is stored for four) and whole yield per
 * field, one unit of which is seed. Any other size counts as 2x2.
 * @type {Readonly<Record<string, {kafle: number, plon: number}>>}
 */
export const POLA_UPRAWY = {
  '1x1': { kafle: 1, plon: 2 },
  '2x1': { kafle: 2, plon: 3 },
  '2x2': { kafle: 4, plon: 5 },
};

/** Price factor at the market stall. */
export const STOISKO = 1.5;
/** Price factor with the rune Super Ceny. */
export const RUNA_CENY = 1.75;
