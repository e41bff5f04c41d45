// The page's side of the browser build: the game's arguments, the loading plaque, the data packages (the
// shared resources before the game starts, a language's pictures when the game asks for them), the music
// (fetched after the first frame), the request to turn a phone to landscape, and the service worker that
// keeps the game for offline play. packages.js (written by scripts/web) names every file by its content hash
// and gives its size, so the plaque's bar counts the bytes of everything a visit fetches, known up front.
// The page's own words, in each of the game's languages: the loading plaque and the request to turn a phone.
var TARVEXA_WORDS = {
  english: { loading: 'Loading Tarvexa\u2026', language: 'Loading English\u2026',
    turn: 'Turn your device sideways to play' },
  spanish: { loading: 'Cargando Tarvexa\u2026', language: 'Cargando espa\u00f1ol\u2026',
    turn: 'Gira el dispositivo en horizontal para jugar' },
  chino: { loading: '\u6b63\u5728\u52a0\u8f7d Tarvexa\u2026', language: '\u6b63\u5728\u52a0\u8f7d\u4e2d\u6587\u2026',
    turn: '\u8bf7\u5c06\u8bbe\u5907\u6a2a\u5411\u653e\u7f6e\u540e\u518d\u73a9' },
  indonesio: { loading: 'Memuat Tarvexa\u2026', language: 'Memuat Bahasa Indonesia\u2026',
    turn: 'Putar perangkat Anda ke posisi mendatar untuk bermain' },
  frances: { loading: 'Chargement de Tarvexa\u2026', language: 'Chargement du fran\u00e7ais\u2026',
    turn: 'Tournez votre appareil \u00e0 l\u2019horizontale pour jouer' },
  portugues: { loading: 'Carregando Tarvexa\u2026', language: 'Carregando portugu\u00eas\u2026',
    turn: 'Gire o dispositivo na horizontal para jogar' },
  italiano: { loading: 'Caricamento di Tarvexa\u2026', language: 'Caricamento dell\u2019italiano\u2026',
    turn: 'Ruota il dispositivo in orizzontale per giocare' },
  catala: { loading: 'Carregant Tarvexa\u2026', language: 'Carregant el catal\u00e0\u2026',
    turn: 'Gira el dispositiu en horitzontal per jugar' },
  ruso: { loading: '\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0430 Tarvexa\u2026',
    language: '\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0430 \u0440\u0443\u0441\u0441\u043a\u043e\u0433\u043e\u2026',
    turn: '\u041f\u043e\u0432\u0435\u0440\u043d\u0438\u0442\u0435 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e ' +
      '\u0433\u043e\u0440\u0438\u0437\u043e\u043d\u0442\u0430\u043b\u044c\u043d\u043e, \u0447\u0442\u043e\u0431\u044b ' +
      '\u0438\u0433\u0440\u0430\u0442\u044c' },
  turco: { loading: 'Tarvexa y\u00fckleniyor\u2026', language: 'T\u00fcrk\u00e7e y\u00fckleniyor\u2026',
    turn: 'Oynamak i\u00e7in cihaz\u0131n\u0131z\u0131 yatay \u00e7evirin' },
  aleman: { loading: 'Tarvexa wird geladen\u2026', language: 'Deutsch wird geladen\u2026',
    turn: 'Drehe dein Ger\u00e4t ins Querformat, um zu spielen' }
};

var Module = (function () {
  var params = new URLSearchParams(window.location.search);
  var files = TARVEXA_PACKAGES.files; // file name -> its name with the content hash
  var hashed = function (name) { return files[name] || name; };

  // The game lays itself out once, in landscape: a page opened in portrait gets the landscape layout of
  // the same screen, shown once the device is turned (the game letterboxes any other shape).
  var long = Math.round(Math.max(window.innerWidth, window.innerHeight));
  var short = Math.round(Math.min(window.innerWidth, window.innerHeight));
  var args = ['--size', Math.max(480, long) + 'x' + Math.max(320, short)];
  // Further options of the game, one per parameter: ?arg=--autoplay&arg=--play&arg=Fixed%20Balls
  params.getAll('arg').forEach(function (a) { args.push(a); });

  var plaque = document.getElementById('loading');
  var status = document.getElementById('status');
  var fill = document.getElementById('fill');
  var canvas = document.getElementById('canvas');
  var turn = document.getElementById('turn');

  // ---- The player's language (for the page's own words), from the stored settings once they are read.
  var documents = null;
  function language() {
    try {
      var text = FS.readFile(documents + '/settings.xml', { encoding: 'utf8' });
      var m = /<idioma>[\s\S]*?<actual>([^<]*)<\/actual>/.exec(text);
      if (m && TARVEXA_PACKAGES.languages[m[1]]) return m[1];
    } catch (e) { /* a first visit: no stored settings yet */ }
    return TARVEXA_PACKAGES['default'];
  }
  var words = TARVEXA_WORDS;
  function say(key, lang) { return (words[lang] || words.english)[key]; }

  // ---- The loading plaque: one bar over the bytes of what is being fetched, never going back.
  var downloads = {}; // name -> { loaded, total }
  var shown = 0;
  function progress() {
    var loaded = 0, total = 0;
    Object.keys(downloads).forEach(function (n) {
      total += downloads[n].total;
      loaded += Math.min(downloads[n].loaded, downloads[n].total);
    });
    // The file packager reports its own downloads, keyed by address.
    var data = (typeof Module !== 'undefined' && Module.dataFileDownloads) || {};
    Object.keys(data).forEach(function (url) {
      var name = url.split('/').pop();
      if (downloads[name]) downloads[name].loaded = Math.max(downloads[name].loaded, data[url].loaded || 0);
    });
    var fraction = total > 0 ? loaded / total : 0;
    shown = Math.max(shown, Math.min(1, fraction));
    fill.style.width = (100 * shown).toFixed(1) + '%';
    fill.setAttribute('data-progress', shown.toFixed(4));
  }
  function expect(name, bytes) { if (!downloads[name]) downloads[name] = { loaded: 0, total: bytes }; }
  function done(name) { if (downloads[name]) downloads[name].loaded = downloads[name].total; progress(); }
  var ticker = null;
  function showPlaque(text) {
    status.textContent = text;
    plaque.style.display = 'block';
    if (!ticker) ticker = setInterval(progress, 100);
    progress();
  }
  function hidePlaque() {
    plaque.style.display = 'none';
    if (ticker) { clearInterval(ticker); ticker = null; }
  }

  // The start fetches the game, the shared package and one language (the one the last visit used, as the
  // stored settings are read only once the game's code runs): all of them count from the first byte.
  var first = TARVEXA_PACKAGES['default'];
  try {
    var last = localStorage.getItem('tarvexa-language');
    if (last && TARVEXA_PACKAGES.languages[last]) first = last;
  } catch (e) { /* no local storage */ }
  ['tarvexa.wasm', 'tarvexa.js', 'shared.js', 'shared.data', 'lang-' + first + '.js', 'lang-' + first + '.data']
    .forEach(function (name) { expect(hashed(name), TARVEXA_PACKAGES.sizes[name]); });
  showPlaque(say('loading', first));

  // ---- Language packages.
  var scriptsLoading = 0;  // language scripts asked for and not yet run
  var dependencies = 0;    // emscripten's count of what it still waits for (packages' data among them)
  var requested = {};
  var loadedLanguages = [];
  function loadPackage(name, beforeStart) {
    var entry = TARVEXA_PACKAGES.languages[name];
    if (!entry || requested[name]) return;
    requested[name] = true;
    scriptsLoading++;
    var data = hashed('lang-' + name + '.data');
    expect(data, entry.bytes);
    expect(hashed(entry.script), TARVEXA_PACKAGES.sizes[entry.script]);
    if (beforeStart) {
      Module.addRunDependency('tarvexa-language');
    } else {
      // The game waits for it: the plaque says what comes, over the frozen picture.
      shown = 0;
      Object.keys(downloads).forEach(function (n) { if (n !== data && n !== hashed(entry.script)) delete downloads[n]; });
      showPlaque(say('language', name));
    }
    try { localStorage.setItem('tarvexa-language', name); } catch (e) { /* no local storage */ }
    var script = document.createElement('script');
    script.src = hashed(entry.script);
    script.onload = script.onerror = function (event) {
      scriptsLoading--;
      if (event.type === 'error') console.error('Tarvexa: cannot load the pictures of ' + name);
      else loadedLanguages.push(script.src, data);
      done(hashed(entry.script));
      if (beforeStart) Module.removeRunDependency('tarvexa-language');
      settle();
    };
    document.body.appendChild(script);
  }
  function settle() {
    if (!scriptsLoading && !dependencies && started) {
      Object.keys(downloads).forEach(done);
      hidePlaque();
    }
  }

  // ---- The game's code: fetched here so that its bytes count on the plaque as they arrive.
  function instantiateWasm(imports, receive) {
    fetch(hashed('tarvexa.wasm'), { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      var reader = response.body.getReader();
      var parts = [], length = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) return;
          parts.push(r.value);
          length += r.value.length;
          downloads[hashed('tarvexa.wasm')].loaded = length;
          return pump();
        });
      }
      return pump().then(function () {
        var bytes = new Uint8Array(length), at = 0;
        parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
        done(hashed('tarvexa.wasm'));
        return WebAssembly.instantiate(bytes, imports);
      });
    }).then(function (result) {
      receive(result.instance, result.module);
    }).catch(function (e) {
      console.error('Tarvexa: cannot load the game: ' + e);
      status.textContent = 'Tarvexa: ' + e;
    });
    return {};
  }

  // ---- The music: fetched once the first frame is drawn, each piece written into the resource folder;
  // the game waits for a piece while it is on its way, and logs one that cannot be had.
  var arriving = {};
  Object.keys(TARVEXA_PACKAGES.music).forEach(function (name) { arriving['/resources/' + name] = true; });
  var musicFetched = [];
  function fetchMusic() {
    var names = Object.keys(TARVEXA_PACKAGES.music);
    // The menus' theme first: it is the one heard now.
    names.sort(function (a, b) { return (b === 'musica_menus.mp3') - (a === 'musica_menus.mp3'); });
    return names.reduce(function (previous, name) {
      return previous.then(function () {
        var url = hashed(name);
        return fetch(url).then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.arrayBuffer();
        }).then(function (buffer) {
          FS.writeFile('/resources/' + name, new Uint8Array(buffer));
          musicFetched.push(url);
        }).catch(function (e) {
          console.warn('Tarvexa: the music ' + name + ' cannot be had: ' + e);
        }).then(function () { delete arriving['/resources/' + name]; });
      });
    }, Promise.resolve());
  }

  // ---- The service worker: registered once the visit has everything, so that it keeps the same files
  // from the browser's cache rather than fetching them a second time.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || params.has('no-worker')) return;
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (registration) {
      var extra = loadedLanguages.concat(musicFetched).map(function (u) { return new URL(u, location.href).pathname; });
      if (registration.active) registration.active.postMessage({ keep: extra });
    }).catch(function (e) { console.warn('Tarvexa: no offline copy: ' + e); });
  }

  // ---- Portrait: a plaque in the player's language asks to turn the device, and the game pauses under it.
  var covered = false;
  function checkOrientation() {
    var portrait = window.innerHeight > window.innerWidth;
    if (portrait) {
      document.getElementById('turn-text').textContent = say('turn', documents ? language() : first);
      turn.style.display = 'flex';
      if (!covered && started && Module._tarvexa_page_covered) Module._tarvexa_page_covered();
      covered = true;
    } else {
      turn.style.display = 'none';
      covered = false;
    }
  }
  checkOrientation();
  window.addEventListener('resize', checkOrientation);
  window.addEventListener('orientationchange', checkOrientation);
  // On a phone the first touch asks for the whole screen and a landscape lock, where the browser allows it.
  var asked = false;
  window.addEventListener('pointerdown', function (event) {
    if (asked || event.pointerType !== 'touch') return;
    asked = true;
    var root = document.documentElement;
    var full = root.requestFullscreen ? root.requestFullscreen({ navigationUI: 'hide' }) : null;
    Promise.resolve(full).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () { /* not allowed here: the plaque still asks */ });
  }, true);

  var started = false;
  var module = {
    arguments: args,
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function () { progress(); },
    monitorRunDependencies: function (left) { dependencies = left; settle(); },
    locateFile: function (path) { return hashed(path); },
    instantiateWasm: instantiateWasm,
    // Called by the game when it will draw from a language folder it has not got yet.
    tarvexaLoadPackage: function (name) { loadPackage(name, false); },
    tarvexaPackagesPending: function () { return scriptsLoading > 0 || dependencies > 0 ? 1 : 0; },
    tarvexaFileArriving: function (path) { return arriving[path] ? 1 : 0; },
    tarvexaFirstFrame: function () {
      started = true;
      window.tarvexaFirstFrameAt = performance.now();
      settle();
      checkOrientation();
      console.log('Tarvexa: first frame');
      fetchMusic().then(keepForOffline);
    },
    // Called once the stored files are read from IndexedDB: the language they choose comes with the start.
    tarvexaDocumentsLoaded: function (folder) {
      documents = folder;
      var chosen = language();
      if (chosen !== first) {
        // Not the language the plaque counted on: count this one instead.
        ['.js', '.data'].forEach(function (ext) { delete downloads[hashed('lang-' + first + ext)]; });
        first = chosen;
      }
      loadPackage(chosen, true);
    }
  };
  // The shared package and the game's code, in that order, once the page has set up the module.
  window.addEventListener('DOMContentLoaded', function () {
    [hashed('shared.js'), hashed('tarvexa.js')].forEach(function (src) {
      var script = document.createElement('script');
      script.src = src;
      script.async = false;
      script.onload = function () { done(src); };
      document.body.appendChild(script);
    });
  });
  return module;
})();
