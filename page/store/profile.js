// Profile list operations that need no page, so their rules can be checked in node.

/** @typedef {import('../typy.js').Profil} Profil */

/**
 * Removes the profile at `i` and says which profile is active afterwards. The active
 * profile stays the same one when another profile goes: one standing before it moves
 * its index down by one. When the active profile itself goes, the one after it takes
 * over, or the new last one when it was last. The list never becomes empty.
 * @param {Profil[]} profile
 * @param {number} aktywnyProfil
 * @param {number} i
 * @returns {{profile: Profil[], aktywnyProfil: number}}
 */
export function usunProfil(profile, aktywnyProfil, i) {
  if (profile.length <= 1 || !Number.isInteger(i) || i < 0 || i >= profile.length) {
    return { profile, aktywnyProfil };
  }
  const reszta = profile.filter((_, j) => j !== i);
  let aktywny = i < aktywnyProfil ? aktywnyProfil - 1 : aktywnyProfil;
  if (aktywny > reszta.length - 1) aktywny = reszta.length - 1;
  if (aktywny < 0) aktywny = 0;
  return { profile: reszta, aktywnyProfil: aktywny };
}
