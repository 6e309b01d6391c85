// "Dodaj do kalendarza": the harvest of the selected item as a downloaded .ics file.
import { teraz } from '../zegar.js';
import { policz, pozycjaZWariantem, runyProfilu } from '../calc/index.js';
import { nazwaPlikuIcs, tekstIcs } from './ical.js';
import { blokadyTerminu } from '../views/karta-model.js';
import { zapiszPlik, pokazUwagePobrania } from '../kontrolki/pobieranie.js';

/**
 * Builds the event for the card's item and hands it to the webview as a download;
 * where the program wrote it without asking, the player is told where.
 * @param {import('../typy.js').WyborKarty} k
 * @returns {boolean} false when the harvest is beyond what a calendar can date: no file
 *   (the card says why)
 */
export function ics(k) {
  const wybrana = k.wybrana;
  const p = pozycjaZWariantem(wybrana, k.wariant, k.poleR);
  if (!wybrana || !p) return true;
  const wynik = policz(p, k.mods, k.pola, runyProfilu());
  const now = teraz();
  if (blokadyTerminu(now, wynik.czas).kalendarz) return false;
  const tekst = tekstIcs({
    teraz: now,
    czas: wynik.czas,
    nazwa: wybrana.n,
    pd: wynik.pd,
    pola: k.pola,
  });
  zapiszPlik(new Blob([tekst], { type: 'text/calendar' }), nazwaPlikuIcs(wybrana.n)).then((uwaga) => {
    if (uwaga) pokazUwagePobrania(uwaga);
  });
  return true;
}
