// The page's side of the browser build: the game's arguments, the progress bar, and the data packages (the
// shared resources before the game starts, a language's pictures when the game asks for them).
var Module = (function () {
  var params = new URLSearchParams(window.location.search);
  // The content area follows the browser window (the game lays itself out once for it and letterboxes).
  var width = Math.max(480, Math.round(window.innerWidth));
  var height = Math.max(320, Math.round(window.innerHeight));
  var args = ['--size', width + 'x' + height];
  // Further options of the game, one per parameter: ?arg=--autoplay&arg=--play&arg=Fixed%20Balls
  params.getAll('arg').forEach(function (a) { args.push(a); });

  var status = document.getElementById('status');
  var fill = document.getElementById('fill');
  var loading = document.getElementById('loading');
  var canvas = document.getElementById('canvas');

  var scriptsLoading = 0;  // language scripts asked for and not yet run
  var dependencies = 0;    // emscripten's count of what it still waits for (packages' data among them)
  var requested = {};

  function showProgress(text) {
    var m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m && +m[2] > 0) fill.style.width = Math.min(100, 100 * m[1] / m[2]) + '%';
    if (text) {
      loading.style.display = 'block';
      status.textContent = 'Loading Tarvexa\u2026';
    } else if (!scriptsLoading && !dependencies) {
      loading.style.display = 'none';
    }
  }

  // Adds a language's package; before the game starts it holds the start until it is in place.
  function loadPackage(name, beforeStart) {
    var entry = TARVEXA_PACKAGES.languages[name];
    if (!entry || requested[name]) return;
    requested[name] = true;
    scriptsLoading++;
    if (beforeStart) Module.addRunDependency('tarvexa-language');
    var script = document.createElement('script');
    script.src = entry.script;
    script.onload = script.onerror = function (event) {
      scriptsLoading--;
      if (event.type === 'error') console.error('Tarvexa: cannot load the pictures of ' + name);
      if (beforeStart) Module.removeRunDependency('tarvexa-language');
      showProgress('');
    };
    document.body.appendChild(script);
  }

  return {
    arguments: args,
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: showProgress,
    monitorRunDependencies: function (left) { dependencies = left; if (!left) showProgress(''); },
    locateFile: function (path) { return path; },
    // Called by the game when it will draw from a language folder it has not got yet.
    tarvexaLoadPackage: function (name) { loadPackage(name, false); },
    tarvexaPackagesPending: function () { return scriptsLoading > 0 || dependencies > 0 ? 1 : 0; },
    // Called once the stored files are read from IndexedDB: the language they choose comes with the start.
    tarvexaDocumentsLoaded: function (folder) {
      var language = TARVEXA_PACKAGES['default'];
      try {
        var text = FS.readFile(folder + '/settings.xml', { encoding: 'utf8' });
        var m = /<idioma>[\s\S]*?<actual>([^<]*)<\/actual>/.exec(text);
        if (m && TARVEXA_PACKAGES.languages[m[1]]) language = m[1];
      } catch (e) { /* a first visit: no stored settings yet */ }
      loadPackage(language, true);
    }
  };
})();
