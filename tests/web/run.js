// The browser build's tests, in Debian's chromium (headless, software WebGL 2), through
// puppeteer-core. Serves build-web/dist on 127.0.0.1 and checks:
//   scenarios      the level-loop and between-levels scenarios and a failing one run by the page
//                  (?scenario=), every line they print reported here, their exit status and
//                  expected output checked, and no WebGL fault on the console
//   bad scenario   a missing scenario is reported, and the page still reaches the main screen
//   touch play     level 1 played to the result popup by touches sent through the browser
//   reload         the coins and the level are kept over a reload, and the desktop game opens the
//                  save the browser wrote (the two derive its key each their own way)
//   offline        with the network cut, a reload still reaches the main screen
//   picture        the main screen matches the desktop's at render scale 1 (tolerance below)
// Usage: node run.js [--game BUILD/wreckoning] [--only NAME] [--test-seconds S]   (exit status 0 when
// all passed; a test still running after S seconds, 240 unless told, fails by name and ends the run)
'use strict';
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '../..');
const dist = path.join(repo, 'build-web', 'dist');
const argv = process.argv.slice(2);
const option = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : fallback; };
const only = option('--only', null);
const nativeGame = path.resolve(option('--game', path.join(repo, 'build', 'wreckoning')));
const results = [];

function record(name, ok, detail) {
  results.push({ name, ok });
  console.log((ok ? 'PASS ' : 'FAIL ') + name + (detail ? ': ' + detail : ''));
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(__dirname, 'serve.py'), dist, '0',
      '/scenarios/=' + path.join(repo, 'tests', 'scenarios'), '/web-scenarios/=' + path.join(__dirname, 'scenarios')],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    // What the server prints may arrive in pieces: its port is read from all of it so far.
    let said = '';
    server.stdout.on('data', d => {
      said += String(d);
      const m = /serving (\d+)\n/.exec(said);
      if (m) resolve({ server, base: 'http://127.0.0.1:' + m[1] });
    });
    server.on('exit', code => reject(new Error('the server stopped (' + code + ')')));
  });
}

// A scenario file's header: `# args:`, `# expect-output:` and `# expect-exit:` lines.
function header(file) {
  const out = { args: [], outputs: [], exit: 0 };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    let m;
    if ((m = /^# args: *(.+)$/.exec(line))) out.args.push(...m[1].split(/\s+/).filter(a => a !== '--offscreen'));
    else if ((m = /^# expect-output: *(.+)$/.exec(line))) out.outputs.push(m[1]);
    else if ((m = /^# expect-exit: *(\d+)$/.exec(line))) out.exit = Number(m[1]);
  }
  return out;
}

async function openPage(context) {
  const page = await context.newPage();
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  page.on('pageerror', e => console.log('  [page error] ' + e.message));
  return page;
}

const state = page => page.evaluate(() => JSON.parse(Module.ccall('wreckoning_state', 'string', [], [])));
async function until(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    try { last = await state(page); if (test(last)) return last; } catch (e) { last = String(e.message); }
    await new Promise(r => setTimeout(r, 100));
  }
  throw new Error(what + ' did not happen in ' + seconds + ' s (last state ' + JSON.stringify(last).slice(0, 400) + ')');
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
async function ready(page) {
  await page.waitForFunction('window.wreckoning && window.wreckoning.ready', { timeout: 60000, polling: 100 });
}

// Runs a scenario in a fresh page; its lines go to this output as the page prints them.
async function runScenario(browser, base, urlPath, file, extraArgs) {
  const h = header(file);
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  // WebGL's own complaints (a draw it refused, a call it does not allow) are faults of the game.
  const glFaults = [];
  page.on('console', m => {
    const text = m.text();
    console.log('  | ' + text);
    if (/GL_INVALID_|WebGL: INVALID_/.test(text)) glFaults.push(text);
  });
  const args = ['--headless', '--seed', '1', ...h.args, ...(extraArgs || [])].join(' ');
  await page.goto(base + '/?scenario=' + encodeURIComponent(urlPath) + '&args=' + encodeURIComponent(args));
  await page.waitForFunction('window.wreckoning && window.wreckoning.exitStatus !== null', { timeout: 280000, polling: 250 });
  const report = await page.evaluate(() => window.wreckoning);
  return { page, context, report, h, glFaults };
}

async function scenarioTest(browser, base, rel) {
  const name = 'scenario ' + rel;
  try {
    const { context, report, h, glFaults } = await runScenario(browser, base, '/scenarios/' + rel, path.join(repo, 'tests', 'scenarios', rel));
    const text = report.lines.join('\n');
    const missing = h.outputs.filter(o => !text.includes(o));
    record(name, report.exitStatus === h.exit && missing.length === 0 && glFaults.length === 0,
      'exit status ' + report.exitStatus + (missing.length ? ', output lacks ' + JSON.stringify(missing) : '') +
      (glFaults.length ? ', WebGL reported ' + glFaults.length + ' faults, the first: ' + glFaults[0] : ''));
    await context.close();
  } catch (e) {
    record(name, false, e.message);
  }
}

async function badScenarioTest(browser, base) {
  const name = 'a missing scenario is reported and the page plays on';
  try {
    const context = await browser.createBrowserContext();
    const page = await openPage(context);
    await page.goto(base + '/?scenario=/scenarios/no-such-file.scn');
    await page.waitForFunction('window.wreckoning && window.wreckoning.exitStatus !== null', { timeout: 60000 });
    const report = await page.evaluate(() => window.wreckoning);
    await until(page, 'the main screen', s => same(s.stack, ['MainUI']), 30);
    const said = report.errors.some(e => e.includes('no-such-file.scn')) && report.notices.length === 1;
    record(name, report.exitStatus === 2 && said, 'exit status ' + report.exitStatus + ', errors ' + JSON.stringify(report.errors));
    await context.close();
  } catch (e) {
    record(name, false, e.message);
  }
}

// Screen points (720 x 1280, y up) to page points of the 405 x 720 viewport, which holds the
// upright screen exactly.
const toPage = (x, y) => ({ x: x * 405 / 720, y: (1280 - y) * 720 / 1280 });
async function touchDrag(page, from, to, ms) {
  const cdp = await page.target().createCDPSession();
  const point = p => [{ x: p.x, y: p.y, id: 1, radiusX: 2, radiusY: 2, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(toPage(from[0], from[1])) });
  const steps = Math.max(1, Math.round(ms / 33));
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    const p = toPage(from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await new Promise(r => setTimeout(r, ms / steps));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
// A finger held for a few frames, as a thumb taps.
const touchTap = (page, x, y) => touchDrag(page, [x, y], [x, y], 120);

async function playTest(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  let kept = null;
  try {
    await page.goto(base + '/');
    await ready(page);
    await until(page, 'the main screen', s => same(s.stack, ['MainUI']), 30);
    await new Promise(r => setTimeout(r, 500));
    await touchTap(page, 360, 700); // TAP TO START
    await until(page, 'level 1 started', s => same(s.stack, ['MainUI', 'GameUI']), 15);
    await new Promise(r => setTimeout(r, 1000));
    // From the wall's left end, down at its foot, a sweep to the right while holding.
    await touchDrag(page, [360, 640], [180, 570], 330);
    let s = null;
    for (let sweep = 0; sweep < 3 && !(s && same(s.popups, ['GameResultUI'])); ++sweep) {
      await touchDrag(page, [180, 640], [540, 640], 30000);
      s = await state(page);
    }
    s = await until(page, 'the result popup', x => same(x.popups, ['GameResultUI']), 20);
    await page.screenshot({ path: path.join(os.tmpdir(), 'wreckoning-web-result.png') });
    record('level 1 played to the result popup by touch', true, 'status ' + s.status);
    await new Promise(r => setTimeout(r, 1500));
  } catch (e) {
    record('level 1 played to the result popup by touch', false, e.message);
    await page.screenshot({ path: path.join(os.tmpdir(), 'wreckoning-web-play-fault.png') }).catch(() => {});
  }
  try {
    // NO THANKS: the coins are paid and the next level is kept in the save.
    await touchTap(page, 360, 256);
    // The interstitial's countdown, then its close button.
    await new Promise(r => setTimeout(r, 4000));
    await page.screenshot({ path: path.join(os.tmpdir(), 'wreckoning-web-interstitial.png') });
    await touchTap(page, 640, 1221); // the local advertisement's Close, top right
    const s = await until(page, 'the next level', x => x.user && x.user.level >= 1, 15);
    await new Promise(r => setTimeout(r, 1000));
    kept = { coin: s.user.coin, level: s.user.level };
  } catch (e) {
    record('the result popup continues to level 2 by touch', false, e.message);
    await page.screenshot({ path: path.join(os.tmpdir(), 'wreckoning-web-continue-fault.png') }).catch(() => {});
    await page.screenshot({ path: path.join(os.tmpdir(), 'wreckoning-web-play-fault.png') }).catch(() => {});
  }
  if (kept) {
    try {
      await page.reload();
      await ready(page);
      const s = await until(page, 'the main screen after the reload', x => same(x.stack, ['MainUI']) && x.user, 30);
      record('a reload keeps the coins and the level', s.user.coin === kept.coin && s.user.level === kept.level && kept.coin > 0,
        'before ' + JSON.stringify(kept) + ', after ' + JSON.stringify({ coin: s.user.coin, level: s.user.level }));
    } catch (e) {
      record('a reload keeps the coins and the level', false, e.message);
    }
    await desktopReadsTest(page, kept);
  }
  try {
    // The service worker holds every file by now; with no network the page starts from it.
    await page.waitForFunction('navigator.serviceWorker && navigator.serviceWorker.controller', { timeout: 20000 });
    await page.setOfflineMode(true);
    await page.reload();
    await ready(page);
    await until(page, 'the main screen offline', x => same(x.stack, ['MainUI']), 30);
    record('an offline reload reaches the main screen', true);
  } catch (e) {
    record('an offline reload reaches the main screen', false, e.message);
  }
  await context.close();
}

// The browser derives the save's key with its own Web Crypto, the desktop with the game's code:
// the save folder the page wrote, opened by the desktop game, holds the same coins and level.
async function desktopReadsTest(page, kept) {
  const name = 'the desktop game opens the save the browser wrote';
  try {
    const files = await page.evaluate(() => {
      const out = {};
      const walk = dir => {
        for (const entry of Module.FS.readdir(dir)) {
          if (entry === '.' || entry === '..') continue;
          const full = dir + '/' + entry;
          if (Module.FS.isDir(Module.FS.stat(full).mode)) walk(full);
          else out[full.slice('/save/'.length)] = Array.from(Module.FS.readFile(full));
        }
      };
      walk('/save');
      return out;
    });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wreckoning-web-save-'));
    for (const [file, bytes] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(work, file)), { recursive: true });
      fs.writeFileSync(path.join(work, file), Buffer.from(bytes));
    }
    const scn = path.join(work, 'read.scn');
    fs.writeFileSync(scn, 'until stack == ["MainUI"] max 10\nprint user.coin\nprint user.level\nquit\n');
    const out = execFileSync(nativeGame, ['--headless', '--seed', '1', '--data-dir', work, '--scenario', scn],
      { cwd: work, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim().split('\n');
    const read = { coin: Number(out[out.length - 2]), level: Number(out[out.length - 1]) };
    record(name, read.coin === kept.coin && read.level === kept.level, 'the browser kept ' + JSON.stringify(kept) +
      ', the desktop read ' + JSON.stringify(read) + ' from ' + Object.keys(files).join(', '));
  } catch (e) {
    record(name, false, e.message);
  }
}

// The picture of the main screen from the browser and from the desktop's offscreen run, both at
// render scale 1. The two software rasterisers (SwiftShader, llvmpipe) differ at edges and in
// rounding: the mean difference must stay under 2 levels of 255 and 99% of pixels within 16.
const kMeanTolerance = 2.0, kPixelTolerance = 16, kPixelShare = 0.99;
async function pictureTest(browser, base) {
  const name = 'the main screen matches the desktop picture';
  try {
    const scn = path.join(__dirname, 'scenarios', 'main-screen-picture.scn');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wreckoning-web-'));
    execFileSync(nativeGame, ['--offscreen', '--headless', '--seed', '1', '--render-scale', '1', '--data-dir', work, '--scenario', scn],
      { cwd: work, stdio: 'ignore', env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'offscreen' }) });
    const desktop = PNG.sync.read(fs.readFileSync(path.join(work, 'main-screen.png')));
    const { context, page, report } = await runScenario(browser, base, '/web-scenarios/main-screen-picture.scn', scn, ['--render-scale', '1']);
    if (report.exitStatus !== 0) throw new Error('the scenario ended with ' + report.exitStatus);
    const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/main-screen.png')));
    const browserPng = PNG.sync.read(Buffer.from(bytes));
    fs.writeFileSync(path.join(os.tmpdir(), 'wreckoning-web-main.png'), Buffer.from(bytes));
    await context.close();
    if (browserPng.width !== desktop.width || browserPng.height !== desktop.height) {
      throw new Error('sizes differ: ' + browserPng.width + 'x' + browserPng.height + ' and ' + desktop.width + 'x' + desktop.height);
    }
    let sum = 0, close = 0;
    const n = desktop.width * desktop.height;
    for (let i = 0; i < n; ++i) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(browserPng.data[4 * i + c] - desktop.data[4 * i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst <= kPixelTolerance) ++close;
    }
    const mean = sum / (3 * n), share = close / n;
    record(name, mean <= kMeanTolerance && share >= kPixelShare,
      'mean difference ' + mean.toFixed(2) + ' (<= ' + kMeanTolerance + '), ' + (100 * share).toFixed(2) + '% of pixels within ' + kPixelTolerance);
  } catch (e) {
    record(name, false, e.message);
  }
}

// The longest any one test may take (the slowest, the touch play with its reloads, takes about a
// minute on two cores).
const kTestSeconds = Number(option('--test-seconds', '240'));

(async () => {
  if (!fs.existsSync(path.join(dist, 'wreckoning.wasm'))) {
    console.error('run.js: no browser build in ' + dist + ' (scripts/web.sh --build makes it)');
    process.exit(2);
  }
  const { server, base } = await startServer();
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', protocolTimeout: 300000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--mute-audio'] });
  const tests = {
    'level-loop': () => scenarioTest(browser, base, 'shots/level-loop.scn'),
    'between': () => scenarioTest(browser, base, 'shots/between.scn'),
    // A failing expectation: its line, the state line and exit status 1 reach the harness.
    'failed-expectation': () => scenarioTest(browser, base, 'runner/failed-expectation.scn'),
    'bad-scenario': () => badScenarioTest(browser, base),
    'play': () => playTest(browser, base),
    'picture': () => pictureTest(browser, base),
  };
  for (const [key, run] of Object.entries(tests)) {
    if (only && only !== key) continue;
    // A test that hangs (a page that stopped answering, a browser that went away) fails by name
    // after its time, and ends the run: what the browser holds then is not worth trusting.
    let timer;
    const overdue = new Promise(resolve => { timer = setTimeout(() => resolve('overdue'), kTestSeconds * 1000); });
    const outcome = await Promise.race([run().then(() => 'done', e => { record(key, false, 'the test broke: ' + e.message); return 'done'; }), overdue]);
    clearTimeout(timer);
    if (outcome === 'overdue') {
      record(key, false, 'did not finish in ' + kTestSeconds + ' s (the run stops here)');
      browser.process() && browser.process().kill('SIGKILL');
      server.kill();
      const failed = results.filter(r => !r.ok).length;
      console.log((results.length - failed) + ' passed, ' + failed + ' failed');
      process.exit(1);
    }
  }
  await browser.close();
  server.kill();
  const failed = results.filter(r => !r.ok).length;
  console.log((results.length - failed) + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})();
