// "Dodaj do kalendarza": the harvest of the selected item as a downloaded .ics file.
import { stan, teraz } from '../stan.js';
import { policz, pozycjaZWariantem } from '../calc/index.js';
import { nazwaPlikuIcs, tekstIcs } from './ical.js';
import { blokadyTerminu } from '../views/karta-model.js';
import { rysujKarte } from '../views/karta.js';
import { zapiszPlik, pokazUwagePobrania } from '../kontrolki/pobieranie.js';

/** Builds the event for the selected item and hands it to the webview as a download;
 * where the program wrote it without asking, the player is told where. */
export function ics() {
  const wybrana = stan.wybrana;
  const p = pozycjaZWariantem();
  if (!wybrana || !p) return;
  const wynik = policz(p, stan.mods, stan.pola);
  const now = teraz();
  // A harvest beyond what a calendar can date gives no file; the card says why.
  if (blokadyTerminu(now, wynik.czas).kalendarz) {
    rysujKarte();
    return;
  }
  const tekst = tekstIcs({
    teraz: now,
    czas: wynik.czas,
    nazwa: wybrana.n,
    pd: wynik.pd,
    pola: stan.pola,
  });
  zapiszPlik(new Blob([tekst], { type: 'text/calendar' }), nazwaPlikuIcs(wybrana.n)).then((uwaga) => {
    if (uwaga) pokazUwagePobrania(uwaga);
  });
}
