// measure.js: the browser build's figures, in Debian's chromium (run it under `taskset -c A,B`
// to hold it to two cores; the server and browser inherit that).
//   load    navigation to the interactive main screen, cold (empty cache) and warm (cached)
//   level   a level with the autoplayer firing: the page's --frame-times summary
// Usage: node measure.js [--level N] [--runs N]
'use strict';
const puppeteer = require('puppeteer-core');
const { spawn } = require('child_process');
const path = require('path');

const argv = process.argv.slice(2);
const option = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : fallback; };
const level = option('--level', '10');
const runs = Number(option('--runs', '3'));
const dist = path.resolve(__dirname, '../../build-web/dist');

(async () => {
  const server = spawn('python3', [path.join(__dirname, 'serve.py'), dist, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise(r => server.stdout.on('data', d => { const m = /serving (\d+)/.exec(String(d)); if (m) r('http://127.0.0.1:' + m[1]); }));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', protocolTimeout: 300000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--mute-audio'] });
  const mainScreen = async page => {
    const start = Date.now();
    await page.goto(base + '/');
    await page.waitForFunction(() => {
      try { return window.wreckoning.ready && JSON.parse(Module.ccall('wreckoning_state', 'string', [], [])).stack.join() === 'MainUI'; }
      catch (e) { return false; }
    }, { polling: 20, timeout: 60000 });
    return Date.now() - start;
  };
  const cold = [], warm = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    cold.push(await mainScreen(page));
    console.log('cold load ' + cold[cold.length - 1] + ' ms');
    await page.waitForFunction('navigator.serviceWorker.controller', { timeout: 30000 });
    warm.push(await mainScreen(page));
    console.log('warm load ' + warm[warm.length - 1] + ' ms');
    await context.close();
  }
  const median = v => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
  console.log('load: cold ' + JSON.stringify(cold) + ' ms (median ' + median(cold) + '), warm ' + JSON.stringify(warm) + ' ms (median ' + median(warm) + ')');

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const lines = [];
  page.on('console', m => { const t = m.text(); if (t.startsWith('frame-times:') || t.includes('[Bot]')) lines.push(t); });
  await page.goto(base + '/?args=' + encodeURIComponent('--sandbox ' + level + ' --bot 1 --frame-times --render-scale 1 --seed 1'));
  await page.waitForFunction('window.wreckoning && window.wreckoning.exitStatus !== null', { timeout: 280000, polling: 500 });
  console.log(lines.filter(l => !/^frame-times: frame \d+:/.test(l)).join('\n'));
  await browser.close();
  server.kill();
})();
