// The page's search script against the table of queries that tst_web runs
// against the program's search: both must name the same topics, in order.
// Usage: node search.test.js SITE_DIR CASES_TSV
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [site, casesFile] = process.argv.slice(2);
const context = {};
vm.runInNewContext(fs.readFileSync(path.join(site, 'search-index.js'), 'utf8'), context);
// The script the site carries, not the one in the source tree.
const { Searcher } = require(path.resolve(site, 'search.js'));
const searcher = new Searcher(context.PBX_SEARCH_INDEX);

let failures = 0;
let rows = 0;
fs.readFileSync(casesFile, 'utf8').split('\n').forEach((line, i) => {
  if (!line || line.startsWith('#')) return;
  const [query, family, expectedCell, total] = line.split('\t');
  const expected = expectedCell === '-' ? [] : expectedCell.split(' | ');
  // EXT: the extensions' names, found with the family NT on show.
  const extensions = family === 'EXT';
  const found = searcher.search(query, extensions ? 'NT' : family);
  const names = extensions ? found.extensions.map((entry) => entry.name) : found.shown.map((item) => item.topic);
  ++rows;
  try {
    assert.deepStrictEqual(names.slice(0, expected.length), expected);
    if (extensions) assert.strictEqual(found.extensions.length, Number(total), 'extensions');
    else assert.strictEqual(found.shown.length + found.other.length, Number(total), 'topics in all families');
    for (const item of found.shown.concat(found.other))
      assert.ok(fs.existsSync(path.join(site, item.href)), `${item.href} is no page of the site`);
  } catch (error) {
    ++failures;
    console.error(`row ${i + 1} (${query} / ${family}): ${error.message}`);
  }
});
console.log(`${rows - failures} of ${rows} queries as the program answers them`);
process.exit(failures || rows === 0 ? 1 : 0);
