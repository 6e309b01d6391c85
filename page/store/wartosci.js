// The values the settings record holds, as the page holds them while it runs: every
// region reads them from here, and every change goes through the store's zmien()
// (magazyn.js), which saves it and tells the page what changed.

import { wartosciDomyslne } from './rekord.js';

/** @typedef {import('./rekord.js').Wartosci} Wartosci */

/**
 * The page's values, written by the store alone (it takes in a stored record, another
 * tab's save, a restore, and hands them to an edit). The objects inside may be changed
 * by an edit given to zmien().
 * @type {Wartosci}
 */
export const wartosci = wartosciDomyslne();

/**
 * What the regions read: the same values, whose members only the store replaces.
 * @type {Readonly<Wartosci>}
 */
export const ustawienia = wartosci;
