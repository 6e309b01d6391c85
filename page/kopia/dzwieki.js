// The player's own alarm sounds as a whole, for the backup: read all of them with their
// bytes, and put a whole set in place of what is kept, in one transaction (so a failure
// leaves the old set as it was).

import { otworz, DZWIEKI } from '../catalog/odczyt.js';

/**
 * One own sound as it is kept.
 * @typedef {object} ZapisanyDzwiek
 * @property {string} id
 * @property {string} nazwa
 * @property {string} typ
 * @property {Blob} dane
 * @property {number} [dodano]
 */

/** @returns {Promise<ZapisanyDzwiek[]>} in the order they were added */
export async function wszystkieWlasne() {
  const db = await otworz();
  try {
    /** @type {any[]} */
    const rekordy = await db.getAll(DZWIEKI);
    return rekordy
      .filter((r) => r && typeof r.id === 'string' && typeof r.nazwa === 'string' && r.dane instanceof Blob)
      .sort((a, b) => (a.dodano ?? 0) - (b.dodano ?? 0))
      .map((r) => ({ id: r.id, nazwa: r.nazwa, typ: typeof r.typ === 'string' ? r.typ : r.dane.type, dane: r.dane, dodano: r.dodano }));
  } finally {
    db.close();
  }
}

/**
 * Puts `lista` in place of every kept sound.
 * @param {ZapisanyDzwiek[]} lista
 * @param {number} teraz stamps the ones that carry no time of adding
 */
export async function zastapWlasne(lista, teraz) {
  const db = await otworz();
  try {
    const tx = db.transaction(DZWIEKI, 'readwrite');
    tx.store.clear();
    lista.forEach((d, i) => {
      tx.store.put({ id: d.id, nazwa: d.nazwa, typ: d.typ, dodano: d.dodano ?? teraz + i, dane: d.dane });
    });
    await tx.done;
  } finally {
    db.close();
  }
}
