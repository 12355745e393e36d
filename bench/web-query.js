// The browser guide's search script over the full index the site carries:
// the median time of one query, over queries of every kind people type.
// Usage: node web-query.js SITE_DIR   (prints "BENCH web_query_node_ms …")
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const site = process.argv[2];
const context = {};
vm.runInNewContext(fs.readFileSync(path.join(site, 'search-index.js'), 'utf8'), context);
const { Searcher } = require(path.resolve(site, 'search.js'));
const searcher = new Searcher(context.PBX_SEARCH_INDEX);
const queries = ['ה', 'הע', 'העברת', 'העברת שיחה', 'ושיחה', 'ח"מ', '*751', '7 5 1', 'menu', 'רה', 'זזזזז'];

for (let warm = 0; warm < 20; ++warm) queries.forEach((q) => searcher.search(q, 'NT'));
const times = [];
for (let round = 0; round < 50; ++round) {
  for (const q of queries) {
    const start = process.hrtime.bigint();
    searcher.search(q, 'NT');
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
}
times.sort((a, b) => a - b);
console.log(`BENCH web_query_node_ms ${times[Math.floor(times.length / 2)].toFixed(3)} ms`);
console.log(`BENCH web_query_node_p99_ms ${times[Math.floor(times.length * 0.99)].toFixed(3)} ms`);
