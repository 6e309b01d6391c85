// Exports: podepnijInneKarty() — the page open in several tabs (agrolik-serve in a
// browser) keeps one state. Another tab's save of the settings record is taken in at
// once (the storage event; the merge rule is in scalanie.js) and the regions it touches
// are drawn again from it: profiles and levels, the list, the card, the alarms and their
// note, the open settings dialog. What belongs to this tab's view alone stays: the
// selected item, the card's modifiers, variant and count, a field being typed in. The
// fold of the filter bars follows the other tab's the same way.
//
// An imported catalog is not followed live: a catalog imported or restored in one tab is
// used by another after that tab's next reload, when the mark and the database are read
// again. Until then the other tab keeps the catalog it has (and writes neither the mark
// nor the database unless the player imports or restores there).

import { stan, ustawienia } from '../stan.js';
import { KLUCZ } from './rekord.js';
import { rowne } from './scalanie.js';
import { aktywny, dociagnij, gdyZmienioneGdzieIndziej, rysujWyborProfilu, zastosujProfil } from './magazyn.js';
import { odswiezOtwarty } from './dialog.js';
import { rysujAlarmy } from '../alarms/lista.js';
import { rysujZalegle } from '../alarms/zalegle.js';
import { rysujKarte } from '../views/karta.js';
import { rysujListe, odczytajZwiniecieFiltrow } from '../views/lista.js';
import { pozycjaEventowa } from '../catalog/index.js';
import { bezpiecznie } from '../bezpiecznie.js';
import { lokalnyMagazyn } from '../lokalny.js';

/** @typedef {import('./rekord.js').Wartosci} Wartosci */

/**
 * The card may show one of the player's own plants, as a copy made when it was chosen.
 * The copy is made again from the same plant as the record now has it: at the same
 * place while the number of plants is the same (edited elsewhere or not), else wherever
 * the unchanged plant now stands; a plant deleted elsewhere leaves the card.
 * @param {Wartosci} przed
 */
function odswiezWybrana(przed) {
  const w = stan.wybrana;
  if (!w || typeof w.wlasna !== 'number') return;
  const teraz = ustawienia.eventowe;
  const byla = przed.eventowe[w.wlasna];
  const i = teraz.length === przed.eventowe.length ? w.wlasna : teraz.findIndex((r) => rowne(r, byla));
  stan.wybrana = i >= 0 && teraz[i] ? pozycjaEventowa(teraz[i], i) : null;
}

/**
 * The active profile's levels into the header. A level field being typed in keeps what
 * the player typed and has not committed yet, unless that very level changed elsewhere.
 * @param {Wartosci} przed
 */
function odswiezNaglowek(przed) {
  const pole = /** @type {HTMLInputElement|null} */ (document.activeElement instanceof HTMLInputElement ? document.activeElement : null);
  const co = pole?.id === 'lvlGlowna' ? 'lvlG' : pole?.id === 'lvlBahama' ? 'lvlB' : null;
  const byl = przed.profile[przed.aktywnyProfil] ?? przed.profile[0];
  const wpisane = pole && co && byl && pole.value !== String(byl[co]) ? pole.value : null;
  zastosujProfil();
  if (pole && co && wpisane !== null && aktywny()[co] === byl[co]) {
    pole.value = wpisane;
    rysujListe();
  }
}

/**
 * Everything the settings record feeds, drawn again after its values came from
 * another tab. Each region on its own, as at start-up.
 * @param {Wartosci} przed the values this tab held before
 */
function rysujPoZmianie(przed) {
  bezpiecznie(() => odswiezWybrana(przed));
  bezpiecznie(rysujWyborProfilu);
  bezpiecznie(() => odswiezNaglowek(przed));
  bezpiecznie(rysujKarte);
  bezpiecznie(rysujAlarmy);
  bezpiecznie(rysujZalegle);
  bezpiecznie(() => odswiezOtwarty(przed));
}

/** @param {StorageEvent} e */
function zmianaWInnejKarcie(e) {
  // Session storage is this tab's own; its events are no news.
  if (e.storageArea && e.storageArea !== lokalnyMagazyn()) return;
  // A null key: the whole storage was cleared.
  if (e.key === KLUCZ || e.key === null) dociagnij();
  odczytajZwiniecieFiltrow(e);
}

export function podepnijInneKarty() {
  gdyZmienioneGdzieIndziej(rysujPoZmianie);
  window.addEventListener('storage', zmianaWInnejKarcie);
}
