// The settings record in local storage, and carrying the active profile onto the header.
// Storage may be missing, full or throwing (private modes, a locked-down webview, a
// broken data folder): every call to it is guarded, nothing is shown, and what is in
// memory is never lost because of it.

import { stan, ustawienia, teraz } from '../stan.js';
import { rysujListe } from '../views/lista.js';
import { KLUCZ, odczytajRekord, zbudujRekord } from './rekord.js';
import { lokalnyMagazyn as magazyn } from '../lokalny.js';

/** Replaces the start values by the stored record, keeping whatever of it is usable. */
export function wczytaj() {
  /** @type {string|null} */
  let tekst = null;
  try {
    const m = magazyn();
    tekst = m ? m.getItem(KLUCZ) : null;
  } catch {
    return;
  }
  const w = odczytajRekord(tekst, teraz());
  ustawienia.profile = w.profile;
  ustawienia.aktywnyProfil = w.aktywnyProfil;
  ustawienia.eventowe = w.eventowe;
  ustawienia.dzwiekAlarmu = w.dzwiekAlarmu;
  stan.alarmy = w.alarmy;
}

/** Writes the whole record; a refusing storage leaves the change in memory only. */
export function zapisz() {
  try {
    const tekst = zbudujRekord({
      profile: ustawienia.profile,
      aktywnyProfil: ustawienia.aktywnyProfil,
      eventowe: ustawienia.eventowe,
      dzwiekAlarmu: ustawienia.dzwiekAlarmu,
      alarmy: stan.alarmy,
    });
    magazyn()?.setItem(KLUCZ, tekst);
  } catch {
    // Full or refused: nothing to tell the user, the values stay in memory.
  }
}

/** @returns {import('../typy.js').Profil} the active profile, or the first when the index names none */
export function aktywny() {
  return ustawienia.profile[ustawienia.aktywnyProfil] ?? ustawienia.profile[0];
}

/** Active profile's levels into the header inputs, then the list, which reads them there. */
export function zastosujProfil() {
  const p = aktywny();
  const g = /** @type {HTMLInputElement|null} */ (document.getElementById('lvlGlowna'));
  const b = /** @type {HTMLInputElement|null} */ (document.getElementById('lvlBahama'));
  if (g) g.value = String(p.lvlG);
  if (b) b.value = String(p.lvlB);
  rysujListe();
}

/** One option per profile, value its index, text its name (as text, never markup). */
export function rysujWyborProfilu() {
  const wybor = /** @type {HTMLSelectElement|null} */ (document.getElementById('wyborProfilu'));
  if (!wybor) return;
  const opcje = ustawienia.profile.map((p, i) => {
    const o = document.createElement('option');
    o.value = String(i);
    o.textContent = p.nazwa;
    o.selected = i === ustawienia.aktywnyProfil;
    return o;
  });
  wybor.replaceChildren(...opcje);
}
