// The browser build played as a new visitor would, in headless Chromium over a server on 127.0.0.1:
// a fresh profile opens on the language screen; English then Back leads to the info screen and on to the
// menu; a reload opens on the main menu (the choice was kept in IndexedDB); Play then Random enters a level;
// a level under the built-in player ends with a positive score in its result window, and after a reload that
// score is still stored and the scores browser opens; a second visitor's Spanish pictures come when chosen;
// a built-in player's round played for a local world boards service is verified by the native server and
// shows its world rank. The console must
// show no error. Screenshots of each
// step are kept in the artefacts folder.
// As an app: the loading bar never goes back under a slow network; the music is fetched after the first
// frame and none is missing; a reload with the service worker in control transfers under 500 KB; three tabs
// scoring at once keep every score; a phone held upright is asked to turn and one held sideways is not; the
// letterbox bands stay black after live resizes; a new version replaces the old one; with the server gone a
// reload still reaches the main menu.
// What the server sent is counted from its own log, so the service worker's fetches count too.
//
// usage: node browser_test.mjs SITE NATIVE_GAME RESOURCES ARTEFACTS NODE_MODULES
// Button positions come from the native game's display tree at the same content size (the layout code is
// the same), so the clicks land where a player would press.

import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, chmodSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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

const serverScript = path.join(path.dirname(new URL(import.meta.url).pathname), '../../packaging/web/serve.py');
let served = []; // { at, status, bytes, path } per answer, from the server's log
let server = null;
async function startServer(port, folder = site) {
  server = spawn('python3', [serverScript, folder, String(port), '--log'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let buffered = '';
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      buffered += String(d);
      let nl;
      while ((nl = buffered.indexOf('\n')) >= 0) {
        const line = buffered.slice(0, nl);
        buffered = buffered.slice(nl + 1);
        const m = /^served (\d+) (\d+) (.*)$/.exec(line);
        if (m) served.push({ at: Date.now(), status: +m[1], bytes: +m[2], path: m[3] });
        else if (/^\d+$/.test(line)) resolve(Number(line));
      }
    });
    server.once('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
}
const sentSince = (t) => served.filter((a) => a.at >= t).reduce((n, a) => n + a.bytes, 0);
const port = await startServer(0);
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
const allLines = []; // every line of every page: the music must never be missing
function watch(p, into) {
  p.on('console', (m) => {
    into.push(m.text());
    allLines.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  p.on('pageerror', (e) => errors.push('page error: ' + e.message));
}
const page = await browser.newPage();
await page.setViewport({ width, height });
page.on('console', (m) => {
  lines.push(m.text());
  allLines.push(m.text());
  if (m.type() === 'error') errors.push(m.text());
});
page.on('pageerror', (e) => errors.push('page error: ' + e.message));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function seenIn(list, pattern, ms) {
  for (const until = Date.now() + ms; Date.now() < until; await sleep(50))
    if (list.some((l) => pattern.test(l))) return true;
  return false;
}
async function waitFor(pattern, ms, what) {
  if (await seenIn(lines, pattern, ms)) return true;
  fail(`${what}: no log line ${pattern} in ${ms} ms`);
  return false;
}
const scenes = () => lines.filter((l) => l.startsWith('Entrando en escena: ')).map((l) => l.slice(20));
const shot = (name) => page.screenshot({ path: path.join(artefacts, name + '.png') });
const click = (at) => page.mouse.click(at[0], at[1]);
const scoresIn = (text) => [...text.matchAll(/<valor>(-?\d+)<\/valor>/g)].map((m) => Number(m[1]));
const readFile = (p, file) => p.evaluate((f) => {
  try { return FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; }
}, file);
const autoplay = (seed) => base + '?arg=--autoplay&arg=--play&arg=Fixed%20Balls' +
  (seed ? `&arg=--seed&arg=${seed}&arg=--record&arg=/tmp/round.replay` : '');

// The share of non-black pixels in the letterbox bands of what `p` shows (content 960x640 fitted in the viewport).
async function bandsLit(p, w, h) {
  const png = await p.screenshot({ encoding: 'base64' });
  return p.evaluate(async (data, w, h) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, w, h).data;
    const s = Math.min(w / 960, h / 640);
    const cw = 960 * s, ch = 640 * s, x0 = (w - cw) / 2, y0 = (h - ch) / 2;
    let band = 0, lit = 0;
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
      // A pixel clear of the content's edge (two pixels of filtering either way).
      if (x > x0 - 2 && x < x0 + cw + 2 && y > y0 - 2 && y < y0 + ch + 2) continue;
      band++;
      const i = 4 * (y * w + x);
      if (px[i] + px[i + 1] + px[i + 2] > 24) lit++;
    }
    return band ? lit / band : 0;
  }, png, w, h);
}

try {
  // 0. A slow first visit in a profile of its own: the bar, sampled every 200 ms, never goes back.
  {
    const context = await browser.createBrowserContext();
    const slow = await context.newPage();
    await slow.setViewport({ width, height });
    const slowLines = [];
    watch(slow, slowLines);
    const net = await slow.createCDPSession();
    await net.send('Network.enable');
    await net.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
      downloadThroughput: 4e6, uploadThroughput: 1e6 });
    await slow.goto(base + '?no-worker', { waitUntil: 'domcontentloaded' });
    const samples = [];
    for (const until = Date.now() + 60000; Date.now() < until;) {
      const v = await slow.evaluate(() => Number(document.getElementById('fill').getAttribute('data-progress') || 0));
      samples.push(v);
      if (slowLines.includes('Tarvexa: first frame')) break;
      await sleep(200);
    }
    const back = samples.findIndex((v, i) => i > 0 && v < samples[i - 1]);
    console.log(`slow first visit: ${samples.length} samples of the bar, last ${samples[samples.length - 1]}`);
    if (samples.length < 5) fail('the slow visit was too quick to sample the bar: ' + samples.length);
    if (back >= 0) fail(`the loading bar went back: ${samples[back - 1]} then ${samples[back]}`);
    if (!slowLines.includes('Tarvexa: first frame')) fail('the slow visit drew no frame in 60 s');
    await context.close();
    await sleep(2000); // what the server still sends that visit is not the next one's
  }

  // 1. A first visit: the language screen, with what it transferred and how soon it showed.
  const started = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  await waitFor(/^Tarvexa: first frame$/, 30000, 'first visit');
  const firstFrame = Date.now() - started;
  // The music is asked for after the first frame (checked below); on loopback it may be sent before this
  // test sees the frame's log line, and it is not part of what the visit needs to start.
  const firstBytes = served.filter((a) => a.at >= started && !/musica_/.test(a.path)).reduce((n, a) => n + a.bytes, 0);
  console.log(`first visit: ${(firstBytes / 1e6).toFixed(2)} MB sent up to the first frame, first frame ${firstFrame} ms`);
  for (const a of served.filter((a) => a.at >= started)) console.log(`  ${a.status} ${a.bytes} ${a.path}`);
  if (scenes()[0] !== 'menu_idioma') fail('a fresh profile did not open on the language screen: ' + scenes()[0]);
  if (firstBytes > 12e6) fail(`the first visit transferred ${firstBytes} bytes (over 12 MB)`);
  // The music comes after the first frame, and the service worker takes over.
  const firstFrameAt = Date.now();
  const controlled = await page.evaluate(async () => {
    for (let i = 0; i < 300 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 100));
    return !!navigator.serviceWorker.controller;
  });
  if (!controlled) fail('no service worker took control of the page');
  const music = served.filter((a) => a.at >= started && /musica_/.test(a.path));
  if (music.length !== 4) fail('the four pieces of music were not fetched: ' + music.map((a) => a.path).join(' '));
  const early = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /musica_/.test(e.name) && e.startTime < window.tarvexaFirstFrameAt).map((e) => e.name));
  if (early.length) fail('music was requested before the first frame: ' + early.join(' '));
  const musicInFs = await page.evaluate(() => ['menus', 'bolas', 'platos', 'pajaros']
    .every((n) => FS.analyzePath('/resources/musica_' + n + '.mp3').exists));
  if (!musicInFs) fail('the music did not reach the resource folder');
  console.log(`music: ${(music.reduce((n, a) => n + a.bytes, 0) / 1e6).toFixed(2)} MB after the first frame ` +
    `(${firstFrameAt - started} ms)`);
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

  // 3. A reload opens on the main menu (the choice was kept), through the service worker, transferring little.
  lines = [];
  const reloaded = Date.now();
  await page.reload({ waitUntil: 'load' });
  await waitFor(/^Tarvexa: first frame$/, 30000, 'reload');
  await sleep(500);
  const reloadBytes = sentSince(reloaded);
  console.log(`reload: ${reloadBytes} bytes sent, first frame ${Date.now() - reloaded - 500} ms or less`);
  if (scenes()[0] !== 'menu') fail('after a reload the game opened on ' + scenes()[0] + ', not the main menu');
  if (reloadBytes > 500e3) fail(`a reload transferred ${reloadBytes} bytes (over 500 KB)`);
  if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) fail('the reload was not under the service worker');
  await sleep(1700);
  await shot('3-menu-after-reload');

  // 4. Play, then Random: a level.
  await click(play);
  await waitFor(/^Entrando en escena: menu_play$/, 10000, 'play');
  await sleep(800);
  await click(random);
  await waitFor(/^PANTALLA EN JUEGO: /, 10000, 'random');
  await sleep(2000);
  await shot('4-random-level');

  // 4b. Live resizes during play: the bands stay black (the gun and the hidden pause panel sit outside the
  // content), at 800x600 and at 390x844, where the request to turn the phone is set aside to see them.
  for (const [w, h] of [[800, 600], [390, 844]]) {
    await page.setViewport({ width: w, height: h });
    await sleep(1200);
    await page.evaluate(() => { document.getElementById('turn').style.visibility = 'hidden'; });
    const lit = await bandsLit(page, w, h);
    await page.screenshot({ path: path.join(artefacts, `4b-bands-${w}x${h}.png`) });
    await page.evaluate(() => { document.getElementById('turn').style.visibility = ''; });
    console.log(`bands at ${w}x${h}: ${(100 * lit).toFixed(2)} % not black`);
    if (lit >= 0.01) fail(`the bands at ${w}x${h} are ${(100 * lit).toFixed(2)} % not black`);
  }
  await page.setViewport({ width, height });
  await sleep(500);

  // 5. A level under the built-in player ends with a positive score in its result window.
  lines = [];
  await page.goto(autoplay(), { waitUntil: 'load' });
  await waitFor(/^PANTALLA EN JUEGO: Fixed Balls$/, 30000, 'autoplay start');
  const readScore = async () => {
    const text = await readFile(page, documents + '/puntuacion_bolas.xml');
    const found = text ? scoresIn(text) : [];
    return found.length ? found[0] : null;
  };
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

  // 6b. Three tabs of the same profile play a round at once (other seeds): every score is kept.
  {
    const tabs = [];
    for (const seed of [11, 12, 13]) {
      const tab = await browser.newPage();
      await tab.setViewport({ width, height });
      watch(tab, []);
      tabs.push(tab);
    }
    await Promise.all(tabs.map((tab, i) => tab.goto(autoplay(11 + i), { waitUntil: 'load' })));
    const roundScore = async (tab) => {
      for (const until = Date.now() + 150000; Date.now() < until; await sleep(500)) {
        const replay = await readFile(tab, '/tmp/round.replay');
        const m = replay && /^score (-?\d+)$/m.exec(replay);
        if (m) return Number(m[1]);
      }
      return null;
    };
    const three = await Promise.all(tabs.map(roundScore));
    console.log('three tabs: scores ' + three.join(', '));
    await sleep(2000); // each tab's write is in the store well before this
    for (const tab of tabs) await tab.close();
    const reader = await browser.newPage();
    watch(reader, []);
    await reader.goto(base, { waitUntil: 'load' });
    await sleep(3000);
    const stored = scoresIn((await readFile(reader, documents + '/puntuacion_bolas.xml')) || '');
    console.log('stored after three tabs: ' + stored.join(', ') + '; merges: ' +
      allLines.filter((l) => /merged with another tab/.test(l)).length);
    for (const s of [score, ...three])
      if (s === null || !stored.includes(s)) fail(`score ${s} is missing from the ranking: ${stored.join(', ')}`);
    if (new Set(three).size !== 3) fail('the three tabs did not play three different rounds: ' + three.join(', '));
    await reader.close();
  }

  // 6c. A phone held upright is asked to turn; held sideways, it plays.
  for (const [w, h, asked] of [[390, 844, true], [844, 390, false]]) {
    const phone = await browser.newPage();
    const phoneLines = [];
    watch(phone, phoneLines);
    await phone.setViewport({ width: w, height: h, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
    await phone.goto(base, { waitUntil: 'load' });
    if (!(await seenIn(phoneLines, /^Tarvexa: first frame$/, 30000))) fail(`the ${w}x${h} phone drew no frame`);
    await sleep(1000);
    const turn = await phone.evaluate(() => {
      const t = document.getElementById('turn');
      return { shown: getComputedStyle(t).display !== 'none', text: t.textContent.trim() };
    });
    await phone.screenshot({ path: path.join(artefacts, `6c-phone-${w}x${h}.png`) });
    if (turn.shown !== asked) fail(`at ${w}x${h} the request to turn the phone is ${turn.shown ? 'shown' : 'not shown'}`);
    if (asked && turn.text !== 'Turn your device sideways to play') fail('the request to turn reads: ' + turn.text);
    await phone.close();
  }

  // 7. Another visitor picks Spanish: its pictures are downloaded when chosen (the plaque says so, over the
  // frozen screen), and the info screen that follows is built once they are there.
  const context = await browser.createBrowserContext();
  const other = await context.newPage();
  await other.setViewport({ width, height });
  const otherLines = [];
  watch(other, otherLines);
  // Without the service worker: the browser's network throttling, which makes the plaque last long enough to
  // be seen, does not reach a worker's fetches.
  await other.goto(base + '?no-worker', { waitUntil: 'load' });
  if (!(await seenIn(otherLines, /^Entrando en escena: menu_idioma$/, 30000))) fail('the second visitor saw no language screen');
  const hasSpanish = () => other.evaluate(() => FS.analyzePath('/resources/spanish/infogame2.png').exists);
  if (await hasSpanish()) fail('the Spanish pictures came with the first visit');
  await sleep(1500);
  const slowNet = await other.createCDPSession();
  await slowNet.send('Network.enable');
  await slowNet.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
    downloadThroughput: 2e6, uploadThroughput: 1e6 });
  await other.mouse.click(spanish[0], spanish[1]);
  let plaque = null;
  for (const until = Date.now() + 5000; Date.now() < until && !plaque; await sleep(50)) {
    plaque = await other.evaluate(() => {
      const l = document.getElementById('loading');
      return getComputedStyle(l).display !== 'none' ? document.getElementById('status').textContent : null;
    });
  }
  if (plaque !== 'Cargando espa\u00f1ol\u2026') fail('a language switch showed no plaque of its own: ' + plaque);
  else await other.screenshot({ path: path.join(artefacts, '7-plaque-while-spanish-loads.png') });
  await slowNet.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1,
    uploadThroughput: -1 });
  await sleep(400);
  await other.mouse.click(languageBack[0], languageBack[1]);
  if (!(await seenIn(otherLines, /^Entrando en escena: menu_info$/, 30000))) fail('Spanish then Back did not reach the info screen');
  if (!otherLines.includes('Cargando recursos: spanish')) fail('the Spanish pictures were not asked for');
  if (!(await hasSpanish())) fail('the info screen was built before the Spanish pictures arrived');
  await sleep(800);
  await other.screenshot({ path: path.join(artefacts, '7-info-in-spanish.png') });
  await context.close();

  // 8. The world boards: a local boards service (its own PostgreSQL cluster in a temporary folder, on
  // 127.0.0.1 only) that accepts this page's origin. A built-in player's round is played for its ticket:
  // the page registers, takes the ticket, finishes and submits the round, the native server plays it again
  // to the same score and digests, and the result window shows its rank: #1, the board being new.
  const boardsPort = await freePort();
  await startBoards(boardsPort, new URL(base).origin);
  lines = [];
  await page.goto(base + '?arg=--autoplay&arg=--play&arg=Fixed%20Balls&arg=--player&arg=Browser&arg=--boards&arg=' +
    encodeURIComponent(`http://127.0.0.1:${boardsPort}`), { waitUntil: 'load' });
  await waitFor(/^World boards: registered as Browser$/, 30000, 'world boards registration');
  await waitFor(/^World boards: ticket for bolas-\d+, seed \d+$/, 30000, 'world boards ticket');
  if (await waitFor(/^Result window: World: (#\d+|not counted – .+)$/, 150000, 'the world verdict in the result window')) {
    const verdict = lines.find((l) => /^Result window: World: (#\d+|not counted)/.test(l)).slice(15);
    console.log('world boards: ' + verdict);
    if (verdict !== 'World: #1') {
      fail(`the browser's round was not verified and ranked by the native server: ${verdict}`);
      // The round as the page kept it, for `tarvexa --replay` to look into.
      const kept = await page.evaluate((folder) => {
        try {
          return FS.readdir(folder).filter((f) => f.endsWith('.replay'))
            .map((f) => [f, FS.readFile(folder + '/' + f, { encoding: 'utf8' })]);
        } catch (e) { return []; }
      }, documents + '/replays');
      for (const [name, text] of kept) writeFileSync(path.join(artefacts, '8-' + name), text);
    }
    await sleep(800);
    await shot('8-world-verdict');
  }
  const key = await page.evaluate((file) => FS.analyzePath(file).exists, documents + '/boards_key');
  if (!key) fail('the world boards\' key pair is not in the documents folder');
  await stopBoards(boards);
  boards = null;
  // Back to the plain page, as the steps after this one start from it.
  lines = [];
  await page.goto(base, { waitUntil: 'load' });
  await waitFor(/^Entrando en escena: menu$/, 30000, 'the main menu after the world boards');

  // 9. A new version on the same address (its page's script changed): the new service worker takes over,
  // the old cache goes, and the game starts from the new version.
  const next = path.join(scratch, 'next-site');
  cpSync(site, next, { recursive: true });
  appendFileSync(path.join(next, 'loader.js'), '\nwindow.tarvexaNextVersion = true;\n');
  const worker = readFileSync(path.join(next, 'sw.js'), 'utf8');
  const oldVersion = /^var VERSION = "([^"]+)";/.exec(worker)[1];
  writeFileSync(path.join(next, 'sw.js'), worker.replace(`"${oldVersion}"`, `"next-${oldVersion}"`));
  server.kill();
  await new Promise((r) => server.once('exit', r));
  await startServer(port, next);
  lines = [];
  await page.reload({ waitUntil: 'load' });
  await waitFor(/^Entrando en escena: menu$/, 30000, 'the new version');
  const cacheNames = await page.evaluate(async () => {
    for (let i = 0; i < 100 && !(navigator.serviceWorker.controller &&
      /next-/.test((await caches.keys()).join(' ')) && (await caches.keys()).length === 1); i++)
      await new Promise((r) => setTimeout(r, 100));
    return caches.keys();
  });
  if (cacheNames.join(" ") !== `tarvexa-next-${oldVersion}`) fail("after the new version the caches are: " + cacheNames.join(" "));
  // The page that will start offline is the new one.
  lines = [];
  await page.reload({ waitUntil: 'load' });
  await waitFor(/^Entrando en escena: menu$/, 30000, 'the new version, again');
  if (!(await page.evaluate(() => window.tarvexaNextVersion === true))) fail('the page is not the new version');

  // 10. The network cut (the server gone): a reload still reaches the main menu.
  server.kill();
  await new Promise((r) => server.once('exit', r));
  lines = [];
  const offline = Date.now();
  await page.reload({ waitUntil: 'load' }).catch((e) => fail('the offline reload failed: ' + e.message));
  if (await waitFor(/^Entrando en escena: menu$/, 30000, 'offline reload')) {
    console.log(`offline start: main menu after ${Date.now() - offline} ms`);
  }
  await sleep(1500);
  await shot('10-offline-menu');
} catch (e) {
  fail('the test stopped: ' + e.stack);
} finally {
  await browser.close();
  server.kill();
  if (boards) await stopBoards(boards);
  rmSync(scratch, { recursive: true, force: true });
}

const missing = allLines.filter((l) => /^Music: cannot load/.test(l));
if (missing.length) fail(`${missing.length} "cannot load" lines of music, the first: ${missing[0]}`);
for (const e of errors) fail('console error: ' + e);
console.log(failures.length ? `browser test: ${failures.length} failure(s)` : 'browser test: passed');
process.exit(failures.length ? 1 : 0);
