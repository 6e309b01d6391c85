// The line under the header that tells the player when the settings could not be
// saved, and, once, that the stored settings were damaged. Both stay until "OK"; the
// failure goes by itself with the next save that succeeds.

import { el } from '../dom.js';

export const TEKST_PELNY =
  'Nie udało się zapisać zmiany: zabrakło miejsca na dane Agrolika. Na ekranie jest to, co zostało zapisane; ' +
  'zwolnij miejsce i spróbuj jeszcze raz.';
export const TEKST_ODMOWY =
  'Nie udało się zapisać zmiany: zapisywanie danych jest teraz zablokowane. Na ekranie jest to, co zostało zapisane.';

/** @param {{zachowany: boolean}} u */
export function tekstUszkodzenia(u) {
  return 'Zapisane ustawienia były uszkodzone i nie dało się ich odczytać: profile, rośliny eventowe, ' +
    'wybrany dźwięk i alarmy z tamtego zapisu przepadły, więc Agrolik zaczyna od ustawień początkowych. ' +
    (u.zachowany
      ? 'Uszkodzony zapis zachowano osobno (klucz „ag2-uszkodzony”).'
      : 'Uszkodzonego zapisu nie dało się zachować osobno.');
}

/** What the line says now, by kind; none: hidden. */
const teksty = { blad: '', uszkodzenie: '' };

function rysuj() {
  const pole = document.getElementById('komunikatZapisu');
  if (!pole) return;
  const akapity = [teksty.uszkodzenie, teksty.blad].filter(Boolean).map((t) => el('p', undefined, t));
  if (!akapity.length) {
    pole.hidden = true;
    pole.replaceChildren();
    return;
  }
  const ok = el('button', 'btn', 'OK');
  ok.type = 'button';
  ok.addEventListener('click', () => {
    teksty.blad = '';
    teksty.uszkodzenie = '';
    rysuj();
  });
  pole.replaceChildren(...akapity, ok);
  pole.hidden = false;
}

/** @param {import('../store/magazyn.js').Zmiana} z the store's notice */
export function poZapisie(z) {
  const tekst = z.blad === 'pelny' ? TEKST_PELNY : z.blad ? TEKST_ODMOWY : z.zrodlo === 'strona' ? '' : teksty.blad;
  if (tekst === teksty.blad) return;
  teksty.blad = tekst;
  rysuj();
}

/** @param {{zachowany: boolean}|null} u what the start found (the store's uszkodzenie()) */
export function pokazUszkodzenie(u) {
  teksty.uszkodzenie = u ? tekstUszkodzenia(u) : '';
  rysuj();
}
