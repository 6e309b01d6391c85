// The page's floors, checked by `make test-layers` (dependency-cruiser). From the bottom:
// the store (page/store/), the catalog, the arithmetic and the planner's model know
// nothing of the screen; the views, the alarms and the settings dialog stand on them;
// page/main.js alone wires the views together. A view learns of the record's changes by
// listening to the store (naZmiane), never by the store calling it. The regions of the
// screen meet only in page/main.js: every edit goes through the store, whose notice says
// what changed, and main.js's one table says which regions are drawn again.

/** Modules that draw or act on the screen. The *-model.js files beside the views are
 * their pure halves (no DOM, tested in node): data, not a view. */
const UI = '^page/(views/(?!.*-model\\.js$)|settings/|alarms/(odliczania|zalegle|sygnal|kalendarz)\\.js$|main\\.js$)';

/** The regions of the screen: each view, each part of the alarm section, and the settings
 * dialog with its sections (one region: its sections are parts of one box). */
const REGION = '^page/(views/(?!.*-model\\.js$)[^/]+\\.js|alarms/(?:odliczania|zalegle|kalendarz)\\.js|settings/)';

/** The floors under the screen: the store, the catalog, the arithmetic, the planner's
 * model, the backup format, and the shared pieces at the root of page/. */
const NIZSZE = '^page/(store|catalog|calc|planer|kopia|kontrolki)/|^page/(?!main\\.js$)[^/]+\\.js$';

/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: 'no-circular',
      severity: 'error',
      comment:
        'A circle of imports makes the order of start-up depend on which module happens to load first, ' +
        'and ties its modules so that none can be changed or tested alone. Hand the lower module what it ' +
        'needs (data, or a function given by page/main.js) instead of importing back.',
      from: { path: '^page/' },
      to: { circular: true },
    },
    {
      name: 'lower-floors-know-no-screen',
      severity: 'error',
      comment:
        'The store, the catalog, the arithmetic and the planner model must work without a page (they are ' +
        'tested in node and reused by workers and tools). They import no view, no settings dialog and no ' +
        "alarm UI: tell the screen through the store's change notice (naZmiane) or return data, and let " +
        'page/main.js wire the view that draws it.',
      from: { path: '^page/(store|catalog|calc|planer)/' },
      to: { path: UI },
    },
    {
      name: 'store-is-the-floor',
      severity: 'error',
      comment:
        'page/store/ is what every save goes through; it stands on the shared state and helpers at the ' +
        'root of page/ only. Anything it imported from another folder could import the store back and ' +
        'make a circle, or put the screen under it.',
      from: { path: '^page/store/' },
      to: { path: '^page/', pathNot: ['^page/store/', '^page/[^/]+\\.js$'] },
    },
    {
      name: 'regions-meet-in-main',
      severity: 'error',
      comment:
        'A region of the screen (a view, a part of the alarm section, the settings dialog) imports no other ' +
        'region: one that calls another to draw must learn of every new region, and the two can no longer ' +
        'be changed apart. Make the change through the store (zmien) and name what changed, add the ' +
        'region to the table in page/main.js, or take what it needs as an argument handed in by main.js.',
      from: { path: REGION },
      to: { path: REGION, pathNot: '^page/$1' },
    },
    {
      name: 'lower-floors-know-no-view',
      severity: 'error',
      comment:
        'The floors under the screen import no view and no view model (*-model.js): what a view says is ' +
        "the view's own, and a rule both need (a plural form, a date range, an item's form) belongs at the " +
        'ground floor (the root of page/), where each rule has one home.',
      from: { path: NIZSZE },
      to: { path: '^page/views/' },
    },
    {
      name: 'nothing-imports-main',
      severity: 'error',
      comment: 'page/main.js wires the page together; a module importing it would start the page twice or in half.',
      from: { path: '^page/' },
      to: { path: '^page/main\\.js$' },
    },
  ],
  options: {
    includeOnly: '^page/',
    exclude: { path: '^page/build' },
    doNotFollow: { path: 'node_modules' },
    moduleSystems: ['es6'],
  },
};
