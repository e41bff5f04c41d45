// The game's documents folder lives in the browser's IndexedDB, in the records emscripten's IDBFS reads (so
// the saves of earlier versions load as they were). Before the game starts, the stored files are copied into
// the in-memory file system; every atomic replace of a stored file sends the change back at once (the
// platform's folder sync calls Module.tarvexaFlushDocuments), so closing the tab after a result loses nothing.
//
// Several tabs share one store. A tab stores only the files its game changed, each in one write transaction
// that first reads what the store holds: when another tab stored the file since this one last had it, the
// game merges the two copies (tarvexa_merge_stored) and both the store and this tab's files get the merged
// one. IndexedDB runs the write transactions of all tabs one at a time, so no change slips between the read
// and the write. After each write the tab tells the others (a BroadcastChannel), which take the new copies
// of the files they have not changed themselves.
(function () {
  var home = '/home/web_user/.local/share/tarvexa';
  var STORE = 'FILE_DATA';
  var seen = {};    // path -> bytes: the copy this tab last had from the store (or stored itself)
  var own = {};     // path -> bytes: the copy this tab's game last wrote, or found at start
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('tarvexa-documents') : null;
  var loaded = false; // the stored files are in this tab's file system

  function same(a, b) {
    if (!a || !b) return !a && !b;
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // Every file and folder under the documents folder: path -> {dir, mode, bytes}.
  function walk() {
    var found = {};
    (function visit(folder) {
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = folder + '/' + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          found[path] = { dir: true, mode: stat.mode };
          visit(path);
        } else if (FS.isFile(stat.mode)) {
          found[path] = { dir: false, mode: stat.mode, bytes: FS.readFile(path) };
        }
      });
    })(home);
    return found;
  }

  function makeParents(path) {
    var parts = path.split('/');
    var folder = '';
    for (var i = 1; i < parts.length - 1; i++) {
      folder += '/' + parts[i];
      try { FS.mkdir(folder); } catch (e) { /* already there */ }
    }
  }

  var decoder = typeof TextDecoder === 'function' ? new TextDecoder('utf-8', { fatal: true }) : null;
  function text(bytes) { return bytes ? decoder.decode(bytes) : ''; }

  // The game's merge of two copies of an XML file, or null when it has none (this tab's copy is then kept).
  function merged(path, base, mine, ours, theirs) {
    if (!decoder || !/\.xml$/.test(path)) return null;
    try {
      var result = Module.ccall('tarvexa_merge_stored', 'number', ['string', 'string', 'string', 'string', 'string'],
        [path.slice(home.length + 1), text(base), text(mine), text(ours), text(theirs)]);
      return result ? new TextEncoder().encode(UTF8ToString(result)) : null;
    } catch (e) {
      console.warn('Tarvexa: cannot merge ' + path + ': ' + e);
      return null;
    }
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    makeParents(home + '/x');
    FS.mount(IDBFS, {}, home);
    addRunDependency('tarvexa-documents');
    FS.syncfs(true, function (err) {
      if (err) console.warn('Tarvexa: cannot read the saved files: ' + err);
      var files = walk();
      Object.keys(files).forEach(function (path) {
        if (!files[path].dir) seen[path] = own[path] = files[path].bytes;
      });
      loaded = true;
      if (Module['tarvexaDocumentsLoaded']) Module['tarvexaDocumentsLoaded'](home);
      removeRunDependency('tarvexa-documents');
    });
  });

  var flushing = false;
  var again = false;
  function flush() {
    // One write at a time; a change during a write schedules one more right after it.
    if (flushing) { again = true; return; }
    var files = walk();
    var changed = Object.keys(files).filter(function (p) { return !files[p].dir && !same(files[p].bytes, seen[p]); });
    var folders = Object.keys(files).filter(function (p) { return files[p].dir; });
    var removed = Object.keys(seen).filter(function (p) { return !files[p]; });
    if (!changed.length && !removed.length) return;
    flushing = true;
    var told = [];
    var committed = []; // what this tab now knows the store holds, once the transaction has committed
    var finish = function (err) {
      flushing = false;
      if (err) console.warn('Tarvexa: cannot save the files: ' + err);
      else if (channel && told.length) channel.postMessage({ paths: told });
      if (again) { again = false; flush(); }
    };
    IDBFS.getDB(home, function (err, db) {
      if (err) return finish(err);
      var transaction;
      try {
        transaction = db.transaction([STORE], 'readwrite');
      } catch (e) {
        return finish(e);
      }
      var store = transaction.objectStore(STORE);
      transaction.oncomplete = function () {
        committed.forEach(function (change) { change(); });
        finish(null);
      };
      transaction.onabort = transaction.onerror = function () { finish(transaction.error || 'aborted'); };
      folders.forEach(function (path) {
        store.put({ timestamp: new Date(), mode: files[path].mode }, path);
      });
      changed.forEach(function (path) {
        var request = store.get(path);
        request.onsuccess = function () {
          var theirs = request.result && request.result.contents;
          var ours = files[path].bytes;
          var bytes = ours;
          if (theirs && !same(theirs, seen[path])) {
            // Another tab stored this file since this one last had it.
            var union = merged(path, seen[path], own[path], ours, theirs);
            if (union) {
              bytes = union;
              FS.writeFile(path, union);
              console.log('Tarvexa: ' + path.slice(home.length + 1) + ' merged with another tab\'s copy');
            } else {
              console.log('Tarvexa: ' + path.slice(home.length + 1) + ' was also changed in another tab; ' +
                'this tab\'s copy is kept');
            }
          }
          store.put({ timestamp: new Date(), mode: files[path].mode, contents: bytes }, path);
          committed.push(function () {
            own[path] = ours;
            seen[path] = bytes;
            told.push(path);
          });
        };
      });
      removed.forEach(function (path) {
        var request = store.get(path);
        request.onsuccess = function () {
          // A file another tab stored anew since stays.
          if (!request.result || same(request.result.contents, seen[path])) store.delete(path);
          committed.push(function () {
            delete seen[path];
            delete own[path];
            told.push(path);
          });
        };
      });
    });
  }
  Module['tarvexaFlushDocuments'] = flush;

  // Another tab stored these files: take its copies of those this tab has not changed since it last had them.
  if (channel) channel.onmessage = function (event) {
    var paths = (event.data && event.data.paths) || [];
    if (!paths.length || !loaded) return;
    IDBFS.getDB(home, function (err, db) {
      if (err) return;
      var store = db.transaction([STORE], 'readonly').objectStore(STORE);
      paths.forEach(function (path) {
        var request = store.get(path);
        request.onsuccess = function () {
          var local = FS.analyzePath(path).exists ? FS.readFile(path) : undefined;
          if (!same(local, seen[path])) return; // changed here too: this tab's next write merges them
          var theirs = request.result && request.result.contents;
          if (theirs) {
            makeParents(path);
            FS.writeFile(path, theirs);
            seen[path] = theirs;
          } else if (local) {
            FS.unlink(path);
            delete seen[path];
          }
        };
      });
    });
  };
})();
