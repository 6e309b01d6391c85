// Settings record in local storage (interface first; body in progress).
export function wczytaj() {}
export function zapisz() {}
export function zastosujProfil() {}
export function rysujWyborProfilu() {}
