// The page's side of a vemo game, put before Emscripten's loader (--pre-js):
// what the game prints goes to the page's console and to its #vemo-log box
// (so an error, such as a missing data file, is read on the page, not lost
// behind a blank canvas), the files the page names in Module.vemoKeep
// (a game's saved configuration) are kept in IndexedDB across reloads, and so
// is the users' configuration folder ($HOME/.config, where
// Game_Folders::user_config_folder makes a game's folder).
(function() {
  var page = Module;
  var box = function() { return typeof document != 'undefined' ? document.getElementById('vemo-log') : null; };
  var show = function(text, error) {
    var b = box();
    if (b) {
      b.textContent += text + '\n';
      if (error) b.classList.add('vemo-error');
    }
    (error ? console.error : console.log)(text);
  };
  if (!page.print) page.print = function(text) { show(text, false); };
  if (!page.printErr) page.printErr = function(text) { show(text, /error|fail|exception|cannot|abort/i.test(text)); };
  var onAbort = page.onAbort;
  page.onAbort = function(what) {
    page.vemoAborted = true;
    show('vemo: the game stopped: ' + what, true);
    if (onAbort) onAbort(what);
  };
  // ---- The users' configuration folder in IndexedDB ------------------------
  // Read back before main starts, written again every second, when the page
  // is left and when the game ends. Module.vemoSyncConfig(done) writes it now.
  var configFolder = page.vemoConfigFolder || '/home/web_user/.config';
  var configMounted = false;
  var configBusy = false;
  var configWaiting = [];
  var syncConfig = function(done) {
    if (done) configWaiting.push(done);
    if (!configMounted || configBusy) {
      if (!configMounted) configWaiting.splice(0).forEach(function(d) { d(); });
      return;
    }
    configBusy = true;
    var waiting = configWaiting.splice(0);
    FS.syncfs(false, function(error) {
      configBusy = false;
      if (error) console.log('vemo: the configuration folder was not stored (' + error + ')');
      waiting.forEach(function(d) { d(); });
      if (configWaiting.length) syncConfig();
    });
  };
  page.vemoSyncConfig = syncConfig;
  page.preRun = [].concat(page.preRun || []);
  page.preRun.push(function() {
    if (typeof IDBFS == 'undefined' || typeof indexedDB == 'undefined') return;
    try {
      FS.mkdirTree(configFolder);
      FS.mount(IDBFS, {}, configFolder);
    } catch (e) {
      console.log('vemo: the configuration folder is not kept (' + e + ')');
      return;
    }
    addRunDependency('vemo-config');
    FS.syncfs(true, function(error) {
      // Without IndexedDB (a private window may refuse it) the folder is the page's only.
      if (error) console.log('vemo: the configuration folder is not kept (' + error + ')');
      configMounted = !error;
      removeRunDependency('vemo-config');
    });
  });
  var configInitialized = page.onRuntimeInitialized;
  page.onRuntimeInitialized = function() {
    setInterval(function() { syncConfig(); }, 1000);
    addEventListener('pagehide', function() { syncConfig(); });
    if (configInitialized) configInitialized();
  };

  var onExit = page.onExit;
  page.onExit = function(code) {
    syncConfig();
    page.vemoExitStatus = code;
    if (code !== 0) show('vemo: the game ended with status ' + code, true);
    if (onExit) onExit(code);
  };

  // ---- Files kept in IndexedDB ----------------------------------------------
  var keep = page.vemoKeep || [];
  if (!keep.length || typeof indexedDB == 'undefined') return;
  var stored = {};
  var last = {};
  var database = null;
  var open = function(done) {
    var request;
    try {
      request = indexedDB.open('vemo:' + location.pathname, 1);
    } catch (e) {
      done();
      return;
    }
    request.onupgradeneeded = function() { request.result.createObjectStore('files'); };
    request.onsuccess = function() { database = request.result; done(); };
    request.onerror = function() { done(); };
  };
  var same = function(a, b) {
    if (!a || !b || a.length != b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] != b[i]) return false;
    return true;
  };
  var save = function() {
    if (!database) return;
    keep.forEach(function(path) {
      var data;
      try { data = FS.readFile(path); } catch (e) { return; }
      if (same(data, last[path])) return;
      last[path] = data;
      try {
        database.transaction('files', 'readwrite').objectStore('files').put(data, path);
      } catch (e) {}
    });
  };
  page.preRun = [].concat(page.preRun || []);
  page.preRun.push(function() {
    addRunDependency('vemo-keep');
    open(function() {
      if (!database) { removeRunDependency('vemo-keep'); return; }
      var left = keep.length;
      keep.forEach(function(path) {
        var get = database.transaction('files').objectStore('files').get(path);
        get.onsuccess = function() { if (get.result) stored[path] = get.result; if (--left == 0) removeRunDependency('vemo-keep'); };
        get.onerror = function() { if (--left == 0) removeRunDependency('vemo-keep'); };
      });
    });
  });
  var initialized = page.onRuntimeInitialized;
  page.onRuntimeInitialized = function() {
    // What was kept replaces what the page packed.
    Object.keys(stored).forEach(function(path) {
      try { FS.writeFile(path, stored[path]); last[path] = stored[path]; } catch (e) {}
    });
    setInterval(save, 1000);
    addEventListener('pagehide', save);
    if (initialized) initialized();
  };
  page.vemoSaveKept = save;
})();
