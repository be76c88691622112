// The web platform's checks in Debian's headless Chromium, on the small game
// of tests/web/web_checks.cpp served from 127.0.0.1:
//   node drive_checks.mjs <page folder> <output folder>
// - the page's gamepads: a scripted navigator.getGamepads (given to the page
//   before it loads) is read by the input module: buttons, sticks, triggers,
//   hot-plug, a pad of another layout left out, rumble;
// - a page hidden for minutes: the page's clock jumps 5 minutes while the
//   page is hidden (and its animation frames held); after it is shown the
//   game goes on at its pace with a short time step;
// - a game that sleeps 1 ms in a loop of its own leaves the page its turns;
// - Game_Folders: the packed data's folder, and the users' configuration
//   folder kept in IndexedDB across reloads.
// Prints one "ok" or "FAIL" line per check.
import fs from 'node:fs';
import path from 'node:path';
import {driver, launch, open, serve} from './serve.mjs';

const {pageDir, outDir, check, finish} = driver('drive_checks');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until a console line matches; the line, or null after `ms`.
async function line(lines, pattern, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) {
    const found = lines.find((l) => pattern.test(l));
    if (found) return found;
  }
  return null;
}

// page.evaluate that gives up after `ms` (a frozen page never answers).
const within = (promise, ms) => Promise.race([promise, sleep(ms).then(() => 'timed out')]);

async function stopped(page) {
  await page.evaluate(() => { Module.vemoStop = true; });
  await page.waitForFunction(() => Module.vemoExitStatus !== undefined, {timeout: 30000, polling: 100}).catch(() => {});
  return page.evaluate(() => Module.vemoExitStatus);
}

const server = await serve(pageDir);
const browser = await launch();

// ---- The page's gamepads -------------------------------------------------------
{
  const scriptedPads = () => {
    window.testPads = [];
    window.testRumbles = [];
    Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => window.testPads, configurable: true});
    window.testPad = (index, id, mapping) => {
      const buttons = [];
      for (let b = 0; b < 17; ++b) buttons.push({pressed: false, value: 0});
      window.testPads[index] = {id, index, mapping, connected: true, buttons, axes: [0, 0, 0, 0],
        vibrationActuator: {playEffect: (type, p) => {
          window.testRumbles.push([index, type, p.strongMagnitude, p.weakMagnitude, p.duration]);
          return Promise.resolve('complete');
        }}};
    };
  };
  const {page, lines} = await open(browser, server.base, ['pads'], {}, scriptedPads);
  const steps = [
    ['the input module reads the page\'s pads', null, /^web_checks: pads from web$/],
    ['a pad connected is plugged in', () => window.testPad(0, 'Fake Pad (STANDARD GAMEPAD)', 'standard'),
      /^pad 0 plugged in$/],
    ['its buttons, sticks and triggers', () => {
      const p = window.testPads[0];
      for (const b of [0, 14, 16]) p.buttons[b] = {pressed: true, value: 1};
      p.buttons[6] = {pressed: false, value: 0.5};
      p.axes = [0.5, -0.5, 0, 0.25];
    }, /^pad 0 1 2021 0\.50 -0\.50 0\.00 0\.25 0\.50 0\.00 Fake Pad \(STANDARD GAMEPAD\)$/],
    ['a second pad takes the next slot, one of another layout is left out', () => {
      window.testPad(1, 'Odd Stick', '');
      window.testPad(2, 'Second Pad', 'standard');
    }, /^pad 1 1 0000 .* Second Pad$/],
    ['Start rumbles the pad', () => { window.testPads[2].buttons[9] = {pressed: true, value: 1}; }, /^pad 1 rumble yes$/],
    ['a pad gone is unplugged', () => { window.testPads[0] = null; }, /^pad 0 unplugged$/],
  ];
  for (const [what, act, pattern] of steps) {
    if (act) await page.evaluate(act);
    const found = await line(lines, pattern);
    check(found !== null, `pads: ${what}${found ? '' : ` (no line ${pattern})`}`);
    if (!found) break;
  }
  const rumbles = await page.evaluate(() => JSON.stringify(window.testRumbles));
  check(rumbles === '[[2,"dual-rumble",0.25,0.75,200]]', `pads: the rumble reached the pad's actuator (${rumbles})`);
  check(lines.filter((l) => /"Odd Stick" has no standard layout/.test(l)).length === 1,
    'pads: one console line names the pad of another layout');
  check(!lines.some((l) => /^pad [23] (1 |plugged)/.test(l)), 'pads: no pad in the slots left free');
  check(await stopped(page) === 0, 'pads: the game ends with status 0');
  fs.writeFileSync(path.join(outDir, 'checks-pads.log'), lines.join('\n') + '\n');
  await page.close();
}

// ---- A page hidden for minutes ---------------------------------------------------
{
  // The page's clock with an offset that jumps in the next timer or animation
  // frame (so in the browser's turn, as a held-back page's does), and its
  // visibility under the test's control; a hidden page gets no animation frames.
  const fakeClockAndVisibility = () => {
    const realNow = performance.now.bind(performance);
    let offset = 0;
    window.testJump = 0;
    window.testHidden = false;
    performance.now = () => realNow() + offset;
    const jump = () => {
      offset += window.testJump;
      window.testJump = 0;
    };
    const raf = window.requestAnimationFrame.bind(window);
    const timeout = window.setTimeout.bind(window);
    let held = [];
    window.requestAnimationFrame = (f) => {
      if (window.testHidden) {
        held.push(f);
        return 0;
      }
      return raf((t) => { jump(); f(t); });
    };
    window.setTimeout = (f, ms, ...rest) => timeout(() => { jump(); if (typeof f == 'function') f(...rest); }, ms);
    Object.defineProperty(document, 'hidden', {get: () => window.testHidden, configurable: true});
    Object.defineProperty(document, 'visibilityState', {get: () => (window.testHidden ? 'hidden' : 'visible'), configurable: true});
    window.testSetHidden = (hidden) => {
      window.testHidden = hidden;
      document.dispatchEvent(new Event('visibilitychange'));
      if (!hidden) held.splice(0).forEach((f) => window.requestAnimationFrame(f));
    };
  };
  const {page, lines} = await open(browser, server.base, ['frames'], {}, fakeClockAndVisibility);
  const running = await line(lines, /^web_checks: running$/);
  check(running !== null, 'hidden: the game runs');
  await sleep(1000);
  const hiddenFrom = await page.evaluate(() => { window.testSetHidden(true); return (Module.vemoFrames || []).length; });
  await sleep(1000);
  const hiddenTo = await page.evaluate(() => { window.testJump = 5 * 60 * 1000; return (Module.vemoFrames || []).length; });
  await sleep(1000);
  const mark = await page.evaluate(() => { window.testSetHidden(false); return (Module.vemoFrames || []).length; });
  await sleep(1500);
  const status = await stopped(page);
  const frames = await page.evaluate(() => Module.vemoFrames || []);
  fs.writeFileSync(path.join(outDir, 'checks-frames.json'), JSON.stringify({mark, frames}));
  // Without animation frames the loop goes on at the pump's 100 ms: about 10 in that second.
  const hidden = hiddenTo - hiddenFrom;
  const after = frames.slice(mark);
  const first = after.length ? after[0] : null;
  const pageJump = frames.length ? frames[frames.length - 1].at - frames[0].at : 0;
  const gameTime = frames.length ? frames[frames.length - 1].clock - frames[0].clock : 0;
  check(hidden >= 3 && hidden <= 15, `hidden: a hidden page's loop runs slowly (${hidden} frames in a second)`);
  check(pageJump > 300000, `hidden: the page's clock jumped 5 minutes (${(pageJump / 1000).toFixed(1)} s)`);
  check(gameTime < 10000, `hidden: the game's clock left the browser's hold out (${(gameTime / 1000).toFixed(1)} s)`);
  const largest = after.reduce((m, f) => Math.max(m, f.step), 0);
  check(first !== null && largest <= 300, `hidden: after showing, no frame's time step is long (largest ${largest} ms)`);
  const inSecond = first ? after.filter((f) => f.at >= first.at && f.at < first.at + 1000).length : 0;
  check(inSecond >= 10 && inSecond <= 75, `hidden: the first second shown has frames at the game's pace, no burst (${inSecond})`);
  check(status === 0, 'hidden: the game ends with status 0');
  await page.close();
}

// ---- A game that sleeps 1 ms in a loop of its own --------------------------------
{
  const {page, lines} = await open(browser, server.base, ['sleep']);
  check(await line(lines, /^web_checks: sleeping$/) !== null, 'sleep: the game sleeps in its loop');
  // The page still paints: animation frames in one second of its loop.
  const painted = await within(page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const start = performance.now();
    const frame = () => {
      ++n;
      if (performance.now() - start < 1000) requestAnimationFrame(frame);
      else resolve(n);
    };
    requestAnimationFrame(frame);
  })), 20000);
  check(typeof painted == 'number' && painted >= 10, `sleep: the page keeps painting (${painted} frames in a second)`);
  const status = await within(stopped(page), 20000);
  const slept = await line(lines, /^web_checks: slept \d+ times$/, 5000);
  check(status === 0 && slept !== null, `sleep: the page's word stops the loop (${slept})`);
  await page.close();
}

// ---- The game's folders ------------------------------------------------------------
for (const run of [1, 2]) {
  const {page, lines} = await open(browser, server.base, ['folders']);
  await page.waitForFunction(() => Module.vemoExitStatus !== undefined, {timeout: 60000, polling: 100}).catch(() => {});
  const status = await page.evaluate(() => Module.vemoExitStatus);
  if (run === 1) {
    check(lines.includes('folders: executable /'), 'folders: the executable\'s folder is the packed data\'s root');
    check(lines.includes('folders: packed packed with the page'), 'folders: a packed file is read beside the executable');
    check(lines.includes('folders: config /home/web_user/.config/Vemo Checks/'), 'folders: the users\' configuration folder');
    await within(page.evaluate(() => new Promise((resolve) => Module.vemoSyncConfig(resolve))), 20000);
  }
  check(status === 0 && lines.includes(`folders: run ${run}`),
    `folders: ${run === 1 ? 'a file written there' : 'kept in IndexedDB across a reload'} (${lines.filter((l) => /run/.test(l))})`);
  fs.writeFileSync(path.join(outDir, `checks-folders-${run}.log`), lines.join('\n') + '\n');
  await page.close();
}

await browser.close();
server.close();
finish();
