// Item card (interface first; body in progress).
export function rysujKarte() {}
/** Called by the ticker every second: refreshes only the ready-time tile's value. */
export function odswiezTerminZbioru() {}
