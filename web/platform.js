// The game's calls into the page (linked into the browser build with --js-library).
mergeInto(LibraryManager.library, {
  // Writes the save folder's files to the browser's IndexedDB (the page keeps one write running at
  // a time and runs one more if another commit came meanwhile).
  wreckoning_web_sync_save: function () {
    if (Module.wreckoningSyncSave) Module.wreckoningSyncSave();
  },
  // SDL's browser back end calls these two of the toolchain's page helpers; they come in with this.
  wreckoning_web_exit__deps: ['$autoResumeAudioContext', '$dynCall'],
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
