// The catalog as the rest of the page sees it: data and vocabularies, icon table, query.
export { DANE, ustawDane, GRUPY, TERENY, ODMIANY, NAZWY_TERENU } from './dane.js';
export { IKONY_OFFLINE, ustawIkony, ustawIkonyWlasne, urlIkony, NA_BLAD } from './ikony.js';
export {
  pozycjaEventowa, polacz, wszystkiePozycje, przygotujSzukanie, filtruj, sortuj, zapytaj,
  mojPoziom,
} from './zapytanie.js';
