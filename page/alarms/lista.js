// Alarm list and ticker (interface first; body in progress).
export function rysujAlarmy() {}
export function tykaj() {}
/** "Ustaw alarm" on the card. */
export function dodajAlarm() {}
/** @param {number} _i */
export function usunAlarm(_i) {}
