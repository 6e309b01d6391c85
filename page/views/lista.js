// Catalog list (interface first; body in progress).
export function rysujListe() {}
export function odswiezFiltrOdmian() {}
