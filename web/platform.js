// The game's calls into the page (linked into the browser build with --js-library).
mergeInto(LibraryManager.library, {
  // Writes the save folder's files to the browser's IndexedDB (the page keeps one write running at
  // a time and runs one more if another commit came meanwhile).
  wreckoning_web_sync_save: function () {
    if (Module.wreckoningSyncSave) Module.wreckoningSyncSave();
  },
  // SDL's browser back end calls these two of the toolchain's page helpers; they come in with this.
  wreckoning_web_exit__deps: ['$autoResumeAudioContext', '$dynCall'],
  // PBKDF2-HMAC-SHA256 by Web Crypto (kits/stash/BrowserPbkdf2.h): starts a job and returns its
  // number, or 0 where the page has no Web Crypto. The password and salt are copied at once.
  wreckoning_web_pbkdf2_start: function (password, passwordLength, salt, saltLength, iterations, length) {
    const subtle = typeof crypto !== 'undefined' && crypto.subtle;
    if (!subtle) return 0;
    const jobs = Module.wreckoningPbkdf2 || (Module.wreckoningPbkdf2 = { next: 1, running: {} });
    const id = jobs.next++;
    const job = jobs.running[id] = { done: false, dropped: false, bytes: null };
    const secret = HEAPU8.slice(password, password + passwordLength);
    const saltBytes = HEAPU8.slice(salt, salt + saltLength);
    subtle.importKey('raw', secret, 'PBKDF2', false, ['deriveBits']).then(function (key) {
      return subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: saltBytes, iterations: iterations }, key, 8 * length);
    }).then(function (bits) {
      job.bytes = new Uint8Array(bits);
      if (job.dropped) job.bytes.fill(0);
    }, function (e) {
      console.warn('wreckoning: the browser could not derive the save key (' + e + '); the game derives it itself');
    }).then(function () {
      secret.fill(0);
      job.done = true;
    });
    return id;
  },
  // 0 while the job runs; 1 when its bytes were copied to `out` (and wiped here), -1 when it failed.
  // Either answer but 0 lets go of the job.
  wreckoning_web_pbkdf2_poll: function (id, out, length) {
    const jobs = Module.wreckoningPbkdf2;
    const job = jobs && jobs.running[id];
    if (!job) return -1;
    if (!job.done) return 0;
    delete jobs.running[id];
    if (!job.bytes || job.bytes.length !== length) return -1;
    HEAPU8.set(job.bytes, out);
    job.bytes.fill(0);
    return 1;
  },
  // Lets go of a job; bytes that arrive later are wiped.
  wreckoning_web_pbkdf2_drop: function (id) {
    const jobs = Module.wreckoningPbkdf2;
    const job = jobs && jobs.running[id];
    if (!job) return;
    job.dropped = true;
    if (job.bytes) job.bytes.fill(0);
    delete jobs.running[id];
  },
  // Reports a finished run (a scenario's exit status) to the page.
  wreckoning_web_exit: function (status) {
    if (Module.wreckoningExit) Module.wreckoningExit(status);
  },
  // The Vibration API where the browser has one; false without it.
  wreckoning_web_vibrate: function (ms) {
    return (typeof navigator !== 'undefined' && navigator.vibrate) ? (navigator.vibrate(ms) ? 1 : 0) : 0;
  },
  // A notification where the player allows them: asks once (the browser decides whether it shows
  // the question), shows nothing until allowed.
  wreckoning_web_notify: function (title, text) {
    if (typeof Notification === 'undefined') return 0;
    if (Notification.permission === 'granted') {
      try {
        new Notification(UTF8ToString(title), { body: UTF8ToString(text), icon: 'icon-256.png' });
        return 1;
      } catch (e) {
        return 0;
      }
    }
    if (Notification.permission === 'default' && !Module.wreckoningAskedNotify) {
      Module.wreckoningAskedNotify = true;
      Notification.requestPermission().catch(function () {});
    }
    return 0;
  },
});
