// The calculator as the rest of the page sees it: tables and the calculation.
export { MOD, RUNY, NAZWY_WARIANTU, POLA_UPRAWY, STOISKO, RUNA_CENY } from './tabele.js';
export {
  runyProfilu, pozycjaZWariantem, wariantyPozycji, modyfikatoryDla, czynnikCzasu, aktywneRuny,
  policz, dochody,
} from './policz.js';
