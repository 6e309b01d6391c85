// Alarm signalling: sound, title blink, notification (interface first; body in progress).
export const DZWIEKI = [['dzwieki/kogut.mp3', 'Kogut'], ['dzwieki/krowa.mp3', 'Krowa']];
/** Remembers the page title that blinking restores; called once at start-up. */
export function zapamietajTytul() {}
export function stopMiganie() {}
export function zagrajAlarm() {}
/** @param {string} _nazwa */
export function migajTytul(_nazwa) {}
/** @param {import('../typy.js').Alarm} _a */
export function odpalAlarm(_a) {}
