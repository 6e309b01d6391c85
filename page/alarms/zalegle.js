// The note about alarms that fell due while the program was closed and never fired:
// they have left the list, so the player is told their names and due times once, in
// the alarm section, until "OK" dismisses the note. It is kept in the settings record,
// so a restart before that shows it again. No sound, no notification: they are past.

import { ustawienia } from '../store/wartosci.js';
import { fmtGodzina } from '../formatowanie.js';
import { zmien } from '../store/magazyn.js';
import { kluczAlarmu } from '../store/rekord.js';
import { el } from '../dom.js';

export const NAGLOWEK_ZALEGLYCH = 'Gdy Agrolik był zamknięty, minęły terminy:';

/** Draws the note from the settings, or hides it when it lists nothing. */
export function rysujZalegle() {
  const pole = document.getElementById('zalegleAlarmy');
  if (!pole) return;
  const zalegle = ustawienia.zalegle;
  const co = zalegle.map(kluczAlarmu).join('\n');
  // Redrawn only when it says something else: another tab's save comes with the same
  // note, and a new button would take the keyboard's place away from the old one.
  if (pole.dataset.co === co && pole.hidden === !zalegle.length) return;
  pole.dataset.co = co;
  if (!zalegle.length) {
    pole.hidden = true;
    pole.replaceChildren();
    return;
  }
  const lista = el('ul');
  for (const z of zalegle) {
    const li = el('li');
    // Names go in as text, whatever they hold.
    li.append(el('b', undefined, z.nazwa), ' — ', el('span', 'mono', fmtGodzina(z.koniec)));
    lista.append(li);
  }
  const ok = el('button', 'btn', 'OK');
  ok.id = 'zamknijZalegle';
  ok.setAttribute('type', 'button');
  pole.replaceChildren(el('p', undefined, NAGLOWEK_ZALEGLYCH), lista, ok);
  pole.hidden = false;
}

/** "OK" under the note: gone for good, here and in every other tab. */
export function zamknijZalegle() {
  const pole = document.getElementById('zalegleAlarmy');
  const wNotce = !!pole && pole.contains(document.activeElement);
  zmien(['zalegle'], (w) => { w.zalegle = []; });
  // The pressed button is gone; the keyboard goes on from the section's heading.
  const naglowek = /** @type {HTMLElement|null} */ (pole?.parentElement?.querySelector('h2') ?? null);
  if (wNotce && naglowek) {
    if (!naglowek.hasAttribute('tabindex')) naglowek.tabIndex = -1;
    naglowek.focus();
  }
}
