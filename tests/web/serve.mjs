// A static server for a page folder on 127.0.0.1 (a free port), and
// Debian's Chromium headless with WebGL 2 on SwiftShader.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};

// A driver's command line (`node <name>.mjs <page folder> <output folder>`),
// its "ok"/"FAIL" lines and its last line and exit status.
export function driver(name) {
  const [pageDir, outDir] = process.argv.slice(2);
  if (!pageDir || !outDir) {
    console.error(`usage: node ${name}.mjs <page folder> <output folder>`);
    process.exit(2);
  }
  fs.mkdirSync(outDir, {recursive: true});
  let failures = 0;
  const check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) ++failures;
  };
  const finish = () => {
    console.log(failures ? `${name}: ${failures} failed` : `${name}: all passed`);
    process.exit(failures ? 1 : 0);
  };
  return {pageDir, outDir, check, finish};
}

export async function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {base: `http://127.0.0.1:${server.address().port}/index.html`, close: () => server.close()};
}

export function launch(extra = []) {
  return puppeteer.launch({
    executablePath: process.env.VEMO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
           '--mute-audio', ...extra],
    protocolTimeout: 900000,
  });
}

// Opens the page with the game's arguments and environment; returns it and its console lines.
export async function open(browser, base, args = [], env = {}, init = null) {
  const page = await browser.newPage();
  if (init) await page.evaluateOnNewDocument(init);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  const query = new URLSearchParams();
  if (args.length) query.set('args', args.join(','));
  const pairs = Object.entries(env).map(([k, v]) => `${k}=${v}`);
  if (pairs.length) query.set('env', pairs.join(','));
  await page.goto(`${base}?${query}`, {waitUntil: 'domcontentloaded', timeout: 0});
  return {page, lines};
}
