// The settings dialog (profiles, runes, alarm sound, event plants). The dialog keeps no
// state of its own: its rows are drawn from the settings values, and every change is an
// edit through the store, saved at once; the rest of the page follows the store's notice.

import { ustawienia } from '../store/wartosci.js';
import { RUNY } from '../calc/index.js';
import { zagrajAlarm } from '../alarms/sygnal.js';
import { zmien, aktywny, AKTYWNY_PROFIL } from '../store/magazyn.js';
import { usunProfil } from '../store/profile.js';
import { poleLiczbowe, sprawdzPole } from '../kontrolki/pole-liczby.js';
import { czytajLiczbe } from '../liczby.js';
import { $, el } from '../dom.js';
import { oczyscNazwe } from '../nazwy.js';
import { podepnijKatalog, rysujKatalog } from './sekcja-katalogu.js';
import { podepnijDzwieki, rysujDzwieki, odswiezDzwieki } from './sekcja-dzwiekow.js';
import { podepnijKopie } from './kopia.js';
import { rysujCzuwanie, zmienCzuwanie, zmienOdZalogowania } from './czuwanie.js';

export { rysujDzwieki };

const MAKS_EVENTOWYCH = 3;

/**
 * @param {HTMLInputElement} pole
 * @param {Record<string, string|number>} atrybuty
 */
function poleZAtrybutami(pole, atrybuty) {
  for (const [k, v] of Object.entries(atrybuty)) {
    if (k === 'class') pole.classList.add(String(v));
    else pole.setAttribute(k, String(v));
  }
  return pole;
}

/** A caption with its field, tied together so the caption names the field. */
function pole(/** @type {string} */ podpis, /** @type {HTMLElement} */ input) {
  return el('div', {}, null, [el('label', { class: 'mini', for: input.id, text: podpis }), input]);
}

export function czyOtwarty() {
  const tlo = $('modalTlo');
  return !!tlo && !tlo.hidden;
}

export function rysujProfile() {
  const jeden = ustawienia.profile.length <= 1;
  const wiersze = ustawienia.profile.map((p, i) => {
    const liczbowe = (/** @type {string} */ nazwaPola, /** @type {number} */ min, /** @type {number} */ max) =>
      poleZAtrybutami(poleLiczbowe({ wartosc: nazwaPola === 'lvlG' ? p.lvlG : p.lvlB, min, max }), {
        class: 'mono', id: `prof-${i}-${nazwaPola}`, 'data-prof': i, 'data-pole': nazwaPola,
      });
    return el('div', { class: 'wiersz-profilu', role: 'group', 'aria-label': `Profil ${i + 1}` }, null, [
      el('input', {
        type: 'text', 'data-prof': i, 'data-pole': 'nazwa', value: p.nazwa ?? '',
        placeholder: 'Nazwa farmy', 'aria-label': 'Nazwa farmy',
      }),
      pole('Poziom', liczbowe('lvlG', 1, 999)),
      pole('Banany', liczbowe('lvlB', 0, 99)),
      jeden
        ? el('span')
        : el('button', {
          type: 'button', class: 'usun-wiersz', 'data-usun-prof': i, title: 'Usuń profil',
          'aria-label': `Usuń profil ${i + 1}`, text: '×',
        }),
    ]);
  });
  $('listaProfili').replaceChildren(...wiersze);
}

export function rysujRuny() {
  const p = aktywny();
  $('nazwaProfiluRuny').textContent = p.nazwa || 'Farma';
  const pudla = RUNY.map((r) => {
    const wl = p.runy[r.id] === true;
    return el('label', { class: wl ? 'mod wl' : 'mod' }, null, [
      el('input', { type: 'checkbox', 'data-runa': r.id, checked: wl }),
      el('span', { text: r.n }),
      el('span', { class: 'efekt', text: r.opis }),
    ]);
  });
  $('listaRun').replaceChildren(el('div', { class: 'mods' }, null, pudla));
}

/** @param {number} sek */
function minuty(sek) {
  // Halves go upward, as Math.round does.
  return Math.round((sek || 0) / 60);
}

export function rysujEventowe() {
  const lista = $('listaEventowych');
  if (ustawienia.eventowe.length === 0) {
    lista.replaceChildren(el('p', { class: 'pusto', text: 'Brak własnych roślin. Dodaj pierwszą poniżej.' }));
  } else {
    lista.replaceChildren(...ustawienia.eventowe.map((e, i) => {
      const liczbowe = (/** @type {string} */ nazwaPola, /** @type {number} */ wartosc, krok = 1) =>
        poleZAtrybutami(poleLiczbowe({ wartosc, min: 0, krok }), {
          class: 'mono', id: `ev-${i}-${nazwaPola}`, 'data-ev': i, 'data-pole': nazwaPola,
        });
      return el('div', { class: 'wiersz-eventu', role: 'group', 'aria-label': `Roślina eventowa ${i + 1}` }, null, [
        el('div', { class: 'rzad' }, null, [
          el('input', {
            type: 'text', 'data-ev': i, 'data-pole': 'n', value: e.n ?? '',
            placeholder: 'Nazwa rośliny', 'aria-label': 'Nazwa rośliny',
          }),
          pole('Czas (min)', liczbowe('min', minuty(e.sek))),
          pole('PD (2×2)', liczbowe('pd', e.pd || 0)),
          pole('Wartość', liczbowe('cena', e.cena || 0, 0.1)),
          el('button', {
            type: 'button', class: 'usun-wiersz', 'data-usun-ev': i, title: 'Usuń',
            'aria-label': `Usuń roślinę eventową ${i + 1}`, text: '×',
          }),
        ]),
      ]);
    }));
  }
  $('dodajEventowa').hidden = ustawienia.eventowe.length >= MAKS_EVENTOWYCH;
}

/** Everything inside the box that Tab can reach right now, in document order. */
function dostepneWOknie() {
  const okno = $('modalTlo').querySelector('.modal');
  if (!okno) return [];
  const wszystkie = /** @type {HTMLElement[]} */ ([...okno.querySelectorAll(
    'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])')]);
  return wszystkie.filter((e) => !(/** @type {any} */ (e).disabled) && e.getClientRects().length > 0);
}

export function otworzModal() {
  rysujProfile();
  rysujRuny();
  rysujEventowe();
  rysujDzwieki();
  odswiezDzwieki();
  rysujCzuwanie();
  rysujKatalog();
  $('modalTlo').hidden = false;
  dostepneWOknie()[0]?.focus();
}

export function zamknijModal() {
  if (!czyOtwarty()) return;
  $('modalTlo').hidden = true;
  $('zarzadzajProfilami')?.focus();
}

/**
 * What names a field of the dialog across a redrawing.
 * @param {HTMLElement} el
 */
function kluczPola(el) {
  const d = el.dataset;
  if (d.prof !== undefined) return `prof:${d.prof}:${d.pole}`;
  if (d.ev !== undefined) return `ev:${d.ev}:${d.pole}`;
  if (d.runa !== undefined) return `runa:${d.runa}`;
  if (d.usunProf !== undefined) return `usun-prof:${d.usunProf}`;
  if (d.usunEv !== undefined) return `usun-ev:${d.usunEv}`;
  return el.id ? `#${el.id}` : '';
}

/**
 * The stored value behind a text field of a profile or a plant.
 * @param {{profile: import('../typy.js').Profil[], eventowe: import('../typy.js').RoslinaEventowa[]}} w
 * @param {HTMLElement} el
 */
function wartoscZaPolem(w, el) {
  const { prof, ev, pole } = el.dataset;
  if (prof !== undefined) return /** @type {any} */ (w.profile[Number(prof)])?.[pole ?? ''];
  if (ev !== undefined) return /** @type {any} */ (w.eventowe[Number(ev)])?.[pole === 'min' ? 'sek' : pole ?? ''];
  return undefined;
}

/**
 * After another tab's save, while the dialog is shown: its rows are drawn from the new
 * values, but the field being typed in, and any field holding text that was refused,
 * keep what the player typed (and the caret) unless the value behind that very field was
 * changed elsewhere. The focus stays where it was.
 * @param {{profile: import('../typy.js').Profil[], eventowe: import('../typy.js').RoslinaEventowa[]}} przed the values before
 */
export function odswiezOtwarty(przed) {
  if (!czyOtwarty()) return;
  const okno = $('modalTlo');
  const aktywny = document.activeElement;
  const zachowane = [...okno.querySelectorAll('input, select, button')]
    .filter((e) => e instanceof HTMLElement && (e === aktywny || e.getAttribute('aria-invalid') === 'true'))
    .map((e) => {
      const el = /** @type {HTMLInputElement} */ (e);
      const tekstowe = el instanceof HTMLInputElement && el.type === 'text';
      return {
        klucz: kluczPola(el),
        skupione: el === aktywny,
        tekst: tekstowe && wartoscZaPolem(przed, el) === wartoscZaPolem(ustawienia, el) ? el.value : null,
        od: tekstowe ? el.selectionStart : null,
        do: tekstowe ? el.selectionEnd : null,
      };
    });
  rysujProfile();
  rysujRuny();
  rysujEventowe();
  rysujDzwieki();
  rysujCzuwanie();
  for (const z of zachowane) {
    if (!z.klucz) continue;
    const nowe = [...okno.querySelectorAll('input, select, button')]
      .find((e) => e instanceof HTMLElement && kluczPola(e) === z.klucz);
    if (!(nowe instanceof HTMLElement)) continue;
    if (z.tekst !== null && nowe instanceof HTMLInputElement) {
      nowe.value = z.tekst;
      // a refused number is marked again, as the field marks it when typed
      if (nowe.getAttribute('role') === 'spinbutton') sprawdzPole(nowe);
    }
    if (z.skupione) {
      nowe.focus();
      if (nowe instanceof HTMLInputElement && z.od !== null && z.do !== null) nowe.setSelectionRange(z.od, z.do);
    }
  }
}

/** Puts focus on the first of the candidates that is still on the page and visible. */
function skupNa(/** @type {(Element|null)[]} */ kandydaci) {
  for (const k of kandydaci) {
    if (k instanceof HTMLElement && k.isConnected && k.getClientRects().length > 0) {
      k.focus();
      return;
    }
  }
}

/**
 * A number field of the dialog, comma or point alike: an emptied field counts as 0, no
 * clamping to min and max; text that is not a number gives null (the field marks it).
 * @param {HTMLInputElement} el
 */
function liczbaZPola(el) {
  const x = czytajLiczbe(el.value);
  if (x === null) return 0;
  return Number.isNaN(x) ? null : x;
}

/** @param {MouseEvent} e */
function kliknieteWOknie(e) {
  const cel = /** @type {HTMLElement} */ (e.target);
  if (!(cel instanceof HTMLElement)) return;
  const id = cel.id;
  const d = cel.dataset;
  if (id === 'modalTlo' || id === 'modalX') {
    zamknijModal();
  } else if (id === 'testDzwieku') {
    zagrajAlarm();
  } else if (id === 'dodajProfil') {
    zmien(['profile'], (w) => { w.profile.push({ nazwa: 'Farma nr ' + (w.profile.length + 1), lvlG: 100, lvlB: 0, runy: {} }); });
    rysujProfile();
  } else if (id === 'dodajEventowa') {
    if (ustawienia.eventowe.length >= MAKS_EVENTOWYCH) return;
    zmien(['eventowe'], (w) => { w.eventowe.push({ n: '', sek: 0, pd: 0, cena: 0 }); });
    rysujEventowe();
    // The button hides itself at the limit; keep the keyboard inside the dialog.
    if (cel.hidden) skupNa([...$('listaEventowych').querySelectorAll('input[data-pole="n"]')].slice(-1));
  } else if (d.usunProf !== undefined) {
    const i = Number(d.usunProf);
    zmien(['profile', ...AKTYWNY_PROFIL], (w) => {
      const wynik = usunProfil(w.profile, w.aktywnyProfil, i);
      w.profile = wynik.profile;
      w.aktywnyProfil = wynik.aktywnyProfil;
    });
    rysujProfile();
    const nazwy = $('listaProfili').querySelectorAll('input[data-pole="nazwa"]');
    skupNa([nazwy[i] ?? nazwy[nazwy.length - 1] ?? null, $('dodajProfil')]);
  } else if (d.usunEv !== undefined) {
    const i = Number(d.usunEv);
    if (!(i >= 0 && i < ustawienia.eventowe.length)) return;
    zmien(['eventowe'], (w) => { w.eventowe.splice(i, 1); });
    rysujEventowe();
    const nazwy = $('listaEventowych').querySelectorAll('input[data-pole="n"]');
    skupNa([nazwy[i] ?? nazwy[nazwy.length - 1] ?? null, $('dodajEventowa')]);
  } else if (d.runa !== undefined && cel instanceof HTMLInputElement) {
    const runa = d.runa;
    zmien(['runy'], () => { aktywny().runy[runa] = cel.checked; });
    cel.closest('.mod')?.classList.toggle('wl', cel.checked);
  }
}

/** @param {Event} e */
function wpisanoWOknie(e) {
  const cel = /** @type {HTMLInputElement} */ (e.target);
  if (!(cel instanceof HTMLElement)) return;
  const d = cel.dataset;
  if (cel.id === 'wyborDzwieku') {
    const dzwiek = /** @type {HTMLSelectElement} */ (/** @type {unknown} */ (cel)).value;
    zmien(['dzwiek'], (w) => { w.dzwiekAlarmu = dzwiek; });
  } else if (d.prof !== undefined) {
    const i = Number(d.prof);
    const p = ustawienia.profile[i];
    if (!p) return;
    const aktywnego = i === ustawienia.aktywnyProfil;
    const pole = d.pole;
    if (pole === 'nazwa') {
      // A pasted name goes by the same rule as an imported one.
      zmien(['profile'], () => { p.nazwa = oczyscNazwe(cel.value); });
    } else if (pole === 'lvlG' || pole === 'lvlB') {
      const x = liczbaZPola(cel);
      if (x === null) return; // refused text: the last good value stays, nothing is saved
      zmien(aktywnego ? ['poziomy'] : [], () => { p[pole] = x; });
    } else return;
    // The runes' heading names the active profile.
    if (aktywnego) rysujRuny();
  } else if (d.ev !== undefined) {
    const i = Number(d.ev);
    const r = ustawienia.eventowe[i];
    if (!r) return;
    const pole = d.pole;
    if (pole === 'n') {
      zmien(['eventowe'], () => { r.n = oczyscNazwe(cel.value); });
    } else if (pole === 'min' || pole === 'pd' || pole === 'cena') {
      const x = liczbaZPola(cel);
      if (x === null) return; // refused text: the last good value stays, nothing is saved
      zmien(['eventowe'], () => {
        if (pole === 'min') r.sek = Math.max(0, x) * 60;
        else r[pole] = x;
      });
    }
  }
}

/** @param {Event} e */
function zmienionoWOknie(e) {
  const cel = /** @type {HTMLElement} */ (e.target);
  if (cel.id === 'wyborDzwieku') wpisanoWOknie(e);
  else if (cel.id === 'dzwonPoZamknieciu') zmienCzuwanie(/** @type {HTMLInputElement} */ (cel));
  else if (cel.id === 'czuwajOdZalogowania') zmienOdZalogowania(/** @type {HTMLInputElement} */ (cel));
}

/** Escape closes; Tab and Shift+Tab go round inside the dialog while it is shown. */
function klawisz(/** @type {KeyboardEvent} */ e) {
  if (!czyOtwarty()) return;
  if (e.key === 'Escape') {
    e.preventDefault();
    zamknijModal();
    return;
  }
  // WebKitGTK reports Shift+Tab (the ISO_Left_Tab key) as key "Unidentified", code "Tab".
  if (e.key !== 'Tab' && e.code !== 'Tab') return;
  const dostepne = dostepneWOknie();
  if (dostepne.length === 0) return;
  const pierwszy = dostepne[0];
  const ostatni = dostepne[dostepne.length - 1];
  const teraz = document.activeElement;
  const wSrodku = teraz instanceof Node && !!$('modalTlo').querySelector('.modal')?.contains(teraz);
  if (!wSrodku) {
    e.preventDefault();
    (e.shiftKey ? ostatni : pierwszy).focus();
  } else if (e.shiftKey && teraz === pierwszy) {
    e.preventDefault();
    ostatni.focus();
  } else if (!e.shiftKey && teraz === ostatni) {
    e.preventDefault();
    pierwszy.focus();
  }
}

/** The box is announced as a modal dialog named by its heading. */
function opiszOkno() {
  const okno = $('modalTlo')?.querySelector('.modal');
  if (!okno) return;
  const tytul = okno.querySelector('h2');
  if (tytul && !tytul.id) tytul.id = 'modalTytul';
  okno.setAttribute('role', 'dialog');
  okno.setAttribute('aria-modal', 'true');
  if (tytul) okno.setAttribute('aria-labelledby', tytul.id);
  $('modalX')?.setAttribute('aria-label', 'Zamknij');
  $('wyborDzwieku')?.setAttribute('aria-label', 'Dźwięk alarmu');
}

/**
 * Attaches the dialog's own handlers and the gear button that opens it.
 * @param {{poZmianieKatalogu: () => void}} zewnatrz what the page does once another
 *   catalog is in use
 */
export function podepnijUstawienia(zewnatrz) {
  opiszOkno();
  podepnijKatalog(zewnatrz.poZmianieKatalogu);
  podepnijDzwieki();
  podepnijKopie();
  const tlo = $('modalTlo');
  tlo.addEventListener('click', kliknieteWOknie);
  tlo.addEventListener('input', wpisanoWOknie);
  tlo.addEventListener('change', zmienionoWOknie);
  $('zarzadzajProfilami').addEventListener('click', otworzModal);
  document.addEventListener('keydown', klawisz);
}
