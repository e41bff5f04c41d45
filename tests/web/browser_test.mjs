// The browser build played as a new visitor would, in headless Chromium over a server on 127.0.0.1:
// a fresh profile opens on the language screen; English then Back leads to the info screen and on to the
// menu; a reload opens on the main menu (the choice was kept in IndexedDB); Play then Random enters a level;
// a level under the built-in player ends with a positive score in its result window, and after a reload that
// score is still stored and the scores browser opens; a second visitor's Spanish pictures come when chosen;
// a built-in player's round played for a local world boards service shows its world rank. The console must
// show no error. Screenshots of each
// step are kept in the artefacts folder.
//
// usage: node browser_test.mjs SITE NATIVE_GAME RESOURCES ARTEFACTS NODE_MODULES
// Button positions come from the native game's display tree at the same content size (the layout code is
// the same), so the clicks land where a player would press.

import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import net from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [site, nativeGame, resources, artefacts, nodeModules] = process.argv.slice(2).map((a) => path.resolve(a));
const require = createRequire(path.join(nodeModules, 'x.js'));
const puppeteer = require('puppeteer-core');

const width = 960;
const height = 640;
const documents = '/home/web_user/.local/share/tarvexa';
const failures = [];
const fail = (message) => { failures.push(message); console.log('FAIL: ' + message); };
mkdirSync(artefacts, { recursive: true });
const scratch = mkdtempSync(path.join(tmpdir(), 'tarvexa-web-'));

// ---- Where the buttons are: the native game's display tree at the same size.

// Runs the native game with these script lines and a dump at `at` ms; the display tree it dumped.
function nativeDump(dataDir, lines, at, extra = []) {
  const script = path.join(scratch, 'script.txt');
  const dump = path.join(scratch, 'dump.json');
  writeFileSync(script, lines.concat([`${at} dump ${dump}`, `${at + 100} quit`]).join('\n') + '\n');
  rmSync(dump, { force: true });
  execFileSync(nativeGame, ['--headless', '--resources', resources, '--data-dir', dataDir, '--size',
    `${width}x${height}`, '--seed', '1', '--script', script, ...extra], { stdio: 'ignore', timeout: 60000,
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', XDG_CONFIG_HOME: scratch } });
  return JSON.parse(readFileSync(dump, 'utf8'));
}

function centre(tree, id) {
  const stack = [tree];
  while (stack.length) {
    const node = stack.pop();
    if (node && typeof node === 'object') {
      if (node.id === id && Array.isArray(node.bounds)) {
        const [x1, y1, x2, y2] = node.bounds;
        return [Math.round((x1 + x2) / 2), Math.round((y1 + y2) / 2)];
      }
      for (const value of Object.values(node)) if (value && typeof value === 'object') stack.push(value);
    }
  }
  throw new Error(`no button "${id}" in the native display tree`);
}

const press = (at, ms) => [`${ms} down 1 ${at[0]} ${at[1]}`, `${ms + 50} up 1 ${at[0]} ${at[1]}`];
const nativeData = path.join(scratch, 'native');
const language = nativeDump(nativeData + '1', [], 1500);
const english = centre(language, 'english');
const spanish = centre(language, 'spanish');
const languageBack = centre(language, 'back');
const info = nativeDump(nativeData + '2', [...press(english, 1500), ...press(languageBack, 1800)], 2600);
const infoBack = centre(info, 'back');
const menu = nativeDump(nativeData + '2', [], 2000);
const play = centre(menu, 'play');
const scores = centre(menu, 'scores');
const playMenu = nativeDump(nativeData + '2', press(play, 2000), 3400);
const random = centre(playMenu, 'random');
// A built-in player's round is over well before 45 s: the result window is up.
const result = nativeDump(nativeData + '3', [], 45000, ['--play', 'Fixed Balls', '--autoplay']);
const facebook = centre(result, 'facebook');

// ---- The world boards: scripts/boards run on the native build's server, stopped by SIGTERM.

let boards = null;
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function startBoards(port, origin) {
  // The cluster may run as an unprivileged user of the script's: its folder must let that user through.
  const dir = mkdtempSync(path.join(tmpdir(), 'tarvexa-web-boards-'));
  chmodSync(dir, 0o755);
  const script = path.join(path.dirname(new URL(import.meta.url).pathname), '../../scripts/boards');
  const child = spawn(script, ['--port', String(port), '--dir', path.join(dir, 'boards'), '--verifiers', '1',
    '--allow-virtual-clock', '--allow-origin', origin], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, TARVEXA_BOARDS_PROGRAM: path.join(path.dirname(path.dirname(nativeGame)), 'server', 'tarvexa-boards'),
      TARVEXA_BOARDS_RESOURCES: resources },
  });
  const running = { child, dir, exited: new Promise((r) => child.once('exit', r)) };
  boards = running; // stopped at the end even when it never starts
  await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the boards service did not start in 60 s')), 60000);
    child.stdout.on('data', (d) => {
      text += String(d);
      if (text.includes(`boards: listening on http://127.0.0.1:${port}`)) { clearTimeout(timer); resolve(); }
    });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error('the boards service stopped: ' + code)); });
  });
  return running;
}

async function stopBoards(running) {
  running.child.kill('SIGTERM');
  await Promise.race([running.exited, sleep(30000)]);
  rmSync(running.dir, { recursive: true, force: true });
}

// ---- The server and the browser.

const server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname), '../../packaging/web/serve.py'),
  site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const port = await new Promise((resolve, reject) => {
  server.stdout.once('data', (d) => resolve(Number(String(d).trim())));
  server.once('exit', (code) => reject(new Error('the server stopped: ' + code)));
});
const base = `http://127.0.0.1:${port}/`;

const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const executable = process.env.TARVEXA_CHROMIUM ||
  ['chromium-headless-shell', 'chromium'].map((n) => `/usr/bin/${n}`).find((p) => existsSync(p));
const browser = await puppeteer.launch({ executablePath: executable, headless: 'shell', args,
  userDataDir: path.join(scratch, 'profile') });

let lines = [];
const errors = [];
const page = await browser.newPage();
await page.setViewport({ width, height });
page.on('console', (m) => {
  lines.push(m.text());
  if (m.type() === 'error') errors.push(m.text());
});
page.on('pageerror', (e) => errors.push('page error: ' + e.message));
const cdp = await page.createCDPSession();
await cdp.send('Network.enable');
let transferred = 0;
cdp.on('Network.loadingFinished', (e) => { transferred += e.encodedDataLength; });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(pattern, ms, what) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    if (lines.some((l) => pattern.test(l))) return true;
    await sleep(50);
  }
  fail(`${what}: no log line ${pattern} in ${ms} ms`);
  return false;
}
const scenes = () => lines.filter((l) => l.startsWith('Entrando en escena: ')).map((l) => l.slice(20));
const shot = (name) => page.screenshot({ path: path.join(artefacts, name + '.png') });
const click = (at) => page.mouse.click(at[0], at[1]);

try {
  // 1. A first visit: the language screen, with what it transferred and how soon it showed.
  const started = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  await waitFor(/^Entrando en escena: menu_idioma$/, 30000, 'first visit');
  const firstScene = Date.now() - started;
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const firstFrame = Date.now() - started;
  console.log(`first visit: ${(transferred / 1e6).toFixed(2)} MB transferred, first scene ${firstScene} ms, ` +
    `first frame ${firstFrame} ms`);
  if (scenes()[0] !== 'menu_idioma') fail('a fresh profile did not open on the language screen: ' + scenes()[0]);
  if (transferred > 12e6) fail(`the first visit transferred ${transferred} bytes (over 12 MB)`);
  await sleep(1500);
  await shot('1-language');

  // 2. English, then Back: the info screen, then on to the menu.
  await click(english);
  await sleep(400);
  await click(languageBack);
  await waitFor(/^Entrando en escena: menu_info$/, 10000, 'language back');
  await sleep(800);
  await shot('2-info');
  await click(infoBack);
  await waitFor(/^Entrando en escena: menu$/, 10000, 'info back');
  await sleep(500);

  // 3. A reload opens on the main menu: the choice was kept.
  lines = [];
  await page.reload({ waitUntil: 'load' });
  await waitFor(/^Entrando en escena: /, 30000, 'reload');
  if (scenes()[0] !== 'menu') fail('after a reload the game opened on ' + scenes()[0] + ', not the main menu');
  await sleep(2200);
  await shot('3-menu-after-reload');

  // 4. Play, then Random: a level.
  await click(play);
  await waitFor(/^Entrando en escena: menu_play$/, 10000, 'play');
  await sleep(800);
  await click(random);
  await waitFor(/^PANTALLA EN JUEGO: /, 10000, 'random');
  await sleep(2000);
  await shot('4-random-level');

  // 5. A level under the built-in player ends with a positive score in its result window.
  lines = [];
  await page.goto(base + '?arg=--autoplay&arg=--play&arg=Fixed%20Balls', { waitUntil: 'load' });
  await waitFor(/^PANTALLA EN JUEGO: Fixed Balls$/, 30000, 'autoplay start');
  const readScore = () => page.evaluate((file) => {
    try {
      const m = /<valor>(-?\d+)<\/valor>/.exec(FS.readFile(file, { encoding: 'utf8' }));
      return m ? Number(m[1]) : null;
    } catch (e) { return null; }
  }, documents + '/puntuacion_bolas.xml');
  let score = null;
  for (const until = Date.now() + 120000; Date.now() < until && score === null;) {
    await sleep(500);
    score = await readScore();
  }
  if (score === null) fail('no score was stored after the built-in player\'s round');
  else if (!(score > 0)) fail('the built-in player scored ' + score);
  console.log('built-in player: score ' + score);
  await sleep(1500);
  await shot('5-result-window');
  // Sharing needs the desktop game: the button says so and gives no bonus.
  await click(facebook);
  await waitFor(/^Compartir no disponible en esta version: Facebook$/, 5000, 'share button');
  await sleep(1500);
  await shot('5b-share-needs-the-desktop');
  const afterShare = await readScore();
  if (afterShare !== score) fail(`pressing Facebook changed the stored score from ${score} to ${afterShare}`);

  // 6. After a reload the score is still there, and the scores browser opens.
  lines = [];
  await page.goto(base, { waitUntil: 'load' });
  await waitFor(/^Entrando en escena: menu$/, 30000, 'reload after the result');
  const kept = await readScore();
  if (kept !== score) fail(`after a reload the stored score is ${kept}, not ${score}`);
  await sleep(2200);
  await click(scores);
  await waitFor(/^Entrando en escena: scores$/, 10000, 'scores browser');
  await sleep(1200);
  await shot('6-scores-browser');

  // 7. Another visitor picks Spanish: its pictures are downloaded when chosen, and the info screen that
  // follows is built once they are there.
  const context = await browser.createBrowserContext();
  const other = await context.newPage();
  await other.setViewport({ width, height });
  const otherLines = [];
  other.on('console', (m) => {
    otherLines.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  other.on('pageerror', (e) => errors.push('page error: ' + e.message));
  await other.goto(base, { waitUntil: 'load' });
  const seen = async (pattern, ms) => {
    for (const until = Date.now() + ms; Date.now() < until; await sleep(50))
      if (otherLines.some((l) => pattern.test(l))) return true;
    return false;
  };
  if (!(await seen(/^Entrando en escena: menu_idioma$/, 30000))) fail('the second visitor saw no language screen');
  const hasSpanish = () => other.evaluate(() => FS.analyzePath('/resources/spanish/infogame2.png').exists);
  if (await hasSpanish()) fail('the Spanish pictures came with the first visit');
  await sleep(1500);
  await other.mouse.click(spanish[0], spanish[1]);
  await sleep(400);
  await other.mouse.click(languageBack[0], languageBack[1]);
  if (!(await seen(/^Entrando en escena: menu_info$/, 30000))) fail('Spanish then Back did not reach the info screen');
  if (!otherLines.includes('Cargando recursos: spanish')) fail('the Spanish pictures were not asked for');
  if (!(await hasSpanish())) fail('the info screen was built before the Spanish pictures arrived');
  await sleep(800);
  await other.screenshot({ path: path.join(artefacts, '7-info-in-spanish.png') });
  await context.close();

  // 8. The world boards: a local boards service (its own PostgreSQL cluster in a temporary folder, on
  // 127.0.0.1 only) that accepts this page's origin; a built-in player's round played for it is verified
  // and its result window shows the world rank.
  const boardsPort = await freePort();
  await startBoards(boardsPort, new URL(base).origin);
  lines = [];
  await page.goto(base + '?arg=--autoplay&arg=--play&arg=Fixed%20Balls&arg=--player&arg=Browser&arg=--boards&arg=' +
    encodeURIComponent(`http://127.0.0.1:${boardsPort}`), { waitUntil: 'load' });
  await waitFor(/^World boards: registered as Browser$/, 30000, 'world boards registration');
  await waitFor(/^World boards: ticket for bolas-\d+, seed \d+$/, 30000, 'world boards ticket');
  if (await waitFor(/^Result window: World: #\d+$/, 150000, 'world rank in the result window')) {
    console.log('world boards: ' + lines.find((l) => /^Result window: World: #/.test(l)).slice(15));
    await sleep(800);
    await shot('8-world-rank');
  } else {
    console.log('world boards: the result window said ' +
      JSON.stringify(lines.filter((l) => l.startsWith('Result window: ')).map((l) => l.slice(15))));
    await shot('8-world-rank');
  }
  const key = await page.evaluate((file) => FS.analyzePath(file).exists, documents + '/boards_key');
  if (!key) fail('the world boards\' key pair is not in the documents folder');
} catch (e) {
  fail('the test stopped: ' + e.stack);
} finally {
  await browser.close();
  server.kill();
  if (boards) await stopBoards(boards);
  rmSync(scratch, { recursive: true, force: true });
}

for (const e of errors) fail('console error: ' + e);
console.log(failures.length ? `browser test: ${failures.length} failure(s)` : 'browser test: passed');
process.exit(failures.length ? 1 : 0);
