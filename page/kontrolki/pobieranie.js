// A file the page hands to the player (the calendar file, the backup), and the word of
// where it went.
//
// In a browser the browser's own download takes it. The Linux program shows its save
// dialog; where it could not show one it writes the file to the Downloads folder
// itself, and the page hears that only by asking: it posts the file's name to the
// program's `agrolikZapis` handler before the download begins, and the answer comes
// when the file is written (see host/shell/gtk/downloads.h). Elsewhere the handler is
// missing and nothing is asked.

import { el } from '../dom.js';

/**
 * @typedef {object} OdpowiedzZapisu
 * @property {string} [zapisano] the full path written
 * @property {string} [folder]
 * @property {string} [plik]
 * @property {boolean} [zapytano] whether the player chose the place in the dialog
 * @property {boolean} [anulowano]
 * @property {string} [blad]
 */

/** @returns {{postMessage: (x: string) => Promise<unknown>}|null} */
function pytanieDoProgramu() {
  const h = /** @type {any} */ (globalThis).webkit?.messageHandlers?.agrolikZapis;
  return h && typeof h.postMessage === 'function' ? h : null;
}

/**
 * What the player is told about a saved file, from the program's answer; null when
 * there is nothing to tell (the player chose the place, or closed the dialog).
 * @param {string} nazwa
 * @param {unknown} odpowiedz the answer's JSON text
 * @returns {string|null}
 */
export function uwagaZOdpowiedzi(nazwa, odpowiedz) {
  /** @type {OdpowiedzZapisu} */
  let o;
  try {
    o = typeof odpowiedz === 'string' ? JSON.parse(odpowiedz) : null;
  } catch {
    return null;
  }
  if (!o || typeof o !== 'object') return null;
  if (typeof o.blad === 'string') return `Nie udało się zapisać pliku „${nazwa}”: ${o.blad || 'nieznany błąd'}.`;
  if (typeof o.zapisano === 'string' && o.zapytano === false && typeof o.folder === 'string' && typeof o.plik === 'string') {
    return `Zapisano plik „${o.plik}” w folderze ${o.folder}.`;
  }
  return null;
}

/**
 * Hands `dane` to the webview as a download named `nazwa`. Resolves with the note for
 * the player, or null when there is none to give. Never throws.
 * @param {Blob} dane
 * @param {string} nazwa
 * @returns {Promise<string|null>}
 */
export async function zapiszPlik(dane, nazwa) {
  const program = pytanieDoProgramu();
  /** @type {Promise<string|null>} */
  let uwaga = Promise.resolve(null);
  if (program) {
    try {
      uwaga = Promise.resolve(program.postMessage(nazwa)).then((o) => uwagaZOdpowiedzi(nazwa, o), () => null);
    } catch {
      // a program that does not answer leaves the download as it is
    }
  }
  try {
    const url = URL.createObjectURL(dane);
    const a = el('a');
    a.href = url;
    a.download = nazwa;
    a.click();
    // The download has taken the data by the time the dialog answers; a minute is
    // plenty for a blob in memory to be read.
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  } catch {
    return `Nie udało się zapisać pliku „${nazwa}”.`;
  }
  return uwaga;
}

/**
 * A note at the foot of the page until "OK" or the next note.
 * @param {string} tekst
 */
export function pokazUwagePobrania(tekst) {
  document.getElementById('uwagaPobrania')?.remove();
  const ok = el('button', 'btn', 'OK');
  ok.type = 'button';
  const uwaga = el('div', 'uwaga-pobrania');
  uwaga.id = 'uwagaPobrania';
  uwaga.setAttribute('role', 'status');
  uwaga.append(el('p', undefined, tekst), ok);
  ok.addEventListener('click', () => uwaga.remove());
  document.body.append(uwaga);
}
