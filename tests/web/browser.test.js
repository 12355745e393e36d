// The browser guide in headless Chromium, opened from the folder (file://)
// and from a web server on the loopback address, on a phone's width and a
// desk's: the entry page, a topic, a search typed into the field and its first
// result; every page's lines against the guide the program renders; axe-core's
// WCAG 2.0 A and AA rules on each kind of page.
// Usage: node browser.test.js SITE_DIR PBXGUIDE_CLI   (PBX_WEB_SHOTS=DIR keeps screenshots)
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { pathToFileURL } = require('url');
const puppeteer = require('puppeteer-core');

const [siteArg, cli] = process.argv.slice(2);
const site = path.resolve(siteArg);
const chromium = process.env.PBX_CHROMIUM || '/usr/bin/chromium';
const shots = process.env.PBX_WEB_SHOTS;
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const inkClass = { '#ff0000': 'ink-red', '#0000ff': 'ink-blue', '#000000': 'ink-black' };

// The site's files as a plain web server gives them, and nothing outside it.
function serve(root) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
                  '.css': 'text/css; charset=utf-8', '.svg': 'image/svg+xml', '.pdf': 'application/pdf' };
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, path.normalize(wanted));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const failures = [];
async function check(name, body) {
  try {
    await body();
  } catch (error) {
    failures.push(`${name}: ${error.message}`);
  }
}

async function main() {
  const guide = JSON.parse(execFileSync(cli, ['guide', '--json', '--default-codes'], { maxBuffer: 64 << 20 }));
  const server = await serve(site);
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--lang=he'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, args });
  const page = await browser.newPage();
  // Whatever the browser refuses (the content policy, a missing file) is a fault of the site.
  const refused = [];
  page.on('console', (message) => { if (message.type() === 'error') refused.push(message.text()); });
  page.on('pageerror', (error) => refused.push(error.message));
  page.on('requestfailed', (request) => refused.push(`${request.url()} ${request.failure().errorText}`));
  const noneRefused = (where) => {
    const seen = refused.splice(0);
    assert.deepStrictEqual(seen, [], `${where}: refused ${seen.join('; ')}`);
  };
  const open = async (url) => {
    await page.goto(url, { waitUntil: 'load' });
  };
  const fitsWidth = async (width, where) => {
    const scroll = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(scroll <= width, `${where}: ${scroll} px wide on a ${width} px screen`);
  };
  const shot = async (name) => {
    if (shots) await page.screenshot({ path: path.join(shots, `${name}.png`), fullPage: true });
  };

  const bases = { file: pathToFileURL(site + '/').href, server: `http://127.0.0.1:${server.address().port}/` };
  for (const [origin, base] of Object.entries(bases)) {
    for (const width of [360, 1280]) {
      const where = `${origin} ${width}px`;
      await page.setViewport({ width, height: 800 });
      await check(`${where} entry, topic and search`, async () => {
        await open(base + 'index.html');
        const families = await page.$$eval('ul.families a', (links) => links.map((a) => a.textContent));
        assert.strictEqual(families.length, 4);
        await fitsWidth(width, `${where} entry page`);
        await shot(`${origin}-${width}-entry`);
        await Promise.all([page.waitForNavigation(), page.click('ul.families a')]);
        const [transfer] = await page.$$('xpath/.//main//a[text()="העברת שיחה"]');
        assert.ok(transfer, 'the family tree offers the topic');
        await Promise.all([page.waitForNavigation(), transfer.click()]);
        assert.match(await page.$eval('h1', (h) => h.textContent), /העברת שיחה/);
        assert.strictEqual(await page.$eval('a[aria-current=page]', (a) => a.textContent), 'העברת שיחה');
        await fitsWidth(width, `${where} topic page`);
        await shot(`${origin}-${width}-topic`);
        // A search typed into the page's field, and its first result.
        await page.type('#q', 'הודעת העדרות');
        await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
        await page.waitForSelector('#results ul.results a');
        assert.strictEqual(await page.$eval('#results ul.results a', (a) => a.textContent), 'הודעת העדרות');
        await fitsWidth(width, `${where} search`);
        await shot(`${origin}-${width}-search`);
        await Promise.all([page.waitForNavigation(), page.click('#results ul.results a')]);
        assert.match(await page.$eval('h1', (h) => h.textContent), /הודעת העדרות/);
        // Typed on the search page itself, a code answers as it is typed.
        await open(base + 'search.html');
        await page.type('#q', '*751');
        await page.waitForSelector('#results ul.results a');
        assert.strictEqual(await page.$eval('#results ul.results a', (a) => a.textContent), 'הודעת העדרות');
        noneRefused(where);
      });
    }
  }

  // The extensions found and shown; the tree by keyboard; reading without scripts.
  await page.setViewport({ width: 1280, height: 800 });
  await check('register, keyboard and no script', async () => {
    await open(`${bases.file}search.html?q=${encodeURIComponent('רינה')}`);
    await page.waitForSelector('#results ul.results a');
    const first = await page.$eval('#results ul.results a', (a) => [a.textContent, a.getAttribute('href')]);
    assert.deepStrictEqual(first, ['רינה לוי', 'register.html']);
    await Promise.all([page.waitForNavigation(), page.click('#results ul.results a')]);
    assert.ok((await page.$eval('main table', (t) => t.innerText)).includes('רינה לוי'));
    await open(`${bases.file}nt/index.html`);
    const topic = await page.$eval('main a[href^="t"]', (a) => a.getAttribute('href'));
    await open(`${bases.file}nt/${topic}`);
    await page.focus('nav details:not([open]) > summary');
    await page.keyboard.press('Enter');
    assert.ok(await page.$eval(':focus', (summary) => summary.parentElement.open), 'Enter opens a section');
    await page.keyboard.press('Tab');
    assert.ok(await page.$eval(':focus', (a) => a.closest('details') !== null && a.tagName === 'A'),
              'Tab goes on into the section');
    await page.setJavaScriptEnabled(false);
    await open(`${bases.file}simple/index.html`);
    await Promise.all([page.waitForNavigation(), page.click('main a[href^="t"]')]);
    assert.ok((await page.$$('main .page .line')).length > 0, 'a page reads without scripts');
    await page.setJavaScriptEnabled(true);
    noneRefused('register, keyboard and no script');
  });

  // Every page of every family, as the guide renders it.
  await page.setViewport({ width: 1280, height: 800 });
  let compared = 0;
  for (const family of guide.families) {
    const folder = family.button.slice(3).toLowerCase();
    await open(`${bases.file}${folder}/index.html`);
    const links = await page.$$eval('main a', (as) => as.map((a) => [a.textContent, a.getAttribute('href')]));
    const hrefOf = new Map(links.reverse());
    for (const expected of family.pages) {
      await check(`${folder} ${expected.topic}`, async () => {
        const href = hrefOf.get(expected.topic);
        assert.ok(href, 'no link in the tree');
        await open(`${bases.file}${folder}/${href}`);
        const shown = await page.evaluate(() => ({
          heading: document.querySelector('h1').innerText,
          lines: [...document.querySelectorAll('main .page .line')].map((p) => [p.innerText, p.className]),
        }));
        assert.strictEqual(shown.heading, expected.heading.replace(/\s+/g, ' ').trim());
        let ink = 'ink-black';
        const lines = expected.lines.map((line) => {
          if (line.colour) ink = inkClass[line.colour];
          return [line.text.replace(/\r\n/g, '\n'), `line ${ink}`];
        });
        assert.deepStrictEqual(shown.lines, lines);
        ++compared;
      });
    }
  }
  noneRefused('pages');
  await check('every page compared', async () => assert.strictEqual(compared, 171));

  // Accessibility: axe-core, put into the page past its content policy.
  await page.setBypassCSP(true);
  const nt = `${bases.server}nt/`;
  const ntLinks = await (async () => {
    await open(nt + 'index.html');
    return new Map(await page.$$eval('main a', (as) => as.map((a) => [a.textContent, a.getAttribute('href')])));
  })();
  const checked = {
    entry: bases.server + 'index.html',
    tree: nt + 'index.html',
    topic: nt + ntLinks.get('Personal Directory'),
    table: nt + ntLinks.get('תאור הכפתורים'),
    letters: bases.server + 'letters.html',
    register: bases.server + 'register.html',
    model: nt + ntLinks.get('NT-366'),
    search: bases.server + 'search.html?q=' + encodeURIComponent('העברה') + '&f=NT',
  };
  for (const width of [360, 1280]) {
    await page.setViewport({ width, height: 800 });
    for (const [kind, url] of Object.entries(checked)) {
      await check(`axe ${kind} ${width}px`, async () => {
        await open(url);
        if (kind === 'search') await page.waitForSelector('#results ul.results a');
        await page.addScriptTag({ content: axeSource });
        const result = await page.evaluate(() =>
          window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa'] } }));
        const found = result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
        assert.deepStrictEqual(found, []);
      });
    }
  }

  await browser.close();
  server.close();
  for (const failure of failures) console.error(failure);
  console.log(`${compared} pages compared; ${failures.length} failures`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
