// Settings dialog and the header's profile controls (interface first; body in progress).
/** Attaches the dialog's own handlers and those of the header's profile select and gear button. */
export function podepnijUstawienia() {}
/** Document change dispatch: a committed change of lvlGlowna or lvlBahama. @param {HTMLInputElement} _el */
export function zmienPoziom(_el) {}
export function otworzModal() {}
export function zamknijModal() {}
