// Starts Wreckoning in the page: checks for WebGL 2, shows the download's progress, mounts the
// save folder on IndexedDB, takes a scenario from the address (?scenario=FILE, for tests) and hands
// the game its canvas. What a run prints is kept in window.wreckoning for the test harness.
'use strict';
(function () {
  // times: when start-up's steps ended, in ms from the navigation (performance.now()).
  const report = window.wreckoning = { lines: [], exitStatus: null, errors: [], ready: false, notices: [], times: {} };
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const statusText = document.getElementById('status');
  const notice = document.getElementById('notice');
  const canvas = document.getElementById('canvas');
  const saveDir = '/save';
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  function showFatal(text) {
    loading.hidden = false;
    loading.textContent = '';
    const box = document.createElement('div');
    box.className = 'fatal';
    box.textContent = text;
    loading.appendChild(box);
    report.errors.push(text);
    console.error('wreckoning: ' + text);
  }
  // One message at the foot of the screen; the game plays on under it.
  function showNotice(text) {
    if (report.notices.includes(text)) return;
    report.notices.push(text);
    notice.textContent = text;
    notice.hidden = false;
    console.warn('wreckoning: ' + text);
    setTimeout(function () { notice.hidden = true; }, 8000);
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    showFatal('Wreckoning needs WebGL 2, which this browser does not offer (or has switched off). ' +
              'Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.');
    return;
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('wreckoning: no offline copy: ' + e); });
  }

  // The save: SQLite's file in /save, an IndexedDB-backed folder. A write to IndexedDB runs after
  // every commit and when the page is hidden; one at a time, one more if asked meanwhile.
  let storageUsable = true, syncing = false, syncAgain = false;
  function storageRefused(why) {
    storageUsable = false;
    showNotice('Progress cannot be kept in this browser (' + why + '); the game plays on, but what you win now is lost when the page closes.');
  }
  function syncSave() {
    if (!storageUsable) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) { storageRefused(err.message || String(err.errno || err)); return; }
      if (syncAgain) { syncAgain = false; syncSave(); }
      else report.lastSync = Date.now();
    });
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) syncSave(); });
  window.addEventListener('pagehide', syncSave);

  // Sound starts with the first touch or click (browsers keep audio closed until then).
  function unlockSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlockSound, { capture: true, passive: true });
  });

  const params = new URLSearchParams(location.search);
  const args = ['--data-dir', saveDir];
  const extra = params.get('args');
  if (extra) args.push.apply(args, extra.split(' ').filter(Boolean));

  var Module = window.Module = {
    canvas: canvas,
    arguments: args,
    noInitialRun: true,
    print: function (text) {
      report.lines.push(text);
      console.log(text);
    },
    printErr: function (text) {
      report.lines.push(text);
      console.warn(text);
    },
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        if (m[1] === m[2]) report.times.assets = performance.now();
        fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
        statusText.textContent = 'Downloading… ' + Math.round(Number(m[2]) / 1048576 * 10) / 10 + ' MB';
      } else if (text) {
        statusText.textContent = text.replace('...', '…');
      }
    },
    wreckoningSyncSave: syncSave,
    wreckoningExit: function (status) {
      report.exitStatus = status;
      console.log('wreckoning: exit status ' + status);
    },
    preRun: [function () {
      report.times.code = performance.now();
      Module.FS.mkdir(saveDir);
      try {
        Module.FS.mount(Module.IDBFS, {}, saveDir);
      } catch (e) {
        storageRefused(e.message || String(e));
        return;
      }
      Module.addRunDependency('save');
      Module.FS.syncfs(true, function (err) {
        report.times.save = performance.now();
        if (err) storageRefused(err.message || String(err.errno || err));
        Module.removeRunDependency('save');
      });
    }],
    onRuntimeInitialized: function () {
      report.times.runtime = performance.now();
      loading.hidden = true;
      report.ready = true;
      const scenario = params.get('scenario');
      if (!scenario) { Module.callMain(Module.arguments); return; }
      // A test's scenario, fetched from this page's own origin and checked by the game itself.
      fetch(scenario).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.text();
      }).then(function (text) {
        const name = '/' + scenario.split('/').pop();
        Module.FS.writeFile(name, text);
        return name;
      }, function (e) {
        showNotice('The scenario ' + scenario + ' could not be loaded (' + e.message + '); starting the game instead.');
        report.errors.push('scenario ' + scenario + ': ' + e.message);
        report.exitStatus = 2;
        return null;
      }).then(function (name) {
        Module.callMain(name ? Module.arguments.concat(['--scenario', name]) : Module.arguments);
      });
    },
  };
  window.addEventListener('error', function (e) { report.errors.push(String(e.message)); });

  const script = document.createElement('script');
  script.src = 'wreckoning.js';
  script.onerror = function () { showFatal('The game could not be downloaded. Check the connection and reload.'); };
  document.body.appendChild(script);
})();
