// The settings dialog's switch "Po zamknięciu okna alarmy dzwonią dalej". It matters only
// in the desktop program (whose window can be closed while it keeps watch), so a browser
// tab never shows it.

import { ustawienia } from '../store/wartosci.js';
import { zmien } from '../store/magazyn.js';
import { kanalProgramu } from '../alarms/do-programu.js';

/** The switch as the settings have it; shown only where a desktop program listens. */
export function rysujCzuwanie() {
  const rzad = document.getElementById('rzadCzuwania');
  const pole = /** @type {HTMLInputElement|null} */ (document.getElementById('dzwonPoZamknieciu'));
  if (!rzad || !pole) return;
  rzad.hidden = !kanalProgramu();
  pole.checked = ustawienia.dzwonPoZamknieciu;
}

/** @param {HTMLInputElement} pole */
export function zmienCzuwanie(pole) {
  zmien(['czuwanie'], (w) => { w.dzwonPoZamknieciu = pole.checked; });
}
