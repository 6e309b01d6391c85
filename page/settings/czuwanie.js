// The settings dialog's switches "Po zamknięciu okna alarmy dzwonią dalej" and "Czuwaj
// nad alarmami od zalogowania". They matter only in the desktop program (whose window can
// be closed while it keeps watch), so a browser tab never shows them. The second is what
// the program says is on disk, not a member of the record: the program keeps it.

import { ustawienia } from '../store/wartosci.js';
import { zmien } from '../store/magazyn.js';
import { kanalProgramu, czuwanieOdZalogowania, ustawCzuwanieOdZalogowania } from '../alarms/do-programu.js';

/** The switch as the settings have it; shown only where a desktop program listens. */
export function rysujCzuwanie() {
  const rzad = document.getElementById('rzadCzuwania');
  const pole = /** @type {HTMLInputElement|null} */ (document.getElementById('dzwonPoZamknieciu'));
  if (!rzad || !pole) return;
  rzad.hidden = !kanalProgramu();
  pole.checked = ustawienia.dzwonPoZamknieciu;
  const odZalogowania = czuwanieOdZalogowania();
  const rzadLogowania = document.getElementById('rzadOdZalogowania');
  const poleLogowania = /** @type {HTMLInputElement|null} */ (document.getElementById('czuwajOdZalogowania'));
  if (!rzadLogowania || !poleLogowania) return;
  // Shown once the program has said what is on disk.
  rzadLogowania.hidden = odZalogowania === null;
  poleLogowania.checked = odZalogowania === true;
}

/** @param {HTMLInputElement} pole */
export function zmienCzuwanie(pole) {
  zmien(['czuwanie'], (w) => { w.dzwonPoZamknieciu = pole.checked; });
}

/** @param {HTMLInputElement} pole */
export function zmienOdZalogowania(pole) {
  ustawCzuwanieOdZalogowania(pole.checked);
}
