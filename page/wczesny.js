// The page's first script, at the top of the head: begins reading an imported catalog
// while the parser is still busy with the stylesheet and fonts (see catalog/odczyt.js).
import { zacznijOdczyt } from './catalog/odczyt.js';

zacznijOdczyt();
