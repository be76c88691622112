// Plays the demo's page in Debian's headless Chromium, served from 127.0.0.1:
//   node drive.mjs <page folder> <output folder>
// - the scripted session (--headless: the headless desktop, the sound
//   recorded): its screenshots and sound.wav are copied to the output folder
//   for the checks of test-web.sh;
// - the page as a player gets it: the canvas drawn through WebGL 2, and with
//   WebGL 2 switched off through the software executor, with one console line;
// - a game whose data is missing shows the engine's error on the page.
// Prints one "ok" or "FAIL" line per check.
import fs from 'node:fs';
import path from 'node:path';
import {driver, launch, open, serve} from './serve.mjs';

const {pageDir, outDir, check, finish} = driver('drive');

const server = await serve(pageDir);

// ---- The scripted session --------------------------------------------------
{
  const browser = await launch();
  const {page, lines} = await open(browser, server.base, ['--headless', '--out', '/out']);
  await page.waitForFunction(() => Module.vemoExitStatus !== undefined, {timeout: 600000, polling: 500});
  const status = await page.evaluate(() => Module.vemoExitStatus);
  fs.writeFileSync(path.join(outDir, 'session.log'), lines.join('\n') + '\n');
  check(status === 0, `the session's demo exits with status 0 (${status})`);
  for (const name of ['loading_half.png', 'menu.png', 'game.png', 'pause.png', 'pad.png', 'sound.wav']) {
    const data = await page.evaluate((n) => {
      try {
        const bytes = FS.readFile('/out/' + n);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
      } catch (e) {
        return null;
      }
    }, name);
    check(data !== null, `the session wrote ${name}`);
    if (data !== null) fs.writeFileSync(path.join(outDir, name), Buffer.from(data, 'base64'));
  }
  await browser.close();
}

// The page's canvas as PNG, and whether any pixel differs from the first.
async function canvasPicture(page, file) {
  const element = await page.$('#canvas');
  await element.screenshot({path: file});
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0);
    const d = g.getImageData(0, 0, copy.width, copy.height).data;
    let colours = new Set();
    for (let i = 0; i < d.length && colours.size < 16; i += 4 * 97) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return colours.size;
  });
}

// ---- The page as a player gets it: WebGL 2, then without it ----------------
// A browser without WebGL 2: the canvas refuses the context.
const withoutWebGL2 = () => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
    return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
  };
};
for (const [label, init, executor] of [['WebGL 2', null, 'opengl'], ['no WebGL 2', withoutWebGL2, 'software']]) {
  const browser = await launch();
  const {page, lines} = await open(browser, server.base, [], {VEMO_LOG: 'info'}, init);
  // The loading screen, then the menu: a few seconds of real time.
  await page.waitForFunction(() => /renderer:/.test(document.getElementById('vemo-log').textContent),
    {timeout: 120000, polling: 200}).catch(() => {});
  await new Promise((r) => setTimeout(r, 4000));
  const colours = await canvasPicture(page, path.join(outDir, `page-${executor}.png`));
  fs.writeFileSync(path.join(outDir, `page-${executor}.log`), lines.join('\n') + '\n');
  const renderer = lines.find((l) => /renderer:/.test(l)) || '(no renderer line)';
  check(renderer.includes(`renderer: ${executor}`), `${label}: the ${executor} executor draws the page (${renderer})`);
  check(colours > 4, `${label}: the canvas shows a picture (${colours} colours sampled)`);
  const fallback = lines.filter((l) => /could not start/.test(l));
  if (executor === 'software') check(fallback.length === 1, `${label}: one console line says why (${fallback[0]})`);
  else check(fallback.length === 0, `${label}: no fallback line`);
  check(!lines.some((l) => /pageerror/.test(l)), `${label}: no script errors`);
  await browser.close();
}

// ---- A game without its data ----------------------------------------------
{
  const browser = await launch();
  const {page} = await open(browser, server.base, ['--assets', '/no/such/folder']);
  await page.waitForFunction(() => Module.vemoExitStatus !== undefined || Module.vemoAborted, {timeout: 120000, polling: 200}).catch(() => {});
  const text = await page.evaluate(() => document.getElementById('vemo-log').textContent);
  check(/\/no\/such\/folder\/vemo\.cfg/.test(text), `a missing data file: the engine's error is on the page (${text.trim().split('\n').pop()})`);
  await browser.close();
}

server.close();
finish();
