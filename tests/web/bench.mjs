// Runs the web_sprites page (bench_gl_sprites' scene) in headless Chromium,
// on WebGL 2 (SwiftShader) and on the software executor, and prints its lines.
//   node bench.mjs <page folder>
import {launch, open, serve} from './serve.mjs';

const server = await serve(process.argv[2]);
for (const renderer of ['gl', 'software']) {
  const browser = await launch();
  const {page, lines} = await open(browser, server.base, [], {VEMO_RENDERER: renderer});
  await page.waitForFunction(() => Module.vemoExitStatus !== undefined, {timeout: 900000, polling: 1000});
  for (const line of lines) if (/web_sprites|vemo:/.test(line)) console.log(line);
  await browser.close();
}
server.close();
