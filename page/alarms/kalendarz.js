// "Dodaj do kalendarza": the harvest of the selected item as a downloaded .ics file.
import { stan, teraz } from '../stan.js';
import { policz, pozycjaZWariantem } from '../calc/index.js';
import { nazwaPlikuIcs, tekstIcs } from './ical.js';
import { blokadyTerminu } from '../views/karta-model.js';
import { rysujKarte } from '../views/karta.js';

/** Builds the event for the selected item and hands it to the webview as a download. */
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
  try {
    const url = URL.createObjectURL(new Blob([tekst], { type: 'text/calendar' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = nazwaPlikuIcs(wybrana.n);
    a.click();
    URL.revokeObjectURL(url);
  } catch {
    // a download the webview will not make is not reported
  }
}
