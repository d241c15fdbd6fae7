// shot.js URL PNG [SECONDS]: loads a page in headless chromium, waits, and saves a screenshot, with
// the page's console printed (a hand check of the browser build).
const puppeteer = require('puppeteer-core');
(async () => {
  const [url, png, seconds] = process.argv.slice(2);
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--window-size=405,720'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  page.on('console', m => console.log('[page] ' + m.text()));
  page.on('pageerror', e => console.log('[error] ' + e.message));
  await page.goto(url);
  await new Promise(r => setTimeout(r, 1000 * Number(seconds || 8)));
  await page.screenshot({ path: png });
  await browser.close();
})();
