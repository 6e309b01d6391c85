// Fixed facts about the program that more than one place shows: the subtitle and the
// footer link name the maker's site, the host names the data folder after the
// identifier, and the footer credits the authors. Kept here so they change in one place.

/** The maker's web site as shown (and linked) in the page. */
export const ADRES_TWORCY = 'agrolik.example';
/** The link target of the footer's address. */
export const URL_TWORCY = 'https://agrolik.example/';
/** The application identifier; it names the webview's data folder, so it never changes. */
export const IDENTYFIKATOR = 'pl.agrolik.kalkulator';
/** Author of this program as the footer credits it. */
export const AUTOR = 'zespół Agrolika';
/** Author of the earlier program, in the genitive after "autorstwa". */
export const AUTOR_PIERWOWZORU = 'pierwszego zespołu Agrolika';
/** The later nickname under which the earlier authors published. */
export const NICK_PIERWOWZORU = 'Agrolik Classic';
