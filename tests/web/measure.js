// measure.js: the browser build's figures, in Debian's chromium, printed (not judged). Run it under
// `taskset -c A,B` to hold it to two cores; the server, the browser and the desktop game inherit that.
//   load     navigation to the interactive main screen, cold (empty cache) and warm (cached)
//   firing   a level played from a scenario file's touches (bench/scenarios/level11-firing.scn by
//            default), in the page's own frame loop: its --frame-times summary, and with --game the
//            desktop's offscreen run of the same scenario on the same cores, side by side
// Usage: node measure.js [load] [firing] [--runs N] [--level N] [--scenario FILE] [--game BUILD/wreckoning]
//                        [--gl swiftshader|llvmpipe] [--dist DIR]
//
// A measured run (--frame-times) in the browser is not held to the display's refresh: each frame
// starts as soon as the one before it has been drawn (the page's frame loop reads one pixel back),
// as the desktop's offscreen run is, so the two medians compare the work of a frame.
'use strict';
const puppeteer = require('puppeteer-core');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '../..');
const argv = process.argv.slice(2);
const option = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : fallback; };
const wanted = argv.filter((a, i) => !a.startsWith('--') && !(i > 0 && argv[i - 1].startsWith('--')));
const parts = wanted.length ? wanted : ['load', 'firing'];
const level = option('--level', '10');
const runs = Number(option('--runs', '3'));
const scenario = path.resolve(option('--scenario', path.join(repo, 'bench', 'scenarios', 'level11-firing.scn')));
const game = option('--game', null);
// The browser's WebGL 2 on a software rasteriser: its own (SwiftShader, through Vulkan) or the
// desktop's (Mesa's llvmpipe, through EGL), the one the desktop's offscreen run draws with.
const gl = option('--gl', 'swiftshader');
const glFlags = { swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'], llvmpipe: ['--use-angle=gl-egl'] }[gl];
if (!glFlags) throw new Error('--gl is swiftshader or llvmpipe');
// --dist DIR measures another build's page (an older build's, for a before-and-after).
const dist = path.resolve(option('--dist', path.join(repo, 'build-web', 'dist')));
const median = v => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function newPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  return { context, page };
}
const state = page => page.evaluate(() => JSON.parse(Module.ccall('wreckoning_state', 'string', [], [])));

async function measureLoad(browser, base) {
  const mainScreen = async page => {
    const start = Date.now();
    await page.goto(base + '/');
    await page.waitForFunction(() => {
      try {
        if (!window.wreckoning.ready || JSON.parse(Module.ccall('wreckoning_state', 'string', [], [])).stack.join() !== 'MainUI') return false;
        (window.wreckoning.times = window.wreckoning.times || {}).main = performance.now();
        return true;
      } catch (e) { return false; }
    }, { polling: 20, timeout: 60000 });
    const at = await page.evaluate(() => window.wreckoning.times || {});
    return { ms: Date.now() - start, at };
  };
  const cold = [], warm = [];
  const show = (what, r) => console.log(what + ' load ' + r.ms + ' ms' +
    (Object.keys(r.at).length ? ' (' + Object.entries(r.at).map(([k, v]) => k + ' ' + Math.round(v)).join(', ') + ' ms)' : ''));
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await newPage(browser);
    const c = await mainScreen(page);
    cold.push(c.ms);
    show('cold', c);
    await page.waitForFunction('navigator.serviceWorker.controller', { timeout: 30000 });
    const w = await mainScreen(page);
    warm.push(w.ms);
    show('warm', w);
    await context.close();
  }
  console.log('load: cold ' + JSON.stringify(cold) + ' ms (median ' + median(cold) + '), warm ' + JSON.stringify(warm) +
    ' ms (median ' + median(warm) + ')');
}

// The scenario's touches, played into the page on the wall clock: `press`/`move`/`release X Y`
// (screen points, 720 x 1280, y up), `frames N` (N sixtieths of a second), `seconds S`, `until
// status == S max T`; `print` and `quit` are left to the end, which ends the run.
async function playScenario(page, file) {
  const toPage = (x, y) => ({ x: Number(x) * 405 / 720, y: (1280 - Number(y)) * 720 / 1280 });
  const cdp = await page.target().createCDPSession();
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1, radiusX: 2, radiusY: 2, force: 1 }] : [] });
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const words = raw.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (!words.length) continue;
    const [command, ...args] = words;
    if (command === 'press') await touch('touchStart', toPage(args[0], args[1]));
    else if (command === 'move') await touch('touchMove', toPage(args[0], args[1]));
    else if (command === 'release') await touch('touchEnd', null);
    else if (command === 'frames') await sleep(Number(args[0]) * 1000 / 60);
    else if (command === 'seconds') await sleep(Number(args[0]) * 1000);
    else if (command === 'until' && args[0] === 'status') {
      const end = Date.now() + 1000 * Number(args[args.indexOf('max') + 1] || 30);
      while ((await state(page).catch(() => ({}))).status !== args[2]) {
        if (Date.now() > end) throw new Error(file + ': the status never became ' + args[2]);
        await sleep(20);
      }
    } else if (command === 'quit' || command === 'print') {
      continue;
    } else {
      throw new Error(file + ': the browser measurement does not play `' + command + '`');
    }
  }
  await cdp.detach();
}

async function measureFiring(browser, base) {
  const args = ['--sandbox', level, '--render-scale', '1', '--frame-times', '--seed', '1'];
  const { context, page } = await newPage(browser);
  const lines = [];
  page.on('console', m => { const t = m.text(); if (/^frame-times: \d+ frames|^frame-times: playing|over budget/.test(t)) lines.push(t); });
  await page.goto(base + '/?args=' + encodeURIComponent(args.join(' ')));
  await page.waitForFunction('window.wreckoning && window.wreckoning.ready', { timeout: 60000, polling: 50 });
  await playScenario(page, scenario);
  await page.evaluate(() => Module.ccall('wreckoning_quit', null, ['number'], [0]));
  await page.waitForFunction('window.wreckoning.exitStatus !== null', { timeout: 60000, polling: 100 });
  await context.close();
  const summary = lines.filter(l => !/over budget/.test(l));
  const long = lines.filter(l => /over budget/.test(l));
  console.log('browser (' + gl + ') ' + path.basename(scenario) + ' --sandbox ' + level + ':\n  ' + summary.join('\n  '));
  // The goal's figure: frames over 50 ms after the first played one.
  const firstPlayed = Number((/playing from frame (\d+)/.exec(summary.join('\n')) || [])[1] || Infinity);
  const stalls = long.map(l => /frame (\d+) over budget: ([\d.]+) ms/.exec(l)).filter(m => m && Number(m[1]) > firstPlayed && Number(m[2]) > 50);
  console.log('  frames over 50 ms after the first played one (' + firstPlayed + '): ' + stalls.length +
    (stalls.length ? ' (' + stalls.slice(0, 20).map(m => 'frame ' + m[1] + ' ' + m[2] + ' ms').join(', ') + (stalls.length > 20 ? ', ...' : '') + ')' : ''));
  if (game) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wreckoning-measure-'));
    const out = execFileSync(path.resolve(game), ['--offscreen', ...args, '--data-dir', work, '--scenario', scenario],
      { cwd: work, encoding: 'utf8', env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'offscreen' }) });
    console.log('desktop offscreen:\n  ' + out.split('\n').filter(l => /^frame-times: \d+ frames|^frame-times: playing/.test(l)).join('\n  '));
    const browserMedian = Number(/median ([\d.]+) ms/.exec(summary[0] || '') ? /median ([\d.]+) ms/.exec(summary[0])[1] : NaN);
    const desktopMedian = Number((/frame-times: \d+ frames, median ([\d.]+) ms/.exec(out) || [])[1]);
    console.log('median: browser ' + browserMedian + ' ms, desktop ' + desktopMedian + ' ms, ratio ' + (browserMedian / desktopMedian).toFixed(2));
  }
}

(async () => {
  const server = spawn('python3', [path.join(__dirname, 'serve.py'), dist, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let said = ''; // the server's output may arrive in pieces
  const base = await new Promise(r => server.stdout.on('data', d => {
    said += String(d);
    const m = /serving (\d+)\n/.exec(said);
    if (m) r('http://127.0.0.1:' + m[1]);
  }));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', protocolTimeout: 300000,
    args: ['--no-sandbox', ...glFlags, '--ignore-gpu-blocklist', '--mute-audio'] });
  try {
    if (parts.includes('load')) await measureLoad(browser, base);
    if (parts.includes('firing')) await measureFiring(browser, base);
  } finally {
    await browser.close();
    server.kill();
  }
})().catch(e => { console.error('measure.js: ' + e.message); process.exit(1); });
