// When the page's own process dies (killed, out of memory, a driver fault) the
// desktop program loads the page again with #przywrocono in its address. The player
// is told once that the window came back, and the mark leaves the address, so that a
// later reload says nothing. The alarms need nothing here: the page reads them from
// the settings record at every start.

import { el } from './dom.js';

export const ZNAK_PRZYWROCENIA = '#przywrocono';
export const TEKST_PRZYWROCENIA =
  'Okno Agrolika zostało przywrócone: jego strona przestała działać i wczytała się ponownie. Alarmy liczą dalej.';
const CZAS_NOTKI_MS = 15000;

export function powiedzOPrzywroceniu() {
  if (location.hash !== ZNAK_PRZYWROCENIA) return;
  try {
    history.replaceState(history.state, '', location.pathname + location.search);
  } catch {
    // the address keeps its mark: the note would only come again after a reload
  }
  const notka = el('div', 'przywrocono', TEKST_PRZYWROCENIA);
  notka.id = 'przywrocono';
  notka.setAttribute('role', 'status');
  notka.addEventListener('click', () => notka.remove());
  document.body.append(notka);
  setTimeout(() => notka.remove(), CZAS_NOTKI_MS);
}
